/*
 * Client side of the virtual server's socket protocol, presented through the HidBackend, HidDevice
 * and DeviceChangeMonitor interfaces. ConnectVirtualServer opens a socket and wraps it in a
 * Connection whose reader thread sorts incoming messages. Replies go to the one outstanding
 * Request, input reports and close notices go to per-handle RemoteHandle queues, and plug notices
 * go to a sink. SocketBackend turns Enumerate and Open into requests and hands out SocketDevice
 * objects that share its Connection. Each SocketMonitor opens its own socket and subscribes.
 * SendControl uses a one-off connection for a single command.
 */
#include "sim/SocketClient.h"

#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/HidWait.h"
#include "sim/Wire.h"

namespace korvanel::sim {

namespace {

using wire::Type;
using wire::UniqueFd;

// Generous: the server answers at once; this only bounds a hung server.
constexpr auto kReplyTimeout = std::chrono::seconds(5);
// As hidraw does, a reader that falls behind loses the oldest reports.
constexpr size_t kQueueLimit = 30;

// An opened interface's input. `readable` is raised while a report waits or
// the handle is dead, so the link can sleep in poll() on it.
struct RemoteHandle {
    // Capped at kQueueLimit by ReadLoop: the 31st report waiting pushes out the oldest.
    std::deque<std::vector<uint8_t>> queue;
    // Set on a Closed notice or when the connection ends. Read still drains queued reports before
    // returning -1.
    bool dead = false;
    WakeFlag readable;

    // Called under the connection's mutex after every queue or dead change.
    void UpdateReadable() {
        if (!queue.empty() || dead)
            readable.Raise();
        else
            readable.Lower();
    }
};

// One socket to the server and the thread that reads it: replies go to the
// waiting request, input reports to their handle's queue, plug notices to the
// sink (on this thread).
class Connection : public std::enable_shared_from_this<Connection> {
public:
    // Backend connections pass no sink, so plug notices that reach them are dropped.
    explicit Connection(UniqueFd fd, std::function<void(const DeviceChange&)> sink = {})
        : fd_(std::move(fd)), sink_(std::move(sink)) {}

    // Shutdown returns at once if it already ran, so an explicit earlier call is harmless.
    ~Connection() { Shutdown(); }

    // The reader keeps the connection alive, so that a Stop called from
    // inside the sink (which cannot join its own thread) leaves nothing dangling.
    void StartReader() {
        // The reader's shared_ptr keeps the Connection alive until ReadLoop returns.
        reader_ = std::thread([self = shared_from_this()] { self->ReadLoop(); });
    }

    // Stops the reader; after it returns no sink call is made.
    void Shutdown() {
        {
            std::lock_guard lk(mu_);
            if (shutDown_) {
                return;
            }
            shutDown_ = true;
        }
        ::shutdown(fd_.Get(), SHUT_RDWR);
        if (reader_.joinable()) {
            // Joining from the reader itself would never return, so it is detached; its shared_ptr
            // keeps the object valid until it exits.
            if (reader_.get_id() == std::this_thread::get_id()) {
                reader_.detach(); // Stop called from inside the sink
            } else {
                reader_.join();
            }
        }
    }

    // writeMu_ keeps Close messages posted by device destructors from interleaving with request
    // frames.
    bool Post(Type type, const wire::Writer& w) {
        std::lock_guard lk(writeMu_);
        return wire::Send(fd_.Get(), type, w.Body());
    }

    // One request at a time; the reply, or nullopt when the server is gone.
    std::optional<wire::Message> Request(Type type, const wire::Writer& w, Type replyType) {
        // There is one reply slot and one expected type, so concurrent requests wait their turn.
        std::lock_guard requestLock(requestMu_);
        {
            std::lock_guard lk(mu_);
            // Cleared before posting so a late reply to an earlier, timed-out request is not taken
            // for this one.
            reply_.reset();
            expected_ = replyType;
        }
        if (!Post(type, w)) {
            return std::nullopt;
        }
        std::unique_lock lk(mu_);
        // After kReplyTimeout, or once the reader has ended, the slot is empty and nullopt is
        // returned.
        cv_.wait_for(lk, kReplyTimeout, [this] { return reply_.has_value() || !alive_; });
        std::optional<wire::Message> reply = std::move(reply_);
        reply_.reset();
        return reply;
    }

    // Returns nullptr when the id was never registered, for example after an OpenReply of 0.
    std::shared_ptr<RemoteHandle> Handle(uint32_t id) {
        std::lock_guard lk(mu_);
        auto it = handles_.find(id);
        return it == handles_.end() ? nullptr : it->second;
    }

    // Removed locally first, so input still in flight for this id is dropped by ReadLoop; the
    // server is then told to close, with no reply.
    void Forget(uint32_t id) {
        {
            std::lock_guard lk(mu_);
            handles_.erase(id);
        }
        Post(Type::Close, wire::Writer().U32(id));
    }

    // A negative timeout is treated as 0, a single check. Returns the report length, truncated to
    // buf: a 64-byte report read into 32 bytes gives 32 and loses the rest. Returns 0 when the
    // wait runs out and -1 when the handle or connection is dead with nothing queued.
    int Read(RemoteHandle& h, std::span<uint8_t> buf, int timeoutMs) {
        std::unique_lock lk(mu_);
        cv_.wait_for(lk, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                     [&] { return !h.queue.empty() || h.dead || !alive_; });
        if (!h.queue.empty()) {
            std::vector<uint8_t> report = std::move(h.queue.front());
            h.queue.pop_front();
            h.UpdateReadable();
            const size_t n = std::min(report.size(), buf.size());
            std::copy_n(report.begin(), n, buf.begin());
            return static_cast<int>(n);
        }
        return h.dead || !alive_ ? -1 : 0;
    }

private:
    void ReadLoop() {
        wire::Message m;
        while (wire::Receive(fd_.Get(), m)) {
            {
                // Data already buffered may still arrive after Shutdown.
                std::lock_guard lk(mu_);
                // Messages are ignored once Shutdown has begun.
                if (shutDown_) {
                    break;
                }
            }
            wire::Reader r(m.body);
            if (m.type == Type::Input || m.type == Type::Closed) {
                const uint32_t id = r.U32();
                // A Closed notice carries only the handle id.
                std::vector<uint8_t> data = m.type == Type::Input ? r.Bytes() : std::vector<uint8_t>{};
                std::lock_guard lk(mu_);
                auto it = handles_.find(id);
                // Reports for ids not registered here, such as one already forgotten, are dropped.
                if (it != handles_.end()) {
                    if (m.type == Type::Closed) {
                        it->second->dead = true;
                    } else {
                        it->second->queue.push_back(std::move(data));
                        if (it->second->queue.size() > kQueueLimit) {
                            it->second->queue.pop_front();
                        }
                    }
                    it->second->UpdateReadable();
                }
                // Wakes every waiter; each re-checks its own handle.
                cv_.notify_all();
            } else if (m.type == Type::Change) {
                const bool arrival = r.U8() != 0;
                DeviceChange change{arrival, r.Str()};
                // The sink runs on this thread without the mutex held, so it may call Stop, which
                // then detaches this thread.
                if (sink_ && r.Ok()) {
                    sink_(change);
                }
            } else {
                std::lock_guard lk(mu_);
                if (m.type == Type::OpenReply) {
                    // Registered here, before the requester wakes, so that
                    // input arriving right behind the reply is kept.
                    const uint32_t id = wire::Reader(m.body).U32();
                    if (id != 0) {
                        handles_[id] = std::make_shared<RemoteHandle>();
                    }
                }
                // Only the awaited reply type fills the slot; any other reply is dropped.
                if (m.type == expected_) {
                    reply_ = std::move(m);
                    m = {};
                }
                cv_.notify_all();
            }
        }
        // On connection loss every handle becomes dead and all waiters wake, so Request returns
        // nullopt and Read returns -1 once queues are empty.
        std::lock_guard lk(mu_);
        alive_ = false;
        for (auto& [id, h] : handles_) {
            h->dead = true;
            h->UpdateReadable();
        }
        cv_.notify_all();
    }

    UniqueFd fd_;
    std::function<void(const DeviceChange&)> sink_;
    std::thread reader_;
    std::mutex writeMu_;
    std::mutex requestMu_;
    std::mutex mu_;
    std::condition_variable cv_;
    std::optional<wire::Message> reply_;
    Type expected_ = Type::EnumerateReply;
    std::map<uint32_t, std::shared_ptr<RemoteHandle>> handles_;
    bool alive_ = true;
    bool shutDown_ = false;
};

class SocketDevice final : public HidDevice {
public:
    SocketDevice(std::shared_ptr<Connection> conn, uint32_t id, std::shared_ptr<RemoteHandle> h)
        : conn_(std::move(conn)), id_(id), h_(std::move(h)) {}
    // Tells the server to close the handle; queued input is discarded.
    ~SocketDevice() override { conn_->Forget(id_); }

    // Returns the server's result, or -1 when no reply arrives or it is malformed.
    int Write(std::span<const uint8_t> data) override {
        auto reply = conn_->Request(Type::Write, wire::Writer().U32(id_).Bytes(data), Type::WriteReply);
        if (!reply) {
            return -1;
        }
        wire::Reader r(reply->body);
        const int result = r.I32();
        return r.Ok() ? result : -1;
    }

    int ReadTimeout(std::span<uint8_t> buf, int timeoutMs) override {
        return conn_->Read(*h_, buf, timeoutMs);
    }

    // Raised while input waits or the handle is dead, so a caller can poll() on it.
    int ReadableFd() const override { return h_->readable.Fd(); }

private:
    std::shared_ptr<Connection> conn_;
    uint32_t id_;
    std::shared_ptr<RemoteHandle> h_;
};

class SocketMonitor final : public DeviceChangeMonitor {
public:
    explicit SocketMonitor(std::string path) : path_(std::move(path)) {}
    ~SocketMonitor() override { Stop(); }

    // conn_ is never cleared, so a monitor can be started at most once, and an empty sink is
    // refused. Returns false when the server cannot be reached or does not confirm the
    // subscription.
    bool Start(std::function<void(const DeviceChange&)> sink) override {
        if (conn_ || !sink) {
            return false;
        }
        UniqueFd fd = wire::ConnectUnix(path_);
        if (!fd) {
            return false;
        }
        conn_ = std::make_shared<Connection>(std::move(fd), std::move(sink));
        conn_->StartReader();
        // Wait for the server to take the subscription, so that every change
        // after Start returns is heard.
        return conn_->Request(Type::Subscribe, wire::Writer(), Type::Subscribed).has_value();
    }

    void Stop() override {
        if (conn_) {
            conn_->Shutdown();
        }
    }

private:
    std::string path_;
    std::shared_ptr<Connection> conn_;
};

class SocketBackend final : public HidBackend {
public:
    SocketBackend(std::string path, std::shared_ptr<Connection> conn)
        : path_(std::move(path)), conn_(std::move(conn)) {}
    ~SocketBackend() override { conn_->Shutdown(); }

    // Each monitor uses its own socket, so plug notices and their sink run on a separate reader
    // thread.
    std::unique_ptr<DeviceChangeMonitor> CreateMonitor() override {
        return std::make_unique<SocketMonitor>(path_);
    }

    std::vector<HidDeviceInfo> Enumerate(uint16_t vendorId, uint16_t productId) override {
        std::vector<HidDeviceInfo> out;
        auto reply = conn_->Request(Type::Enumerate, wire::Writer().U16(vendorId).U16(productId),
                                    Type::EnumerateReply);
        if (!reply) {
            return out;
        }
        wire::Reader r(reply->body);
        // The count comes from the server. The loop stops at the first entry that fails to decode,
        // keeping the entries before it.
        const uint32_t n = r.U32();
        for (uint32_t i = 0; i < n && r.Ok(); ++i) {
            HidDeviceInfo info;
            info.vendorId = r.U16();
            info.productId = r.U16();
            info.releaseNumber = r.U16();
            info.usagePage = r.U16();
            info.usage = r.U16();
            info.interfaceNumber = r.I32();
            info.path = r.Str();
            if (r.Ok()) {
                out.push_back(std::move(info));
            }
        }
        return out;
    }

    // Every server presents the same paths: the socket tells them apart.
    std::string LockName(const std::string& path) const override { return path_ + "|" + path; }

    std::unique_ptr<HidDevice> Open(const std::string& path) override {
        auto reply = conn_->Request(Type::Open, wire::Writer().Str(path), Type::OpenReply);
        if (!reply) {
            return nullptr;
        }
        // The reader registered the handle before waking this thread, so the lookup finds it. An
        // id of 0 means the server refused the open.
        const uint32_t id = wire::Reader(reply->body).U32();
        auto h = id ? conn_->Handle(id) : nullptr;
        if (!h) {
            return nullptr;
        }
        return std::make_unique<SocketDevice>(conn_, id, std::move(h));
    }

private:
    std::string path_;
    std::shared_ptr<Connection> conn_;
};

} // namespace

// Returns nullptr when nothing accepts a connection on the path.
std::unique_ptr<korvanel::HidBackend> ConnectVirtualServer(const std::string& socketPath) {
    UniqueFd fd = wire::ConnectUnix(socketPath);
    if (!fd) {
        return nullptr;
    }
    auto conn = std::make_shared<Connection>(std::move(fd));
    conn->StartReader();
    return std::make_unique<SocketBackend>(socketPath, std::move(conn));
}

// Uses its own connection with no reader thread and blocks in Receive for the reply, without
// kReplyTimeout. The body matches what the server's Control case reads: a count followed by that
// many strings. Returns false when the server reports failure or the reply is malformed; output
// holds the server's text either way.
bool SendControl(const std::string& socketPath, const std::vector<std::string>& args, std::string& output) {
    UniqueFd fd = wire::ConnectUnix(socketPath);
    if (!fd) {
        output = "no korvanel-virtual server listens on " + socketPath + "\n";
        return false;
    }
    wire::Writer w;
    w.U32(static_cast<uint32_t>(args.size()));
    for (const std::string& a : args) {
        w.Str(a);
    }
    wire::Message m;
    if (!wire::Send(fd.Get(), Type::Control, w.Body()) || !wire::Receive(fd.Get(), m) ||
        m.type != Type::ControlReply) {
        output = "the server did not answer\n";
        return false;
    }
    wire::Reader r(m.body);
    const bool ok = r.U8() != 0;
    output = r.Str();
    return ok && r.Ok();
}

} // namespace korvanel::sim
