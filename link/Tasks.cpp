#include "link/Tasks.h"

#include <chrono>
#include <optional>

#include "link/DeviceManager.h"

namespace korvanel {

namespace {

// The tasks that read what is stored and write it to the mouse. Another
// program's write to the same mouse must come before their read or after
// their last frame: in between, the mouse would end with the value this
// task read, older than the stored one.
bool SendsStoredValues(int code) {
    switch (code) {
    case kTaskReadDevice:
    case kTaskApplyProfile:
    case kTaskDownloadKeys:
    case kTaskSetLightMode:
    case kTaskSetDpiStages:
    case kTaskSetDpiColours:
    case kTaskSetReportRate:
    case kTaskSetAdvancedSensor:
    case kTaskSetSleepOptions:
    case kTaskRestoreDpiDefaults:
    case kTaskFactoryReset:
        return true;
    default:
        return false;
    }
}

// Discovery and the reads that follow it: the lock is taken at their first
// exchange and kept to their end, so a mouse another program keeps busy
// costs one wait, not one per frame. The update tasks wait on the network
// and hold nothing beyond each exchange.
bool ReadsTheMouse(int code) {
    switch (code) {
    case kTaskStartupDiscovery:
    case kTaskDeviceArrival:
    case kTaskDeviceRemoval:
    case kTaskChooseModel:
    case kTaskReapplyTexts:
        return true;
    default:
        return false;
    }
}

} // namespace

bool PerformTask(int code, TaskHandlers& h) {
    std::optional<DeviceHold> hold;
    if (DeviceManager* devices = h.TaskDevices()) {
        if (SendsStoredValues(code))
            hold.emplace(*devices, true);
        else if (ReadsTheMouse(code))
            hold.emplace(*devices, false);
    }
    switch (code) {
    case kTaskStartupDiscovery:
        h.InitialDiscovery();
        if (h.Pause(0))
            h.RefreshAndReadConfiguration(true);
        return true;
    case kTaskDeviceArrival:
        h.InitialDiscovery();
        if (h.Pause(1))
            h.RefreshAndReadConfiguration(true);
        return true;
    case kTaskDeviceRemoval:
        // The rest of the device leaves after its last interface; give it time.
        if (h.Pause(500))
            h.RefreshAndReadConfiguration(false);
        return true;
    case kTaskReadDevice:
        h.ReadCurrentDevice();
        return true;
    case kTaskChooseModel:
        h.ApplyModelChoice();
        return true;
    case kTaskReapplyTexts:
        h.ReapplyTexts();
        return true;
    case kTaskApplyProfile:
        h.ApplyProfile();
        return true;
    case kTaskDownloadKeys:
        h.DownloadKeys();
        return true;
    case kTaskSetLightMode:
        h.SetLightMode();
        return true;
    case kTaskSetDpiStages:
        h.SetDpiStages();
        return true;
    case kTaskSetDpiColours:
        h.SetDpiColours();
        return true;
    case kTaskSetReportRate:
        h.SetReportRate();
        return true;
    case kTaskSetAdvancedSensor:
        h.SetAdvancedSensor();
        return true;
    case kTaskSetSleepOptions:
        h.SetSleepOptions();
        return true;
    case kTaskRestoreDpiDefaults:
        h.RestoreDpiDefaults();
        return true;
    case kTaskFactoryReset:
        h.FactoryReset();
        return true;
    case kTaskCheckAppUpdate:
        h.CheckApplicationUpdate();
        return true;
    case kTaskCheckFirmwareUpdate:
        h.CheckFirmwareUpdate();
        return true;
    case kTaskDownloadAppSetup:
        h.DownloadApplicationSetup();
        return true;
    case kTaskFlashFirmware:
        h.FlashFirmware();
        if (h.Pause(100)) {
            h.CloseFirmwareProgress();
            h.Pause(100);
        }
        return true;
    default:
        return false;
    }
}

DeviceWorker::DeviceWorker(TaskQueue& queue, TaskHandlers& handlers, std::function<bool()> devicePresent,
                           Clock& clock)
    : CThreadBasic(clock), queue_(queue), handlers_(handlers), devicePresent_(std::move(devicePresent)) {}

DeviceWorker::~DeviceWorker() {
    Stop();
}

void DeviceWorker::Run() {
    if (auto code = queue_.TryPop()) {
        PerformTask(*code, handlers_);
        {
            std::lock_guard lock(doneMutex_);
            ++completed_;
        }
        done_.notify_all();
        return;
    }
    if (devicePresent_ && devicePresent_())
        handlers_.HandleNotification();
}

void DeviceWorker::WaitForCompleted(uint64_t count) {
    std::unique_lock lock(doneMutex_);
    done_.wait(lock, [&] { return completed_.load() >= count || StopRequested(); });
}

void DeviceWorker::WakeForStop() {
    queue_.Wake();
    {
        std::lock_guard lock(doneMutex_); // a waiter between its check and its sleep sees the stop
    }
    done_.notify_all();
}

void DeviceWorker::BetweenTurns() {
    if (!queue_.Empty())
        return;
    if (devicePresent_ && devicePresent_()) {
        // The idle turn sleeps on the device and the queue by itself.
        if (!handlers_.IdleTurnWaits())
            queue_.WaitForTask(std::chrono::milliseconds(PeriodMs()));
        return;
    }
    // Nothing to listen to: only a task (a device arrival among them) or
    // the stop can give the worker something to do. Device presence changes
    // only inside tasks, on this thread.
    queue_.WaitForTask();
}

} // namespace korvanel
