// What the device link's read flows, settings commands and notifications show
// in the main window. These run on the worker: the skin controls take their
// values from any thread, while changes that move several controls at once
// (the connection views) are posted to the window thread so they happen in
// one go there.
#include <cstdio>

#include "devices/Catalogue.h"
#include "link/DeviceManager.h"
#include "link/DpiCodec.h"
#include "link/MouseConnection.h"
#include "shell/Language.h"
#include "store/DeviceDatabase.h"
#include "store/ProfileDefaults.h"
#include "ui/dialogs/DPIMsgDlg.h"
#include "ui/main/DeviceMainDlg.h"
#include "ui/main/MainPages.h"

namespace korvanel {

using namespace DUI;

namespace {

constexpr int kDpiStageCount = 6;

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

// "V1.23" from the hexadecimal text "123"; a short text lends its characters
// twice ("0" gives "V0.0").
std::string VersionShown(const std::string& hex) {
    if (hex.empty())
        return "V0.0";
    const std::string tail = hex.size() >= 2 ? hex.substr(hex.size() - 2) : hex;
    return "V" + hex.substr(0, 1) + "." + tail;
}

std::string Hex(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(n));
    return text;
}

} // namespace

void DeviceMainDlg::OpenProfiles(const std::string& attr) {
    // The model's four profiles exist from its first selection on; the
    // button shows the active one.
    if (attr == modelAttr_ && profiles_)
        return;
    modelAttr_ = attr;
    profiles_.reset();
    currentProfile_.store(0);
    if (attr.empty() || !database_->IsOpen())
        return;
    ProfileModel::Dependencies deps;
    deps.db = database_;
    deps.text = [](int id) { return GetText(id); };
    deps.applyModelDefaults = [db = database_, program = ProgramFolder(), attr](int profile) {
        ApplyModelDefaults(*db, profile, program, attr, false);
    };
    deps.button = this;
    profiles_ = std::make_unique<ProfileModel>(std::move(deps));
    currentProfile_.store(profiles_->LoadProfiles());
}

void DeviceMainDlg::SetCurrentProfile(int profile) {
    currentProfile_.store(profile);
    std::lock_guard lock(modelMutex_);
    if (profiles_)
        profiles_->SetCurrentProfile(profile);
}

MouseModelFacts DeviceMainDlg::ModelFacts() {
    std::lock_guard lock(modelMutex_);
    MouseModelFacts facts;
    facts.lighting = modelState_.lighting;
    facts.lightEnable = modelState_.light_enable;
    facts.defaultLight = modelState_.default_light;
    facts.deviceAttr = modelAttr_;
    facts.programFolder = ProgramFolder();
    return facts;
}

void DeviceMainDlg::RefreshProfileList() {
    std::lock_guard lock(modelMutex_);
    if (profiles_)
        profiles_->ShowProfileName();
}

namespace {

int StoredInt(DeviceDatabase& db, int profile, const std::string& key, int fallback = 0) {
    std::string text;
    return db.SelectConfigValue(profile, key, text) ? std::atoi(text.c_str()) : fallback;
}

} // namespace

void DeviceMainDlg::RefreshPerformancePage() {
    const int profile = CurrentProfile();
    if (profile <= 0)
        return;
    std::string respond;
    if (database_->SelectConfigValue(profile, "button_respondtime", respond))
        GetControl(139)->SetTitle(respond);
    RefreshReportRatePage();
    RefreshDpiValues();
    const int liftOff = StoredInt(*database_, profile, "liftoff_height");
    GetControl(129)->SetCheck(liftOff == 1);
    GetControl(130)->SetCheck(liftOff == 2);
    std::string sleep;
    if (database_->SelectConfigValue(profile, "sleep_light", sleep))
        if (auto* box = dynamic_cast<MListBase*>(GetControl(145)))
            box->SelectItemData(std::atoi(sleep.c_str()));
    GetControl(143)->SetCheck(StoredInt(*database_, profile, "move_wakeup") == 1);
    GetControl(144)->SetCheck(StoredInt(*database_, profile, "move_closelight") == 1);
}

void DeviceMainDlg::RefreshReportRatePage() {
    auto* rates = dynamic_cast<ReporteCtrl*>(GetControl(125));
    const int profile = CurrentProfile();
    if (!rates || profile <= 0)
        return;
    const int offered = connection_->State().rateOptions == 7 ? 7 : 4;
    std::lock_guard lock(rebuildMutex_);
    rates->DeleteAllItems();
    for (int i = 0; i < offered; ++i)
        rates->AddItem(kRates[i].text, kRates[i].code, kRates[i].colour);
    rates->SelectKey(StoredInt(*database_, profile, "report_rate"));
}

void DeviceMainDlg::RefreshDpiValues() {
    auto* stages = dynamic_cast<DPIControl*>(GetControl(116));
    auto* slider = dynamic_cast<DPISlider*>(GetControl(117));
    auto* count = dynamic_cast<MListBase*>(GetControl(120));
    const int profile = CurrentProfile();
    if (!stages || !slider || !count || profile <= 0)
        return;
    for (int n = 0; n < kDpiStageCount; ++n) {
        const std::string stage = "dpi_group" + std::to_string(n);
        stages->SetDPIValue(n, StoredInt(*database_, profile, stage + "_value"));
        const int rgb = StoredInt(*database_, profile, stage + "_rgb", -1);
        if (rgb >= 0)
            stages->SetItemColor(n, static_cast<COLORREF>(rgb));
    }
    const int stageCount = StoredInt(*database_, profile, "dpi_count", kDpiStageCount);
    count->SelectItemData(stageCount);
    const int index = StoredInt(*database_, profile, "dpi_index");
    stages->SetSelectItem(index);
    slider->SetProgress(SliderPosition(connection_->State().sensor, stages->GetDPIValue(index)));
}

void DeviceMainDlg::RefreshLightingPage() {
    auto* modes = dynamic_cast<MListBase*>(GetControl(197));
    const int profile = CurrentProfile();
    if (!modes || profile <= 0)
        return;
    std::vector<LightRecord> rows;
    database_->SelectLightRows(profile, rows);
    std::lock_guard lock(rebuildMutex_);
    modes->DeleteAllItems();
    const LightRecord* active = nullptr;
    for (const LightRecord& row : rows) {
        // Default rows keep their effect's language text number; the stored
        // name is the fall-back for rows without one.
        const std::string text = row.reserved > 0 ? GetText(row.reserved) : std::string();
        modes->AddItem(text.empty() ? row.name : text, row.mode);
        if (row.status == 1 && !active)
            active = &row;
    }
    if (!active)
        return;
    modes->SelectItemData(active->mode);
    const std::pair<int, int> sliders[] = {{204, active->brightness}, {207, active->speed}};
    for (auto [id, value] : sliders) {
        if (auto* slider = dynamic_cast<MSliderBase*>(GetControl(id)))
            slider->SetProgress(value);
        GetControl(id - 1)->SetTitle(std::to_string(value));
    }
    for (int i = 0; i < 7; ++i)
        if (auto* colour = dynamic_cast<CColorButton*>(GetControl(218 + i)))
            colour->SetColor(static_cast<COLORREF>(active->color_value[i]));
}

void DeviceMainDlg::RefreshVersionLabels() {
    GetControl(243)->SetTitle(GetText(551));
    GetControl(244)->SetTitle(GetText(552));
    GetControl(246)->SetTitle("");
    GetControl(247)->SetTitle("");
    const int kind = devices_->CurrentConnectionKind();
    const std::string version = Hex(devices_->ReleaseNumberOf(kind).value_or(0));
    const bool receiver = kind == kConnectionWireless;
    GetControl(receiver ? 244 : 243)->SetTitle(GetText(551) + ": " + VersionShown(version));
    GetControl(receiver ? 247 : 246)->SetTitle(GetText(580));
    GetControl(248)->SetEnabled(!receiver);
    GetControl(249)->SetEnabled(receiver);
}

void DeviceMainDlg::ShowReceiverVersion(const std::string& shortVersion) {
    GetControl(243)->SetTitle(GetText(551) + ": " + shortVersion);
    GetControl(246)->SetTitle(GetText(580));
}

void DeviceMainDlg::SetBatteryInfo(int level, int charging) {
    if (auto* battery = dynamic_cast<BatteryCtrl*>(GetControl(43)))
        battery->SetBatteryInfo(level, charging != 0);
    UpdateAnimationTimer();
}

void DeviceMainDlg::SetDeviceBattery(int deviceType, int charging, int level) {
    pages_->frame.DeviceList()->SetDeviceBattery(deviceType, charging != 0, level);
}

void DeviceMainDlg::SetDpiRange(const SensorDpiRange& range) {
    auto* slider = dynamic_cast<DPISlider*>(GetControl(117));
    if (!slider)
        return;
    slider->SetStepCount(range.sliderSteps);
    if (range.sliderMode >= 0)
        slider->SetMode(range.sliderMode);
    slider->SetDPIDesc(range.minText, range.maxText);
}

void DeviceMainDlg::ShowDpiCount(int count) {
    if (auto* box = dynamic_cast<MListBase*>(GetControl(120)))
        box->SelectItemData(count);
    RefreshDpiValues();
}

void DeviceMainDlg::ShowDpiStage(int index, int dpi, int sliderPosition) {
    if (auto* stages = dynamic_cast<DPIControl*>(GetControl(116))) {
        stages->SetDPIValue(index, dpi);
        stages->SetSelectItem(index);
    }
    if (auto* slider = dynamic_cast<DPISlider*>(GetControl(117)))
        slider->SetProgress(sliderPosition);
}

void DeviceMainDlg::ShowDpiIndicator(int dpi) {
    bool enabled;
    {
        std::lock_guard lock(modelMutex_);
        enabled = modelState_.custom.show_dpitips;
    }
    if (enabled && dpiDlg_)
        dpiDlg_->Show(dpi);
}

void DeviceMainDlg::SetWindowTitle(int languageText) {
    PostWindowMessage(kMsgDeviceView, kViewStateText, languageText);
}

void DeviceMainDlg::SelectPageTab(int index) {
    PostWindowMessage(kMsgDeviceView, kViewSelectTab, index);
}

void DeviceMainDlg::ShowDevicePages(bool shown) {
    PostWindowMessage(kMsgDeviceView, kViewDevicePages, shown ? 1 : 0);
}

void DeviceMainDlg::ShowDeviceList(bool deviceList) {
    PostWindowMessage(kMsgDeviceView, kViewDeviceList, deviceList ? 1 : 0);
}

int DeviceMainDlg::OnlineDeviceCount() {
    const CDeviceList* list = pages_->frame.DeviceList();
    int online = 0;
    for (int i = 0; i < list->GetDeviceCount(); ++i)
        if (const auto entry = list->GetDevice(i); entry && entry->state == kStateConnected)
            ++online;
    return online;
}

void DeviceMainDlg::OnDeviceView(WPARAM change, LPARAM value) {
    FramePage& frame = pages_->frame;
    switch (change) {
    case kViewStateText:
        frame.SetStateText(static_cast<int>(value));
        break;
    case kViewSelectTab:
        frame.SelectTab(static_cast<int>(value));
        break;
    case kViewDevicePages:
        if (value)
            frame.ShowDevicePanels();
        else
            frame.HideDevicePanels();
        break;
    case kViewDeviceList:
        frame.ShowDeviceList(value != 0);
        break;
    default:
        break;
    }
}

} // namespace korvanel
