// The performance and lighting pages on their own, in a bare skin window
// over a real profile: after a refresh each control is read back, and each
// control's notification stores its value and queues its task, so a swapped
// radio, slider or box fails here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../UiTest.h"
#include "link/DpiCodec.h"
#include "link/LightingRows.h"
#include "link/ProfileSnapshot.h"
#include "link/Tasks.h"
#include "shell/Language.h"
#include "store/DeviceDatabase.h"
#include "tests/performance/ProfileStoreTest.h"
#include "ui/main/pages/ControlIds.h"
#include "ui/main/pages/LightingPage.h"
#include "ui/main/pages/PerformancePage.h"

namespace korvanel {
namespace {

using namespace DUI;

constexpr int kLightSettingsBox = 198; // the effect settings' background

// Every service the pages use is wired to a recorder or a settable answer on this fixture, so the
// tests can read back what each control asked for.
class SettingsPageTest : public ProfileStoreTest {
protected:
    void SetUp() override {
        ProfileStoreTest::SetUp();
        uitest::App();
        // A fixed language folder and language make the GetText strings compared below come from
        // the same texts the page used.
        SetLanguageFolder(std::string(KORVANEL_BIN_DIR) + "/");
        SetCurrentLanguage(1033);
        ASSERT_TRUE(host.Open(1300, 788));
        services.db = &db;
        services.profile = [this] { return profile; };
        // Task codes are kept in the order queued; Take empties the list.
        services.queue = [this](int task) { queued.push_back(task); };
        services.saveNotice = [this] { ++notices; };
        services.dpiIndicator = [this](int dpi) { indicated.push_back(dpi); };
        // The arguments are ignored. An answer of 1 lets a reset or restore go ahead, and 2
        // refuses it, as the tests use them.
        services.confirm = [this](int, int) { return answer; };
        // The colour pick returns picked. With picked at 0, the first colour request stores and
        // queues nothing.
        services.pickColour = [this](Colour) { return picked; };
        // The model lights all six effects and has default effect 4, which the lighting restore
        // returns to.
        services.model = [] {
            MouseModelFacts facts;
            facts.lighting = true;
            facts.lightEnable = {true, true, true, true, true, true};
            facts.defaultLight = 4;
            return facts;
        };
    }
    void Container(int id) {
        ASSERT_NE(host.CreateControl(MTabLayout::kClassName, id, MRect{0, 0, 1300, 788}, "", 1, 1), nullptr);
    }
    template <class T>
    T* Ctl(int id) {
        return dynamic_cast<T*>(host.GetControl(id));
    }
    MControl* Ctl(int id) { return host.GetControl(id); }
    void Put(const std::string& key, const std::string& value) {
        // Values go straight into the database, and the page sees them only after the next
        // Refresh.
        ASSERT_TRUE(db.UpdateConfigValue(profile, key, value));
    }
    // Swapping empties queued, so each check sees only the tasks queued since the last Take.
    std::vector<int> Take() {
        std::vector<int> q;
        q.swap(queued);
        return q;
    }

    uitest::RecordingDlg host;
    SettingsServices services;
    std::vector<int> queued;
    std::vector<int> indicated;
    int notices = 0;
    int answer = 1;
    Colour picked = 0;
};

class PerformancePageTest : public SettingsPageTest {
protected:
    void SetUp() override {
        SettingsPageTest::SetUp();
        Container(52);
        page.Build();
        // The services are copied in after Build, so later changes to the fixture's services do
        // not reach the page.
        page.services = services;
        // Six stage values are stored but the count is 3. A sensor_flag of 53 and a
        // move_closelight of 2 test how values other than the ticked ones are shown.
        const char* keys[][2] = {
            {"dpi_count", "3"},           {"dpi_index", "1"},
            {"dpi_group0_value", "400"},  {"dpi_group1_value", "800"},
            {"dpi_group2_value", "1600"}, {"dpi_group3_value", "3200"},
            {"dpi_group4_value", "6400"}, {"dpi_group5_value", "12800"},
            {"dpi_group2_rgb", "65280"},  {"report_rate", "64"},
            {"liftoff_height", "2"},      {"sensor_flag", "53"},
            {"button_respondtime", "8"},  {"sleep_light", "60"},
            {"move_wakeup", "1"},         {"move_closelight", "2"},
        };
        for (const auto& [key, value] : keys)
            Put(key, value);
    }
    // The sensor and the number of rate options are not read from the profile, so they are set on
    // the snapshot. The DPI range is set first so the slider maps positions within that sensor's
    // range.
    void Refresh(int rateOptions = 7) {
        page.SetDpiRange(DpiRangeOf(0x11));
        ProfileSettings s = ReadProfileSettings(db, profile, false);
        s.sensor = 0x11;
        s.rateOptions = rateOptions;
        page.ShowSettings(s);
    }
    std::vector<bool> SensorBoxes() {
        // Several boxes share kSensorOptions, so they are found by scanning every control and are
        // returned in the window's control order.
        std::vector<bool> ticked;
        for (MControl* c : host.GetControls())
            if (c->GetID() == ids::kSensorOptions)
                ticked.push_back(c->GetCheck());
        return ticked;
    }
    // The desktop mouse settings callback does nothing here.
    PerformancePage page{host, [] {}};
};

TEST_F(PerformancePageTest, EveryControlShowsTheStoredProfileAfterARefresh) {
    Refresh();
    auto* stages = Ctl<DPIControl>(ids::kDpiStages);
    ASSERT_EQ(stages->GetItemCount(), 3) << "three stages stored: three shown";
    EXPECT_EQ(stages->GetDPIValue(2), 1600);
    EXPECT_EQ(stages->GetItemColor(2), 65280u);
    // The stored dpi_index of 1 selects the second stage, whose DPI of 800 also places the slider.
    EXPECT_EQ(stages->GetSelectItem(), 1);
    EXPECT_EQ(Ctl<DPISlider>(ids::kDpiSlider)->GetProgress(), SliderPosition(0x11, 800));
    EXPECT_FALSE(Ctl(119)->GetTitle().empty());
    auto* count = Ctl<MListBase>(ids::kDpiCount);
    EXPECT_EQ(count->GetItemData(count->GetCurSel()), 3);
    auto* rates = Ctl<ReporteCtrl>(ids::kReportRates);
    EXPECT_EQ(rates->GetCount(), 7);
    EXPECT_EQ(rates->GetSelectKey(), 64);
    // The seventh and last of the offered rates reads "8000Hz".
    EXPECT_EQ(rates->GetItemText(6), "8000Hz");
    EXPECT_FALSE(Ctl(ids::kLiftOffLow)->GetCheck());
    EXPECT_TRUE(Ctl(ids::kLiftOffHigh)->GetCheck());
    // Motion sync (16 of 53) is not kept by the mouse: its box rests
    // unticked and says why.
    EXPECT_EQ(SensorBoxes(), (std::vector<bool>{true, false, false}));
    std::vector<MControl*> boxes;
    for (MControl* c : host.GetControls())
        if (c->GetID() == ids::kSensorOptions)
            boxes.push_back(c);
    ASSERT_EQ(boxes.size(), 3u);
    // Of the three sensor boxes, the first can be changed, and the third is disabled with text
    // 1050 as its tooltip.
    EXPECT_TRUE(boxes[0]->IsEnabled());
    EXPECT_FALSE(boxes[2]->IsEnabled());
    EXPECT_EQ(boxes[2]->GetToolTip(), GetText(1050));
    EXPECT_EQ(Ctl(ids::kResponseTime)->GetTitle(), "8");
    EXPECT_TRUE(Ctl(ids::kMoveWakeup)->GetCheck());
    EXPECT_FALSE(Ctl(ids::kMoveCloseLight)->GetCheck()) << "only 1 ticks the box";
    auto* sleep = Ctl<MListBase>(ids::kSleepTime);
    EXPECT_EQ(sleep->GetItemData(sleep->GetCurSel()), 60);
    // A stored sleep value that matches an item gives the eight standard items and no extra one.
    EXPECT_EQ(sleep->GetCount(), 8);

    // Other stored values: the other radio, four rates, a sleep value no
    // item carries shown as its time.
    Put("liftoff_height", "2.0");
    Put("sleep_light", "42");
    Put("report_rate", "2");
    // Six rate options give four rates here, against seven for seven options.
    Refresh(6);
    EXPECT_TRUE(Ctl(ids::kLiftOffLow)->GetCheck());
    EXPECT_FALSE(Ctl(ids::kLiftOffHigh)->GetCheck());
    EXPECT_EQ(rates->GetCount(), 4);
    EXPECT_EQ(rates->GetSelectKey(), 2);
    // A value no item carries is shown as one sixth of it: 42 reads as 7, and 1 below reads as
    // 0.2.
    EXPECT_EQ(sleep->GetItemText(sleep->GetCurSel()), "7 " + GetText(537));
    EXPECT_EQ(Stored("sleep_light"), "42") << "nothing is stored back";
    // The extra item stands where its time belongs: 1 (0.2 min) first.
    EXPECT_EQ(sleep->GetItemData(3), 36);
    EXPECT_EQ(sleep->GetItemData(4), 42);
    Put("sleep_light", "1");
    Refresh();
    // Each refresh rebuilds the list: 42's extra item is gone, and 1 adds one item at the front,
    // giving nine.
    ASSERT_EQ(sleep->GetCount(), 9);
    EXPECT_EQ(sleep->GetCurSel(), 0);
    EXPECT_EQ(sleep->GetItemText(0), "0.2 " + GetText(537));
    for (int i = 1; i < sleep->GetCount(); ++i)
        EXPECT_LT(sleep->GetItemData(i - 1), sleep->GetItemData(i)) << i;
    Put("sleep_light", "30");
    Refresh();
    // 30 is a standard item, so the list is back to eight.
    EXPECT_EQ(sleep->GetCount(), 8);
    EXPECT_EQ(sleep->GetItemData(sleep->GetCurSel()), 30);
    EXPECT_TRUE(queued.empty()) << "a refresh queues nothing";
}

TEST_F(PerformancePageTest, DpiControlsStoreAndQueue) {
    Refresh();
    auto* stages = Ctl<DPIControl>(ids::kDpiStages);
    auto* slider = Ctl<DPISlider>(ids::kDpiSlider);
    // The active stage clicked again: stored, nothing queued.
    stages->SetSelectItem(1);
    // Stage 1 is already the stored dpi_index, so the click is handled but queues nothing.
    EXPECT_EQ(page.OnNotify(ids::kDpiStages, NOTIFY_CLICK, 1, 0), 1);
    EXPECT_TRUE(Take().empty());
    stages->SetSelectItem(2);
    // A new stage stores dpi_index, queues one stages task, shows 1600 on the DPI indicator and
    // moves the slider to it.
    page.OnNotify(ids::kDpiStages, NOTIFY_CLICK, 2, 0);
    EXPECT_EQ(Stored("dpi_index"), "2");
    EXPECT_EQ(Take(), std::vector<int>{kTaskSetDpiStages});
    EXPECT_EQ(indicated, std::vector<int>{1600});
    EXPECT_EQ(slider->GetProgress(), SliderPosition(0x11, 1600));

    // A typed value snaps, shows, stores, writes.
    stages->SetEditText("10075");
    page.OnNotify(ids::kDpiStages, NOTIFY_KILLFOCUS, 0, 0);
    // The typed 10075 lands on 10050, which is shown, kept as stage 2 and stored.
    EXPECT_EQ(stages->GetEditText(), "10050");
    EXPECT_EQ(stages->GetDPIValue(2), 10050);
    EXPECT_EQ(Stored("dpi_group2_value"), "10050");
    EXPECT_EQ(Take(), std::vector<int>{kTaskSetDpiStages});

    // A drag stores every move, the release writes once.
    for (int p = 100; p < 200; ++p) {
        // Every CHANGING step stores the DPI of its position, but none of them queues a task, so
        // only the last one, 199, is left stored.
        slider->SetProgress(p);
        page.OnNotify(ids::kDpiSlider, NOTIFY_CHANGING, 0, 0);
    }
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(Stored("dpi_group2_value"), std::to_string(SliderDpi(0x11, 199)));
    slider->SetProgress(215);
    // The release at 215 sets stage 2 to 11500 and queues a single write.
    page.OnNotify(ids::kDpiSlider, NOTIFY_CLICK, 0, 0);
    EXPECT_EQ(stages->GetDPIValue(2), 11500);
    EXPECT_EQ(Take(), std::vector<int>{kTaskSetDpiStages});

    // A colour: cancelled, then chosen.
    page.OnNotify(ids::kDpiStages, NOTIFY_ITEM_MENU, 0, 0);
    EXPECT_TRUE(Take().empty());
    picked = 0x00FFFF;
    page.OnNotify(ids::kDpiStages, NOTIFY_ITEM_MENU, 0, 0);
    // The chosen colour goes to the selected stage, 2, and is stored as that stage's rgb key.
    EXPECT_EQ(stages->GetItemColor(2), 0x00FFFFu);
    EXPECT_EQ(Stored("dpi_group2_rgb"), std::to_string(0x00FFFF));
    EXPECT_EQ(Take(), std::vector<int>{kTaskSetDpiColours});

    // Six stages, then back to one: the list follows the box.
    auto* count = Ctl<MListBase>(ids::kDpiCount);
    count->SelectItemData(6);
    // The notification carries item index 5, the sixth item. The selected stage, 2, is still
    // within six stages and stays.
    page.OnNotify(ids::kDpiCount, NOTIFY_CLICK, 5, 0);
    EXPECT_EQ(stages->GetItemCount(), 6);
    EXPECT_EQ(stages->GetSelectItem(), 2);
    // Index 0 means one stage, which cuts the selected stage from 2 to 0, and both values are
    // stored.
    page.OnNotify(ids::kDpiCount, NOTIFY_CLICK, 0, 0); // the first item picked: one stage
    EXPECT_EQ(stages->GetItemCount(), 1);
    EXPECT_EQ(Stored("dpi_count"), "1");
    EXPECT_EQ(Stored("dpi_index"), "0");
    EXPECT_EQ(Take(), (std::vector<int>{kTaskSetDpiStages, kTaskSetDpiStages}));

    // Apply, and the reset with its question.
    page.OnNotify(ids::kDpiApply, NOTIFY_CLICK, 0, 0);
    answer = 2;
    page.OnNotify(ids::kDpiReset, NOTIFY_CLICK, 0, 0);
    answer = 1;
    page.OnNotify(ids::kDpiReset, NOTIFY_CLICK, 0, 0);
    EXPECT_EQ(Take(), (std::vector<int>{kTaskSetDpiStages, kTaskRestoreDpiDefaults}));
}

TEST_F(PerformancePageTest, OtherControlsStoreTheirKeysAndQueueTheirTasks) {
    Refresh();
    auto* rates = Ctl<ReporteCtrl>(ids::kReportRates);
    // Item 4 has key 16, and the same key is stored for both the wired and the wireless report
    // rate.
    EXPECT_EQ(page.OnNotify(ids::kReportRates, NOTIFY_CLICK, 4, 0), 1); // 2000Hz
    EXPECT_EQ(Stored("report_rate"), "16");
    EXPECT_EQ(Stored("report_rate_wireless"), "16");
    EXPECT_EQ(Take(), std::vector<int>{kTaskSetReportRate});
    rates->DeleteAllItems();
    // With the list emptied there is no selection: the click returns 0 and stores and queues
    // nothing.
    EXPECT_EQ(page.OnNotify(ids::kReportRates, NOTIFY_CLICK, 0, 0), 0) << "no selection";
    EXPECT_TRUE(Take().empty());

    Ctl(ids::kLiftOffLow)->SetCheck(true);
    page.OnNotify(ids::kLiftOffLow, NOTIFY_CLICK, 0, 0);
    // The low radio stores 1, where the high one was 2.
    EXPECT_EQ(Stored("liftoff_height"), "1");
    // The second sensor box ticked as well: 53 becomes 12 (motion sync and
    // the stray bits are not kept).
    std::vector<MControl*> boxes;
    for (MControl* c : host.GetControls())
        if (c->GetID() == ids::kSensorOptions)
            boxes.push_back(c);
    ASSERT_EQ(boxes.size(), 3u);
    boxes[1]->SetCheck(true);
    page.OnNotify(ids::kSensorOptions, NOTIFY_CLICK, 0, 0);
    // The flag is rebuilt from the ticked boxes alone. 53 held the first box's 4, the second box
    // adds 8, and the result is 12.
    EXPECT_EQ(Stored("sensor_flag"), "12");
    // The lift-off radio queues the same sensor task as the boxes.
    EXPECT_EQ(Take(), (std::vector<int>{kTaskSetAdvancedSensor, kTaskSetAdvancedSensor}));

    struct {
        const char* typed;
        const char* shown;
        bool sent;
    } response[] = {
        {"2", "4", true}, {"25", "20", true}, {"abc", "4", true}, {"12", "12", true}, {"12", "12", false}};
    for (const auto& r : response) {
        Ctl(ids::kResponseTime)->SetTitle(r.typed);
        page.OnNotify(ids::kResponseTime, NOTIFY_KILLFOCUS, 0, 0);
        EXPECT_EQ(Ctl(ids::kResponseTime)->GetTitle(), r.shown) << r.typed;
        EXPECT_EQ(Stored("button_respondtime"), r.shown) << r.typed;
        // An entry that changed the value goes to the mouse at once.
        EXPECT_EQ(Take(), r.sent ? std::vector<int>{kTaskSetSleepOptions} : std::vector<int>{}) << r.typed;
    }

    auto* sleep = Ctl<MListBase>(ids::kSleepTime);
    sleep->SetCurSel(2);
    // Sleep item 2 holds 30.
    page.OnNotify(ids::kSleepTime, NOTIFY_CLICK, 2, 0);
    EXPECT_EQ(Stored("sleep_light"), "30");
    Ctl(ids::kMoveWakeup)->SetCheck(false);
    page.OnNotify(ids::kMoveWakeup, NOTIFY_CLICK, 0, 0);
    EXPECT_EQ(Stored("move_wakeup"), "0");
    Ctl(ids::kMoveCloseLight)->SetCheck(true);
    page.OnNotify(ids::kMoveCloseLight, NOTIFY_CLICK, 0, 0);
    EXPECT_EQ(Stored("move_closelight"), "1");
    EXPECT_EQ(Take(), (std::vector<int>{kTaskSetSleepOptions, kTaskSetSleepOptions, kTaskSetSleepOptions}));
    // Ten changes were stored: the rate, the lift-off, the sensor box, four response entries, the
    // sleep time and two motion boxes. The empty rate list and the repeated 12 give no notice.
    EXPECT_EQ(notices, 10);
}

class LightingPageTest : public SettingsPageTest {
protected:
    void SetUp() override {
        SettingsPageTest::SetUp();
        Container(54);
        page.Build();
        // This fixture lays the page out over the whole window, so the control rectangles checked
        // below are real.
        page.Layout(MRect{0, 0, 1300, 788}, 1.0);
        page.services = services;
        // One default row is made for each of the six enabled effects, and the call reports how
        // many there are.
        ASSERT_EQ(EnsureDefaultLighting(db, profile, {true, true, true, true, true, true}, 2), 6);
    }
    void Refresh() { page.ShowRows(ReadProfileSettings(db, profile, true)); }
    // Rows are read straight from the database, so each check sees what the page stored and not
    // what it shows.
    LightRecord Row(int mode) {
        LightRecord row;
        EXPECT_TRUE(db.SelectLightRow(profile, mode, row));
        return row;
    }
    LightingPage page{host};
};

TEST_F(LightingPageTest, TheActiveEffectShowsItsGroupsAndValues) {
    LightRecord breathing = Row(2);
    breathing.brightness = 7;
    breathing.speed = 3;
    breathing.color_value[0] = 0x332211;
    // The breathing row is edited in the database before the refresh shows it.
    ASSERT_TRUE(db.UpdateLightRow(2, breathing));
    Refresh();
    auto* modes = Ctl<MListBase>(ids::kLightModes);
    ASSERT_EQ(modes->GetCount(), 6);
    // Mode 2 is the selected row after the default rows are made with 2.
    EXPECT_EQ(modes->GetItemData(modes->GetCurSel()), 2);
    EXPECT_EQ(modes->GetItemText(5), GetText(285));
    // The slider has four steps, so 7 is shown at step 4. The label is 25% per step, as step 1's
    // 25% below shows.
    EXPECT_EQ(Ctl<MSliderBase>(ids::kBrightness)->GetProgress(), 4) << "7 shown at the last step";
    EXPECT_EQ(Ctl(ids::kBrightnessLabel)->GetTitle(), GetText(278) + ": 100%");
    EXPECT_EQ(Ctl<MSliderBase>(ids::kSpeed)->GetProgress(), 3);
    EXPECT_EQ(Ctl(ids::kSpeedLabel)->GetTitle(), GetText(279) + ": 3");
    EXPECT_EQ(Ctl<CColorButton>(ids::kFirstLightColour)->GetColor(), 0x332211u);
    // The seventh colour slot holds white, 0xFFFFFF.
    EXPECT_EQ(Ctl<CColorButton>(ids::kFirstLightColour + 6)->GetColor(), 16777215u);
    EXPECT_EQ(*Ctl<CArea>(ids::kLightPreview)->GetColor(), 0x332211u);
    // The fields read the colour byte by byte from the low end: 0x332211 gives red 0x11 (17),
    // green 0x22 (34) and blue 0x33 (51).
    EXPECT_EQ(Ctl(ids::kRedField)->GetTitle(), "17");
    EXPECT_EQ(Ctl(ids::kRedField + 1)->GetTitle(), "34");
    EXPECT_EQ(Ctl(ids::kRedField + 2)->GetTitle(), "51");
    // Breathing offers all four groups.
    for (int id : {ids::kBrightness, ids::kSpeed, ids::kFirstLightColour, ids::kLightPalette})
        EXPECT_TRUE(Ctl(id)->IsVisible()) << id;

    // Steady: brightness and the colour choice; off: nothing.
    modes->SelectItemData(3);
    // The mode is selected by its data and notified with its current index. That stores active
    // mode 3 and queues a light mode task.
    page.OnNotify(ids::kLightModes, NOTIFY_CLICK, modes->GetCurSel(), 0);
    EXPECT_EQ(db.SelectActiveLightMode(profile), 3);
    EXPECT_EQ(Take(), std::vector<int>{kTaskSetLightMode});
    EXPECT_TRUE(Ctl(ids::kBrightness)->IsVisible());
    EXPECT_FALSE(Ctl(ids::kSpeed)->IsVisible());
    EXPECT_FALSE(Ctl(ids::kFirstLightColour)->IsVisible());
    EXPECT_TRUE(Ctl(ids::kLightPalette)->IsVisible());
    EXPECT_EQ(Ctl(ids::kRedField)->GetTitle(), "255") << "the steady red";
    // No gap where the speed stood: the presets follow the brightness.
    const int gap = Ctl(ids::kPresetLabel)->GetRect().top - Ctl(ids::kBrightness)->GetRect().bottom;
    EXPECT_GE(gap, 0);
    EXPECT_LT(gap, 40);
    EXPECT_TRUE(Ctl(kLightSettingsBox)->IsVisible());
    // The settings box grows down to cover the last preset colour.
    EXPECT_GE(Ctl(kLightSettingsBox)->GetRect().bottom, Ctl(ids::kFirstPresetColour)->GetRect().bottom);
    // Item 5 is the off effect, which shows none of the groups and hides the box.
    page.OnNotify(ids::kLightModes, NOTIFY_CLICK, 5, 0); // off, picked
    for (int id : {ids::kBrightness, ids::kSpeed, ids::kFirstLightColour, ids::kLightPalette})
        EXPECT_FALSE(Ctl(id)->IsVisible()) << id;
    EXPECT_FALSE(Ctl(kLightSettingsBox)->IsVisible()) << "an empty settings box";
    // Back to breathing: every group shown again has its place on the page.
    page.OnNotify(ids::kLightModes, NOTIFY_CLICK, 1, 0);
    for (int id :
         {ids::kBrightness, ids::kSpeed, ids::kFirstLightColour, ids::kLightPalette, ids::kRedField}) {
        EXPECT_TRUE(Ctl(id)->IsVisible()) << id;
        // A width above zero shows that each regrouped control was placed again by the layout.
        EXPECT_GT(Ctl(id)->GetRect().Width(), 0) << id;
    }
}

TEST_F(LightingPageTest, SlidersColoursAndTheRestoreStoreTheRow) {
    Refresh();
    auto* brightness = Ctl<MSliderBase>(ids::kBrightness);
    brightness->SetProgress(1);
    // CHANGING updates only the label; the row keeps its stored brightness of 4, and nothing is
    // queued.
    page.OnNotify(ids::kBrightness, NOTIFY_CHANGING, 0, 0);
    EXPECT_EQ(Ctl(ids::kBrightnessLabel)->GetTitle(), GetText(278) + ": 25%") << "the label follows the drag";
    EXPECT_EQ(Row(2).brightness, 4) << "only the release stores";
    EXPECT_TRUE(Take().empty());
    // The release (CLICK) stores the slider's step into the active row.
    page.OnNotify(ids::kBrightness, NOTIFY_CLICK, 0, 0);
    EXPECT_EQ(Row(2).brightness, 1);
    Ctl<MSliderBase>(ids::kSpeed)->SetProgress(4);
    page.OnNotify(ids::kSpeed, NOTIFY_CLICK, 0, 0);
    EXPECT_EQ(Row(2).speed, 4);
    EXPECT_EQ(Take(), (std::vector<int>{kTaskSetLightMode, kTaskSetLightMode}));

    // The third slot, then the green preset: only that slot changes.
    Ctl(ids::kFirstLightColour + 2)->SetCheck(true);
    // Ticking the third slot makes it the target of the preset colour picked next.
    page.OnNotify(ids::kFirstLightColour + 2, NOTIFY_CLICK, 0, 0);
    const int green = ids::kFirstPresetColour + 3;
    ASSERT_EQ(Ctl<CColorButton>(green)->GetColor(), 65280u);
    page.OnNotify(green, NOTIFY_CLICK, 0, 0);
    EXPECT_EQ(Row(2).color_value[2], 65280);
    // The first slot keeps its red, 255.
    EXPECT_EQ(Row(2).color_value[0], 255);
    EXPECT_EQ(Ctl<CColorButton>(ids::kFirstLightColour + 2)->GetColor(), 65280u);
    EXPECT_EQ(*Ctl<CArea>(ids::kLightPreview)->GetColor(), 65280u);
    EXPECT_EQ(Ctl(ids::kRedField + 1)->GetTitle(), "255");
    EXPECT_EQ(Take(), std::vector<int>{kTaskSetLightMode});

    // A typed channel beyond 255 is limited and applied.
    Ctl(ids::kRedField)->SetTitle("300");
    page.OnNotify(ids::kRedField, NOTIFY_KILLFOCUS, 0, 0);
    EXPECT_EQ(Ctl(ids::kRedField)->GetTitle(), "255");
    EXPECT_EQ(Row(2).color_value[2], 65535);
    EXPECT_EQ(Ctl<MPalette>(ids::kLightPalette)->GetColor(), 65535u);

    // The palette: moving shows, the release applies.
    Ctl<MPalette>(ids::kLightPalette)->SetColor(0x0000FF);
    // While the palette moves, the fields show 0x0000FF (red 255, green 0) and the green preset
    // loses its tick. The only task so far is the one the typed colour queued.
    page.OnNotify(ids::kLightPalette, NOTIFY_CHANGING, 0, 0);
    EXPECT_EQ(Ctl(ids::kRedField)->GetTitle(), "255");
    EXPECT_EQ(Ctl(ids::kRedField + 1)->GetTitle(), "0");
    EXPECT_FALSE(Ctl(green)->GetCheck());
    EXPECT_EQ(Take(), std::vector<int>{kTaskSetLightMode}) << "the typed colour only";
    page.OnNotify(ids::kLightPalette, NOTIFY_CLICK, 0, 0);
    // The palette's release stores 0x0000FF, which is 255, in the third slot.
    EXPECT_EQ(Row(2).color_value[2], 255);
    EXPECT_EQ(Take(), std::vector<int>{kTaskSetLightMode});

    // Restore, refused then confirmed.
    answer = 2;
    // Refused, the restore leaves the speed of 4 in place.
    page.OnNotify(ids::kLightRestore, NOTIFY_CLICK, 0, 0);
    EXPECT_EQ(Row(2).speed, 4);
    answer = 1;
    page.OnNotify(ids::kLightRestore, NOTIFY_CLICK, 0, 0);
    // Confirmed, the restore brings back the default speed of 2 and makes the model's default
    // effect, 4, active, with one task.
    EXPECT_EQ(Row(2).speed, 2);
    EXPECT_EQ(db.SelectActiveLightMode(profile), 4);
    auto* modes = Ctl<MListBase>(ids::kLightModes);
    EXPECT_EQ(modes->GetItemData(modes->GetCurSel()), 4);
    EXPECT_EQ(Take(), std::vector<int>{kTaskSetLightMode});
}

} // namespace
} // namespace korvanel
