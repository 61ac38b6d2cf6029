/*
 * Drives discovery from the window's side. InitialDiscovery and RefreshDeviceList run on the
 * worker: they fill the DeviceManager, push what was found to the window through DeviceWindowPort,
 * and then load the chosen model's description. OnDeviceChange runs on the monitor's thread and
 * only queues tasks, so every discovery pass happens on the worker in queue order. The atomics
 * hold the flags and model numbers that both threads read.
 */
#include "link/DeviceConnection.h"

#include <array>
#include <cstdio>
#include <set>

#include "link/Trace.h"
#include "platform/TextCodec.h"

namespace korvanel {

namespace {

// The titles of transient windows and what ClosePopups does with each; the table is walked in this
// order.
constexpr std::array<PopupRule, 8> kPopupRules{{
    {"CloseWindowTipDlg", PopupAction::Close},
    {"CustomKeyDlg", PopupAction::Close},
    {"MessageBox", PopupAction::CloseWithCancel},
    {"WaitDlg", PopupAction::Close},
    {"Menu Window", PopupAction::Close},
    {"KeyboardTip Window", PopupAction::Hide},
    {"ComboWnd", PopupAction::Hide},
    {"PaletteDlg", PopupAction::Hide},
}};

// A message box closed this way answers with its second button.
constexpr int kCancelAnswer = 2;

// The identity text looked for in an upper-cased interface name, four upper-case hex digits each:
// vendor 0x1234 and product 0xAB give "VID_1234&PID_00AB".
std::string IdPattern(const SupportedModel& m) {
    char text[32];
    std::snprintf(text, sizeof text, "VID_%04X&PID_%04X", m.vendorId, m.productId);
    return text;
}

} // namespace

std::span<const PopupRule> PopupRules() {
    return kPopupRules;
}

DeviceConnection::DeviceConnection(DeviceManager& devices, DeviceWindowPort& window, TaskQueue& queue)
    : devices_(devices), window_(window), queue_(queue) {}

DeviceConnection::~DeviceConnection() {
    StopDeviceNotifications();
}

void DeviceConnection::InitialDiscovery() {
    // The saved model is stored before the pass, so WindowDeviceType is already valid while the
    // catalogue and discovery run. With the single-pass flag the records stay empty until the
    // following refresh, yet the saved model's description still loads.
    windowType_.store(window_.SavedDeviceType());
    SupportedModelList catalogue;
    window_.RegisterCatalogue(catalogue);
    devices_.ReplaceSupportedModels(std::move(catalogue.models));
    devices_.ClearActive();
    if (!singlePass_) {
        devices_.CloseAll();
        devices_.EnumerateDevices();
        devices_.SetOpen(true);
    }
    LoadModel(windowType_.load());
}

void DeviceConnection::LoadModel(int deviceType) {
    window_.LoadDeviceDescription(deviceType);
    ModelLoaded();
}

void DeviceConnection::ChooseModel(int deviceType) {
    // Only the latest choice is kept: two picks made before the worker runs queue two tasks that
    // both apply the second model.
    chosenType_.store(deviceType);
    queue_.Push(kTaskChooseModel);
}

void DeviceConnection::ApplyModelChoice() {
    const int type = chosenType_.load();
    // Zero or less means no model was chosen, and nothing changes.
    if (type <= 0)
        return;
    devices_.SetCurrentDeviceType(type);
    devices_.ClearActive();
    windowType_.store(type);
    window_.SaveDeviceType(type);
    LoadModel(type);
}

int DeviceConnection::OnlineModelCount() const {
    // A set, so a model seen through both its cable and its receiver counts once.
    std::set<int> online;
    for (const auto& r : devices_.Records()) {
        if (r.deviceType > 0 && r.state == kStateConnected)
            online.insert(r.deviceType);
    }
    return static_cast<int>(online.size());
}

void DeviceConnection::RefreshDeviceList() {
    const int saved = window_.SavedDeviceType();
    devices_.ClearActive();
    devices_.CloseAll();
    devices_.EnumerateDevices();
    devices_.SetOpen(true);

    // Type 0 makes the snapshot hold every record, whatever its model or state. The saved type is
    // put back at once, which also drops the remembered active device.
    devices_.SetCurrentDeviceType(0);
    const std::vector<DeviceRecordInfo> records = devices_.RecordsOfCurrentType();
    devices_.SetCurrentDeviceType(saved);

    window_.MarkAllDevicesNotConnected();
    bool identified = false;
    for (const auto& r : records) {
        if (r.deviceType <= 0)
            continue;
        identified = true;
        window_.SetDeviceState(r.deviceType, r.connectionKind, r.state);
        window_.SetDeviceVersion(r.deviceType, r.releaseNumber);
    }
    // With no identified record, the current model and the loaded description stay as they were.
    if (identified) {
        const int chosen = window_.SelectDevice(saved);
        windowType_.store(chosen);
        devices_.SetCurrentDeviceType(chosen);
        window_.SaveDeviceType(chosen);
        LoadModel(chosen);
    }

    // Any opened interface counts as a device, even one whose model stayed unknown; the model
    // counts only when the current type has a cable or receiver record.
    if (!records.empty()) {
        devicePresent_.store(true);
        const int kind = devices_.CurrentConnectionKind();
        modelPresent_.store(kind != kNoConnection);
        window_.ShowConnectionState(kind);
    } else {
        devicePresent_.store(false);
        modelPresent_.store(false);
        window_.ShowConnectionState(kNoConnection);
    }
    ClosePopups();
}

void DeviceConnection::RefreshAndReadConfiguration(bool /*firmwareCheck*/) {
    RefreshDeviceList();
}

void DeviceConnection::OnDeviceChange(const DeviceChange& change) {
    const std::string name = AsciiUpper(change.interfaceName);
    TraceLine(kTraceLevel, "UpdateUSBDevice path: %s", name.c_str());

    const std::vector<SupportedModel> models = devices_.SupportedModels();
    if (change.arrival) {
        for (const auto& m : models) {
            if (name.find(IdPattern(m)) == std::string::npos)
                continue;
            // Only the first matching identity is looked at.
            for (auto [page, usage] : devices_.CollectionsOf(change.interfaceName, m.vendorId, m.productId)) {
                // One arrival is queued per notification, however many command collections the
                // interface has.
                if (IsCommandCollection(page, usage)) {
                    queue_.Push(kTaskDeviceArrival);
                    break;
                }
            }
            return;
        }
        return;
    }
    // A device loses its interfaces one by one; the firmware interface (02)
    // stands for the whole device, so one removal queues one refresh.
    if (!devicePresent_.load())
        return;
    for (const auto& m : models) {
        // Removals of the device's other interfaces queue nothing.
        if (name.find(IdPattern(m) + "&MI_02") != std::string::npos) {
            queue_.Push(kTaskDeviceRemoval);
            return;
        }
    }
}

bool DeviceConnection::StartDeviceNotifications() {
    if (monitor_)
        return true;
    monitor_ = devices_.Backend().CreateMonitor();
    if (!monitor_)
        return false;
    if (!monitor_->Start([this](const DeviceChange& change) { OnDeviceChange(change); })) {
        // The monitor is dropped on failure, so a later call can try again.
        monitor_.reset();
        return false;
    }
    return true;
}

void DeviceConnection::StopDeviceNotifications() {
    if (monitor_) {
        monitor_->Stop();
        monitor_.reset();
    }
}

// Called at the end of every device-list refresh, whatever was found.
void DeviceConnection::ClosePopups() {
    for (const auto& rule : kPopupRules) {
        switch (rule.action) {
        case PopupAction::Close:
            window_.PostClose(rule.title, 0);
            break;
        case PopupAction::CloseWithCancel:
            window_.PostClose(rule.title, kCancelAnswer);
            break;
        case PopupAction::Hide:
            window_.HideWindow(rule.title);
            break;
        }
    }
    window_.HideSaveWait();
    window_.StopMacroRecording();
    window_.DropDpiFocus();
}

} // namespace korvanel
