// What the device link's read flows, settings commands and notifications show
// in the main window: each goes to the page that owns the controls, with the
// values to show. These run on the worker: the skin controls take their
// values from any thread, while changes that move several controls at once
// (the connection views) are posted to the window thread so they happen in
// one go there.
#include <cstdlib>

#include "devices/Catalogue.h"
#include "link/DeviceManager.h"
#include "link/MouseConnection.h"
#include "shell/Language.h"
#include "store/DeviceDatabase.h"
#include "store/ProfileDefaults.h"
#include "ui/dialogs/DPIMsgDlg.h"
#include "ui/dialogs/SaveNotice.h"
#include "ui/dialogs/SaveWaitDlg.h"
#include "ui/main/DesktopTexts.h"
#include "ui/main/DeviceMainDlg.h"
#include "ui/main/pages/ControlIds.h"
#include "ui/main/pages/MainPages.h"

namespace korvanel {

using namespace DUI;

int DeviceMainDlg::CurrentProfile() const {
    return connection_->CurrentProfile();
}

MouseModelFacts DeviceMainDlg::ModelFacts() {
    // The lighting fields and the attribute are copied under modelMutex_, so the caller gets one
    // consistent snapshot even while the worker reloads the model.
    std::lock_guard lock(modelMutex_);
    MouseModelFacts facts;
    facts.lighting = modelState_.lighting;
    facts.lightEnable = modelState_.light_enable;
    facts.defaultLight = modelState_.default_light;
    facts.deviceAttr = modelAttr_;
    facts.programFolder = ProgramFolder();
    return facts;
}

void DeviceMainDlg::RefreshKeyList() {
    // The worker reads the rows; the page shows them on the window thread.
    std::vector<KeyButton> buttons;
    {
        std::lock_guard lock(modelMutex_);
        // A default function row stores its layout and macro descriptions as text ids in strings;
        // atoi turns them into ids for GetText, and a non-numeric string becomes 0.
        for (const KeyMacroRecord& d : modelState_.default_functions)
            buttons.push_back({d.key_code, GetText(std::atoi(d.layout_desc.c_str())),
                               GetText(std::atoi(d.macro_desc.c_str()))});
    }
    // The profile and the database rows are read after modelMutex_ is released, because only the
    // model's default functions need the lock.
    const int profile = connection_->CurrentProfile();
    DatabaseKeyRows rows(*database_);
    pages_->keys.ShowRows(profile, std::move(buttons), rows.Rows(profile), StoredMacroChoices(*database_));
}

void DeviceMainDlg::RefreshPerformancePage(const ProfileSettings& settings) {
    pages_->performance.ShowSettings(settings);
}

void DeviceMainDlg::RefreshReportRatePage(const ProfileSettings& settings) {
    pages_->performance.ShowReportRates(settings);
}

void DeviceMainDlg::RefreshDpiValues(const ProfileSettings& settings) {
    pages_->performance.ShowDpiValues(settings);
}

void DeviceMainDlg::RefreshLightingPage(const ProfileSettings& settings) {
    pages_->lighting.ShowRows(settings);
}

void DeviceMainDlg::RefreshVersionLabels() {
    const int kind = devices_->CurrentConnectionKind();
    // A connection kind with no known release number shows 0.
    pages_->info.ShowVersions(kind, devices_->ReleaseNumberOf(kind).value_or(0));
}

void DeviceMainDlg::ShowReceiverVersion(const std::string& shortVersion) {
    pages_->info.ShowReceiverVersion(shortVersion);
    // The same number on the model's card ("1.26" is release 0x126).
    std::string digits;
    // Example: "1.26" becomes the digits "126", which are read as hex 0x126, that is 294.
    for (char c : shortVersion)
        if (c != '.')
            digits += c;
    int release = 0;
    // At most 6 hex digits are read, which keeps stoi within int. Any other string leaves release
    // at 0, so only the info page changes.
    if (!digits.empty() && digits.size() <= 6 &&
        digits.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos)
        release = std::stoi(digits, nullptr, 16);
    if (release <= 0)
        return;
    const int type = devices_->CurrentDeviceType();
    {
        // Kept in mouseFirmware_ under cardsMutex_, so a later SetDeviceVersion for a wireless
        // card shows this number instead of the receiver's own.
        std::lock_guard lock(cardsMutex_);
        mouseFirmware_[type] = release;
    }
    pages_->frame.DeviceList()->SetDeviceVersion(type, release);
}

void DeviceMainDlg::SetBatteryInfo(int level, int charging) {
    // The battery control is found by id and cast; when the control is missing or of another
    // class, its update is skipped.
    if (auto* battery = dynamic_cast<BatteryCtrl*>(GetControl(ids::kBattery)))
        battery->SetBatteryInfo(level, charging != 0);
    // The animation timer is re-evaluated after every reading, whether or not the control was
    // updated.
    UpdateAnimationTimer();
    // Tray and low-battery notice follow on the window thread.
    Manager::RunOnGui([this, level, charging] { OnBatteryChanged(level, charging != 0); }, alive_);
}

void DeviceMainDlg::SetDeviceBattery(int deviceType, int charging, int level) {
    // charging arrives as an int, and any nonzero value counts as charging.
    pages_->frame.DeviceList()->SetDeviceBattery(deviceType, charging != 0, level);
}

void DeviceMainDlg::SetDpiRange(const SensorDpiRange& range) {
    pages_->performance.SetDpiRange(range);
}

void DeviceMainDlg::ShowDpiCount(int count) {
    pages_->performance.ShowDpiCount(count);
}

void DeviceMainDlg::ShowDpiStage(int index, int dpi, int sliderPosition) {
    pages_->performance.ShowDpiStage(index, dpi, sliderPosition);
}

void DeviceMainDlg::ShowDpiIndicator(int dpi) {
    // The setting is copied out under modelMutex_, so the dialog is shown without holding the
    // lock. The indicator appears only when that setting is on and dpiDlg_ exists.
    bool enabled;
    {
        std::lock_guard lock(modelMutex_);
        enabled = modelState_.custom.show_dpitips;
    }
    if (enabled && dpiDlg_)
        dpiDlg_->Show(dpi);
}

// These posts are handled by OnDeviceView on the window thread; the change code picks the case and
// lParam carries its value.
void DeviceMainDlg::SetWindowTitle(int languageText) {
    PostWindowMessage(kMsgDeviceView, kViewStateText, languageText);
}

void DeviceMainDlg::SelectPageTab(int index) {
    PostWindowMessage(kMsgDeviceView, kViewSelectTab, index);
}

// Sent as 1 or 0; OnDeviceView tests it only for zero.
void DeviceMainDlg::ShowDevicePages(bool shown) {
    PostWindowMessage(kMsgDeviceView, kViewDevicePages, shown ? 1 : 0);
}

void DeviceMainDlg::ShowDeviceList(bool deviceList) {
    PostWindowMessage(kMsgDeviceView, kViewDeviceList, deviceList ? 1 : 0);
}

void DeviceMainDlg::ShowSettingsPending() {
    PostWindowMessage(kMsgDeviceView, kViewSettingsPending, 0);
}

// Window-thread side of the posts above: value is a text id, a tab index or a flag, depending on
// change.
void DeviceMainDlg::OnDeviceView(WPARAM change, LPARAM value) {
    FramePage& frame = pages_->frame;
    switch (change) {
    case kViewStateText:
        // Setting a plain state text also clears any tooltip that the pending-settings view put on
        // the state control.
        frame.SetStateText(static_cast<int>(value));
        frame.Control(ids::kStateText)->SetToolTip({});
        break;
    case kViewSelectTab:
        frame.SelectTab(static_cast<int>(value));
        break;
    case kViewDevicePages:
        if (value) {
            settingsPending_ = false; // the mouse is back and gets what waited
            frame.ShowDevicePanels();
        } else {
            frame.HideDevicePanels();
        }
        break;
    case kViewSettingsPending:
        // Not "saving": the change is stored and waits for the mouse.
        settingsPending_ = true;
        if (saveNotice_)
            saveNotice_->Hide();
        frame.SetStateText(texts::kChangesKept);
        frame.Control(ids::kStateText)->SetToolTip(GetText(texts::kAsleepChangesKept));
        // Only the plain asleep notice is swapped; a permission notice or a no-device notice stays
        // as it is.
        if (frame.Notice() == texts::kMouseAsleep)
            frame.SetNotice(texts::kAsleepChangesKept);
        break;
    case kViewDeviceList:
        // Before the list hides, the notice shown in its place is chosen, so the home page names
        // the right reason.
        if (!value)
            UpdateNoDeviceNotice();
        frame.ShowDeviceList(value != 0);
        break;
    default:
        break;
    }
}

// --------------------------------------------------------- CatalogueView

void DeviceMainDlg::ClearList() {
    pages_->frame.DeviceList()->ClearList();
}

void DeviceMainDlg::AddDevice(const std::string& name, int deviceType, const std::string& picture) {
    pages_->frame.DeviceList()->AddDevice(name, deviceType, picture);
}

void DeviceMainDlg::SetTitleText(const std::string& text) {
    pages_->frame.SetVersionText(text);
}

// -------------------------------------------------- ModelDescriptionView

void DeviceMainDlg::SetMousePicture(const std::string& skinImage, int& width, int& height) {
    MControl* picture = GetControl(ids::kMousePicture);
    picture->SetSkin(skinImage, 1);
    // The size is read after the new skin is set, because it comes from the image just loaded.
    const MSize size = picture->GetImageSize();
    width = size.cx;
    height = size.cy;
}

int DeviceMainDlg::ClientRight() {
    // clientRight_ is atomic, so the worker can read it while LoadDeviceDescription runs there.
    return clientRight_.load();
}

void DeviceMainDlg::SetMousePictureRect(const ModelRect& rect) {
    GetControl(ids::kMousePicture)->SetRect(rect.left, rect.top, rect.right, rect.bottom);
}

void DeviceMainDlg::SetLightingTabVisible(bool visible) {
    // Index 4 is the fifth item added, the one with the tab_light icon, as long as no earlier item
    // is hidden.
    pages_->frame.Tabs()->SetItemVisible(4, visible);
}

// Both relayout requests ask for a relayout of the whole window, not of one part.
void DeviceMainDlg::RelayoutTabs() {
    RequestRelayout();
}

void DeviceMainDlg::RelayoutPerformancePage() {
    RequestRelayout();
}

void DeviceMainDlg::ClearButtons() {
    // Both lists are cleared together, because SelectFirstButton later selects item 0 in each of
    // them.
    pages_->keys.MousePicture()->DeleteAllItems();
    pages_->keys.KeyList()->DeleteAllItems();
}

void DeviceMainDlg::AddButtonMarker(const std::string& name, int keyCode, int direction, ModelPoint from,
                                    ModelPoint to, bool dashed) {
    pages_->keys.MousePicture()->AddItem(name, keyCode, direction, MPoint{from.x, from.y}, MPoint{to.x, to.y},
                                         dashed);
}

void DeviceMainDlg::AddKeyRow(const std::string& name, const std::string& functionText, int keyCode) {
    pages_->keys.KeyList()->AddItem(name, functionText, keyCode);
}

void DeviceMainDlg::SelectFirstButton() {
    pages_->keys.MousePicture()->SetSelectItem(0);
    pages_->keys.KeyList()->SetSelectItem(0);
}

int DeviceMainDlg::ButtonMarkerCount() {
    return pages_->keys.MousePicture()->GetItemCount();
}

void DeviceMainDlg::SetKeyListRect(const ModelRect& rect) {
    pages_->keys.SetKeyListDesign(MRect{rect.left, rect.top, rect.right, rect.bottom});
}

// ----------------------------------------------------- ProfileButtonView

void DeviceMainDlg::SetProfileButtonText(const std::string& text) {
    {
        // profileText_ is guarded by profileMutex_, because the frame's composed text reads it
        // through ProfileButtonText while this setter may run on the worker.
        std::lock_guard lock(profileMutex_);
        profileText_ = text;
    }
    MControl* button = GetControl(ids::kProfileButton);
    button->SetTitle(text);
    // A long name ends in an ellipsis on the button; the whole name is here.
    button->SetToolTip(text);
}

std::string DeviceMainDlg::ProfileButtonText() {
    std::lock_guard lock(profileMutex_);
    return profileText_;
}

} // namespace korvanel
