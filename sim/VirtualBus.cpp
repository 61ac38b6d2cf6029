/*
 * Simulates plugged-in mice on an in-process HID bus. Plug registers a Physical device with one
 * path per interface and tells monitors about each path. Open gives a VirtualHandle with its own
 * report queue. Writes on the command interface go to the per-type Mouse firmware model, which
 * queues its reply, stamped with a ready tick, into every open handle of that interface.
 * ReadTimeout takes the earliest ready report. All of this state lives in one Core behind a single
 * mutex, shared by the bus, its handles and its monitors, so handles and monitors can outlive the
 * bus. Faults set on a mouse bend what Write and ReadTimeout do.
 */
#include "sim/VirtualBus.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace korvanel::sim {

namespace {

// Like hidraw, each open handle buffers a limited number of input reports;
// the oldest goes when a reader falls behind.
constexpr size_t kQueueLimit = 30;
// Replies become readable this many ticks after the write: a reply written at tick 100 is ready at
// 101, so a read still at tick 100 waits.
constexpr uint32_t kReplyDelayMs = 1;
// The record of received frames is for tests; a long-running server keeps
// only the recent part.
constexpr size_t kLogLimit = 4096;

// These two commands are still answered through the receiver while the mouse is unlinked (see
// Write).
constexpr uint8_t kInfoCommand = 0x10;
constexpr uint8_t kVersionCommand = 0x20;

struct HandleState;

// One report waiting in a handle's queue. readyAt is the clock tick from which it may be read, and
// reply marks firmware replies, which a later write may supersede and the Busy fault rewrites.
struct Queued {
    uint32_t readyAt = 0;
    Report data;
    bool reply = false;
    const HandleState* askedBy = nullptr; // the handle whose request it answers
};

// Per-open-handle state, owned by its VirtualHandle and seen weakly by Core::handles. iface
// indexes the device's ifaces and paths. dead is set by Close, Remove and the bus destructor, and
// makes reads and writes fail.
struct HandleState {
    int deviceId = 0;
    size_t iface = 0;
    bool dead = false;
    std::deque<Queued> queue;
};

// One plugged device per (type, connection). The id comes from Core::nextId and is never reused.
// paths runs parallel to ifaces.
struct Physical {
    int id = 0;
    int type = 0;
    Connection conn = Connection::Wired;
    UsbIdentity identity;
    std::vector<InterfaceDefinition> ifaces;
    std::vector<std::string> paths;
};

// Model state per device type, shared by its wired and receiver connections. It is created by Plug
// or EnsureMouse and never erased, so settings and firmware state survive an unplug. changed is
// drained by TakeChangedTypes.
struct Mouse {
    explicit Mouse(const DeviceDefinition& d) : fw(d), battery(d.batteryLevel), charging(d.charging) {}
    MouseFirmware fw;
    bool linked = true;
    uint8_t battery = 0;
    bool charging = false;
    Fault fault;
    FirmwareUpdater updater;
    std::vector<ReceivedFrame> log;
    bool changed = false;
    Report lastReply; // for the Stale fault
};

// While unlinked, the battery and charging bytes read 0 whatever the stored values are.
Report ConnectionReport(bool linked, uint8_t battery, bool charging) {
    Report report(kReportSize, 0);
    report[0] = kConnectionReport;
    report[1] = linked ? 1 : 0;
    report[2] = linked ? battery : 0;
    report[3] = linked && charging ? 1 : 0;
    return report;
}

// A fault that adds a report in front of `count` replies; false once spent.
bool TakeFaultTurn(Fault& fault, Fault::Kind kind) {
    if (fault.kind != kind || fault.count <= 0)
        return false;
    // The turn that brings count to zero resets the whole fault to its default, so a count of 2
    // gives two true returns and then the fault is gone.
    if (--fault.count == 0)
        fault = {};
    return true;
}

// Compares through the signed difference so tick wraparound works: now=2, at=1 gives -1, which
// counts as reached; now=0xFFFFFFFE, at=1 gives 3, which counts as not yet reached.
bool TimeReached(uint32_t now, uint32_t at) {
    return static_cast<int32_t>(at - now) <= 0;
}

} // namespace

struct MonitorQueue;

struct VirtualBus::Core {
    explicit Core(Clock& c) : clock(c), realTime(&c == &SystemClock()) {}

    Clock& clock;
    // Only the process clock really passes; any other clock is virtual time
    // that a waiting read moves forward itself.
    const bool realTime;
    std::mutex mu;
    std::condition_variable cv;
    std::map<int, Mouse> mice;
    std::vector<Physical> devices;
    // Weak so that a destroyed handle drops out; expired entries are pruned in ForHandles.
    std::vector<std::weak_ptr<HandleState>> handles;
    std::vector<std::shared_ptr<MonitorQueue>> monitors;
    VirtualBus::WriteHook writeHook;
    int nextId = 1;

    Mouse* FindMouse(int type) {
        auto it = mice.find(type);
        return it == mice.end() ? nullptr : &it->second;
    }
    // Reads something of a mouse under the lock; fallback for an unknown type.
    template <typename R, typename F>
    R Query(int type, R fallback, F&& read) {
        std::lock_guard lk(mu);
        Mouse* m = FindMouse(type);
        return m ? R(read(*m)) : fallback;
    }
    // Creates the model from Preset(type) on first use, so faults, link and battery can be set
    // before the device is plugged; nullptr for a type without a preset.
    Mouse* EnsureMouse(int type) {
        if (Mouse* m = FindMouse(type)) {
            return m;
        }
        auto preset = Preset(type);
        if (!preset) {
            return nullptr;
        }
        return &mice.emplace(type, Mouse(*preset)).first->second;
    }
    Physical* FindDevice(int type, Connection c) {
        for (Physical& d : devices) {
            if (d.type == type && d.conn == c) {
                return &d;
            }
        }
        return nullptr;
    }
    Physical* FindDeviceById(int id) {
        for (Physical& d : devices) {
            if (d.id == id) {
                return &d;
            }
        }
        return nullptr;
    }
    // Returns ifaces.size() when there is no command interface; no handle has that index, so
    // reports delivered there reach nobody.
    static size_t CommandInterface(const Physical& d) {
        for (size_t i = 0; i < d.ifaces.size(); ++i) {
            if (d.ifaces[i].usagePage == kCommandUsagePage) {
                return i;
            }
        }
        return d.ifaces.size();
    }

    template <typename F>
    void ForHandles(int deviceId, size_t iface, F&& f) {
        // Every call first prunes expired handles, which keeps the list from growing with closed
        // handles.
        std::erase_if(handles, [](const std::weak_ptr<HandleState>& w) { return w.expired(); });
        for (auto& w : handles) {
            if (auto h = w.lock(); h && h->deviceId == deviceId && h->iface == iface && !h->dead) {
                f(*h);
            }
        }
    }

    // Requires mu held. Inserts before the first entry that is ready strictly later, so equal
    // ticks keep arrival order: with ready ticks [100, 105], a report at 102 goes between them.
    // Past kQueueLimit the front entry is dropped.
    void Deliver(const Physical& d, size_t iface, const Report& report, bool reply, uint32_t readyAt,
                 const HandleState* askedBy = nullptr) {
        ForHandles(d.id, iface, [&](HandleState& h) {
            // Keep the queue in delivery order: a late reply must not hold
            // back a report that is ready earlier.
            auto pos = std::find_if(h.queue.begin(), h.queue.end(), [&](const Queued& q) {
                return static_cast<int32_t>(q.readyAt - readyAt) > 0;
            });
            h.queue.insert(pos, Queued{readyAt, report, reply, askedBy});
            if (h.queue.size() > kQueueLimit) {
                h.queue.pop_front();
            }
        });
        // Wakes real-time readers blocked in ReadTimeout.
        cv.notify_all();
    }

    // Unsolicited reports are readable at once and are never treated as replies.
    void DeliverUnsolicited(Physical& d, const Report& report) {
        Deliver(d, CommandInterface(d), report, false, clock.TickCount());
    }

    void Notify(bool arrival, const std::string& name);
    void Remove(int deviceId);
};

// The queue between the bus and one monitor's thread. The thread owns a
// share of it, so a monitor stopped from inside its own sink (which cannot
// join its own thread) leaves nothing dangling.
struct MonitorQueue {
    std::mutex mu;
    std::condition_variable cv;
    std::deque<DeviceChange> events;
    std::function<void(const DeviceChange&)> sink;
    bool stop = false;

    void Post(const DeviceChange& change) {
        {
            std::lock_guard lk(mu);
            events.push_back(change);
        }
        cv.notify_all();
    }

    // The lock is released around sink so Post never waits on a slow sink. stop is checked before
    // events, so events still queued at Stop are dropped.
    void Run() {
        std::unique_lock lk(mu);
        for (;;) {
            cv.wait(lk, [this] { return stop || !events.empty(); });
            if (stop) {
                return;
            }
            DeviceChange change = std::move(events.front());
            events.pop_front();
            lk.unlock();
            sink(change);
            lk.lock();
        }
    }
};

// Hands DeviceChange events to its sink on a thread of its own, so the bus
// never calls out while it holds its lock.
class BusMonitor final : public DeviceChangeMonitor {
public:
    explicit BusMonitor(std::shared_ptr<VirtualBus::Core> core) : core_(std::move(core)) {}
    ~BusMonitor() override { Stop(); }

    // Fails if already started or if the sink is empty. Stop resets queue_, so the monitor can be
    // started again.
    bool Start(std::function<void(const DeviceChange&)> sink) override {
        if (queue_ || !sink) {
            return false;
        }
        queue_ = std::make_shared<MonitorQueue>();
        queue_->sink = std::move(sink);
        {
            std::lock_guard lk(core_->mu);
            core_->monitors.push_back(queue_);
        }
        thread_ = std::thread([q = queue_] { q->Run(); });
        return true;
    }

    // Unregisters first so the bus posts nothing more, then stops the thread. Called from inside
    // the sink it detaches, since a thread cannot join itself; the lambda's shared_ptr keeps the
    // queue alive until Run returns.
    void Stop() override {
        if (!queue_) {
            return;
        }
        {
            std::lock_guard lk(core_->mu);
            std::erase(core_->monitors, queue_);
        }
        {
            std::lock_guard lk(queue_->mu);
            queue_->stop = true;
        }
        queue_->cv.notify_all();
        if (thread_.get_id() == std::this_thread::get_id()) {
            thread_.detach();
        } else if (thread_.joinable()) {
            thread_.join();
        }
        queue_.reset();
    }

private:
    std::shared_ptr<VirtualBus::Core> core_;
    std::shared_ptr<MonitorQueue> queue_;
    std::thread thread_;
};

// Called with Core::mu held; it only queues events, and the sinks run later on their monitor
// threads.
void VirtualBus::Core::Notify(bool arrival, const std::string& name) {
    for (auto& q : monitors) {
        q->Post(DeviceChange{arrival, name});
    }
}

// Requires mu held. Handles of the device are marked dead and emptied, so their readers return -1
// at once. Monitors get a removal for every path, and blocked readers are woken.
void VirtualBus::Core::Remove(int deviceId) {
    auto it =
        std::find_if(devices.begin(), devices.end(), [&](const Physical& d) { return d.id == deviceId; });
    if (it == devices.end()) {
        return;
    }
    for (auto& w : handles) {
        if (auto h = w.lock(); h && h->deviceId == deviceId) {
            h->dead = true;
            h->queue.clear();
        }
    }
    for (const std::string& path : it->paths) {
        Notify(false, path);
    }
    devices.erase(it);
    cv.notify_all();
}

namespace {

class VirtualHandle final : public HidDevice {
public:
    VirtualHandle(std::shared_ptr<VirtualBus::Core> core, std::shared_ptr<HandleState> state)
        : core_(std::move(core)), st_(std::move(state)) {}

    int Write(std::span<const uint8_t> data) override;
    int ReadTimeout(std::span<uint8_t> buf, int timeoutMs) override;
    // The HandleState stays in Core::handles until the VirtualHandle is destroyed; being dead
    // keeps it out of ForHandles.
    void Close() {
        std::lock_guard lk(core_->mu);
        st_->dead = true;
        core_->cv.notify_all();
    }

private:
    std::shared_ptr<VirtualBus::Core> core_;
    std::shared_ptr<HandleState> st_;
};

// Returns the byte count on success and -1 when the handle is dead, the device is gone, the data
// is empty, there is no model, or the interface takes no output.
int VirtualHandle::Write(std::span<const uint8_t> data) {
    VirtualBus::Core& c = *core_;
    std::lock_guard lk(c.mu);
    Physical* dev = st_->dead ? nullptr : c.FindDeviceById(st_->deviceId);
    if (!dev || data.empty()) {
        return -1;
    }
    Mouse* m = c.FindMouse(dev->type);
    if (!m) {
        return -1;
    }
    // Drop lets `count` writes through and unplugs the device on the next one: with count 2,
    // writes one and two proceed and the third removes it and returns -1.
    if (m->fault.kind == Fault::Kind::Drop) {
        if (m->fault.count <= 0) {
            m->fault = {};
            c.Remove(dev->id);
            return -1;
        }
        --m->fault.count;
    }
    const InterfaceDefinition& iface = dev->ifaces[st_->iface];
    const int written = static_cast<int>(data.size());
    // A hook result replaces the model's reply path: its reports go out as non-replies one tick
    // later, and the fault handling below is skipped.
    std::optional<std::vector<Report>> replayed;
    if (c.writeHook && (iface.usagePage == kFirmwareUsagePage || iface.usagePage == kCommandUsagePage))
        replayed = c.writeHook(data, iface.usagePage == kFirmwareUsagePage);
    const auto deliverReplayed = [&] {
        const uint32_t at = c.clock.TickCount() + kReplyDelayMs;
        for (const Report& r : *replayed)
            c.Deliver(*dev, st_->iface, r, false, at);
    };

    // Firmware frames go to the updater; when it reports a finished frame its image is copied into
    // the firmware state.
    if (iface.usagePage == kFirmwareUsagePage) {
        if (m->updater.HandleFrame(data)) {
            FirmwareState s = m->fw.State();
            s.firmwareImage = m->updater.Image();
            m->fw.SetState(s);
            m->changed = true;
        }
        if (replayed)
            deliverReplayed();
        return written;
    }
    if (iface.usagePage != kCommandUsagePage) {
        return -1; // the mouse-input interface has no output reports
    }

    // At kLogLimit frames the older half (2048) is erased before appending.
    if (m->log.size() >= kLogLimit) {
        m->log.erase(m->log.begin(), m->log.begin() + kLogLimit / 2);
    }
    m->log.push_back(ReceivedFrame{dev->conn, std::vector<uint8_t>(data.begin(), data.end())});
    // The model still processes the frame so its state keeps up, always as linked; its reply is
    // discarded.
    if (replayed) {
        m->fw.Handle(data, LinkFacts{true, m->battery, m->charging});
        if (m->fw.TakeChanged())
            m->changed = true;
        deliverReplayed();
        return written;
    }
    // Silent logs the frame but leaves the model untouched and answers nothing.
    if (m->fault.kind == Fault::Kind::Silent) {
        return written;
    }
    const uint8_t command = data.size() > 1 ? data[1] : 0;
    const bool viaReceiver = dev->conn == Connection::Receiver;
    // The receiver answers who it is paired with and its own version; the
    // rest needs the mouse on the other end of the radio link.
    if (viaReceiver && !m->linked && command != kInfoCommand && command != kVersionCommand) {
        return written;
    }
    LinkFacts facts{!viaReceiver || m->linked, m->battery, m->charging};
    std::optional<Report> reply = m->fw.Handle(data, facts);
    if (m->fw.TakeChanged()) {
        m->changed = true;
    }
    if (!reply) {
        return written;
    }
    // The firmware works on one request at a time: a reply it has not sent
    // yet is superseded by the new one, for every reader. A reply already
    // sent sits in every open handle's queue, as on a hidraw node, so a
    // second program sees it too; only the writer's own unread replies go
    // (the writer has moved on to its next request).
    const uint32_t now = c.clock.TickCount();
    // Removes, in every handle, replies not yet readable; in the writer's queue, also every reply
    // it asked for, ready or not. Ready replies asked for by other handles stay.
    c.ForHandles(dev->id, st_->iface, [&](HandleState& h) {
        std::erase_if(h.queue, [&](const Queued& q) {
            return q.reply && ((&h == st_.get() && q.askedBy == st_.get()) || !TimeReached(now, q.readyAt));
        });
    });
    // Interject puts one extra report, readable now, ahead of the reply. Via the receiver it is a
    // connection report, over the cable a DPI report with the stage in the high nibble: index 2 of
    // 5 stages gives 0x25.
    if (TakeFaultTurn(m->fault, Fault::Kind::Interject)) {
        if (viaReceiver) {
            c.Deliver(*dev, st_->iface, ConnectionReport(m->linked, m->battery, m->charging), false, now);
        } else {
            Report dpi(kReportSize, 0);
            dpi[0] = kDpiReport;
            dpi[1] = static_cast<uint8_t>((m->fw.State().dpiIndex << 4) | (m->fw.State().dpiCount & 0x0F));
            c.Deliver(*dev, st_->iface, dpi, false, now);
        }
    }
    // Stale first resends the previous reply as a non-reply; with no previous reply the turn is
    // not taken.
    if (!m->lastReply.empty() && TakeFaultTurn(m->fault, Fault::Kind::Stale)) {
        c.Deliver(*dev, st_->iface, m->lastReply, false, now);
    }
    m->lastReply = *reply;
    // Under Late, count is the reply delay in ticks; nothing here decrements it, so every reply is
    // late until the fault changes.
    const uint32_t delay =
        m->fault.kind == Fault::Kind::Late ? static_cast<uint32_t>(m->fault.count) : kReplyDelayMs;
    c.Deliver(*dev, st_->iface, *reply, true, now + delay, st_.get());
    return written;
}

// Returns the bytes copied (truncated to buf), 0 on timeout, -1 once dead. A negative timeout
// counts as 0: one check, then 0.
int VirtualHandle::ReadTimeout(std::span<uint8_t> buf, int timeoutMs) {
    VirtualBus::Core& c = *core_;
    std::unique_lock lk(c.mu);
    const uint32_t deadline = c.clock.TickCount() + static_cast<uint32_t>(std::max(timeoutMs, 0));
    for (;;) {
        if (st_->dead) {
            return -1;
        }
        const uint32_t now = c.clock.TickCount();
        if (!st_->queue.empty() && TimeReached(now, st_->queue.front().readyAt)) {
            Queued& q = st_->queue.front();
            const size_t n = std::min(buf.size(), q.data.size());
            std::copy_n(q.data.begin(), n, buf.begin());
            Physical* dev = c.FindDeviceById(st_->deviceId);
            Mouse* m = dev ? c.FindMouse(dev->type) : nullptr;
            // Busy returns the reply with byte 1 set to kStatusBusy but leaves it queued, so the
            // next read sees it again. With count 2, two reads are busy and the third gives the
            // real reply and pops it.
            if (q.reply && m && m->fault.kind == Fault::Kind::Busy && m->fault.count > 0) {
                if (n > 1) {
                    buf[1] = kStatusBusy;
                }
                if (--m->fault.count == 0) {
                    m->fault = {};
                }
            } else {
                st_->queue.pop_front();
            }
            return static_cast<int>(n);
        }
        const int32_t remaining = static_cast<int32_t>(deadline - now);
        if (remaining <= 0) {
            return 0;
        }
        uint32_t wait = static_cast<uint32_t>(remaining);
        // The front is not ready here, so its readyAt minus now is positive, and the wait ends no
        // later than the moment it becomes readable.
        if (!st_->queue.empty()) {
            wait = std::min(wait, st_->queue.front().readyAt - now);
        }
        // Real time waits on cv, which Deliver, Remove, Close and the destructor signal. Virtual
        // time releases the lock while the clock sleeps, so other threads can write meanwhile.
        if (c.realTime) {
            c.cv.wait_for(lk, std::chrono::milliseconds(wait));
        } else {
            lk.unlock();
            c.clock.SleepMs(wait);
            lk.lock();
        }
    }
}

// Builds a hidraw-style path from hex vendor and product ids, the interface number and the decimal
// device id. Vendor 0x1A2B, product 0x0003, interface 1 and device 7 give
// "\\?\HID#VID_1A2B&PID_0003&MI_01#VIRTUAL0007". Since ids are not reused, a replugged device gets
// new paths.
std::string InterfacePath(const UsbIdentity& id, int number, int deviceId) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "\\\\?\\HID#VID_%04X&PID_%04X&MI_%02X#VIRTUAL%04d", id.vendorId,
                  id.productId, number, deviceId);
    return buf;
}

} // namespace

VirtualBus::VirtualBus(Clock& clock) : core_(std::make_shared<Core>(clock)) {}

// Monitors are not told of the devices cleared here.
VirtualBus::~VirtualBus() {
    // Handles and monitors may outlive the bus; they only see a bus with
    // nothing on it.
    std::lock_guard lk(core_->mu);
    for (auto& w : core_->handles) {
        if (auto h = w.lock()) {
            h->dead = true;
        }
    }
    core_->devices.clear();
    core_->cv.notify_all();
}

std::unique_ptr<DeviceChangeMonitor> VirtualBus::CreateMonitor() {
    return std::make_unique<BusMonitor>(core_);
}

// A zero vendor or product id matches any. There is one entry per interface.
std::vector<HidDeviceInfo> VirtualBus::Enumerate(uint16_t vendorId, uint16_t productId) {
    std::lock_guard lk(core_->mu);
    std::vector<HidDeviceInfo> out;
    for (const Physical& d : core_->devices) {
        if ((vendorId && d.identity.vendorId != vendorId) ||
            (productId && d.identity.productId != productId)) {
            continue;
        }
        // A mouse flashed with a test image comes back by cable with the
        // image's version as its release number.
        uint16_t release = d.identity.releaseNumber;
        // Only the wired connection reports the image's version; without a readable version from
        // the image the identity's release number stays.
        if (d.conn == Connection::Wired) {
            auto mouse = core_->mice.find(d.type);
            if (mouse != core_->mice.end())
                release = ImageFirmwareVersion(mouse->second.fw.State().firmwareImage).value_or(release);
        }
        for (size_t i = 0; i < d.ifaces.size(); ++i) {
            out.push_back(HidDeviceInfo{d.paths[i], d.identity.vendorId, d.identity.productId, release,
                                        d.ifaces[i].usagePage, d.ifaces[i].usage, d.ifaces[i].number});
        }
    }
    return out;
}

// Each call makes a new handle with its own queue, so several opens of one path all receive the
// same reports. It returns nullptr for a path not plugged now.
std::unique_ptr<HidDevice> VirtualBus::Open(const std::string& path) {
    std::lock_guard lk(core_->mu);
    for (const Physical& d : core_->devices) {
        for (size_t i = 0; i < d.paths.size(); ++i) {
            if (d.paths[i] == path) {
                auto st = std::make_shared<HandleState>();
                st->deviceId = d.id;
                st->iface = i;
                core_->handles.push_back(st);
                return std::make_unique<VirtualHandle>(core_, st);
            }
        }
    }
    return nullptr;
}

// An already known model's definition wins over the preset, so a replug keeps it.
bool VirtualBus::Plug(int deviceType, Connection c) {
    auto preset = GetDefinition(deviceType);
    if (!preset) {
        preset = Preset(deviceType);
    }
    return preset && Plug(*preset, c);
}

// Fails when the definition has no identity for this connection or it is already plugged.
// try_emplace keeps an existing model's state. Arrivals are posted under the lock, so a sink that
// calls Enumerate blocks until the device is listed.
bool VirtualBus::Plug(const DeviceDefinition& definition, Connection c) {
    std::lock_guard lk(core_->mu);
    const UsbIdentity& identity = definition.Identity(c);
    if (!identity.present || core_->FindDevice(definition.deviceType, c)) {
        return false;
    }
    core_->mice.try_emplace(definition.deviceType, definition);
    Physical d;
    d.id = core_->nextId++;
    d.type = definition.deviceType;
    d.conn = c;
    d.identity = identity;
    d.ifaces = definition.interfaces;
    for (const InterfaceDefinition& i : d.ifaces) {
        d.paths.push_back(InterfacePath(identity, i.number, d.id));
    }
    for (const std::string& p : d.paths) {
        core_->Notify(true, p);
    }
    core_->devices.push_back(std::move(d));
    return true;
}

bool VirtualBus::Unplug(int deviceType, Connection c) {
    std::lock_guard lk(core_->mu);
    Physical* d = core_->FindDevice(deviceType, c);
    if (!d) {
        return false;
    }
    core_->Remove(d->id);
    return true;
}

bool VirtualBus::IsPlugged(int deviceType, Connection c) const {
    std::lock_guard lk(core_->mu);
    return core_->FindDevice(deviceType, c) != nullptr;
}

// Only types whose definition has a receiver; the change is pushed to the receiver if it is
// plugged.
bool VirtualBus::SetLinked(int deviceType, bool linked) {
    std::lock_guard lk(core_->mu);
    Mouse* m = core_->EnsureMouse(deviceType);
    if (!m || !m->fw.Definition().receiver.present) {
        return false;
    }
    m->linked = linked;
    if (Physical* r = core_->FindDevice(deviceType, Connection::Receiver)) {
        core_->DeliverUnsolicited(*r, ConnectionReport(linked, m->battery, m->charging));
    }
    return true;
}

bool VirtualBus::IsLinked(int deviceType) const {
    return core_->Query(deviceType, false, [](Mouse& m) { return m.linked; });
}

bool VirtualBus::PressDpiButton(int deviceType) {
    std::lock_guard lk(core_->mu);
    Mouse* m = core_->EnsureMouse(deviceType);
    if (!m) {
        return false;
    }
    const Report report = m->fw.StepDpiStage();
    if (m->fw.TakeChanged()) {
        m->changed = true;
    }
    // The cable wins; over the radio only while linked. Otherwise the stage
    // still changes and nobody hears about it.
    if (Physical* w = core_->FindDevice(deviceType, Connection::Wired)) {
        core_->DeliverUnsolicited(*w, report);
    } else if (Physical* r = core_->FindDevice(deviceType, Connection::Receiver); r && m->linked) {
        core_->DeliverUnsolicited(*r, report);
    }
    return true;
}

// Only types with a battery. The new values reach readers only through a plugged receiver while
// linked; the cable reports nothing.
bool VirtualBus::SetBattery(int deviceType, uint8_t level, bool charging) {
    std::lock_guard lk(core_->mu);
    Mouse* m = core_->EnsureMouse(deviceType);
    if (!m || !m->fw.Definition().hasBattery) {
        return false;
    }
    m->battery = level;
    m->charging = charging;
    if (Physical* r = core_->FindDevice(deviceType, Connection::Receiver); r && m->linked) {
        core_->DeliverUnsolicited(*r, ConnectionReport(true, level, charging));
    }
    return true;
}

// Handles that are not VirtualHandles are ignored.
void VirtualBus::Close(HidDevice& handle) {
    if (auto* h = dynamic_cast<VirtualHandle*>(&handle)) {
        h->Close();
    }
}

// Replaces any fault in progress, including its remaining count.
bool VirtualBus::SetFault(int deviceType, Fault fault) {
    std::lock_guard lk(core_->mu);
    Mouse* m = core_->EnsureMouse(deviceType);
    if (!m) {
        return false;
    }
    m->fault = fault;
    return true;
}

Fault VirtualBus::GetFault(int deviceType) const {
    return core_->Query(deviceType, Fault{}, [](Mouse& m) { return m.fault; });
}

std::optional<FirmwareState> VirtualBus::GetFirmwareState(int deviceType) const {
    return core_->Query(deviceType, std::optional<FirmwareState>(), [](Mouse& m) { return m.fw.State(); });
}

bool VirtualBus::SetFirmwareState(int deviceType, const FirmwareState& state) {
    std::lock_guard lk(core_->mu);
    Mouse* m = core_->EnsureMouse(deviceType);
    if (!m) {
        return false;
    }
    m->fw.SetState(state);
    return true;
}

std::optional<DeviceDefinition> VirtualBus::GetDefinition(int deviceType) const {
    return core_->Query(deviceType, std::optional<DeviceDefinition>(),
                        [](Mouse& m) { return m.fw.Definition(); });
}

FirmwareUpdater::Status VirtualBus::GetUpdateStatus(int deviceType) const {
    return core_->Query(deviceType, FirmwareUpdater::Status::Idle,
                        [](Mouse& m) { return m.updater.GetStatus(); });
}

// -1 for an unknown type.
int VirtualBus::GetRejectedRecord(int deviceType) const {
    return core_->Query(deviceType, -1, [](Mouse& m) { return m.updater.RejectedRecord(); });
}

// Returns a copy, so later writes do not change the caller's list.
std::vector<ReceivedFrame> VirtualBus::ReceivedFrames(int deviceType) const {
    return core_->Query(deviceType, std::vector<ReceivedFrame>{}, [](Mouse& m) { return m.log; });
}

void VirtualBus::ClearReceivedFrames(int deviceType) {
    std::lock_guard lk(core_->mu);
    if (Mouse* m = core_->FindMouse(deviceType)) {
        m->log.clear();
    }
}

// The hook runs inside Write with Core::mu held, so it must not call bus methods that take the
// lock.
void VirtualBus::SetWriteHook(WriteHook hook) {
    std::lock_guard lk(core_->mu);
    core_->writeHook = std::move(hook);
}

// Clears each flag as it reads it, so a type is reported once per batch of changes.
std::vector<int> VirtualBus::TakeChangedTypes() {
    std::lock_guard lk(core_->mu);
    std::vector<int> out;
    for (auto& [type, m] : core_->mice) {
        if (std::exchange(m.changed, false)) {
            out.push_back(type);
        }
    }
    return out;
}

} // namespace korvanel::sim
