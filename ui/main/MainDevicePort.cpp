// The main window's side of the device link's discovery and popups: the
// device list, the model's description and the windows closed or hidden
// when the device list changes.
#include "ui/main/DeviceMainDlg.h"

#include "devices/DevicePermission.h"
#include "link/DeviceConnection.h"
#include "link/DeviceManager.h"
#include "link/DpiCodec.h"
#include "link/MouseConnection.h"
#include "link/Tasks.h"
#include "platform/HidrawAccess.h"
#include "platform/Paths.h"
#include "profiles/Profiles.h"
#include "shell/AppOptions.h"
#include "shell/Language.h"
#include "shell/Settings.h"
#include "store/DeviceDatabase.h"
#include "store/ModelSelection.h"
#include "store/ProfileDefaults.h"
#include "ui/dialogs/DPIMsgDlg.h"
#include "ui/dialogs/SaveNotice.h"
#include "ui/dialogs/UIMessageBox.h"
#include "ui/main/DesktopNotification.h"
#include "ui/main/DesktopTexts.h"
#include "ui/main/MainRouting.h"
#include "ui/main/ProfileController.h"
#include "ui/main/TrayIcon.h"
#include "ui/main/UpdateController.h"
#include "ui/main/pages/ControlIds.h"
#include "ui/main/pages/MainPages.h"
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace korvanel {

using namespace DUI;

// ---------------------------------------------------- DeviceWindowPort

int DeviceMainDlg::SavedDeviceType() {
    return settings_->ReadDeviceType();
}

void DeviceMainDlg::SaveDeviceType(int deviceType) {
    settings_->WriteDeviceType(deviceType);
}

void DeviceMainDlg::RegisterCatalogue(SupportedModelSink& sink) {
    catalogue_.RegisterIdentities(sink);
}

void DeviceMainDlg::LoadDeviceDescription(int deviceType) {
    // Runs on the worker, which owns the current model, its database and its
    // profiles: the controls are safe from there, the kept state has its own
    // lock, and the relayout goes to the window thread.
    std::lock_guard lock(modelMutex_);
    const std::string attr = ModelFileKey(catalogue_, deviceType);
    LoadModelDescription(*database_, ModelFolders{ProgramFolder(), DataFolder()}, attr, modelState_, *this,
                         [](int id) { return GetText(id); });
    modelAttr_ = attr;
    RequestRelayout();
}

void DeviceMainDlg::MarkAllDevicesNotConnected() {
    pages_->frame.DeviceList()->SetAllDisconnected();
}

void DeviceMainDlg::SetDeviceState(int deviceType, int connectionKind, int state) {
    {
        std::lock_guard lock(cardsMutex_);
        cardKind_[deviceType] = connectionKind;
    }
    pages_->frame.DeviceList()->SetDeviceState(deviceType, connectionKind, state);
}

void DeviceMainDlg::SetDeviceVersion(int deviceType, int releaseNumber) {
    int shown = releaseNumber;
    {
        std::lock_guard lock(cardsMutex_);
        if (cardKind_[deviceType] == kConnectionWireless) {
            // The receiver's own number is not the mouse's firmware: the card
            // waits for the mouse's (nothing shown until it is read).
            const auto known = mouseFirmware_.find(deviceType);
            shown = known != mouseFirmware_.end() ? known->second : 0;
        } else {
            mouseFirmware_[deviceType] = releaseNumber;
        }
    }
    pages_->frame.DeviceList()->SetDeviceVersion(deviceType, shown);
}

int DeviceMainDlg::SelectDevice(int deviceType) {
    // The choice comes from the discovery records in the catalogue's order
    // (the order of the list); the list only shows it.
    int chosen = 0;
    if (catalogue_.FindModel(deviceType) && devices_->IsPresent(deviceType)) {
        chosen = deviceType;
    } else {
        for (const auto& model : catalogue_.Models()) {
            if (devices_->IsPresent(model.device_type)) {
                chosen = model.device_type;
                break;
            }
        }
    }
    if (chosen == 0)
        return deviceType;
    CDeviceList* list = pages_->frame.DeviceList();
    list->SetSelectIndex(list->FindDevice(chosen));
    return chosen;
}

void DeviceMainDlg::ShowConnectionState(int connectionKind) {
    // Visibility changes of several controls belong together: the window
    // thread does them in one go.
    PostWindowMessage(kMsgConnectionState, 0, connectionKind);
}

// The pop-ups are looked up and closed on the window thread: a window found
// by title is only valid there, so no window pointer leaves it.
void DeviceMainDlg::PostClose(std::string_view title, int wParam) {
    Manager::RunOnGui(
        [title = std::string(title), wParam] {
            if (HWND h = FindWindow("", title))
                PostMessage(h, WM_CLOSE, static_cast<WPARAM>(wParam), 0);
        },
        alive_);
}

void DeviceMainDlg::HideWindow(std::string_view title) {
    Manager::RunOnGui(
        [title = std::string(title)] {
            if (HWND h = FindWindow("", title))
                if (MWindow* w = FromHandle(h))
                    w->ShowWindow(SW_HIDE);
        },
        alive_);
}

void DeviceMainDlg::HideSaveWait() {
    Manager::RunOnGui(
        [this] {
            if (saveNotice_)
                saveNotice_->Hide();
        },
        alive_);
}

void DeviceMainDlg::StopMacroRecording() {
    Manager::RunOnGui([this] { pages_->macros.StopRecording(); }, alive_);
}

void DeviceMainDlg::RefreshMacroPage() {
    Manager::RunOnGui([this] { pages_->macros.FillMacroLists(); }, alive_);
}

void DeviceMainDlg::DropDpiFocus() {
    // The DPI stage edit loses its focus on the window thread.
    Manager::RunOnGui(
        [this] {
            if (GetSafeHwnd())
                SetFocusControl(nullptr);
        },
        alive_);
}

} // namespace korvanel
