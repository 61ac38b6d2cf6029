/*
 * Builds the performance page in container 52: a DPI group across the top and up to six smaller
 * groups below it. Control notifications are turned into store functions, and their outcomes pass
 * through services.CarryOut. The Show methods put settings read elsewhere back on the controls.
 * dpiMutex_ guards dpiState_ and the DPI controls between the handlers and these Show calls.
 * rebuild_ guards the refilling of the sleep and report-rate lists. Handlers that store anything
 * need services.Ready().
 */
#include "ui/main/pages/PerformancePage.h"

#include <string>
#include <tuple>

#include "devices/ModelDescription.h"
#include "link/Tasks.h"
#include "performance/AdvancedSettings.h"
#include "shell/Language.h"
#include "store/DeviceDatabase.h"
#include "store/ProfileDefaults.h"
#include "ui/main/DeviceMainDlg.h"
#include "ui/main/pages/ControlIds.h"

namespace korvanel {

using namespace DUI;

namespace {

constexpr int kNotStorableTip = 1050;

} // namespace

void PerformancePage::Build() {
    UseContainer(52);
    AddPageFrame(109, 110, 111, 250);
    // Returns the group's help button (null without one) for the caller to
    // give its text.
    auto head = [this](GroupHead h, int width, int height) {
        Add<MPicture>(h.background, {0, 0, width, height})->SetSkin("img_area_content.png");
        Text(Add<MText>(h.caption, {15, 8, width - 70, 36}, 16), h.captionText);
        CHelpButton* help = nullptr;
        if (h.help) {
            help = Add<CHelpButton>(h.help, {width - 60, 12, width - 40, 32});
            help->SetSkin("img_help.png", 4);
        }
        if (h.reset) {
            auto* reset = Add<CImageButton>(h.reset, {width - 32, 12, width - 12, 32});
            reset->SetSkin("btn_reset.png", 4);
            Tip(reset, h.resetTip);
        }
        return help;
    };

    // The DPI group alone has a fixed origin; Arrange places the others.
    dpi_ = BeginGroup({15, 56});
    Text(head({112, 113, 251, 114, 115, 253}, 1020, 230), 252);
    auto* stages = Add<DPIControl>(116, {15, 45, 1005, 125}, 14);
    // The stage list starts with these six values and colours. ShowDpiGroup clears it and rebuilds
    // it from the stored profile.
    const COLORREF colours[] = {RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(0, 0, 255),
                                RGB(255, 255, 0), RGB(255, 0, 255), RGB(0, 255, 255)};
    const int values[] = {400, 800, 1600, 3200, 6400, 12800};
    for (int i = 0; i < 6; ++i)
        stages->AddItem(values[i], colours[i]);
    stages->SetSelectItem(0);
    auto* slider = Add<DPISlider>(117, {15, 135, 700, 185}, 12);
    slider->SetSkin("img_dpi_bar.png");
    AddButton(118, {865, 190, 1005, 222}, 254, 14);
    AddLabel(119, {720, 145, 850, 175}, 260, 14);
    auto* count = Add<MComboBox>(120, {860, 145, 1005, 175}, 14);
    count->SetSkin("img_combobox.png", 4);
    // Each item's data is the stage count, so index 5 selects six stages, matching the six added
    // above.
    for (int i = 1; i <= 6; ++i)
        count->AddItem(std::to_string(i), i);
    count->SetCurSel(5);

    rate_ = BeginGroup({});
    Text(head({121, 122, 255, 123, 124, 257}, 330, 160), 256);
    // Room for two rows: seven rates, when the mouse offers them all, take
    // two, so the labels keep the size of the other texts.
    auto* rate = Add<ReporteCtrl>(125, {15, 52, 315, 148}, 12);
    // Built first for option set 4. ShowReportRates rebuilds it from the profile's rateOptions.
    for (const RateChoice& choice : OfferedRates(4))
        rate->AddItem(choice.text, choice.code, choice.colour);

    lod_ = BeginGroup({});
    Text(head({126, 127, 501, 128}, 330, 160), 502);
    auto* low = Add<CRadioButton>(129, {15, 60, 150, 90}, 14);
    auto* high = Add<CRadioButton>(130, {165, 60, 300, 90}, 14);
    low->SetTitle("1.0mm");
    high->SetTitle("2.0mm");
    for (auto* r : {low, high}) {
        r->SetSkin("btn_radiobox.png", 8);
        // The shared group name makes the two radios exclude each other.
        r->SetGroup("IDC_PER_STC_LOD");
    }
    low->SetCheck(true);

    sensor_ = BeginGroup({});
    CHelpButton* sensorHelp = head({131, 132, 503, 133}, 330, 160);
    Composed([sensorHelp] {
        // The help text joins several texts with line breaks and is rebuilt on each refresh.
        sensorHelp->SetTitle(GetText(503) + "\n" + GetText(505) + "\n" + GetText(506) + "\n" + GetText(509) +
                             "\n\n" + GetText(507) + "\n" + GetText(508) + "\n\n" + GetText(511) + "\n" +
                             GetText(512));
    });
    const int options[] = {515, 516, 517};
    for (int i = 0; i < 3; ++i) {
        // All three boxes share id 134, so they are held in sensorBoxes_. The handler reads all
        // three rather than the one clicked.
        auto* box = Add<CCheckButton>(134, {15, 45 + i * 35, 315, 75 + i * 35}, 14);
        box->SetSkin("btn_checkbox.png", 8);
        Text(box, options[i]);
        // An option the mouse cannot keep is not offered: ticking it would
        // change nothing and be gone after the next read.
        const bool storable = SensorBoxStorable(static_cast<std::size_t>(i));
        // Only the third option starts ticked, and only if the mouse can keep it.
        box->SetCheck(i == 2 && storable);
        box->SetEnabled(storable);
        if (!storable)
            Tip(box, kNotStorableTip);
        sensorBoxes_[i] = box;
    }

    response_ = BeginGroup({});
    head({137, 138, 525}, 330, 160);
    auto* response = Add<NumberEdit>(139, {15, 60, 135, 92}, 14);
    response->SetSkin("img_edit.png", 4);

    sleep_ = BeginGroup({});
    head({140, 141, 531}, 330, 160);
    AddLabel(142, {15, 45, 130, 75}, 532, 14);
    auto* sleepBox = Add<MComboBox>(145, {140, 45, 315, 75}, 14);
    sleepBox->SetSkin("img_combobox.png", 4);
    // Fills the list now, and again on each refresh so the minute unit follows the language.
    Composed([this] { FillSleepItems(); });
    auto* wake = Add<CCheckButton>(143, {15, 85, 315, 115}, 14);
    auto* lightOff = Add<CCheckButton>(144, {15, 120, 315, 150}, 14);
    wake->SetSkin("btn_checkbox.png", 8);
    lightOff->SetSkin("btn_checkbox.png", 8);
    Text(wake, 533);
    Text(lightOff, 534);

    system_ = BeginGroup({});
    head({146, 147, 535}, 330, 160);
    Add<MPicture>(148, {15, 63, 39, 87})->SetSkin("icon//icon_windows.png");
    AddButton(149, {55, 60, 215, 94}, 536, 14);
    // Sets the groups' origins before the first Layout places them.
    Arrange();
}

void PerformancePage::SetOptionalGroups(bool liftOff, bool sensor, bool responseTime) {
    // Only origins change here; the controls move on the next Layout.
    SetGroupShown(lod_, liftOff);
    SetGroupShown(sensor_, sensor);
    SetGroupShown(response_, responseTime);
    Arrange();
}

bool PerformancePage::GroupShown(int firstId) const {
    // A group is known by the id of its first control, its background picture. An id no group
    // starts with gives false.
    for (const auto& g : groups_)
        if (!g.controls.empty() && g.controls.front().control->GetID() == firstId)
            return g.shown;
    return false;
}

void PerformancePage::Arrange() {
    // The small groups fill a three-column grid below the DPI group in a
    // fixed order, closing up the places of the hidden ones.
    int slot = 0;
    for (int g : {rate_, lod_, sensor_, response_, sleep_, system_}) {
        if (!groups_[g].shown)
            continue;
        // Slot 4 is column 1, row 1, at (360, 475). With lift-off and sensor hidden, response time
        // takes slot 1 at (360, 300). Hidden groups keep their old origin, but PlaceGroups gives
        // them empty rectangles.
        groups_[g].origin = {15 + (slot % 3) * 345, 300 + (slot / 3) * 175};
        ++slot;
    }
}

void PerformancePage::Layout(const MRect& client, double s) {
    // Re-arranges on each layout, so shown-flag changes made elsewhere are honoured.
    Arrange();
    MainPage::Layout(client, s);
}

namespace {

// Lists report the item picked as the parameter; the list shows it already
// when the user picked it, a notification from elsewhere selects it here.
int Picked(MListBase* list, WPARAM param) {
    // Returns −1 for a missing list. A parameter out of range or equal to the selection changes
    // nothing, and the current selection is returned.
    if (!list)
        return -1;
    if (int(param) >= 0 && int(param) < list->GetCount() && int(param) != list->GetCurSel())
        list->SetCurSel(int(param));
    return list->GetCurSel();
}

} // namespace

LRESULT PerformancePage::OnNotify(int id, int code, WPARAM param, LPARAM /*extra*/) {
    using namespace ids;
    // Stages, slider and response time take several notification codes and go to their handlers
    // first. Every other control acts only on clicks, and only when the services are ready.
    if (id == kDesktopMouseSettings && code == NOTIFY_CLICK) {
        if (openDesktopMouseSettings_)
            openDesktopMouseSettings_();
        return 1;
    }
    if (id == kDpiStages) {
        auto* stages = Find<DPIControl>(kDpiStages);
        // A click on another stage selects it first, so OnStageControl works on the clicked stage.
        if (stages && code == NOTIFY_CLICK && int(param) >= 0 && int(param) < stages->GetItemCount() &&
            int(param) != stages->GetSelectItem())
            stages->SetSelectItem(int(param));
        return OnStageControl(code);
    }
    if (id == kDpiSlider)
        return OnSlider(code);
    if (id == kResponseTime)
        return OnResponseTime(code);
    if (code != NOTIFY_CLICK || !services.Ready())
        return 0;
    // The database and the profile are read once for whichever case runs.
    DeviceDatabase& db = *services.db;
    const int profile = services.profile();
    switch (id) {
    case kDpiCount:
        Picked(Find<MListBase>(kDpiCount), param);
        return OnStageCount();
    case kDpiApply:
        services.CarryOut(EditOutcome::Queue(kTaskSetDpiStages));
        return 1;
    case kDpiReset:
        return OnResetDpi();
    case kReportRateReset:
        return OnReportRateReset();
    case kReportRates:
        Picked(Find<MListBase>(kReportRates), param);
        return OnReportRate();
    case kLiftOffLow:
    case kLiftOffHigh:
        // Either radio stores the same value: whether the high one is ticked.
        services.CarryOut(StoreLiftOff(db, profile, Find(kLiftOffHigh)->GetCheck()));
        return 1;
    case kSensorOptions: {
        std::array<bool, 3> boxes{};
        for (std::size_t i = 0; i < boxes.size(); ++i)
            boxes[i] = sensorBoxes_[i] && sensorBoxes_[i]->GetCheck();
        services.CarryOut(StoreSensorOptions(db, profile, boxes));
        return 1;
    }
    case kSleepTime: {
        auto* box = Find<MListBase>(kSleepTime);
        const int sel = Picked(box, param);
        // Nothing selected: handled, nothing stored.
        if (sel < 0)
            return 1;
        services.CarryOut(StoreSleepTime(db, profile, int(box->GetItemData(sel))));
        return 1;
    }
    case kMoveWakeup:
        services.CarryOut(StoreMoveOption(db, profile, "move_wakeup", Find(kMoveWakeup)->GetCheck()));
        return 1;
    case kMoveCloseLight:
        services.CarryOut(StoreMoveOption(db, profile, "move_closelight", Find(kMoveCloseLight)->GetCheck()));
        return 1;
    default:
        return 0;
    }
}

// ------------------------------------------------------------ DPI group

LRESULT PerformancePage::OnStageControl(int code) {
    // Selecting a stage or focusing its edit runs SelectStage. Leaving the edit parses the typed
    // text, and the item menu picks a new colour. dpiState_ is read under dpiMutex_ because
    // ShowDpiValues and ShowDpiStage also change it.
    auto* stages = Find<DPIControl>(ids::kDpiStages);
    if (!stages || !services.Ready())
        return 0;
    DeviceDatabase& db = *services.db;
    const int profile = services.profile();
    const int s = stages->GetSelectItem();
    if (code == NOTIFY_CLICK || code == NOTIFY_SETFOCUS) {
        DpiEdit e;
        {
            std::lock_guard lock(dpiMutex_);
            e = SelectStage(db, profile, Sensor(), dpiState_, s, stages->GetDPIValue(s));
        }
        // The controls are updated after the lock is released; for a selection the edit text is
        // left as it is.
        ShowDpiEdit(e, false);
        services.CarryOut(e.outcome);
        return 1;
    }
    if (code == NOTIFY_KILLFOCUS) {
        DpiEdit e;
        {
            std::lock_guard lock(dpiMutex_);
            e = TypeStageValue(db, profile, Sensor(), dpiState_, s, stages->GetEditText());
        }
        // After typing, the edit is rewritten with the value the edit produced.
        ShowDpiEdit(e, true);
        services.CarryOut(e.outcome);
        return 1;
    }
    if (code == NOTIFY_ITEM_MENU) {
        // No selected stage or no colour picker: handled without change.
        if (s < 0 || !services.pickColour)
            return 1;
        const Colour chosen = services.pickColour(stages->GetItemColor(s));
        const DpiEdit e = ColourStage(db, profile, Sensor(), s, stages->GetDPIValue(s), chosen);
        // A negative stage means there is nothing to show on the list.
        if (e.stage >= 0)
            stages->SetItemColor(e.stage, e.colour);
        ShowDpiEdit(e, false);
        services.CarryOut(e.outcome);
        return 1;
    }
    return 0;
}

LRESULT PerformancePage::OnSlider(int code) {
    auto* stages = Find<DPIControl>(ids::kDpiStages);
    auto* slider = Find<DPISlider>(ids::kDpiSlider);
    if (!stages || !slider || !services.Ready())
        return 0;
    if (code != NOTIFY_CHANGING && code != NOTIFY_CLICK)
        return 0;
    const DpiEdit e = SlideStage(*services.db, services.profile(), Sensor(), stages->GetSelectItem(),
                                 slider->GetProgress() + slider->GetMode(), code == NOTIFY_CLICK);
    if (e.stage >= 0)
        stages->SetDPIValue(e.stage, e.dpi);
    services.CarryOut(e.outcome);
    return 1;
}

LRESULT PerformancePage::OnStageCount() {
    auto* count = Find<MListBase>(ids::kDpiCount);
    // Item data is the stage count, so item 2 asks for three stages.
    const int sel = count ? count->GetCurSel() : -1;
    if (sel < 0)
        return 1;
    const StageCountEdit e =
        ChangeStageCount(*services.db, services.profile(), Sensor(), int(count->GetItemData(sel)));
    {
        std::lock_guard lock(dpiMutex_);
        // The whole DPI group is redrawn from the returned view.
        ShowDpiGroup(e.view);
    }
    services.CarryOut(e.outcome);
    return 1;
}

LRESULT PerformancePage::OnResetDpi() {
    // A refused confirmation (result 2) stops the reset; without a confirm service the reset goes
    // ahead.
    if (services.confirm && services.confirm(258, 253) == 2)
        return 1;
    services.CarryOut(EditOutcome::Queue(kTaskRestoreDpiDefaults));
    return 1;
}

void PerformancePage::ShowDpiGroup(const DpiGroupView& view) {
    // Nothing changes unless all three DPI controls exist.
    auto* stages = Find<DPIControl>(ids::kDpiStages);
    auto* slider = Find<DPISlider>(ids::kDpiSlider);
    auto* count = Find<MListBase>(ids::kDpiCount);
    if (!stages || !slider || !count)
        return;
    count->SelectItemData(view.count);
    stages->DeleteAllItems();
    for (const DpiStageView& stage : view.stages)
        stages->AddItem(stage.dpi, static_cast<COLORREF>(stage.colour));
    // Selection and slider are set after the stages are re-added, since DeleteAllItems clears
    // them.
    stages->SetSelectItem(view.selected);
    slider->SetProgress(view.sliderPosition);
}

void PerformancePage::ShowDpiEdit(const DpiEdit& e, bool editText) {
    // A negative stage means the edit changed no stage.
    if (e.stage < 0)
        return;
    auto* stages = Find<DPIControl>(ids::kDpiStages);
    if (stages) {
        stages->SetDPIValue(e.stage, e.dpi);
        if (editText)
            stages->SetEditText(std::to_string(e.dpi));
    }
    if (auto* slider = Find<DPISlider>(ids::kDpiSlider))
        slider->SetProgress(e.sliderPosition);
}

// --------------------------------------------------- report rate and rest

LRESULT PerformancePage::OnReportRateReset() {
    // Without a model service, empty facts are passed.
    const MouseModelFacts model = services.model ? services.model() : MouseModelFacts{};
    if (const std::optional<int> rate =
            ApplyReportRateDefault(*services.db, services.profile(), model.programFolder, model.deviceAttr))
        if (auto* rates = Find<ReporteCtrl>(ids::kReportRates))
            rates->SelectKey(*rate);
    // The mouse is written also when the description gave no rate.
    services.CarryOut(EditOutcome::Queue(kTaskSetReportRate));
    return 1;
}

LRESULT PerformancePage::OnReportRate() {
    auto* rates = Find<ReporteCtrl>(ids::kReportRates);
    const int code = rates ? rates->GetSelectKey() : -1;
    // No rate selected: nothing stored, and 0 tells the caller no handler ran.
    if (code < 0)
        return 0;
    services.CarryOut(StoreReportRate(*services.db, services.profile(), code));
    return 1;
}

LRESULT PerformancePage::OnResponseTime(int code) {
    MControl* edit = Find(ids::kResponseTime);
    if (!edit || !services.Ready())
        return 0;
    // Leaving the edit stores the text; a click sends it to the mouse. Both first rewrite the edit
    // when the text was adjusted.
    if (code == NOTIFY_KILLFOCUS) {
        const ResponseCommit commit = CommitResponseTime(edit->GetTitle());
        if (commit.rewritten)
            edit->SetTitle(commit.text);
        services.CarryOut(EnterResponseTime(*services.db, services.profile(), commit.text));
        return 1;
    }
    if (code == NOTIFY_CLICK) {
        // Activated: what the edit holds goes to the mouse with the sleep
        // options, in the range the mouse takes.
        const ResponseCommit commit = CommitResponseTime(edit->GetTitle());
        if (commit.rewritten)
            edit->SetTitle(commit.text);
        services.CarryOut(SendResponseTime(*services.db, services.profile(), commit.text));
        return 1;
    }
    return 0;
}

void PerformancePage::FillSleepItems() {
    auto* box = Find<MListBase>(ids::kSleepTime);
    if (!box)
        return;
    std::lock_guard lock(rebuild_);
    // The selection is kept by its item data, so it survives the rebuild.
    const int selected = box->GetCurSel();
    const std::intptr_t selectedData = selected >= 0 ? box->GetItemData(selected) : -1;
    box->DeleteAllItems();
    const std::string unit = GetText(537);
    // A stored value no item carries stands in its place by time.
    const int unlisted = unlistedSleep_.load();
    bool placed = unlisted < 0;
    for (int m : kSleepMinutes) {
        // The unlisted value goes before the first item whose data is greater, or after all when
        // none is. A negative unlisted value means there is none to place.
        if (!placed && unlisted < SleepDataOf(m)) {
            box->AddItem(UnlistedSleepText(unlisted, unit), unlisted);
            placed = true;
        }
        box->AddItem(std::to_string(m) + " " + unit, SleepDataOf(m));
    }
    if (!placed)
        box->AddItem(UnlistedSleepText(unlisted, unit), unlisted);
    // A previous selection whose data no longer exists leaves the list with nothing selected.
    if (selected < 0 || !box->SelectItemData(selectedData))
        box->SetCurSel(-1);
}

void PerformancePage::ShowSleep(std::optional<int> stored) {
    auto* box = Find<MListBase>(ids::kSleepTime);
    // Without a stored value the list is left as it is.
    if (!box || !stored)
        return;
    // A value no item carries (set by the mouse or an older program) is
    // shown as its time in an extra item, not as a blank box; nothing is
    // stored back.
    const bool listed = SleepItemOf(*stored).has_value();
    // The list is rebuilt only when the unlisted value changes. FillSleepItems takes rebuild_
    // itself, so it runs before the lock below.
    const int before = unlistedSleep_.exchange(listed ? -1 : *stored);
    if (before != unlistedSleep_.load())
        FillSleepItems();
    std::lock_guard lock(rebuild_);
    box->SelectItemData(*stored);
}

void PerformancePage::ShowSettings(const ProfileSettings& settings) {
    using namespace ids;
    // Settings without a valid profile (0 or less) are ignored.
    if (settings.profile <= 0)
        return;
    sensorCode_.store(settings.sensor);
    if (settings.respondTime)
        Find(kResponseTime)->SetTitle(*settings.respondTime);
    ShowReportRates(settings);
    ShowDpiValues(settings);
    const std::array<bool, 3> boxes = SensorBoxesOf(settings.sensorFlag);
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (sensorBoxes_[i])
            sensorBoxes_[i]->SetCheck(boxes[i]);
    // Exactly one of the lift-off radios is ticked.
    const bool high = LiftOffHigh(settings.liftOffText);
    Find(kLiftOffLow)->SetCheck(!high);
    Find(kLiftOffHigh)->SetCheck(high);
    ShowSleep(settings.sleepLight);
    Find(kMoveWakeup)->SetCheck(TickedFor(settings.moveWakeup));
    Find(kMoveCloseLight)->SetCheck(TickedFor(settings.moveCloseLight));
}

void PerformancePage::ShowReportRates(const ProfileSettings& settings) {
    auto* rates = Find<ReporteCtrl>(ids::kReportRates);
    // Drops the old items and adds the rates this profile offers, then selects the stored rate,
    // all under rebuild_.
    if (!rates || settings.profile <= 0)
        return;
    std::lock_guard lock(rebuild_);
    rates->DeleteAllItems();
    for (const RateChoice& rate : OfferedRates(settings.rateOptions))
        rates->AddItem(rate.text, rate.code, rate.colour);
    rates->SelectKey(settings.reportRate);
}

void PerformancePage::ShowDpiValues(const ProfileSettings& settings) {
    if (settings.profile <= 0)
        return;
    sensorCode_.store(settings.sensor);
    // RefreshDpiGroup updates dpiState_, so it runs under dpiMutex_.
    std::lock_guard lock(dpiMutex_);
    ShowDpiGroup(RefreshDpiGroup(dpiState_, settings));
}

void PerformancePage::SetDpiRange(const SensorDpiRange& range) {
    auto* slider = Find<DPISlider>(ids::kDpiSlider);
    if (!slider)
        return;
    slider->SetStepCount(range.sliderSteps);
    // A negative mode keeps the slider's current mode.
    if (range.sliderMode >= 0)
        slider->SetMode(range.sliderMode);
    slider->SetDPIDesc(range.minText, range.maxText);
}

void PerformancePage::ShowDpiCount(int count) {
    if (auto* box = Find<MListBase>(ids::kDpiCount))
        box->SelectItemData(count);
}

void PerformancePage::ShowDpiStage(int index, int dpi, int sliderPosition) {
    {
        // The mouse is on that stage already: choosing it on the page
        // writes nothing.
        std::lock_guard lock(dpiMutex_);
        // Only the record of the active stage needs the lock; the controls are set outside it.
        dpiState_.active = index;
    }
    if (auto* stages = Find<DPIControl>(ids::kDpiStages)) {
        stages->SetDPIValue(index, dpi);
        stages->SetSelectItem(index);
    }
    if (auto* slider = Find<DPISlider>(ids::kDpiSlider))
        slider->SetProgress(sliderPosition);
}

} // namespace korvanel
