// The main window's face on the desktop beyond its own frame: the tray
// icon's menu and tip, the battery watch and its notice, the no-mouse
// notices, and the language change. GUI thread.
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

// ------------------------------------------------ tray, battery, notices

std::string DeviceMainDlg::ConnectedModelName() {
    // With no model present, the tip and the battery notice get an empty name instead of a
    // catalogue lookup.
    if (!connection_->ModelPresent())
        return {};
    // A device type that the catalogue does not list also gives an empty name.
    const SupportedDeviceEntry* model = catalogue_.FindModel(connection_->WindowDeviceType());
    return model ? model->name : std::string();
}

std::string DeviceMainDlg::TrayTip() {
    // The battery level and charging flag are the last positive reading kept by OnBatteryChanged.
    return ComposeTrayTip(
        ProductCaption(), ConnectedModelName(), batteryLevel_, batteryCharging_,
        TrayTipTexts{GetText(texts::kBatteryLevel), GetText(texts::kCharging), GetText(texts::kNoDevice)});
}

std::vector<TrayProfile> DeviceMainDlg::TrayProfiles() {
    std::vector<TrayProfile> items;
    // Without a present model and an open database the menu gets an empty list rather than rows
    // from an earlier state.
    if (!connection_->ModelPresent() || !database_->IsOpen())
        return items;
    std::vector<ProfileRecord> rows;
    database_->SelectProfiles(rows);
    const int current = connection_->CurrentProfile();
    const std::string word = GetText(61);
    // Each stored profile row becomes one entry, marked current when its number equals the
    // connection's current profile; every row's name goes through DisplayName with GetText(61).
    for (const auto& row : rows)
        items.push_back({row.profile, DisplayName(row.name, word), row.profile == current});
    return items;
}

void DeviceMainDlg::UpdateTray() {
    // Skipped when the tray does not exist or is hidden. Without a present model the icon shows
    // level 0, while the tip still uses the kept values.
    if (tray_ && tray_->IsShown()) {
        tray_->SetTip(TrayTip());
        tray_->SetBattery(connection_->ModelPresent() ? batteryLevel_ : 0, batteryCharging_);
    }
}

void DeviceMainDlg::OnBatteryChanged(int level, bool charging) {
    // A level of 0 or less does not overwrite the kept reading, so the tray keeps the last known
    // level; the battery watch still receives the raw values.
    if (level > 0) {
        batteryLevel_ = level;
        batteryCharging_ = charging;
    }
    if (connection_->ModelPresent())
        batteryWatch_.Update(level, charging, ConnectedModelName(), GetText(texts::kBatteryLowTitle),
                             GetText(texts::kBatteryLowBody));
    UpdateTray();
}

void DeviceMainDlg::UpdateNoDeviceNotice() {
    FramePage& frame = pages_->frame;
    // A catalogue mouse whose node this user cannot open looks like no mouse
    // to the enumeration: name the permission and where it comes from.
    const std::vector<std::string> blocked =
        BlockedMouseNodes(ListHidrawNodes(env_.sysRoot, env_.devRoot, env_.canOpenNode),
                          [this](uint16_t vid, uint16_t pid) { return devices_->IsSupported(vid, pid); });
    // A permission problem takes precedence: the blocked nodes are joined with ", " and shown with
    // kInstalledUdevRules, and the receiver check is skipped.
    if (!blocked.empty()) {
        std::string nodes;
        for (const auto& node : blocked)
            nodes += (nodes.empty() ? "" : ", ") + node;
        frame.SetNotice(texts::kNoPermission, {nodes, kInstalledUdevRules});
        return;
    }
    // A receiver that answers while its mouse does not: the mouse sleeps or
    // is out of reach, it is not missing.
    bool receiver = false;
    // Across all records, any wireless record counts as a receiver and any connected record counts
    // as a connection.
    bool connected = false;
    for (const auto& record : devices_->Records()) {
        if (record.connectionKind == kConnectionWireless)
            receiver = true;
        if (record.state == kStateConnected)
            connected = true;
    }
    // A receiver with no connected record gets the asleep notice, or its kept-changes form while
    // settingsPending_ is set by the pending view; any other case gets text 56.
    if (receiver && !connected)
        frame.SetNotice(settingsPending_ ? texts::kAsleepChangesKept : texts::kMouseAsleep);
    else
        frame.SetNotice(56);
}

void DeviceMainDlg::ChangeLanguageTo(int lcid) {
    // The language changes first, and then every page re-applies its kept texts.
    ChangeLanguage(lcid, *settings_);
    RefreshTexts();
}

void DeviceMainDlg::ShowSaveWait() {
    bool enabled;
    {
        // The flag is read under modelMutex_ because LoadDeviceDescription rewrites modelState_ on
        // the worker.
        std::lock_guard lock(modelMutex_);
        enabled = modelState_.custom.show_savetips;
    }
    if (!enabled)
        return;
    // When saveNotice_ is null, nothing is shown.
    if (saveNotice_)
        saveNotice_->Show();
}

std::string DeviceMainDlg::ModelFirmwareUrl() {
    // The string is returned by value under the lock, so the caller never holds a reference into
    // modelState_.
    std::lock_guard lock(modelMutex_);
    return modelState_.firmware_url;
}

void DeviceMainDlg::ForgetConfigurationReads() {
    // The connection forgets its reads first; the forgetReads_ callback runs after it, and only
    // when it is set.
    connection_->ForgetReadModels();
    if (forgetReads_)
        forgetReads_();
}

} // namespace korvanel
