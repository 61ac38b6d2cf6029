// The window side of discovery: the device-list refresh and what it shows,
// the arrival and removal notifications, and closing transient windows
// when the connection changes. The window reaches its controls through
// DeviceWindowPort; the worker runs the discovery operations as task
// handlers.
#pragma once

#include <atomic>
#include <memory>
#include <span>
#include <string_view>

#include "link/DeviceManager.h"
#include "link/DeviceWindowPort.h"
#include "link/Tasks.h"

namespace korvanel {

class DeviceConnection : public TaskHandlers {
public:
    DeviceConnection(DeviceManager& devices, DeviceWindowPort& window, TaskQueue& queue);
    ~DeviceConnection() override;

    // Worker: the catalogue into the manager and a first discovery pass.
    void InitialDiscovery() override;
    // Worker: a fresh discovery pass and what the window shows of it.
    void RefreshDeviceList();
    // A caller that only runs the start-up flows once, on a fresh process
    // (the command line), may leave the first pass to the device-list
    // refresh that follows it at once: the same interfaces would be opened,
    // asked who they are and closed twice.
    void SetSingleDiscoveryPass(bool on) { singlePass_ = on; }
    // Until the configuration read joins, the flow of codes 1 to 3 is the
    // device-list refresh alone.
    void RefreshAndReadConfiguration(bool firmwareCheck) override;
    bool Pause(uint32_t ms) override { return devices_.Pause(ms); }
    DeviceManager* TaskDevices() override { return &devices_; }

    // Arrival or removal of an interface (any thread): queues code 2 for an
    // arriving command interface of a supported device and code 3 for the
    // removal of its firmware interface (the last one a device loses).
    void OnDeviceChange(const DeviceChange& change);
    // Starts the backend's notifications, delivered to OnDeviceChange on the
    // monitor's thread. False when the backend has none.
    bool StartDeviceNotifications();
    void StopDeviceNotifications();

    void ClosePopups();

    // The user picked a model in the device list (any thread): the worker
    // makes it the current model, with its description, database and
    // profiles, in the order of the queue (code 40).
    void ChooseModel(int deviceType);
    void ApplyModelChoice() override;

    bool DevicePresent() const { return devicePresent_.load(); }
    void SetDevicePresent(bool present) { devicePresent_.store(present); }
    bool ModelPresent() const { return modelPresent_.load(); }
    void SetModelPresent(bool present) { modelPresent_.store(present); }
    // The model the window works on.
    int WindowDeviceType() const { return windowType_.load(); }
    // The models with an interface marked connected in the last discovery
    // pass and the reports since; what the home page's device list shows.
    int OnlineModelCount() const;
    void SetWindowDeviceType(int deviceType) { windowType_.store(deviceType); }

    DeviceManager& Devices() const { return devices_; }
    TaskQueue& Queue() { return queue_; }

protected:
    // After the window has loaded the description of the current model (its
    // database is open then): the layer that keeps the model's profiles
    // opens them here. Worker.
    virtual void ModelLoaded() {}

private:
    void LoadModel(int deviceType);
    DeviceManager& devices_;
    DeviceWindowPort& window_;
    TaskQueue& queue_;
    std::unique_ptr<DeviceChangeMonitor> monitor_;
    std::atomic<bool> devicePresent_{false};
    std::atomic<bool> modelPresent_{false};
    std::atomic<int> windowType_{0};
    std::atomic<int> chosenType_{0};
    bool singlePass_ = false; // set before the worker starts
};

// How ClosePopups treats each transient window.
enum class PopupAction { Close, CloseWithCancel, Hide };
struct PopupRule {
    std::string_view title;
    PopupAction action;
};
std::span<const PopupRule> PopupRules();

} // namespace korvanel
