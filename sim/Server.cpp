/*
 * Runs the virtual mouse server. Start creates the stop pipe, hooks an optional replay trace into
 * the bus, binds the Unix socket, loads saved state, starts the saver thread and the change
 * monitor, and plugs the requested devices. Run then accepts clients until stopped, giving each a
 * ClientConn and a thread running Serve, which decodes wire messages into VirtualBus calls. Each
 * opened interface gets a pump thread that forwards its input. Writes and control commands wake
 * the saver, which writes changed firmware state to disk, and monitor changes go to subscribed
 * clients. Run must follow a successful Start, and on exit it joins every client before stopping
 * the monitor and flushing state.
 */
#include "sim/Server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <list>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/Files.h"
#include "sim/Control.h"
#include "sim/Replay.h"
#include "sim/VirtualBus.h"
#include "sim/Wire.h"

namespace korvanel::sim {

namespace fs = std::filesystem;
using wire::Type;
using wire::UniqueFd;

// Each comma-separated item is "connection[:type]". For example, "wired,receiver:2" appends
// (wired, first preset type) and (receiver, 2). "receiver:", "receiver:2x" or an unknown
// connection return false, and an empty list returns false because nothing was appended.
bool ParsePlugList(const std::string& list, std::vector<std::pair<Connection, int>>& out) {
    std::stringstream items(list);
    std::string item;
    bool any = false;
    while (std::getline(items, item, ',')) {
        const size_t colon = item.find(':');
        const auto conn = ParseConnection(item.substr(0, colon));
        // Without a colon the type stays at the first preset type.
        int type = PresetTypes().front();
        if (!conn) {
            return false;
        }
        if (colon != std::string::npos) {
            const std::string t = item.substr(colon + 1);
            char* end = nullptr;
            type = static_cast<int>(std::strtol(t.c_str(), &end, 10));
            if (t.empty() || *end != '\0' || !Preset(type)) {
                return false;
            }
        }
        out.emplace_back(*conn, type);
        any = true;
    }
    return any;
}

namespace {

// What one client may ask of the server. A control command has a handful
// of words; a client keeps a few interfaces open (each has a pump thread);
// the listen queue is not an invitation to open threads without end.
constexpr uint32_t kMaxControlArgs = 64;
// Open is refused with id 0 once a client holds this many handles, which also bounds its pump
// threads.
constexpr size_t kMaxHandlesPerClient = 32;
// Connections accepted beyond this count are closed at once by Run.
constexpr size_t kMaxClients = 64;

// A pump sleeps until a report comes or its handle is closed (which ends
// the read at once); the limit only bounds a wait nobody ends.
constexpr int kPumpWaitMs = 60'000;

// One interface a client opened; its pump forwards input reports as they come.
struct OpenHandle {
    // Owned here and closed through VirtualBus::Close by CloseHandle, which is what makes the
    // pump's blocked read return.
    std::unique_ptr<HidDevice> dev;
    // Set before the device is closed, so the pump treats the failed read as a requested close and
    // sends no Closed notice.
    std::atomic<bool> stop{false};
    std::thread pump;
};

// One accepted client. writeMu serialises Send calls from the Serve thread, the pumps and the
// monitor's Broadcast, so messages never interleave on the socket. handlesMu guards handles and
// nextHandle. finished is set by Drop and read by ReapFinished.
struct ClientConn {
    UniqueFd fd;
    std::mutex writeMu;
    std::atomic<bool> subscribed{false};
    std::atomic<bool> finished{false};
    std::thread thread;
    std::mutex handlesMu;
    std::map<uint32_t, std::unique_ptr<OpenHandle>> handles;
    // Starts at 1 because an OpenReply id of 0 means the open failed.
    uint32_t nextHandle = 1;

    bool Send(Type type, const wire::Writer& w) {
        std::lock_guard lk(writeMu);
        return wire::Send(fd.Get(), type, w.Body());
    }

    // An unknown or already closed id is ignored. The handle is taken out of the map under the
    // lock, but stopped and joined outside it, so Open and Write on this client are not held up by
    // the join.
    void CloseHandle(uint32_t id) {
        std::unique_ptr<OpenHandle> h;
        {
            std::lock_guard lk(handlesMu);
            auto it = handles.find(id);
            if (it == handles.end()) {
                return;
            }
            h = std::move(it->second);
            handles.erase(it);
        }
        h->stop = true;
        VirtualBus::Close(*h->dev); // wakes the pump now, not after its wait
        if (h->pump.joinable()) {
            h->pump.join();
        }
    }

    // The ids are copied first because CloseHandle takes handlesMu itself.
    void CloseAllHandles() {
        std::vector<uint32_t> ids;
        {
            std::lock_guard lk(handlesMu);
            for (const auto& [id, h] : handles) {
                ids.push_back(id);
            }
        }
        for (uint32_t id : ids) {
            CloseHandle(id);
        }
    }
};

// Reads the device until stopped. A positive count is sent as an Input message tagged with the
// handle id; 0 means the wait ran out and the loop rechecks stop.
void Pump(ClientConn& conn, OpenHandle& h, uint32_t id) {
    std::vector<uint8_t> buf(kReportSize);
    while (!h.stop) {
        const int n = h.dev->ReadTimeout(buf, kPumpWaitMs);
        if (n > 0) {
            conn.Send(Type::Input,
                      wire::Writer().U32(id).Bytes(std::span(buf).first(static_cast<size_t>(n))));
        } else if (n < 0) {
            // The client closed the handle itself, or the device went.
            if (!h.stop) {
                // Sent only when the close was not requested, so the client learns that the device
                // went away.
                conn.Send(Type::Closed, wire::Writer().U32(id));
            }
            return;
        }
    }
}

} // namespace

// Server state shared by the accept loop, client threads, pumps, the saver thread and the monitor
// callback.
struct VirtualServer::Impl {
    explicit Impl(ServerOptions o) : options(std::move(o)) {}
    ~Impl() {
        if (saver.joinable()) {
            // StopSaver also writes any state that changed after the last save.
            StopSaver(); // started but never run
        }
    }

    ServerOptions options;
    // Runs on the real clock, so timed device behaviour follows wall time.
    VirtualBus bus{SystemClock()};
    // Shared with the bus's write hook, which keeps its own reference.
    std::shared_ptr<Replay> replay;
    std::unique_ptr<DeviceChangeMonitor> monitor;
    UniqueFd listenFd;
    UniqueFd stopRead;
    UniqueFd stopWrite;
    std::mutex connsMu;
    std::list<std::unique_ptr<ClientConn>> conns;
    std::mutex saveMu;
    // State files are written by a thread of their own: a request is never
    // held up by the disk (each save ends in a sync of the file).
    std::condition_variable saveWanted;
    bool savePending = false; // under saveMu
    bool saverStop = false;   // under saveMu
    std::thread saver;
    // Read by every Serve loop and by Run; set by RequestStop and by Run on exit.
    std::atomic<bool> stopping{false};

    // For example, with stateDir "st" and type 3 this gives "st/mouse-3.state".
    fs::path StateFile(int type) const {
        return fs::path(options.stateDir) / ("mouse-" + std::to_string(type) + ".state");
    }

    // A missing state file is skipped, leaving that type as the bus has it. A file that fails to
    // parse is reported, and the bus state is left unchanged.
    void LoadState() {
        std::error_code ec;
        // Failure is ignored here; a folder that cannot be created shows up later as a failed
        // write in Save.
        fs::create_directories(options.stateDir, ec);
        for (int type : PresetTypes()) {
            std::string text;
            if (!ReadFileBytes(StateFile(type).string(), text)) {
                continue;
            }
            FirmwareState state = Preset(type)->defaults;
            if (ParseState(text, state)) {
                bus.SetFirmwareState(type, state);
            } else {
                std::fprintf(stderr,
                             "korvanel-virtual: %s is damaged; device type %d starts from its defaults\n",
                             StateFile(type).c_str(), type);
            }
        }
    }

    // Does nothing when the bus has no state for the type or no state folder was given.
    void Save(int type) {
        const auto state = bus.GetFirmwareState(type);
        if (!state || options.stateDir.empty()) {
            return;
        }
        // Written aside and renamed over, so a crash never leaves half a memory.
        const fs::path file = StateFile(type);
        if (!WriteFileAtomic(file.string(), FormatState(*state, true))) {
            std::fprintf(stderr, "korvanel-virtual: cannot write %s\n", file.c_str());
        }
    }

    // Asks the saver to write what changed; returns at once.
    void SaveChanged() {
        {
            std::lock_guard lk(saveMu);
            savePending = true;
        }
        saveWanted.notify_one();
    }

    void SaveLoop() {
        std::unique_lock lk(saveMu);
        for (;;) {
            // Waking with savePending set takes priority over a stop, so a save asked for before
            // StopSaver is still written.
            saveWanted.wait(lk, [&] { return savePending || saverStop; });
            if (!savePending && saverStop) {
                return;
            }
            savePending = false;
            // The lock is dropped during disk writes so SaveChanged never waits on them.
            lk.unlock();
            // Only the types the bus reports as changed are written.
            for (int type : bus.TakeChangedTypes()) {
                Save(type);
            }
            lk.lock();
        }
    }

    void StartSaver() {
        saver = std::thread([this] { SaveLoop(); });
    }

    // Ends the saver after it has written everything asked of it so far,
    // then writes what changed since.
    void StopSaver() {
        {
            // The flag is set under saveMu so SaveLoop cannot miss it between its check and its
            // wait.
            std::lock_guard lk(saveMu);
            saverStop = true;
        }
        saveWanted.notify_one();
        if (saver.joinable()) {
            saver.join();
        }
        // Catches changes made after the saver's last pass, for example by the final requests
        // before shutdown.
        for (int type : bus.TakeChangedTypes()) {
            Save(type);
        }
    }

    // The message is built once. connsMu is held while sending, so a connection cannot be reaped
    // mid-send.
    void Broadcast(const DeviceChange& change) {
        wire::Writer w;
        w.U8(change.arrival ? 1 : 0).Str(change.interfaceName);
        std::lock_guard lk(connsMu);
        for (auto& c : conns) {
            if (c->subscribed) {
                c->Send(Type::Change, w);
            }
        }
    }

    bool Bind(std::string& error) {
        const std::string& path = options.socketPath;
        sockaddr_un addr{};
        // sun_path needs room for the terminating NUL; addr is zero-filled, so the memcpy below
        // leaves one.
        if (path.empty() || path.size() >= sizeof addr.sun_path) {
            error = "socket path is empty or too long";
            return false;
        }
        // A successful connect means a live server owns the path, so its socket must not be
        // unlinked.
        if (wire::ConnectUnix(path)) {
            error = "a server already listens on " + path;
            return false;
        }
        ::unlink(path.c_str()); // a socket file left by a server that died
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.data(), path.size());
        listenFd.Reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        // Only this user may drive the virtual mouse, whatever the umask: the
        // mode is set before listen(), and nobody can connect before that.
        if (!listenFd || ::bind(listenFd.Get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
            ::chmod(path.c_str(), 0600) != 0 || ::listen(listenFd.Get(), 16) != 0) {
            error = "cannot listen on " + path + ": " + std::strerror(errno);
            listenFd.Reset();
            return false;
        }
        return true;
    }

    // Handles one client's messages in order until it disconnects, sends an unknown type, or the
    // server stops. Request bodies are decoded with a Reader whose Ok() tells whether everything
    // read was present.
    void Serve(ClientConn& conn) {
        wire::Message m;
        while (!stopping && wire::Receive(conn.fd.Get(), m)) {
            wire::Reader r(m.body);
            switch (m.type) {
            case Type::Enumerate: {
                // The reply lists each matching interface with its fields in a fixed order, which
                // SocketBackend::Enumerate reads back in the same order.
                const uint16_t vid = r.U16();
                const uint16_t pid = r.U16();
                const auto list = bus.Enumerate(vid, pid);
                wire::Writer w;
                w.U32(static_cast<uint32_t>(list.size()));
                for (const HidDeviceInfo& i : list) {
                    w.U16(i.vendorId).U16(i.productId).U16(i.releaseNumber).U16(i.usagePage).U16(i.usage);
                    w.I32(i.interfaceNumber).Str(i.path);
                }
                conn.Send(Type::EnumerateReply, w);
                break;
            }
            case Type::Open: {
                const std::string path = r.Str();
                // The limit is checked before the bus is asked, and the device is opened outside
                // handlesMu. An id of 0 is replied when there is no room, the body is malformed or
                // the bus refuses the path.
                bool room = false;
                {
                    std::lock_guard lk(conn.handlesMu);
                    room = conn.handles.size() < kMaxHandlesPerClient;
                }
                auto dev = room && r.Ok() ? bus.Open(path) : nullptr;
                uint32_t id = 0;
                OpenHandle* h = nullptr;
                if (dev) {
                    std::lock_guard lk(conn.handlesMu);
                    id = conn.nextHandle++;
                    auto owned = std::make_unique<OpenHandle>();
                    owned->dev = std::move(dev);
                    h = owned.get();
                    conn.handles.emplace(id, std::move(owned));
                }
                conn.Send(Type::OpenReply, wire::Writer().U32(id));
                // The pump starts after the reply, so no input overtakes it.
                if (h) {
                    // The pump holds references to conn and *h. Both stay valid because
                    // CloseHandle joins the pump before the handle is freed, and Drop closes all
                    // handles before the connection is reaped.
                    h->pump = std::thread(Pump, std::ref(conn), std::ref(*h), id);
                }
                break;
            }
            case Type::Write: {
                const uint32_t id = r.U32();
                const std::vector<uint8_t> data = r.Bytes();
                // Stays -1 for an unknown handle or a malformed body.
                int result = -1;
                {
                    std::lock_guard lk(conn.handlesMu);
                    auto it = conn.handles.find(id);
                    if (it != conn.handles.end() && r.Ok()) {
                        result = it->second->dev->Write(data);
                    }
                }
                // A save is asked for after every write, even a failed one; the saver writes only
                // what the bus reports as changed.
                conn.Send(Type::WriteReply, wire::Writer().I32(result));
                SaveChanged();
                break;
            }
            case Type::Close:
                // Close has no reply; an unknown id is ignored.
                conn.CloseHandle(r.U32());
                break;
            case Type::Subscribe:
                // From here on, Broadcast sends this client every Change message.
                conn.subscribed = true;
                conn.Send(Type::Subscribed, wire::Writer());
                break;
            case Type::Control: {
                // The count comes from the peer: it is checked before
                // anything is reserved for it.
                const uint32_t count = r.U32();
                std::vector<std::string> args;
                // A count above the limit reads no strings and answers "malformed".
                if (count <= kMaxControlArgs) {
                    args.resize(count);
                    for (std::string& a : args) {
                        a = r.Str();
                    }
                }
                ControlResult result = r.Ok() && count <= kMaxControlArgs
                                           ? ExecuteControl(bus, args)
                                           : ControlResult{false, "malformed\n"};
                SaveChanged();
                conn.Send(Type::ControlReply, wire::Writer().U8(result.ok ? 1 : 0).Str(result.text));
                // The reply is sent before the stop is asked for, so the client that sent quit
                // gets its answer.
                if (result.quit) {
                    RequestStop();
                }
                break;
            }
            default:
                // The connection is dropped without a reply.
                Drop(conn); // a peer that speaks something else
                return;
            }
        }
        Drop(conn);
    }

    // The peer learns at once; the descriptor goes when the thread is reaped.
    static void Drop(ClientConn& conn) {
        // Handles are closed first so no pump sends after the socket is shut. finished is set
        // last, so ReapFinished joins only a thread that is about to return.
        conn.CloseAllHandles();
        ::shutdown(conn.fd.Get(), SHUT_RDWR);
        conn.finished = true;
    }

    // Finished connections are moved out under connsMu and joined outside it, so Broadcast is not
    // blocked meanwhile.
    void ReapFinished() {
        std::list<std::unique_ptr<ClientConn>> done;
        {
            std::lock_guard lk(connsMu);
            for (auto it = conns.begin(); it != conns.end();) {
                if ((*it)->finished) {
                    done.push_back(std::move(*it));
                    it = conns.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (auto& c : done) {
            c->thread.join();
        }
    }

    // Only an atomic store and a write() to the non-blocking pipe, which wakes Run's poll. A full
    // pipe just drops the byte, since stopping is already set.
    void RequestStop() {
        stopping = true;
        if (stopWrite) {
            const char byte = 1;
            [[maybe_unused]] ssize_t n = ::write(stopWrite.Get(), &byte, 1);
        }
    }
};

VirtualServer::VirtualServer(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

VirtualServer::~VirtualServer() = default;

// The stop pipe is made first so RequestStop can wake Run from then on. The trace is read and
// parsed before binding, so a bad trace fails without leaving a socket.
bool VirtualServer::Start(std::string& error) {
    Impl& s = *impl_;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = "cannot create a pipe";
        return false;
    }
    s.stopRead.Reset(fds[0]);
    s.stopWrite.Reset(fds[1]);
    if (!s.options.replayFile.empty()) {
        std::string text;
        if (!ReadFileBytes(s.options.replayFile, text)) {
            error = "cannot read the trace " + s.options.replayFile;
            return false;
        }
        auto reports = ParseTrace(text, error);
        if (!reports) {
            error = s.options.replayFile + ": " + error;
            return false;
        }
        s.replay = std::make_shared<Replay>(std::move(*reports));
        // Each difference from the recording is printed on standard error as it happens.
        s.replay->SetVerbose(true);
        // Every frame written to the bus is answered by the replay instead of the virtual
        // firmware's own reply.
        s.bus.SetWriteHook([r = s.replay](std::span<const uint8_t> frame, bool firmware) {
            return r->Answer(frame, firmware);
        });
    }
    if (!s.Bind(error)) {
        return false;
    }
    if (!s.options.stateDir.empty()) {
        s.LoadState();
    }
    s.StartSaver();
    s.monitor = s.bus.CreateMonitor();
    // Monitor events are relayed to subscribed clients.
    s.monitor->Start([&s](const DeviceChange& c) { s.Broadcast(c); });
    for (const auto& [conn, type] : s.options.plugs) {
        // A plug that fails is reported but does not stop the server.
        if (!s.bus.Plug(type, conn)) {
            std::fprintf(stderr,
                         "korvanel-virtual: device type %d has no %s identity (or it is plugged twice)\n",
                         type, std::string(ConnectionName(conn)).c_str());
        }
    }
    return true;
}

// Returns at once if Start did not open the listening socket.
void VirtualServer::Run() {
    Impl& s = *impl_;
    while (!s.stopping && s.listenFd) {
        pollfd fds[2] = {{s.listenFd.Get(), POLLIN, 0}, {s.stopRead.Get(), POLLIN, 0}};
        // The one-second timeout keeps ReapFinished and the stopping check running even when no
        // client connects. An interrupted poll just goes round again.
        if (::poll(fds, 2, 1000) < 0 && errno != EINTR) {
            break;
        }
        s.ReapFinished();
        // Any event on the stop pipe ends the loop, even when a client is waiting to be accepted.
        if (fds[1].revents) {
            break;
        }
        if (fds[0].revents & POLLIN) {
            UniqueFd fd(::accept4(s.listenFd.Get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (!fd) {
                continue;
            }
            {
                std::lock_guard lk(s.connsMu);
                // Leaving the block through continue destroys fd, closing the new connection.
                if (s.conns.size() >= kMaxClients) {
                    continue; // closed at once: the peer sees the end of the stream
                }
            }
            auto conn = std::make_unique<ClientConn>();
            conn->fd = std::move(fd);
            ClientConn& c = *conn;
            // The connection is listed before its thread starts. Only this loop reaps connections,
            // so the thread object is assigned before any join.
            std::lock_guard lk(s.connsMu);
            s.conns.push_back(std::move(conn));
            c.thread = std::thread([&s, &c] { s.Serve(c); });
        }
    }
    // Makes every Serve loop end after its current message.
    s.stopping = true;
    s.listenFd.Reset();
    ::unlink(s.options.socketPath.c_str());
    {
        std::lock_guard lk(s.connsMu);
        for (auto& c : s.conns) {
            ::shutdown(c->fd.Get(), SHUT_RDWR); // wakes its blocked receive
        }
    }
    // The list is swapped out so the joins run without connsMu. The monitor may still call
    // Broadcast on an empty list meanwhile.
    std::list<std::unique_ptr<ClientConn>> all;
    {
        std::lock_guard lk(s.connsMu);
        all.swap(s.conns);
    }
    for (auto& c : all) {
        c->thread.join();
    }
    if (s.monitor) {
        s.monitor->Stop();
    }
    // Runs last, so state changed by the final requests is written.
    s.StopSaver();
}

void VirtualServer::RequestStop() {
    impl_->RequestStop();
}

// Without a replay this passes with an empty summary.
bool VirtualServer::ReplayPassed(std::string& summary) const {
    if (!impl_->replay) {
        summary.clear();
        return true;
    }
    summary = impl_->replay->Summary();
    return impl_->replay->Passed();
}

} // namespace korvanel::sim
