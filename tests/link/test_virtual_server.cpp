// A discovery pass and a few exchanges against the korvanel-virtual server
// through the socket seam, with the shipped catalogue and the trace file.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "FakeWindow.h"
#include "VirtualServerProcess.h"
#include "devices/Catalogue.h"
#include "link/DeviceConnection.h"
#include "link/Trace.h"

namespace korvanel {
namespace {

using namespace std::chrono_literals;

// Reads the whole file into memory, one entry per line with the newline removed; a path that
// cannot be opened gives an empty vector, because the first getline already fails.
std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// rfind with a start position of 0 can only match at index 0, so this is a prefix test that never
// scans the rest of the string.
bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.rfind(prefix, 0) == 0;
}

// Gives every test its own trace file, so the trace lines a test counts come only from that test's
// discovery and exchanges.
class VirtualServer : public ::testing::Test {
protected:
    void SetUp() override {
        // mkstemp rewrites the XXXXXX in place, which is why the pattern is a writable array and
        // not a pointer to a literal.
        char path[] = "/tmp/korvanel-link-trace-XXXXXX";
        int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        // Only the unique name is wanted; the descriptor is closed at once and the trace is
        // pointed at the file by its path.
        close(fd);
        tracePath = path;
        SetTraceFile(tracePath);
    }
    void TearDown() override {
        SetTraceFile("");
        // TearDown also runs after a failed assertion, so the scratch file is removed whatever the
        // outcome.
        std::remove(tracePath.c_str());
    }

    // The manager over the server's socket, with the shipped catalogue and
    // one discovery pass made.
    std::unique_ptr<DeviceManager> Discover(test::VirtualServerProcess& server) {
        // Returns null when the socket or the catalogue fails, and the tests stop on that with
        // ASSERT_TRUE.
        auto devices = Connect(server);
        if (devices) {
            devices->EnumerateDevices();
            devices->SetOpen(true);
        }
        return devices;
    }

    std::unique_ptr<DeviceManager> Connect(test::VirtualServerProcess& server) {
        // The backend lives in the fixture rather than in a local, so it stays alive for as long
        // as the manager built on it may use it.
        backend = sim::ConnectVirtualServer(server.Socket());
        if (!backend)
            return nullptr;
        auto devices = std::make_unique<DeviceManager>(*backend, SystemClock());
        DeviceCatalogue catalogue;
        // The catalogue is the config.xml built next to the program, so these tests see the models
        // that are shipped.
        if (!catalogue.Load(std::string(KORVANEL_BIN_DIR) + "/config.xml", "", devices.get(), nullptr))
            return nullptr;
        return devices;
    }

    std::string tracePath;
    std::unique_ptr<HidBackend> backend;
};

TEST_F(VirtualServer, ReceiversAloneAreQueriedAndToldApart) {
    test::VirtualServerProcess server("receiver:1,receiver:2");
    ASSERT_TRUE(server.Ready());
    auto devices = Discover(server);
    ASSERT_TRUE(devices);

    // With two receivers and no cable, each record comes from the wireless pass; the set of types
    // {1, 2} shows that each receiver was identified on its own.
    auto records = devices->Records();
    ASSERT_EQ(records.size(), 2u);
    std::set<int> types;
    for (const auto& r : records) {
        EXPECT_EQ(r.connectionKind, kConnectionWireless);
        EXPECT_EQ(r.state, kStateConnected);
        types.insert(r.deviceType);
    }
    EXPECT_EQ(types, (std::set<int>{1, 2}));

    // Every record was asked once, and each question has its answer in the
    // trace, tagged with the record's index.
    const auto lines = ReadLines(tracePath);
    // The wireless step is logged once for the pass, not once per record.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Step 2: No USB device, will read 2.4G device details"),
              1);
    for (const auto& r : records) {
        const std::string i = std::to_string(r.index);
        // Written reports appear in the trace as "> index bytes" and read reports as "< index
        // bytes", so each prefix matches exactly one record's information query and its reply.
        const std::string ask = "> " + i + " 00 10 00 00 00";
        const std::string answer = "< " + i + " 10 00 ";
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](auto& l) { return StartsWith(l, ask); }), 1);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](auto& l) { return StartsWith(l, answer); }),
                  1);
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            "  [" + i + "] DeviceId: " + r.identifier +
                                ", DeviceType: " + std::to_string(r.deviceType)),
                  lines.end());
    }
    // The last trace line sums up the pass: two records and no USB device.
    EXPECT_EQ(lines.back(), "========== EnumerateDevice Complete! Total=2, HasUSB=NO ==========");
}

TEST_F(VirtualServer, CableIsPreferredAndAnswersCommands) {
    test::VirtualServerProcess server("receiver:1,wired:1");
    ASSERT_TRUE(server.Ready());
    auto devices = Discover(server);
    ASSERT_TRUE(devices);
    devices->SetCurrentDeviceType(1);
    ASSERT_TRUE(devices->ActiveDeviceIds().has_value());
    // The cable (wired:1) and the receiver both serve model 1; the active interface is the one
    // with id 0x0001.
    EXPECT_EQ(devices->ActiveDeviceIds()->second, 0x0001);

    // Store a report rate, read it back.
    ReportBuffer set = WriteRequest(Command::SetReportRate, 1);
    // The payload byte is 2, and reading it back through the server proves that the value was
    // kept.
    set[5] = 2;
    EXPECT_TRUE(devices->Transact(set, WrittenLength(Command::SetReportRate)));
    ReportBuffer get = ReadRequest(Command::ReadReportRate);
    ASSERT_TRUE(devices->Transact(get, 33));
    EXPECT_EQ(get[reply::kPayload], 2);

    const auto lines = ReadLines(tracePath);
    auto it = std::find_if(lines.begin(), lines.end(),
                           [](auto& l) { return StartsWith(l, "> 1 00 02 00 01 01 02 "); });
    ASSERT_NE(it, lines.end());
    // Three characters per byte (a space and two hex digits) after "> 1" gives 3 + 65 × 3 = 198,
    // so the rate is sent as the full 65-byte report.
    EXPECT_EQ(it->size(), std::string("> 1").size() + 65 * 3); // the long report, all 65 bytes
}

TEST_F(VirtualServer, PlugAndUnplugReachTheTaskQueue) {
    test::VirtualServerProcess server("receiver:2");
    ASSERT_TRUE(server.Ready());
    // Only a connection is made, with no discovery: arrivals and removals must come through the
    // notification path alone.
    auto devices = Connect(server);
    ASSERT_TRUE(devices);
    test::FakeWindow window;
    TaskQueue queue;
    DeviceConnection connection(*devices, window, queue);
    ASSERT_TRUE(connection.StartDeviceNotifications());
    connection.SetDevicePresent(true);

    // Each control is followed by a wait of up to 3 s for the task the notification queues.
    ASSERT_TRUE(server.Control({"plug", "wired", "3"}));
    ASSERT_TRUE(queue.WaitForTask(3s));
    EXPECT_EQ(queue.TryPop(), kTaskDeviceArrival);

    ASSERT_TRUE(server.Control({"unplug", "wired", "3"}));
    ASSERT_TRUE(queue.WaitForTask(3s));
    EXPECT_EQ(queue.TryPop(), kTaskDeviceRemoval);
    connection.StopDeviceNotifications();
    // One arrival and one removal, whatever the number of interfaces.
    EXPECT_TRUE(queue.Empty());
}

// korvanelctl devices, run as a user would.
TEST(DevicesCommand, ListsTheOpenedInterfacesOrExitsWithNoDevice) {
    // korvanelctl links most of the program; it is built with it, not with
    // these tests.
    if (access((std::string(KORVANEL_BIN_DIR) + "/korvanelctl").c_str(), X_OK) != 0)
        GTEST_SKIP() << "korvanelctl is not built";
    // Each case gives the devices to plug, the exit status expected from the tool, and its exact
    // standard output.
    struct Case {
        const char* plug;
        int status;
        std::string output;
    };
    const Case cases[] = {
        {"wired:3", 0, "0 1209:0004 usb 3 1 K3C1\n"},
        {"receiver:2,wired:1", 0, "0 1209:0002 2.4g 0 1 -\n1 1209:0001 usb 1 1 K7W1\n"},
        {"", 3, ""},
    };
    for (const auto& c : cases) {
        test::VirtualServerProcess server(c.plug);
        ASSERT_TRUE(server.Ready());
        // The variable set before the command sends the tool to this server's socket; stderr is
        // thrown away so that only the listing is compared.
        const std::string command = "KORVANEL_HID=virtual:" + server.Socket() + " " + KORVANEL_BIN_DIR +
                                    "/korvanelctl devices 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char chunk[256];
        while (std::fgets(chunk, sizeof chunk, pipe) != nullptr)
            output += chunk;
        // pclose returns a wait status, and WEXITSTATUS extracts the tool's exit code from it; an
        // empty bus is expected to give 3 with no output.
        const int status = pclose(pipe);
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.plug;
        EXPECT_EQ(output, c.output) << c.plug;
    }
}

} // namespace
} // namespace korvanel
