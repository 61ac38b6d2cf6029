// The korvanel-virtual server and its socket client, in real time.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "sim/Server.h"
#include "sim/SocketClient.h"
#include "sim/Wire.h"
#include "tests/sim/Frames.h"
#include "tests/sim/Monitors.h"

namespace korvanel::sim {
namespace {

namespace fs = std::filesystem;
using test::ReadRequest;
using test::Request;
using test::Transact;
using Bytes = std::vector<uint8_t>;

// mkdtemp rewrites its template in place, so the template must be a writable array. The destructor
// removes the whole tree through the error_code overload, which does not throw.
struct TempDir {
    TempDir() {
        char tmpl[] = "/tmp/kvtestXXXXXX";
        path = ::mkdtemp(tmpl);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string path;
};

// Records a failure but still returns the output, so the test can go on checking it.
std::string Control(const std::string& socket, std::vector<std::string> args) {
    std::string out;
    EXPECT_TRUE(SendControl(socket, args, out)) << out;
    return out;
}

std::unique_ptr<HidDevice> OpenCommand(HidBackend& backend, uint16_t pid) {
    for (const HidDeviceInfo& info : backend.Enumerate(0x1209, pid)) {
        if (info.usagePage == 0xFF01) {
            return backend.Open(info.path);
        }
    }
    return nullptr;
}

// Each test gets a server on a socket in its own temporary folder, with model 1's cable plugged,
// running on a separate thread. TearDown stops the server and joins the thread before the members
// go, since destroying a joinable std::thread terminates the program. `dir` is declared first, so
// the folder is removed last.
class InProcessServer : public ::testing::Test {
protected:
    void SetUp() override {
        socket = dir.path + "/s";
        server = std::make_unique<VirtualServer>(ServerOptions{socket, "", {{Connection::Wired, 1}}});
        std::string error;
        ASSERT_TRUE(server->Start(error)) << error;
        thread = std::thread([this] { server->Run(); });
    }
    void TearDown() override {
        server->RequestStop();
        thread.join();
    }
    TempDir dir;
    std::string socket;
    std::unique_ptr<VirtualServer> server;
    std::thread thread;
};

// With a zero umask a newly bound socket would be open to everyone, so a 0600 mode shows the
// server sets the mode itself. The old umask is restored before any ASSERT can return, and lstat
// looks at the socket itself rather than at anything a link points to.
TEST(ServerSocket, OnlyItsUserMayConnectWhateverTheUmask) {
    TempDir dir;
    const std::string path = dir.path + "/open";
    const mode_t old = ::umask(0);
    VirtualServer server(ServerOptions{path, "", {}});
    std::string error;
    const bool started = server.Start(error);
    ::umask(old);
    ASSERT_TRUE(started) << error;
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Model 1 on the cable enumerates three interfaces, and entry 1 is the command interface. Product
// id 0x0004 and an unknown path both give nothing.
TEST_F(InProcessServer, ClientEnumeratesOpensAndTransacts) {
    auto backend = ConnectVirtualServer(socket);
    ASSERT_NE(backend, nullptr);
    const auto all = backend->Enumerate();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].productId, 0x0001);
    EXPECT_EQ(all[1].usagePage, 0xFF01);
    EXPECT_EQ(all[1].usage, 0x0010);
    EXPECT_EQ(all[1].interfaceNumber, 1);
    EXPECT_EQ(all[1].releaseNumber, 0x0102);
    EXPECT_TRUE(backend->Enumerate(0x1209, 0x0004).empty());
    EXPECT_EQ(backend->Open("nonsense"), nullptr);

    auto dev = OpenCommand(*backend, 0x0001);
    ASSERT_NE(dev, nullptr);
    auto info = Transact(*dev, ReadRequest(0x10));
    ASSERT_TRUE(info);
    EXPECT_EQ(std::string(info->begin() + 4, info->begin() + 8), "K7W1");
    ASSERT_TRUE(Transact(*dev, Request(0x02, {0x10}, 65)));
    auto rate = Transact(*dev, ReadRequest(0x12));
    ASSERT_TRUE(rate);
    EXPECT_EQ((*rate)[4], 0x10);
    // The rate written as 0x10 appears as report_rate=16 because the state text prints it in
    // decimal.
    EXPECT_NE(Control(socket, {"state"}).find("report_rate=16\n"), std::string::npos);

    // Unsolicited reports of an opened interface are pushed to the client.
    Control(socket, {"dpi-button"});
    Bytes buf(65, 0);
    ASSERT_GT(dev->ReadTimeout(buf, 2000), 0);
    EXPECT_EQ(buf[0], 0xC2);
    EXPECT_EQ(buf[1], 0x26);

    Control(socket, {"unplug", "wired"});
    // A read that times out returns 0 and the loop goes on; the loop stops at the first failed
    // read or after two seconds, and only a failure passes the check.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int n = 0;
    while ((n = dev->ReadTimeout(buf, 100)) >= 0 && std::chrono::steady_clock::now() < deadline) {
    }
    EXPECT_EQ(n, -1) << "a handle of an unplugged device fails";
    EXPECT_EQ(dev->Write(ReadRequest(0x10)), -1);
}

TEST_F(InProcessServer, MonitorDeliversPlugNotices) {
    auto backend = ConnectVirtualServer(socket);
    ASSERT_NE(backend, nullptr);
    std::mutex mu;
    std::condition_variable cv;
    std::vector<DeviceChange> seen;
    auto monitor = backend->CreateMonitor();
    ASSERT_NE(monitor, nullptr);
    ASSERT_TRUE(monitor->Start([&](const DeviceChange& c) {
        std::lock_guard lk(mu);
        seen.push_back(c);
        cv.notify_all();
    }));
    // The receiver model brings three interfaces, so the checks below expect arrivals for MI_00 to
    // MI_02 and then their removals in the same order.
    Control(socket, {"plug", "receiver", "2"});
    Control(socket, {"unplug", "receiver", "2"});
    // The cable plugged at start may still be announced first; what counts
    // is the receiver's six notices in order.
    auto receiverNotices = [&] {
        std::vector<DeviceChange> r;
        for (const DeviceChange& c : seen) {
            if (c.interfaceName.find("VID_1209&PID_0002&MI_0") != std::string::npos) {
                r.push_back(c);
            }
        }
        return r;
    };
    std::unique_lock lk(mu);
    // The predicate runs under `mu`, which the sink also takes, so `seen` is never read while it
    // is being appended to. The notices are copied before unlocking, and Stop is called without
    // holding `mu`.
    ASSERT_TRUE(cv.wait_for(lk, std::chrono::seconds(5), [&] { return receiverNotices().size() >= 6; }));
    const std::vector<DeviceChange> notices = receiverNotices();
    lk.unlock();
    monitor->Stop();
    ASSERT_EQ(notices.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(notices[i].arrival, i < 3);
        EXPECT_NE(notices[i].interfaceName.find("&MI_0" + std::to_string(i % 3)), std::string::npos);
    }
}

// Plug and unplug each produce several notices, yet the sink must run exactly once, because it
// stops the monitor during its first call.
TEST_F(InProcessServer, MonitorMayStopFromInsideItsSink) {
    auto backend = ConnectVirtualServer(socket);
    ASSERT_NE(backend, nullptr);
    EXPECT_EQ(test::SinkCallsWhenStoppedFromInside(
                  *backend,
                  [&] {
                      Control(socket, {"plug", "receiver", "2"});
                  },
                  [&] {
                      Control(socket, {"unplug", "receiver", "2"});
                  }),
              1);
}

// Each command is sent on its own and only its success is compared. The last two checks use a
// socket path that nothing serves.
TEST_F(InProcessServer, ControlCommandsAreCheckedAndMissingServerIsReported) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
    };
    const Case cases[] = {
        {{"plug", "receiver", "3"}, false}, // the cable model has no receiver
        {{"plug", "wired"}, false},         // already plugged
        {{"link", "off", "2"}, true},
        {{"link", "maybe"}, false},
        {{"battery", "40", "charging", "2"}, true},
        {{"battery", "140"}, false},
        {{"battery", "40", "3"}, false}, // the cable model has no battery
        {{"fault", "busy", "2", "1"}, true},
        {{"fault", "late", "20"}, true},
        {{"fault", "drop-after", "3"}, true},
        {{"fault", "none"}, true},
        {{"fault", "sometimes"}, false},
        {{"state", "9"}, false},
        {{"dance"}, false},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(SendControl(socket, c.args, out), c.ok) << c.args[0] << ": " << out;
    }
    std::string out;
    EXPECT_FALSE(SendControl(dir.path + "/nobody", {"list"}, out));
    EXPECT_EQ(ConnectVirtualServer(dir.path + "/nobody"), nullptr);
}

// The 100-byte image is stored padded to 112 bytes, seven whole 16-byte records.
TEST_F(InProcessServer, FirmwareImageTravelsOverTheSocket) {
    auto backend = ConnectVirtualServer(socket);
    ASSERT_NE(backend, nullptr);
    std::unique_ptr<HidDevice> dev;
    for (const HidDeviceInfo& info : backend->Enumerate(0x1209, 0x0001)) {
        if (info.usagePage == 0xFFEF && info.usage == 0) {
            dev = backend->Open(info.path);
        }
    }
    ASSERT_NE(dev, nullptr);
    Bytes image(100);
    for (size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<uint8_t>(i);
    }
    ASSERT_EQ(dev->Write(test::ControlFrame(0x02, 0x01)), 64);
    for (const Bytes& frame : test::DataFrames(image)) {
        ASSERT_EQ(dev->Write(frame), 64);
    }
    ASSERT_EQ(dev->Write(test::ControlFrame(0x06, 0x02)), 64);
    const std::string state = Control(socket, {"state"});
    EXPECT_NE(state.find("firmware_image_length=112\n"), std::string::npos) << state;
    EXPECT_NE(state.find("firmware_update=accepted\n"), std::string::npos) << state;
}

TEST_F(InProcessServer, BrokenClientsAreDroppedWithoutHarmingOthers) {
    auto good = ConnectVirtualServer(socket);
    ASSERT_NE(good, nullptr);
    auto dev = OpenCommand(*good, 0x0001);
    ASSERT_NE(dev, nullptr);

    auto closedByServer = [](int fd) {
        uint8_t byte = 0;
        return ::recv(fd, &byte, 1, 0) <= 0; // end of stream, or reset when our bytes went unread
    };
    {
        wire::UniqueFd raw = wire::ConnectUnix(socket);
        // Read like the nine-byte message below, the first four bytes are a little-endian length,
        // here 0x7FFFFFFF, followed by the type byte. The server is expected to close rather than
        // wait for that much.
        const uint8_t huge[] = {0xFF, 0xFF, 0xFF, 0x7F, 0x01};
        ASSERT_EQ(::send(raw.Get(), huge, sizeof huge, 0), 5);
        EXPECT_TRUE(closedByServer(raw.Get())) << "oversized message";
    }
    {
        wire::UniqueFd raw = wire::ConnectUnix(socket);
        ASSERT_TRUE(wire::Send(raw.Get(), static_cast<wire::Type>(0x42), {}));
        EXPECT_TRUE(closedByServer(raw.Get())) << "unknown message type";
    }
    {
        // A write whose body ends early is answered with a failure.
        wire::UniqueFd raw = wire::ConnectUnix(socket);
        const uint8_t truncated[] = {1, 0, 0, 0, 0x20};
        ASSERT_TRUE(wire::Send(raw.Get(), wire::Type::Write, truncated));
        wire::Message reply;
        ASSERT_TRUE(wire::Receive(raw.Get(), reply));
        EXPECT_EQ(reply.type, wire::Type::WriteReply);
        EXPECT_EQ(wire::Reader(reply.body).I32(), -1);
    }
    {
        // Nine bytes: a control message claiming four thousand million words.
        wire::UniqueFd raw = wire::ConnectUnix(socket);
        // Length 5 covers the type byte and the four 0xFF bytes, which read as a word count of
        // 4294967295. The reply must be a ControlReply whose first byte is 0.
        const uint8_t nine[] = {5,    0,    0,    0,   static_cast<uint8_t>(wire::Type::Control),
                                0xFF, 0xFF, 0xFF, 0xFF};
        ASSERT_EQ(::send(raw.Get(), nine, sizeof nine, 0), 9);
        wire::Message reply;
        ASSERT_TRUE(wire::Receive(raw.Get(), reply)) << "the server answers instead of aborting";
        EXPECT_EQ(reply.type, wire::Type::ControlReply);
        EXPECT_EQ(wire::Reader(reply.body).U8(), 0);
    }
    {
        // A client opening interface after interface gets a bounded number.
        wire::UniqueFd raw = wire::ConnectUnix(socket);
        std::string path;
        for (const HidDeviceInfo& info : good->Enumerate(0x1209, 0x0001))
            if (info.usagePage == 0xFF01)
                path = info.path;
        int opened = 0;
        // A hundred Open requests for the same command path on one connection: at least one must
        // return a non-zero handle and at least one must be refused.
        for (int i = 0; i < 100; ++i) {
            ASSERT_TRUE(wire::Send(raw.Get(), wire::Type::Open, wire::Writer().Str(path).Body()));
            wire::Message reply;
            ASSERT_TRUE(wire::Receive(raw.Get(), reply));
            opened += wire::Reader(reply.body).U32() != 0 ? 1 : 0;
        }
        EXPECT_GT(opened, 0);
        EXPECT_LT(opened, 100);
    }
    EXPECT_TRUE(Transact(*dev, ReadRequest(0x10))) << "the good client is still served";
}

// A bare name takes type 1. One bad entry fails the whole list: an empty string, an unknown name,
// a colon with no number, type 9, a trailing non-digit, or a bad name after good ones.
TEST(PlugList, NamesConnectionsWithOptionalTypes) {
    std::vector<std::pair<Connection, int>> plugs;
    ASSERT_TRUE(ParsePlugList("wired,receiver:2,wired:3", plugs));
    const std::vector<std::pair<Connection, int>> expected = {
        {Connection::Wired, 1}, {Connection::Receiver, 2}, {Connection::Wired, 3}};
    EXPECT_EQ(plugs, expected);
    for (const char* bad : {"", "usb", "wired:", "wired:9", "wired:1x", "receiver:2,cable"}) {
        std::vector<std::pair<Connection, int>> out;
        EXPECT_FALSE(ParsePlugList(bad, out)) << bad;
    }
}

// `korvanel-virtual --socket PATH ctl ...` as a user runs it.
struct CtlResult {
    // Stays -1 when popen fails or when the tool does not exit normally.
    int status = -1;
    std::string output;
};

// Runs the tool through the shell with stderr merged into the output, so `args` is split on spaces
// like a typed command line. The restart test expects exit status 0 on success, 1 when refused and
// 2 when there is no server.
CtlResult RunCtl(const std::string& socket, const std::string& args) {
    const std::string command =
        std::string(KORVANEL_BIN_DIR) + "/korvanel-virtual --socket " + socket + " ctl " + args + " 2>&1";
    CtlResult r;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        return r;
    }
    char buf[4096];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) {
        r.output.append(buf, n);
    }
    const int status = ::pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The real executable, restarted over one state folder.
class ServerProcess {
public:
    // The child execs the executable with model 2 on the cable and `state` as its folder, and
    // calls _exit(127) if exec fails so that none of the parent's cleanup runs. The parent tries
    // to connect every 20 ms, up to 200 times, about four seconds in all; Backend stays null if it
    // never connects.
    ServerProcess(const std::string& socket, const std::string& state) : socket_(socket) {
        const std::string exe = std::string(KORVANEL_BIN_DIR) + "/korvanel-virtual";
        pid_ = ::fork();
        if (pid_ == 0) {
            ::execl(exe.c_str(), exe.c_str(), "--socket", socket.c_str(), "--state", state.c_str(), "--plug",
                    "wired:2", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        for (int i = 0; i < 200 && !backend_; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            backend_ = ConnectVirtualServer(socket);
        }
    }
    ~ServerProcess() { Stop(); }
    HidBackend* Backend() { return backend_.get(); }
    // Drops the client connection before sending SIGTERM and returns the raw waitpid status, so 0
    // means a normal exit with code 0. Resetting pid_ makes a second Stop, such as the one in the
    // destructor, do nothing.
    int Stop() {
        backend_.reset();
        int status = -1;
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
        return status;
    }

private:
    std::string socket_;
    pid_t pid_ = -1;
    std::unique_ptr<HidBackend> backend_;
};

// Model 2's cable has product id 0x0003. Settings written through the device and through a control
// command must outlive the first server's exit, so the second server over the same folder must
// print the same state.
TEST(ServerExecutable, StoredSettingsSurviveARestart) {
    TempDir dir;
    const std::string socket = dir.path + "/s";
    const std::string state = dir.path + "/state";
    std::string before;
    {
        ServerProcess server(socket, state);
        ASSERT_NE(server.Backend(), nullptr) << "korvanel-virtual did not start";
        auto dev = OpenCommand(*server.Backend(), 0x0003);
        ASSERT_NE(dev, nullptr);
        ASSERT_TRUE(Transact(*dev, Request(0x07, {9, 0, 1, 4}, 65)));
        ASSERT_TRUE(Transact(*dev, Request(0x08, {4, 0x30, 0x32, 0x00, 0x04, 0xB0, 0x01, 0x00, 0x04})));
        EXPECT_EQ(RunCtl(socket, "dpi-button 2").output, "dpi_index=2\n");
        const CtlResult shown = RunCtl(socket, "state 2");
        EXPECT_EQ(shown.status, 0);
        before = shown.output;
        EXPECT_EQ(RunCtl(socket, "plug receiver 3").status, 1) << "refused";
        // sleep_light is the first byte, 9, of the 0x07 write, and macro_4 is the eight bytes
        // after slot 4, written in lower-case hex.
        EXPECT_NE(before.find("sleep_light=9\n"), std::string::npos);
        EXPECT_NE(before.find("macro_4=30320004b0010004\n"), std::string::npos);
        // The handle is released while its backend still exists, before Stop drops that backend.
        dev.reset();
        EXPECT_EQ(server.Stop(), 0);
    }
    {
        ServerProcess server(socket, state);
        ASSERT_NE(server.Backend(), nullptr) << "korvanel-virtual did not restart";
        EXPECT_EQ(RunCtl(socket, "state 2").output, before);
        auto dev = OpenCommand(*server.Backend(), 0x0003);
        ASSERT_NE(dev, nullptr);
        auto sleep = Transact(*dev, ReadRequest(0x17));
        ASSERT_TRUE(sleep);
        EXPECT_EQ((*sleep)[4], 9);
    }
    EXPECT_EQ(RunCtl(socket, "list").status, 2) << "no server";
    // A damaged memory is reported and replaced by the defaults, not fatal.
    std::ofstream(state + "/mouse-2.state") << "report_rate=banana\n";
    ServerProcess server(socket, state);
    ASSERT_NE(server.Backend(), nullptr);
    EXPECT_NE(Control(socket, {"state", "2"}).find("sleep_light=1\n"), std::string::npos);
}

} // namespace
} // namespace korvanel::sim
