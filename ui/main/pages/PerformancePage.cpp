#include "ui/main/pages/PerformancePage.h"

#include <string>
#include <tuple>

#include "devices/ModelDescription.h"
#include "shell/Language.h"
#include "ui/main/DeviceMainDlg.h"
#include "ui/main/pages/ControlIds.h"

namespace korvanel {

using namespace DUI;

namespace {

struct RateChoice {
    const char* text;
    int code;
    COLORREF colour;
};
// The first four are offered to every mouse; the last three only to one
// that reports seven rate options.
constexpr RateChoice kRates[] = {{"125Hz", 8, 67825},     {"250Hz", 4, 15559424},   {"500Hz", 2, 5109248},
                                 {"1000Hz", 1, 2139135},  {"2000Hz", 16, 13173035}, {"4000Hz", 32, 16776960},
                                 {"8000Hz", 64, 16777215}};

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

    dpi_ = BeginGroup({15, 56});
    Text(head({112, 113, 251, 114, 115, 253}, 1020, 230), 252);
    auto* stages = Add<DPIControl>(116, {15, 45, 1005, 125}, 14);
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
    for (int i = 1; i <= 6; ++i)
        count->AddItem(std::to_string(i), i);
    count->SetCurSel(5);

    rate_ = BeginGroup({});
    Text(head({121, 122, 255, 123, 124, 257}, 330, 160), 256);
    // Seven rates share the row when the mouse offers them all.
    auto* rate = Add<ReporteCtrl>(125, {15, 60, 315, 110}, 10);
    const int rates[] = {125, 250, 500, 1000};
    for (int i = 0; i < 4; ++i)
        rate->AddItem(std::to_string(rates[i]), rates[i], RGB(25, 211, 255));

    lod_ = BeginGroup({});
    Text(head({126, 127, 501, 128}, 330, 160), 502);
    auto* low = Add<CRadioButton>(129, {15, 60, 150, 90}, 14);
    auto* high = Add<CRadioButton>(130, {165, 60, 300, 90}, 14);
    low->SetTitle("1.0mm");
    high->SetTitle("2.0mm");
    for (auto* r : {low, high}) {
        r->SetSkin("btn_radiobox.png", 8);
        r->SetGroup("IDC_PER_STC_LOD");
    }
    low->SetCheck(true);

    sensor_ = BeginGroup({});
    CHelpButton* sensorHelp = head({131, 132, 503, 133}, 330, 160);
    Composed([sensorHelp] {
        sensorHelp->SetTitle(GetText(503) + "\n" + GetText(505) + "\n" + GetText(506) + "\n" + GetText(509) +
                             "\n\n" + GetText(507) + "\n" + GetText(508) + "\n\n" + GetText(511) + "\n" +
                             GetText(512));
    });
    const int options[] = {515, 516, 517};
    for (int i = 0; i < 3; ++i) {
        auto* box = Add<CCheckButton>(134, {15, 45 + i * 35, 315, 75 + i * 35}, 14);
        box->SetSkin("btn_checkbox.png", 8);
        Text(box, options[i]);
        box->SetCheck(i == 2);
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
    Composed([sleepBox] {
        const int minutes[] = {1, 2, 5, 6, 10, 15, 20, 30};
        const int selected = sleepBox->GetCurSel();
        sleepBox->DeleteAllItems();
        for (int m : minutes)
            sleepBox->AddItem(std::to_string(m) + " " + GetText(537), m * 6);
        sleepBox->SetCurSel(selected);
    });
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
    Arrange();
}

void PerformancePage::SetOptionalGroups(bool liftOff, bool sensor, bool responseTime) {
    SetGroupShown(lod_, liftOff);
    SetGroupShown(sensor_, sensor);
    SetGroupShown(response_, responseTime);
    Arrange();
}

bool PerformancePage::GroupShown(int firstId) const {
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
        groups_[g].origin = {15 + (slot % 3) * 345, 300 + (slot / 3) * 175};
        ++slot;
    }
}

void PerformancePage::Layout(const MRect& client, double s) {
    Arrange();
    MainPage::Layout(client, s);
}

LRESULT PerformancePage::OnNotify(int id, int code, WPARAM /*param*/, LPARAM /*extra*/) {
    if (id == ids::kDesktopMouseSettings && code == NOTIFY_CLICK) {
        if (openDesktopMouseSettings_)
            openDesktopMouseSettings_();
        return 1;
    }
    return 0;
}

void PerformancePage::ShowSettings(const ProfileSettings& settings) {
    using namespace ids;
    if (settings.profile <= 0)
        return;
    if (settings.respondTime)
        Find(kResponseTime)->SetTitle(*settings.respondTime);
    ShowReportRates(settings);
    ShowDpiValues(settings);
    Find(kLiftOffLow)->SetCheck(settings.liftOff == 1);
    Find(kLiftOffHigh)->SetCheck(settings.liftOff == 2);
    if (settings.sleepLight)
        if (auto* box = Find<MListBase>(kSleepTime))
            box->SelectItemData(*settings.sleepLight);
    Find(kMoveWakeup)->SetCheck(settings.moveWakeup == 1);
    Find(kMoveCloseLight)->SetCheck(settings.moveCloseLight == 1);
}

void PerformancePage::ShowReportRates(const ProfileSettings& settings) {
    auto* rates = Find<ReporteCtrl>(ids::kReportRates);
    if (!rates || settings.profile <= 0)
        return;
    const int offered = settings.rateOptions == 7 ? 7 : 4;
    std::lock_guard lock(rebuild_);
    rates->DeleteAllItems();
    for (int i = 0; i < offered; ++i)
        rates->AddItem(kRates[i].text, kRates[i].code, kRates[i].colour);
    rates->SelectKey(settings.reportRate);
}

void PerformancePage::ShowDpiValues(const ProfileSettings& settings) {
    auto* stages = Find<DPIControl>(ids::kDpiStages);
    auto* slider = Find<DPISlider>(ids::kDpiSlider);
    auto* count = Find<MListBase>(ids::kDpiCount);
    if (!stages || !slider || !count || settings.profile <= 0)
        return;
    for (int n = 0; n < kProfileDpiStages; ++n) {
        stages->SetDPIValue(n, settings.dpi[n]);
        if (settings.dpiColour[n] >= 0)
            stages->SetItemColor(n, static_cast<COLORREF>(settings.dpiColour[n]));
    }
    count->SelectItemData(settings.dpiCount);
    stages->SetSelectItem(settings.dpiIndex);
    slider->SetProgress(SliderPosition(settings.sensor, stages->GetDPIValue(settings.dpiIndex)));
}

void PerformancePage::SetDpiRange(const SensorDpiRange& range) {
    auto* slider = Find<DPISlider>(ids::kDpiSlider);
    if (!slider)
        return;
    slider->SetStepCount(range.sliderSteps);
    if (range.sliderMode >= 0)
        slider->SetMode(range.sliderMode);
    slider->SetDPIDesc(range.minText, range.maxText);
}

void PerformancePage::ShowDpiCount(int count) {
    if (auto* box = Find<MListBase>(ids::kDpiCount))
        box->SelectItemData(count);
}

void PerformancePage::ShowDpiStage(int index, int dpi, int sliderPosition) {
    if (auto* stages = Find<DPIControl>(ids::kDpiStages)) {
        stages->SetDPIValue(index, dpi);
        stages->SetSelectItem(index);
    }
    if (auto* slider = Find<DPISlider>(ids::kDpiSlider))
        slider->SetProgress(sliderPosition);
}

} // namespace korvanel
