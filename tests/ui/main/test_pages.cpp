// Pages built on their own, in a bare skin window with only what they need:
// they show the values they are handed and ask for the rest through the
// callbacks their composition wires.
#include <gtest/gtest.h>

#include <thread>

#include "../UiTest.h"
#include "devices/Catalogue.h"
#include "link/DeviceManager.h"
#include "link/DpiCodec.h"
#include "link/ProfileSnapshot.h"
#include "shell/AppOptions.h"
#include "shell/Language.h"
#include "tests/shell/ScratchSettings.h"
#include "ui/main/pages/ControlIds.h"
#include "ui/main/pages/DeviceInfoPage.h"
#include "ui/main/pages/LightingPage.h"
#include "ui/main/pages/PerformancePage.h"
#include "ui/main/pages/SettingsPage.h"

namespace korvanel {
namespace {

using namespace DUI;

class PageTest : public ::testing::Test {
protected:
    void SetUp() override {
        uitest::App();
        ASSERT_TRUE(host.Open(1300, 788));
    }
    // The one thing of the window a page needs: its container.
    void Container(int id) {
        // A fatal ASSERT here leaves only this helper, so the calling test goes on after a failed
        // container. Every test creates its container before it constructs and builds its page.
        ASSERT_NE(host.CreateControl(MTabLayout::kClassName, id, MRect{0, 0, 1300, 788}, "", 1, 1), nullptr);
    }
    template <class T>
    T* Ctl(int id) {
        return dynamic_cast<T*>(host.GetControl(id));
    }
    uitest::RecordingDlg host;
};

// Six DPI values are given but only four stages are used, and stage 2 (1600) is the selected one.
// The tests read only two colours: 255 on stage 0 and 65280 on stage 2. With rateOptions 7, a
// reportRate of 16 is one of the keys the rate list offers.
ProfileSettings Sample() {
    ProfileSettings s;
    s.profile = 2;
    s.reportRate = 16;
    s.dpiCount = 4;
    s.dpiIndex = 2;
    s.dpi = {400, 800, 1600, 3200, 6400, 12000};
    s.dpiColour = {255, -1, 65280, -1, -1, -1};
    s.liftOff = 2;
    s.liftOffText = "2";
    s.sleepLight = 60;
    s.respondTime = "8";
    s.moveWakeup = 1;
    s.moveCloseLight = 0;
    s.sensor = 0x11;
    s.rateOptions = 7;
    return s;
}

TEST_F(PageTest, PerformancePageShowsTheSnapshotItIsHanded) {
    int opened = 0;
    Container(52);
    // The callback counts how often the desktop mouse settings click reaches it.
    PerformancePage page(host, [&] { ++opened; });
    page.Build();
    const ProfileSettings s = Sample();
    // The worker hands the values over from its own thread.
    std::thread([&] { page.ShowSettings(s); }).join();

    // The stage list is cut to dpiCount, so four of the six values become stages.
    auto* stages = Ctl<DPIControl>(ids::kDpiStages);
    ASSERT_NE(stages, nullptr);
    ASSERT_EQ(stages->GetItemCount(), s.dpiCount) << "as many stages as the profile uses";
    for (int n = 0; n < s.dpiCount; ++n)
        EXPECT_EQ(stages->GetDPIValue(n), s.dpi[n]) << n;
    EXPECT_EQ(stages->GetItemColor(0), 255u);
    EXPECT_EQ(stages->GetItemColor(2), 65280u);
    // Index -1 reads the selected stage: dpiIndex 2 gives dpi[2], which is 1600.
    EXPECT_EQ(stages->GetDPIValue(-1), 1600); // the selected stage
    // The slider position depends on the sensor and the selected stage's DPI, so it is compared
    // with SliderPosition(0x11, 1600) rather than with a fixed number.
    EXPECT_EQ(Ctl<DPISlider>(ids::kDpiSlider)->GetProgress(), SliderPosition(0x11, 1600));
    auto* count = Ctl<MListBase>(ids::kDpiCount);
    EXPECT_EQ(count->GetItemData(count->GetCurSel()), 4);
    auto* rates = Ctl<ReporteCtrl>(ids::kReportRates);
    EXPECT_EQ(rates->GetCount(), 7); // seven rate options: up to 8000 Hz
    EXPECT_EQ(rates->GetSelectKey(), 16);
    // A liftOff of 2 ticks the high radio and leaves the low one clear.
    EXPECT_FALSE(host.GetControl(ids::kLiftOffLow)->GetCheck());
    EXPECT_TRUE(host.GetControl(ids::kLiftOffHigh)->GetCheck());
    auto* sleep = Ctl<MListBase>(ids::kSleepTime);
    EXPECT_EQ(sleep->GetItemData(sleep->GetCurSel()), 60);
    EXPECT_EQ(host.GetControl(ids::kResponseTime)->GetTitle(), "8");
    EXPECT_TRUE(host.GetControl(ids::kMoveWakeup)->GetCheck());
    EXPECT_FALSE(host.GetControl(ids::kMoveCloseLight)->GetCheck());

    // Four rate options offer four rates; a snapshot without a profile
    // changes nothing.
    ProfileSettings four = s;
    four.rateOptions = 4;
    four.reportRate = 2;
    // ShowReportRates alone rebuilds the rate list from rateOptions and selects reportRate: 4
    // options and key 2 give four items with 2 selected.
    page.ShowReportRates(four);
    EXPECT_EQ(rates->GetCount(), 4);
    EXPECT_EQ(rates->GetSelectKey(), 2);
    // The default snapshot leaves the rate chosen just before, key 2, in place.
    page.ShowSettings(ProfileSettings{});
    EXPECT_EQ(rates->GetSelectKey(), 2);

    // The mouse's DPI button: the count, then a stage.
    page.ShowDpiCount(3);
    EXPECT_EQ(count->GetItemData(count->GetCurSel()), 3);
    // The slider position is passed in directly, so 17 is shown as it is, without going through
    // SliderPosition.
    page.ShowDpiStage(1, 900, 17);
    EXPECT_EQ(stages->GetDPIValue(-1), 900);
    EXPECT_EQ(Ctl<DPISlider>(ids::kDpiSlider)->GetProgress(), 17);

    // A handled click returns 1 and runs the constructor's callback exactly once.
    EXPECT_EQ(page.OnNotify(ids::kDesktopMouseSettings, NOTIFY_CLICK, 0, 0), 1);
    EXPECT_EQ(opened, 1);
}

TEST_F(PageTest, LightingPageKeepsItsRowsForAnotherLanguage) {
    Container(54);
    LightingPage page(host);
    page.Build();
    ProfileSettings s;
    s.profile = 1;
    LightRecord named;
    named.mode = 1;
    named.name = "Mine";
    LightRecord active;
    active.mode = 4;
    active.name = "Neon";
    active.reserved = 283; // a default row: its effect's language text
    active.status = 1;
    active.brightness = 3;
    active.speed = 2;
    active.color_value[0] = 0x112233;
    s.lightRows = {named, active};
    page.ShowRows(s);

    auto* modes = Ctl<MListBase>(ids::kLightModes);
    ASSERT_EQ(modes->GetCount(), 2);
    // The row with its own name shows the stored text "Mine".
    EXPECT_EQ(modes->GetItemText(0), "Mine");
    // The selection lands on the row whose status is 1, so its item data is that row's mode, 4.
    EXPECT_EQ(modes->GetItemData(modes->GetCurSel()), 4);
    EXPECT_EQ(Ctl<MSliderBase>(ids::kBrightness)->GetProgress(), 3);
    // The control one id below the speed slider is its label, whose text is the language text
    // followed by ": " and the speed.
    EXPECT_EQ(host.GetControl(ids::kSpeed - 1)->GetTitle(), GetText(279) + ": 2");
    // The first colour slot shows color_value[0] of the active row.
    EXPECT_EQ(Ctl<CColorButton>(ids::kFirstLightColour)->GetColor(), 0x112233u);

    // The language is saved here and set back at the end, so later tests are not left in another
    // language.
    const int before = CurrentLanguage();
    SetLanguageFolder(std::string(KORVANEL_BIN_DIR) + "/");
    SetCurrentLanguage(1033);
    page.RefreshRowTexts();
    // Row 1's text is taken under language 1033 so it can be compared after the switch.
    const std::string english = modes->GetItemText(1);
    EXPECT_EQ(english, GetText(283));
    SetCurrentLanguage(2052);
    // RefreshRowTexts changes texts in place: the count and the selected mode stay. Only the row
    // with a reserved text follows the language, while "Mine" keeps its stored name.
    page.RefreshRowTexts();
    EXPECT_EQ(modes->GetCount(), 2);
    EXPECT_EQ(modes->GetItemText(1), GetText(283));
    EXPECT_NE(modes->GetItemText(1), english);
    EXPECT_EQ(modes->GetItemData(modes->GetCurSel()), 4);
    SetCurrentLanguage(before);
}

} // namespace
} // namespace korvanel

namespace korvanel {
namespace {

TEST_F(PageTest, TheInformationPageAsksItsCompositionForEachButton) {
    Container(55);
    DeviceInfoPage page(host);
    std::vector<std::string> asked;
    page.onCheckMouseFirmware = [&] { asked.push_back("mouse"); };
    page.onCheckReceiverFirmware = [&] { asked.push_back("receiver"); };
    page.onFactoryReset = [&] { asked.push_back("reset"); };
    page.Build();
    // 0x0123 is shown as "V1.23": the high byte, a dot, then the low byte in hex without padding,
    // so a release number of 0 reads "V0.0".
    page.ShowVersions(kConnectionWired, 0x0123);
    EXPECT_EQ(host.GetControl(ids::kMouseVersion)->GetTitle(), GetText(texts::kMouseFirmware) + ": V1.23");
    // A wired connection enables the mouse firmware button and disables the receiver's.
    EXPECT_TRUE(host.GetControl(ids::kMouseFirmwareUpdate)->IsEnabled());
    EXPECT_FALSE(host.GetControl(ids::kReceiverFirmwareUpdate)->IsEnabled());
    page.ShowVersions(kNoConnection, 0); // no interface: the release number 0
    EXPECT_EQ(host.GetControl(ids::kMouseVersion)->GetTitle(), GetText(texts::kMouseFirmware) + ": V0.0");
    for (int id : {ids::kMouseFirmwareUpdate, ids::kReceiverFirmwareUpdate, ids::kInfoFactoryReset})
        EXPECT_EQ(page.OnNotify(id, NOTIFY_CLICK, 0, 0), 1);
    EXPECT_EQ(asked, (std::vector<std::string>{"mouse", "receiver", "reset"}));
}

TEST_F(PageTest, TheSettingsPageStoresItsOptionsAndAsksForTheRest) {
    testing::ScratchSettings scratch;
    Container(56);
    // The page writes to scratch.store, which is the same store ReadAppOptions reads back below.
    SettingsPage page(host, scratch.store);
    std::vector<std::string> asked;
    page.onCheckUpdates = [&] { asked.push_back("updates"); };
    page.openUrl = [&](const std::string& url) { asked.push_back(url); };
    page.links = [] {
        SoftwareInfo info;
        info.website = "https://korvanel.example/";
        return info;
    };
    page.Build();
    // Control 276 runs onCheckUpdates.
    EXPECT_EQ(page.OnNotify(276, NOTIFY_CLICK, 0, 0), 1);
    // Control 289 opens the website that the links callback returns.
    EXPECT_EQ(page.OnNotify(289, NOTIFY_CLICK, 0, 0), 1);
    EXPECT_EQ(page.OnNotify(290, NOTIFY_CLICK, 0, 0), 1); // no feedback address: nothing opens
    EXPECT_EQ(asked, (std::vector<std::string>{"updates", "https://korvanel.example/"}));
    // The close behaviour goes to the store it was given.
    Ctl<CRadioButton>(286)->SetCheck(true);
    page.OnNotify(286, NOTIFY_CLICK, 0, 0);
    EXPECT_TRUE(ReadAppOptions(scratch.store).closeHides);
    Ctl<CRadioButton>(287)->SetCheck(true);
    page.OnNotify(287, NOTIFY_CLICK, 0, 0);
    EXPECT_FALSE(ReadAppOptions(scratch.store).closeHides);
}

} // namespace
} // namespace korvanel
