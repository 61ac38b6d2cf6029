// The supported USB identities, the HID interfaces the last discovery pass
// opened, the current model and the choice of the interface commands go to.
//
// Threads: discovery and every exchange run on the worker thread; the window
// thread reads record fields and changes the current device type. One lock
// (the device-list lock) guards the list, the current type and the active
// choice. Handles are closed only by CloseAll() on the worker thread, so an
// exchange in progress keeps a valid handle even when the window thread
// forgets the choice meanwhile. The worker must have stopped before the
// manager goes: its destructor closes every handle.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "devices/SupportedModelSink.h"
#include "link/Frame.h"
#include "platform/DeviceLock.h"
#include "platform/Hid.h"
#include "platform/HidWait.h"

namespace korvanel {

inline constexpr int kConnectionWired = 0;
inline constexpr int kConnectionWireless = 1;
inline constexpr int kNoConnection = -1;

// Device type of an interface whose catalogue identity carries no usable
// identifier; the window also uses it for the receiver entry of its list.
inline constexpr int kReceiverDeviceType = 101;

// Record states.
inline constexpr int kStateDisconnected = 0; // the receiver reported the mouse gone
inline constexpr int kStateConnected = 1;
inline constexpr int kStateReceiverOnly = 2; // receiver answers, mouse does not

// The exchange constants: 50 reads of 30 ms bound a silent device to 1.5 s.
inline constexpr int kReplyReads = 50;
inline constexpr int kReplyReadTimeoutMs = 30;
inline constexpr uint32_t kInfoRetryPauseMs = 500;

// The two top-level collections that carry the command channel.
bool IsCommandCollection(uint16_t usagePage, uint16_t usage);

struct SupportedModel {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    int deviceType = 0;
    int connectionKind = kConnectionWired;
    std::string identifier;
};

// One catalogue identity as the manager keeps it: any non-zero mode is an
// identity reached through the receiver.
SupportedModel ToSupportedModel(uint16_t vid, uint16_t pid, int deviceType, int mode,
                                const std::string& devId);

// Collects the catalogue's identities so that the manager's list can be
// replaced in one step: a notification handled meanwhile on another thread
// then sees the old list or the new one, never half of it.
class SupportedModelList final : public SupportedModelSink {
public:
    void ClearSupportedModels() override { models.clear(); }
    void AddSupportedModel(uint16_t vid, uint16_t pid, const std::string& /*name*/, int deviceType, int mode,
                           const std::string& devId) override {
        models.push_back(ToSupportedModel(vid, pid, deviceType, mode, devId));
    }
    std::vector<SupportedModel> models;
};

// An opened interface. Every written report goes to the trace with the
// interface's index; reads are traced by the caller, which alone knows
// whether a report was accepted.
class HidHandle {
public:
    HidHandle(std::unique_ptr<HidDevice> device, int index) : device_(std::move(device)), index_(index) {}
    int Write(std::span<const uint8_t> report);
    int Read(std::span<uint8_t> buffer, int timeoutMs) { return device_->ReadTimeout(buffer, timeoutMs); }
    int ReadableFd() const { return device_->ReadableFd(); }
    void TraceRead(std::span<const uint8_t> report) const;

private:
    std::unique_ptr<HidDevice> device_;
    int index_;
};

// What the window may see of a record: everything but the handle.
struct DeviceRecordInfo {
    int index = 0;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::string path;
    int releaseNumber = 0;
    int deviceType = 0;
    int connectionKind = kConnectionWired;
    int state = kStateConnected;
    std::string identifier;
    ReportBuffer info{};
};

struct DeviceRecord : DeviceRecordInfo {
    std::unique_ptr<HidHandle> handle;
};

// A report a transaction met while it waited for its reply and that the
// device had sent unasked; the idle turn handles it afterwards.
struct UnsolicitedReport {
    HidHandle* handle = nullptr; // for comparison only: valid until the next CloseAll()
    ReportBuffer report{};
};

class DeviceManager final : public SupportedModelSink {
public:
    DeviceManager(HidBackend& backend, Clock& clock);
    ~DeviceManager() override;
    DeviceManager(const DeviceManager&) = delete;
    DeviceManager& operator=(const DeviceManager&) = delete;

    // The process-wide instance over the backend the program installed and
    // the system clock; created on first use. Without an installed backend
    // it sees no devices.
    static DeviceManager& Instance();
    // Called by the program before the first Instance(), with the backend
    // it chose (see link/select); later calls are ignored.
    static void InstallProcessBackend(std::unique_ptr<HidBackend> backend);

    // --- supported models (filled from the catalogue) ---
    void ClearSupportedModels() override;
    void AddSupportedModel(uint16_t vid, uint16_t pid, const std::string& name, int deviceType, int mode,
                           const std::string& devId) override;
    bool IsSupported(uint16_t vid, uint16_t pid) const;
    int ConnectionKindOf(uint16_t vid, uint16_t pid) const;
    int IdentifyModel(uint16_t vid, uint16_t pid, const std::string& identifier) const;
    std::vector<SupportedModel> SupportedModels() const;
    void ReplaceSupportedModels(std::vector<SupportedModel> models);

    // --- device list ---
    // One discovery pass; appends to the list (callers CloseAll() first).
    void EnumerateDevices();
    // Told, during a pass, the one model the interfaces found can belong to,
    // before each device is asked who it is (nothing when they could be
    // several models). Whoever waits for that answer may prepare the model
    // meanwhile. Set before the pass runs.
    void SetScanHook(std::function<void(int deviceType)> hook);
    void CloseAll();
    bool IsOpen() const { return open_.load(); }
    void SetOpen(bool open);
    std::vector<DeviceRecordInfo> Records() const;
    std::vector<DeviceRecordInfo> RecordsOfCurrentType() const;
    std::vector<DeviceRecordInfo> OnlineRecordsOfCurrentType() const;
    int CurrentConnectionKind() const;
    // The connection of a model's interfaces: wired when it has a cable
    // interface, else wireless with a receiver one, else kNoConnection.
    int ConnectionKindOfType(int deviceType) const;
    std::optional<int> ReleaseNumberOf(int kind) const;
    bool IsPresent(int deviceType) const;
    void SetState(int deviceType, int kind, int state);
    std::optional<std::pair<uint16_t, uint16_t>> ActiveDeviceIds();

    // The firmware-update interface (usage page 0xFFEF, usage 0) of a device;
    // kept open by the manager until CloseFirmwareInterface().
    HidHandle* OpenFirmwareInterface(uint16_t vid, uint16_t pid);
    HidHandle* FirmwareHandle() const { return firmware_.get(); }
    // The release number the system enumerates now for vid:pid (a flashed
    // mouse comes back with its new one); nothing when it is not there.
    std::optional<uint16_t> EnumeratedRelease(uint16_t vid, uint16_t pid);
    void CloseFirmwareInterface() { firmware_.reset(); }

    int CurrentDeviceType() const;
    // Every change forgets the active choice, so the next command chooses again.
    void SetCurrentDeviceType(int deviceType);
    void ClearActive();

    // --- exchanges (worker thread only) ---
    // Sends the request in `buffer` (length 33 or 65) to the active device;
    // on success the accepted reply is in the buffer.
    bool Transact(std::span<uint8_t, kReportBufferSize> buffer, std::size_t length);
    bool QueryDeviceInfo(std::span<uint8_t, kReportBufferSize> info, HidHandle& handle);
    // The same for an interface not in the list yet (discovery), by its path.
    bool QueryDeviceInfo(std::span<uint8_t, kReportBufferSize> info, HidHandle& handle,
                         const std::string& path);
    HidHandle* ActiveDevice();

    // The lock between programs on the active device (worker thread only).
    // Holding nests: a hold with `now` takes the lock of the active device's
    // node unless it is held already, waiting at most one transaction
    // time-out, and drops what other programs' exchanges left in this
    // handle's queue; a hold without `now` leaves the taking to the first
    // exchange inside it; the last release lets it go. Every transaction
    // holds it; a task that reads stored values and sends them holds it
    // around both, so no other program's write falls between its read and
    // its send. False when another program kept the device for the whole
    // wait: every exchange until the outermost release then fails at once,
    // and DeviceLockFailure() says why.
    bool HoldDevice(bool now = true);
    void ReleaseDevice();
    // The reason the last refused hold gave (empty when none was refused).
    std::string DeviceLockFailure() const;
    // The folder of the lock files; RuntimeFolder() unless a test changes it.
    void SetDeviceLockFolder(std::string folder);

    // Lets the owner of the worker cut every wait of the link short: the
    // reply polling stops between two reads and pauses wake in slices, so a
    // stopping worker leaves within about one read time-out.
    void SetInterruptCheck(std::function<bool()> interrupted);
    bool Interrupted() const;
    // Sleeps on the clock in short slices; false when interrupted.
    bool Pause(uint32_t ms);
    // Reads one input report, waiting at most timeoutMs in short slices and
    // giving up early when `yield` or the interrupt check turns true (the
    // idle poll uses it so a queued task does not wait out a long read).
    // The read's result: byte count, 0 when nothing came, -1 on error. What
    // arrives outside a transaction is unsolicited and goes to the trace.
    int ReadInterruptible(HidHandle& handle, std::span<uint8_t> buffer, int timeoutMs,
                          const std::function<bool()>& yield = {});

    // The oldest report a transaction set aside, if any.
    std::optional<UnsolicitedReport> TakeUnsolicited();

    // Sleeping on input. Readable when what the idle turn listens to may have
    // changed (the list opened, the active choice or a state changed); the
    // idle turn then lowers it and looks again.
    int ListenChangeFd() const { return listenChange_.Fd(); }
    void LowerListenChange() { listenChange_.Lower(); }
    // Whether waits may sleep on descriptors: time is real and every handle
    // has one. The tests' virtual clock and descriptor-less backends read
    // in time slices instead.
    bool SleepsOnDescriptors(std::span<HidHandle* const> handles) const;

    // Runs f(records) under the device-list lock, for the worker-side
    // operations that read from or update records in place.
    template <class F>
    auto WithRecords(F&& f) {
        std::lock_guard lock(mutex_);
        return f(records_);
    }

    // The top-level collections (usage page, usage) of an interface named in
    // a device-change notification, for the arrival filter.
    std::vector<std::pair<uint16_t, uint16_t>> CollectionsOf(const std::string& interfaceName, uint16_t vid,
                                                             uint16_t pid);

    HidBackend& Backend() { return backend_; }
    Clock& GetClock() { return clock_; }

private:
    bool PollReply(HidHandle& handle, std::span<uint8_t> into, uint8_t command);
    void KeepUnsolicited(HidHandle& handle, std::span<const uint8_t> report);
    void DrainOthersReplies(HidHandle& handle);
    std::vector<DeviceRecordInfo> SnapshotOfCurrentType(bool onlineOnly) const;
    bool QueryWithRetry(DeviceRecord& record);
    void ForeseeModel(const std::vector<std::unique_ptr<DeviceRecord>>& found, bool hasUsb);
    HidHandle* ActiveDeviceLocked();
    void ClearActiveLocked();
    int ConnectionKindOfTypeLocked(int deviceType) const;
    std::vector<HidDeviceInfo> EnumerateBackend(uint16_t vid, uint16_t pid);

    HidBackend& backend_;
    Clock& clock_;
    mutable std::mutex mutex_; // the device-list lock
    std::mutex backendMutex_;  // enumeration runs on both threads
    std::atomic<bool> open_{false};
    std::vector<std::unique_ptr<DeviceRecord>> records_;
    std::vector<SupportedModel> supported_;
    int currentType_ = 0;
    HidHandle* activeHandle_ = nullptr;
    DeviceRecord* activeRecord_ = nullptr;
    std::unique_ptr<HidHandle> firmware_;
    std::function<bool()> interrupted_;
    std::function<void(int)> scanned_;
    std::deque<UnsolicitedReport> unsolicited_; // under mutex_
    WakeFlag listenChange_;
    // The device lock (worker thread; the failure text under mutex_).
    std::unique_ptr<DeviceLock> deviceLock_;
    std::optional<std::string> lockFolder_;
    int holdDepth_ = 0;
    bool holdRefused_ = false;
    std::string lockFailure_;
};

// Holds the active device for a scope (see DeviceManager::HoldDevice).
class DeviceHold {
public:
    explicit DeviceHold(DeviceManager& devices, bool now = true)
        : devices_(devices), ok_(devices.HoldDevice(now)) {}
    ~DeviceHold() { devices_.ReleaseDevice(); }
    DeviceHold(const DeviceHold&) = delete;
    DeviceHold& operator=(const DeviceHold&) = delete;
    explicit operator bool() const { return ok_; }

private:
    DeviceManager& devices_;
    bool ok_;
};

} // namespace korvanel
