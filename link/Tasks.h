// The task codes of the worker queue and the one table that maps each code
// to its operation. The operations are the virtuals of TaskHandlers; each
// layer that owns one (discovery here, the configuration read, the settings
// commands, the key download, the update code) overrides its own, and a
// code whose operation is not provided does nothing.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "link/TaskQueue.h"
#include "link/ThreadBasic.h"

namespace korvanel {

class DeviceManager;

enum TaskCode : int {
    kTaskStartupDiscovery = 1, // window start-up
    kTaskDeviceArrival = 2,    // arrival of a supported interface
    kTaskDeviceRemoval = 3,    // removal of the firmware interface of a supported device
    kTaskReadDevice = 4,       // the user picked a wireless device
    kTaskApplyProfile = 5,     // profile switch or import
    kTaskDownloadKeys = 6,     // a key assignment changed
    kTaskSetLightMode = 8,
    kTaskSetDpiStages = 9,
    kTaskSetDpiColours = 10,
    kTaskSetReportRate = 11,
    kTaskSetAdvancedSensor = 12,
    kTaskSetSleepOptions = 13,
    kTaskRestoreDpiDefaults = 18,
    kTaskFactoryReset = 20,
    kTaskCheckAppUpdate = 23,
    kTaskCheckFirmwareUpdate = 24,
    kTaskDownloadAppSetup = 26,
    kTaskFlashFirmware = 27,
    kTaskChooseModel = 40,  // the user picked another model in the device list
    kTaskReapplyTexts = 41, // the language changed: names and lists of the model again
};

class TaskHandlers {
public:
    virtual ~TaskHandlers() = default;

    // Discovery (DeviceConnection): codes 1 and 2 start with it.
    virtual void InitialDiscovery() {}
    // Codes 1 to 3 after their pause: refresh the device list, then read the
    // mouse configuration and refresh the pages; with `firmwareCheck` the
    // firmware version check follows a successful read. The device-list
    // refresh is DeviceConnection's; the read flow belongs to the
    // configuration-read layer, which overrides this and calls the refresh.
    virtual void RefreshAndReadConfiguration(bool /*firmwareCheck*/) {}
    // Code 4: read the current device's configuration without re-enumerating.
    virtual void ReadCurrentDevice() {}
    // Code 40: make the model last chosen in the device list the current one
    // (its description, database and profiles).
    virtual void ApplyModelChoice() {}
    // Code 41: after a language change, the model's button names and every
    // page list built from the store, in the new language; nothing is sent.
    virtual void ReapplyTexts() {}
    // Code 5: refresh the key, report-rate and lighting pages, then write the
    // whole profile (keys, light mode, DPI stages and colours, report rate,
    // sensor and sleep options).
    virtual void ApplyProfile() {}
    // Code 6: pending macro data, then the key-function table.
    virtual void DownloadKeys() {}
    // Codes 8 to 13: one settings command each.
    virtual void SetLightMode() {}
    virtual void SetDpiStages() {}
    virtual void SetDpiColours() {}
    virtual void SetReportRate() {}
    virtual void SetAdvancedSensor() {}
    virtual void SetSleepOptions() {}
    // Code 18: reload the DPI page from the store and send stages and colours.
    virtual void RestoreDpiDefaults() {}
    // Code 20: factory reset of the mouse and of the stored profiles.
    virtual void FactoryReset() {}
    // Codes 23, 24, 26 and 27: the update layer.
    virtual void CheckApplicationUpdate() {}
    virtual void CheckFirmwareUpdate() {}
    virtual void DownloadApplicationSetup() {}
    virtual void FlashFirmware() {}
    // After a flash: the OK action of the firmware progress dialog, if any.
    virtual void CloseFirmwareProgress() {}

    // The idle turn: read and handle at most one unsolicited report. It
    // returns when a report was handled, or as soon as TaskWaiting() turns
    // true (a task queued, the worker stopping).
    virtual void HandleNotification() {}
    // True when HandleNotification() itself sleeps until there is something
    // to do; the worker then adds no pause between idle turns. Handlers
    // whose idle turn returns at once get the short pause of the base thread.
    virtual bool IdleTurnWaits() const { return false; }

    // The pauses inside a flow; false when the worker is stopping, which
    // ends the flow. The default returns at once.
    virtual bool Pause(uint32_t /*ms*/) { return true; }

    // The device manager whose lock a task that reads stored values and
    // sends them holds around the whole task; nullptr: no lock.
    virtual DeviceManager* TaskDevices() { return nullptr; }
};

// Performs the operation of one task code. False for a code the table does
// not list (it does nothing).
bool PerformTask(int code, TaskHandlers& handlers);

// The worker thread of the main window: one task code per turn, the idle
// notification poll when the queue is empty and a device is present.
class DeviceWorker final : public CThreadBasic {
public:
    DeviceWorker(TaskQueue& queue, TaskHandlers& handlers, std::function<bool()> devicePresent,
                 Clock& clock = SystemClock());
    ~DeviceWorker() override;

    // For the link's waits: true once Stop() was asked.
    bool StopRequested() const { return !IsRunning(); }
    // For the idle poll: a queued code or a stop should end it early.
    bool TaskWaiting() const { return !queue_.Empty() || StopRequested(); }
    // Task codes performed so far (for callers that wait for their own).
    uint64_t CompletedTasks() const { return completed_.load(); }
    // Sleeps until `count` codes have been performed in all, or a stop was
    // asked. Any thread but the worker's.
    void WaitForCompleted(uint64_t count);

protected:
    void Run() override;
    void BetweenTurns() override;
    void WakeForStop() override;

private:
    TaskQueue& queue_;
    TaskHandlers& handlers_;
    std::function<bool()> devicePresent_;
    std::atomic<uint64_t> completed_{0};
    std::mutex doneMutex_;
    std::condition_variable done_;
};

} // namespace korvanel
