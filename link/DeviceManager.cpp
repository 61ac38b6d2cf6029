/*
 * Keeps the process's list of supported USB identities and the records of one discovery pass, and
 * does every report exchange with a mouse. EnumerateDevices opens each supported command
 * collection and asks it who it is; only then does it append the records under mutex_, and
 * CloseAll drops them again. ActiveDeviceLocked picks and caches the handle the exchanges use for
 * the current model; Transact writes a frame to it and polls for the reply. HoldDevice and
 * ReleaseDevice nest around exchanges and take a per-node lock file; replies meant for another
 * program are drained, and reports nobody asked for are queued for the idle turn.
 */
#include "link/DeviceManager.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "link/Trace.h"
#include "platform/NumberText.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"

namespace korvanel {

namespace {

// Pauses sleep in slices this long so that an interrupt is seen promptly.
constexpr uint32_t kPauseSliceMs = 10;

// Reports set aside during transactions that nobody took yet; beyond this
// the oldest go (an idle turn takes one per turn, so only a flood gets here).
constexpr std::size_t kUnsolicitedLimit = 16;

// The usage page and usage of the collection OpenFirmwareInterface looks for.
constexpr uint16_t kFirmwareUsagePage = 0xFFEF;
constexpr uint16_t kFirmwareUsage = 0x0000;

const char* ModeName(int kind) {
    return kind == kConnectionWired ? "USB" : "2.4G";
}

} // namespace

// The collections that carry commands: discovery opens only these, and an arrival is queued only
// for these.
bool IsCommandCollection(uint16_t usagePage, uint16_t usage) {
    return (usagePage == 0x0001 && usage == 0x0000) || (usagePage == 0xFF01 && usage == 0x0010);
}

int HidHandle::Write(std::span<const uint8_t> report) {
    TraceReport(TraceDirection::Written, index_, report);
    return device_->Write(report);
}

void HidHandle::TraceRead(std::span<const uint8_t> report) const {
    TraceReport(TraceDirection::Read, index_, report);
}

DeviceManager::DeviceManager(HidBackend& backend, Clock& clock) : backend_(backend), clock_(clock) {}

// The firmware handle goes first, then the discovery records.
DeviceManager::~DeviceManager() {
    firmware_.reset();
    CloseAll();
}

namespace {

std::unique_ptr<HidBackend>& ProcessBackend() {
    static std::unique_ptr<HidBackend> backend;
    return backend;
}

} // namespace

// Only the first non-null backend is kept, and only before Instance has run, since Instance
// installs the empty backend when none is there.
void DeviceManager::InstallProcessBackend(std::unique_ptr<HidBackend> backend) {
    if (!ProcessBackend() && backend)
        ProcessBackend() = std::move(backend);
}

DeviceManager& DeviceManager::Instance() {
    // The backend outlives the manager: it was created first, and statics
    // die in reverse order.
    if (!ProcessBackend())
        ProcessBackend() = std::make_unique<NoHidBackend>();
    static DeviceManager manager(*ProcessBackend(), SystemClock());
    return manager;
}

// ---------------------------------------------------------------- models

void DeviceManager::ClearSupportedModels() {
    std::lock_guard lock(mutex_);
    supported_.clear();
}

SupportedModel ToSupportedModel(uint16_t vid, uint16_t pid, int deviceType, int mode,
                                const std::string& devId) {
    // Mode 0 is a cable identity; every other value is a receiver one.
    return {vid, pid, deviceType, mode == 0 ? kConnectionWired : kConnectionWireless, devId};
}

void DeviceManager::AddSupportedModel(uint16_t vid, uint16_t pid, const std::string& /*name*/, int deviceType,
                                      int mode, const std::string& devId) {
    std::lock_guard lock(mutex_);
    supported_.push_back(ToSupportedModel(vid, pid, deviceType, mode, devId));
}

void DeviceManager::ReplaceSupportedModels(std::vector<SupportedModel> models) {
    std::lock_guard lock(mutex_);
    supported_ = std::move(models);
}

bool DeviceManager::IsSupported(uint16_t vid, uint16_t pid) const {
    std::lock_guard lock(mutex_);
    return std::any_of(supported_.begin(), supported_.end(),
                       [&](const SupportedModel& m) { return m.vendorId == vid && m.productId == pid; });
}

int DeviceManager::ConnectionKindOf(uint16_t vid, uint16_t pid) const {
    std::lock_guard lock(mutex_);
    for (const auto& m : supported_) {
        if (m.vendorId == vid && m.productId == pid)
            return m.connectionKind;
    }
    // An identity not in the list counts as a cable one.
    return kConnectionWired;
}

int DeviceManager::IdentifyModel(uint16_t vid, uint16_t pid, const std::string& identifier) const {
    std::lock_guard lock(mutex_);
    // Order matters: the first entry with this vendor and product and a short identifier answers
    // for the receiver at once, even when a later entry would match the identifier; 0 means no
    // entry matched.
    for (const auto& m : supported_) {
        if (m.vendorId != vid || m.productId != pid)
            continue;
        // An identity without a full identifier cannot tell models apart;
        // it stands for the receiver as such.
        if (m.identifier.size() < info::kIdentifierLength)
            return kReceiverDeviceType;
        if (m.identifier == identifier)
            return m.deviceType;
    }
    return 0;
}

std::vector<SupportedModel> DeviceManager::SupportedModels() const {
    std::lock_guard lock(mutex_);
    return supported_;
}

// ------------------------------------------------------------ discovery

std::vector<HidDeviceInfo> DeviceManager::EnumerateBackend(uint16_t vid, uint16_t pid) {
    // Enumeration goes through backendMutex_, apart from mutex_, so it does not hold up the
    // readers of the lists.
    std::lock_guard lock(backendMutex_);
    return backend_.Enumerate(vid, pid);
}

std::optional<uint16_t> DeviceManager::EnumeratedRelease(uint16_t vid, uint16_t pid) {
    // The first enumerated interface of that vendor and product gives the release; none gives no
    // value.
    for (const HidDeviceInfo& info : EnumerateBackend(vid, pid))
        if (info.vendorId == vid && info.productId == pid)
            return info.releaseNumber;
    return std::nullopt;
}

bool DeviceManager::QueryWithRetry(DeviceRecord& record) {
    // One retry follows a pause of kInfoRetryPauseMs; an interrupt during the pause ends with
    // false and no second query. The records are not in records_ yet, so the path is passed
    // directly rather than looked up.
    if (QueryDeviceInfo(record.info, *record.handle, record.path))
        return true;
    if (!Pause(kInfoRetryPauseMs))
        return false;
    return QueryDeviceInfo(record.info, *record.handle, record.path);
}

void DeviceManager::SetScanHook(std::function<void(int)> hook) {
    scanned_ = std::move(hook);
}

// Calls the scan hook before the slow queries when the pass can only be one model. Cable records
// of type 7 alone give {7} and hook(7); type 7 beside a bare receiver identity, or two models,
// give no call. Receiver records are left out when a cable was found, as they are not asked
// either.
void DeviceManager::ForeseeModel(const std::vector<std::unique_ptr<DeviceRecord>>& found, bool hasUsb) {
    std::set<int> possible;
    {
        std::lock_guard lock(mutex_);
        for (const auto& record : found) {
            if (hasUsb && record->connectionKind != kConnectionWired)
                continue; // not asked in this pass
            for (const auto& m : supported_) {
                if (m.vendorId == record->vendorId && m.productId == record->productId)
                    possible.insert(m.identifier.size() < info::kIdentifierLength ? kReceiverDeviceType
                                                                                  : m.deviceType);
            }
        }
    }
    // A bare receiver is no model to prepare.
    if (possible.size() == 1 && *possible.begin() != kReceiverDeviceType)
        scanned_(*possible.begin());
}

void DeviceManager::EnumerateDevices() {
    TraceLine(kTraceLevel, "========== EnumerateDevice Start ==========");
    std::vector<HidDeviceInfo> all = EnumerateBackend(0, 0);
    TraceLine(kTraceLevel, "Step 1: Quick scan - collecting basic device info");

    // The pass builds its records outside the device-list lock: the queries
    // below can take seconds, and the window thread must not wait for them.
    std::vector<std::unique_ptr<DeviceRecord>> taken;
    bool hasUsb = false;
    // IsSupported and ConnectionKindOf each take mutex_ briefly; the opens and queries run with no
    // lock held.
    for (const auto& hid : all) {
        if (!IsSupported(hid.vendorId, hid.productId) || !IsCommandCollection(hid.usagePage, hid.usage))
            continue;
        // The index is the count of opened records, so an interface that fails to open uses no
        // number.
        int index = static_cast<int>(taken.size());
        std::unique_ptr<HidDevice> device = backend_.Open(hid.path);
        if (!device)
            continue;
        auto record = std::make_unique<DeviceRecord>();
        record->index = index;
        record->vendorId = hid.vendorId;
        record->productId = hid.productId;
        // Paths are kept to at most 1023 characters.
        record->path = hid.path.substr(0, 1023);
        record->handle = std::make_unique<HidHandle>(std::move(device), index);
        record->releaseNumber = hid.releaseNumber;
        // Each record starts as connected and of unknown model; only a successful query gives it a
        // type.
        record->deviceType = 0;
        record->connectionKind = ConnectionKindOf(hid.vendorId, hid.productId);
        record->state = kStateConnected;
        TraceLine(kTraceLevel, "  Found [%d]: VID=0x%04X, PID=0x%04X, Mode=%s", index, hid.vendorId,
                  hid.productId, ModeName(record->connectionKind));
        hasUsb = hasUsb || record->connectionKind == kConnectionWired;
        taken.push_back(std::move(record));
    }
    all.clear();
    if (hasUsb)
        TraceLine(kTraceLevel, "Step 2: USB device found, SKIP reading 2.4G details (reduce HID traffic)");
    else
        TraceLine(kTraceLevel, "Step 2: No USB device, will read 2.4G device details");

    if (scanned_)
        ForeseeModel(taken, hasUsb);
    for (auto& record : taken) {
        const int i = record->index;
        bool query = true;
        // With a cable present, receiver records are not asked and keep type 0.
        if (hasUsb && record->connectionKind != kConnectionWired) {
            TraceLine(kTraceLevel, "  [%d] 2.4G device - SKIP (USB exists)", i);
            query = false;
        } else if (hasUsb) {
            TraceLine(kTraceLevel, "  [%d] USB device - reading details...", i);
        } else {
            record->state = kStateConnected;
            TraceLine(kTraceLevel, "  [%d] 2.4G state: %s", i, "Online");
            TraceLine(kTraceLevel, "  [%d] 2.4G device - reading details...", i);
        }
        // A failed or refused query leaves the record with type 0 and no identifier, which
        // IsPresent treats as absent.
        if (query && record->state > 0 && QueryWithRetry(*record)) {
            record->identifier = InfoIdentifier(record->info);
            record->deviceType = IdentifyModel(record->vendorId, record->productId, record->identifier);
            TraceLine(kTraceLevel, "  [%d] DeviceId: %s, DeviceType: %d", i, record->identifier.c_str(),
                      record->deviceType);
        }
        TraceLine(kTraceLevel, "  [%d] Final: VID=0x%04X, PID=0x%04X, Type=%d, Mode=%d", i, record->vendorId,
                  record->productId, record->deviceType, record->connectionKind);
    }

    std::size_t total;
    {
        std::lock_guard lock(mutex_);
        // Appended, not replaced: a caller runs CloseAll first, or the old handles stay beside the
        // new ones.
        for (auto& record : taken)
            records_.push_back(std::move(record));
        // The total counts every record in the list, including any from an earlier pass not yet
        // closed.
        total = records_.size();
    }
    TraceLine(kTraceLevel,
              "========== EnumerateDevice Complete! Total=%d, HasUSB=%s ==========", static_cast<int>(total),
              hasUsb ? "YES" : "NO");
}

void DeviceManager::CloseAll() {
    std::vector<std::unique_ptr<DeviceRecord>> closing;
    {
        std::lock_guard lock(mutex_);
        // Records are dropped even when the flag is already clear: a pass
        // whose caller never set it must not leave handles behind for the
        // next pass to duplicate.
        open_.store(false);
        closing.swap(records_);
        // The remembered choice would dangle; callers clear it too, but a
        // stale pointer must never survive the records it points into.
        if (activeRecord_ != nullptr)
            ClearActiveLocked();
        // Kept reports point at handles that are about to close, so they go with them.
        unsolicited_.clear();
    }
    // Handles close here, outside the lock.
}

std::vector<DeviceRecordInfo> DeviceManager::Records() const {
    std::lock_guard lock(mutex_);
    std::vector<DeviceRecordInfo> out;
    for (const auto& r : records_)
        out.push_back(*r);
    return out;
}

std::vector<DeviceRecordInfo> DeviceManager::SnapshotOfCurrentType(bool onlineOnly) const {
    std::lock_guard lock(mutex_);
    std::vector<DeviceRecordInfo> out;
    for (const auto& r : records_) {
        // With no model chosen, every record counts, whatever its state.
        if (currentType_ == 0 ||
            (r->deviceType == currentType_ && (!onlineOnly || r->state == kStateConnected)))
            out.push_back(*r);
    }
    return out;
}

std::vector<DeviceRecordInfo> DeviceManager::RecordsOfCurrentType() const {
    return SnapshotOfCurrentType(false);
}

std::vector<DeviceRecordInfo> DeviceManager::OnlineRecordsOfCurrentType() const {
    return SnapshotOfCurrentType(true);
}

int DeviceManager::CurrentConnectionKind() const {
    std::lock_guard lock(mutex_);
    return ConnectionKindOfTypeLocked(currentType_);
}

int DeviceManager::ConnectionKindOfType(int deviceType) const {
    std::lock_guard lock(mutex_);
    return ConnectionKindOfTypeLocked(deviceType);
}

// A cable record wins at once; otherwise any receiver record gives wireless, and no record of the
// type gives kNoConnection, whatever the records' states.
int DeviceManager::ConnectionKindOfTypeLocked(int deviceType) const {
    bool wireless = false;
    for (const auto& r : records_) {
        if (r->deviceType != deviceType)
            continue;
        if (r->connectionKind == kConnectionWired)
            return kConnectionWired;
        if (r->connectionKind == kConnectionWireless)
            wireless = true;
    }
    return wireless ? kConnectionWireless : kNoConnection;
}

// The first record of that connection kind, of any model.
std::optional<int> DeviceManager::ReleaseNumberOf(int kind) const {
    std::lock_guard lock(mutex_);
    for (const auto& r : records_) {
        if (r->connectionKind == kind)
            return r->releaseNumber;
    }
    return std::nullopt;
}

bool DeviceManager::IsPresent(int deviceType) const {
    std::lock_guard lock(mutex_);
    return std::any_of(records_.begin(), records_.end(), [&](const auto& r) {
        // Present means asked successfully in a pass and not in a zero or negative state.
        return r->deviceType == deviceType && !r->identifier.empty() && r->state > 0;
    });
}

void DeviceManager::SetState(int deviceType, int kind, int state) {
    std::lock_guard lock(mutex_);
    // Every record of that model and connection kind changes, connected or not.
    for (auto& r : records_) {
        if (r->deviceType == deviceType && r->connectionKind == kind)
            r->state = state;
    }
    listenChange_.Raise(); // a receiver's mouse may have become the active device
}

std::optional<std::pair<uint16_t, uint16_t>> DeviceManager::ActiveDeviceIds() {
    std::lock_guard lock(mutex_);
    // Resolves the active device first, so the ids can come from a record chosen by this very
    // call.
    if (ActiveDeviceLocked() == nullptr || activeRecord_ == nullptr)
        return std::nullopt;
    return std::make_pair(activeRecord_->vendorId, activeRecord_->productId);
}

HidHandle* DeviceManager::OpenFirmwareInterface(uint16_t vid, uint16_t pid) {
    // Any earlier firmware handle closes first. The result is null when no matching interface
    // opens; otherwise the first one that opens is kept.
    firmware_.reset();
    for (const auto& hid : EnumerateBackend(vid, pid)) {
        if (hid.vendorId != vid || hid.productId != pid || hid.usagePage != kFirmwareUsagePage ||
            hid.usage != kFirmwareUsage)
            continue;
        if (auto device = backend_.Open(hid.path)) {
            // Not a record of the discovery pass: the trace shows it as -1.
            firmware_ = std::make_unique<HidHandle>(std::move(device), -1);
            break;
        }
    }
    return firmware_.get();
}

int DeviceManager::CurrentDeviceType() const {
    std::lock_guard lock(mutex_);
    return currentType_;
}

void DeviceManager::SetCurrentDeviceType(int deviceType) {
    std::lock_guard lock(mutex_);
    // A change of model also forgets the active device, which ActiveDeviceLocked then picks again.
    currentType_ = deviceType;
    ClearActiveLocked();
}

void DeviceManager::ClearActive() {
    std::lock_guard lock(mutex_);
    ClearActiveLocked();
}

void DeviceManager::ClearActiveLocked() {
    activeHandle_ = nullptr;
    activeRecord_ = nullptr;
    listenChange_.Raise();
}

void DeviceManager::SetOpen(bool open) {
    open_.store(open);
    listenChange_.Raise();
}

std::vector<std::pair<uint16_t, uint16_t>> DeviceManager::CollectionsOf(const std::string& interfaceName,
                                                                        uint16_t vid, uint16_t pid) {
    const std::string name = AsciiUpper(interfaceName);
    std::vector<HidDeviceInfo> candidates = EnumerateBackend(vid, pid);
    // The name carries the interface's path on backends that put it there
    // (udev does); otherwise its "&MI_nn" tells the interface apart.
    std::vector<std::pair<uint16_t, uint16_t>> byPath, byNumber;
    int number = -1;
    // The check at + 6 <= size makes sure both digits exist: "...&MI_02" gives number 2. A missing
    // or non-hex pair leaves -1, and then only a path match can find collections.
    if (auto at = name.find("&MI_"); at != std::string::npos && at + 6 <= name.size()) {
        const std::string digits = name.substr(at + 4, 2);
        if (std::isxdigit(static_cast<unsigned char>(digits[0])) &&
            std::isxdigit(static_cast<unsigned char>(digits[1])))
            number = HexValue(digits);
    }
    for (const auto& hid : candidates) {
        if (hid.vendorId != vid || hid.productId != pid)
            continue;
        if (!hid.path.empty() && name.find(AsciiUpper(hid.path)) != std::string::npos)
            byPath.emplace_back(hid.usagePage, hid.usage);
        else if (number >= 0 && hid.interfaceNumber == number)
            byNumber.emplace_back(hid.usagePage, hid.usage);
    }
    // A path match outranks the interface number.
    return byPath.empty() ? byNumber : byPath;
}

// ------------------------------------------------------------ exchanges

void DeviceManager::SetInterruptCheck(std::function<bool()> interrupted) {
    interrupted_ = std::move(interrupted);
}

bool DeviceManager::Interrupted() const {
    return interrupted_ && interrupted_();
}

// Sleeps in slices of at most 10 ms and checks for an interrupt before each: 25 ms is 10, 10 and
// 5. Returns false when interrupted before, between or after the slices; 0 ms only checks.
bool DeviceManager::Pause(uint32_t ms) {
    while (ms > 0) {
        if (Interrupted())
            return false;
        uint32_t slice = std::min(ms, kPauseSliceMs);
        clock_.SleepMs(slice);
        ms -= slice;
    }
    return !Interrupted();
}

int DeviceManager::ReadInterruptible(HidHandle& handle, std::span<uint8_t> buffer, int timeoutMs,
                                     const std::function<bool()>& yield) {
    // A negative time-out counts as 0, and the loop still reads once, with a 0 ms slice; 25 ms
    // reads for 10, 10 and 5 ms. A result of 0 means time-out, interrupt or yield; a negative
    // count from the read is passed on.
    int left = std::max(timeoutMs, 0);
    do {
        if (Interrupted() || (yield && yield()))
            return 0;
        const int slice = std::min(left, static_cast<int>(kPauseSliceMs));
        const int n = handle.Read(buffer, slice);
        if (n > 0)
            handle.TraceRead(buffer.first(std::min<std::size_t>(static_cast<std::size_t>(n), buffer.size())));
        if (n != 0)
            return n;
        left -= slice;
    } while (left > 0);
    return 0;
}

HidHandle* DeviceManager::ActiveDevice() {
    std::lock_guard lock(mutex_);
    return ActiveDeviceLocked();
}

HidHandle* DeviceManager::ActiveDeviceLocked() {
    // The choice is cached until ClearActiveLocked; a cable record of the current model needs a
    // handle to win.
    if (activeHandle_ != nullptr)
        return activeHandle_;
    // A cable always wins over the receiver of the same model.
    for (auto& r : records_) {
        if (r->deviceType == currentType_ && r->connectionKind == kConnectionWired && r->handle) {
            activeRecord_ = r.get();
            activeHandle_ = r->handle.get();
            return activeHandle_;
        }
    }
    // The first receiver record decides: only a connected mouse is talked to.
    for (auto& r : records_) {
        if (r->deviceType == currentType_ && r->connectionKind == kConnectionWireless) {
            // A later connected receiver record is not tried.
            if (r->state != kStateConnected || !r->handle)
                return nullptr;
            activeRecord_ = r.get();
            activeHandle_ = r->handle.get();
            return activeHandle_;
        }
    }
    return nullptr;
}

bool DeviceManager::PollReply(HidHandle& handle, std::span<uint8_t> into, uint8_t command) {
    // Up to kReplyReads reads of kReplyReadTimeoutMs each; empty reads and wrong reports use up an
    // attempt just the same.
    for (int attempt = 0; attempt < kReplyReads; ++attempt) {
        if (Interrupted())
            return false;
        const int n = handle.Read(into, kReplyReadTimeoutMs);
        if (n <= 0)
            continue;
        const auto report = into.first(std::min<std::size_t>(static_cast<std::size_t>(n), into.size()));
        if (AnswersRequest(report, command)) {
            handle.TraceRead(report);
            return true;
        }
        // Not the reply: a report the device sent unasked waits for the idle
        // turn; a busy status or a late reply to an earlier request is dropped.
        if (IsUnsolicitedReport(report)) {
            handle.TraceRead(report);
            KeepUnsolicited(handle, report);
        }
    }
    return false;
}

void DeviceManager::KeepUnsolicited(HidHandle& handle, std::span<const uint8_t> report) {
    // Copies at most the kept buffer's size; at 16 kept reports the oldest is dropped first.
    UnsolicitedReport kept;
    kept.handle = &handle;
    std::copy_n(report.begin(), std::min(report.size(), kept.report.size()), kept.report.begin());
    std::lock_guard lock(mutex_);
    if (unsolicited_.size() >= kUnsolicitedLimit)
        unsolicited_.pop_front();
    unsolicited_.push_back(kept);
}

std::optional<UnsolicitedReport> DeviceManager::TakeUnsolicited() {
    // Reports come out in the order they were kept.
    std::lock_guard lock(mutex_);
    if (unsolicited_.empty())
        return std::nullopt;
    UnsolicitedReport front = unsolicited_.front();
    unsolicited_.pop_front();
    return front;
}

bool DeviceManager::SleepsOnDescriptors(std::span<HidHandle* const> handles) const {
    // True only with the real clock, a listen-change descriptor and a readable descriptor for each
    // handle; an empty span passes the last check.
    if (&clock_ != &SystemClock() || listenChange_.Fd() < 0)
        return false;
    return std::all_of(handles.begin(), handles.end(), [](HidHandle* h) { return h->ReadableFd() >= 0; });
}

void DeviceManager::SetDeviceLockFolder(std::string folder) {
    lockFolder_ = std::move(folder);
}

std::string DeviceManager::DeviceLockFailure() const {
    std::lock_guard lock(mutex_);
    return lockFailure_;
}

bool DeviceManager::HoldDevice(bool now) {
    // The depth rises even when the call fails, so every HoldDevice needs one ReleaseDevice. With
    // now false the hold is only counted; the lock is taken by a nested call that passes true.
    ++holdDepth_;
    if (holdRefused_)
        return false; // refused once in this hold: not a time-out per frame
    if (!now || (deviceLock_ && deviceLock_->Held()))
        return true;
    std::string path;
    HidHandle* handle = nullptr;
    {
        std::lock_guard lock(mutex_);
        handle = ActiveDeviceLocked();
        if (handle != nullptr && activeRecord_ != nullptr)
            path = activeRecord_->path;
    }
    if (handle == nullptr)
        return true; // nothing to talk to: the exchanges fail on their own
    const std::string file =
        DeviceLock::FileFor(lockFolder_ ? *lockFolder_ : RuntimeFolder(), backend_.LockName(path));
    // The lock object is reused while the active node's file stays the same, and replaced when the
    // active node changed.
    if (!deviceLock_ || deviceLock_->File() != file)
        deviceLock_ = std::make_unique<DeviceLock>(file);
    // The wait is as long as a full reply poll would take.
    constexpr uint32_t kWaitMs = kReplyReads * kReplyReadTimeoutMs;
    switch (deviceLock_->Acquire(clock_, kWaitMs)) {
    case DeviceLockResult::Taken:
        break;
    case DeviceLockResult::Unavailable:
        // Without a private runtime folder there is nothing to lock on; one
        // program alone still works as before.
        TraceLine(kTraceLevel, "device lock: %s cannot be opened; going on without it", file.c_str());
        return true;
    case DeviceLockResult::Busy: {
        holdRefused_ = true;
        std::lock_guard lock(mutex_);
        // The message is kept for DeviceLockFailure; only a later refusal replaces it.
        lockFailure_ = "another program kept the mouse busy for longer than " + std::to_string(kWaitMs) +
                       " ms (its device lock " + file + " was not free); nothing was sent";
        TraceLine(kTraceLevel, "device lock: %s", lockFailure_.c_str());
        return false;
    }
    }
    // Leftover reports are read away only after another program used the node.
    if (deviceLock_->OtherHeldItLast())
        DrainOthersReplies(*handle);
    return true;
}

void DeviceManager::DrainOthersReplies(HidHandle& handle) {
    // Replies to the other program's requests reached this handle too (as
    // every report of a node reaches every reader); none of them answers a
    // request of ours. What the device sent unasked is kept for the idle turn.
    ReportBuffer stale{};
    // At most 2 × 16 + 32 = 64 reads, each with no wait, so a steady stream cannot keep this loop
    // going.
    for (int i = 0; i < static_cast<int>(2 * kUnsolicitedLimit) + 32; ++i) {
        const int n = handle.Read(stale, 0);
        if (n <= 0)
            break;
        const auto report = std::span<const uint8_t>(stale).first(std::min<std::size_t>(n, stale.size()));
        if (IsUnsolicitedReport(report)) {
            handle.TraceRead(report);
            KeepUnsolicited(handle, report);
        }
    }
}

void DeviceManager::ReleaseDevice() {
    // A release without a hold does nothing; only the outermost release clears the refusal and
    // frees the lock.
    if (holdDepth_ == 0 || --holdDepth_ > 0)
        return;
    holdRefused_ = false;
    if (deviceLock_)
        deviceLock_->Release();
}

bool DeviceManager::Transact(std::span<uint8_t, kReportBufferSize> buffer, std::size_t length) {
    // Only the short and long report lengths are sent.
    if (length != kShortReport && length != kLongReport)
        return false;
    if (!IsOpen())
        return false;
    DeviceHold hold(*this);
    if (!hold)
        return false;
    HidHandle* handle = ActiveDevice();
    if (handle == nullptr)
        return false;
    SealFrame(buffer);
    // The frame is sent from a copy, so the reply reads land there; the command byte is taken
    // after SealFrame.
    ReportBuffer scratch{};
    std::copy_n(buffer.begin(), length, scratch.begin());
    auto report = std::span<uint8_t>(scratch).first(length);
    if (handle->Write(report) <= 0)
        return false;
    const bool accepted = PollReply(*handle, report, scratch[frame::kCommand]);
    // The caller sees what the last read left, accepted or not.
    std::copy_n(scratch.begin(), length, buffer.begin());
    return accepted;
}

bool DeviceManager::QueryDeviceInfo(std::span<uint8_t, kReportBufferSize> info, HidHandle& handle) {
    // Finds the path by the handle among the records; a handle outside records_ gets an empty path
    // and no lock of its own.
    std::string path;
    {
        std::lock_guard lock(mutex_);
        for (const auto& r : records_)
            if (r->handle.get() == &handle)
                path = r->path;
    }
    return QueryDeviceInfo(info, handle, path);
}

bool DeviceManager::QueryDeviceInfo(std::span<uint8_t, kReportBufferSize> info, HidHandle& handle,
                                    const std::string& path) {
    // Discovery asks every interface, not only the active one: each query
    // takes the lock of its own node, unless this program holds it already.
    const std::string file =
        DeviceLock::FileFor(lockFolder_ ? *lockFolder_ : RuntimeFolder(), backend_.LockName(path));
    std::optional<DeviceLock> own;
    // No own lock is taken for an empty path, nor when this program already holds the node's lock.
    // An unavailable lock file lets the query go on; only a busy one stops it.
    if (!path.empty() && !(deviceLock_ && deviceLock_->Held() && deviceLock_->File() == file)) {
        own.emplace(file);
        if (own->Acquire(clock_, kReplyReads * kReplyReadTimeoutMs) == DeviceLockResult::Busy) {
            TraceLine(kTraceLevel, "device lock: %s stayed taken; the interface is not asked", file.c_str());
            return false;
        }
        if (own->OtherHeldItLast())
            DrainOthersReplies(handle);
    }
    // The frame is all zeros except the command byte and what SealFrame adds, and it goes out as a
    // short report.
    std::fill(info.begin(), info.end(), 0);
    info[frame::kCommand] = static_cast<uint8_t>(Command::DeviceInfo);
    SealFrame(info);
    auto report = info.first(kShortReport);
    if (handle.Write(report) <= 0)
        return false;
    return PollReply(handle, report, static_cast<uint8_t>(Command::DeviceInfo));
}

} // namespace korvanel
