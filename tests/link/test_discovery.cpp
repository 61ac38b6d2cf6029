// Discovery passes over a scripted bus: which interfaces are opened, which
// are asked for their information block, how models are identified, and
// what the device-list refresh shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "FakeHid.h"
#include "FakeWindow.h"
#include "link/DeviceConnection.h"
#include "link/Trace.h"

namespace korvanel {
namespace {

using test::FakeBackend;

// Each test gets a fresh fixture. Members are built in declaration order, so the clock exists
// before the bus and the device manager that take it, and the window and queue exist before the
// connection that is given them.
class Discovery : public ::testing::Test {
protected:
    Discovery() : bus(clock), devices(bus, clock), connection(devices, window, queue) {
        // Every test starts with the test catalogue registered, so discovery and IdentifyModel
        // have models to match against unless a test clears them.
        test::RegisterCatalogue(devices);
    }

    // Runs one discovery pass. CloseAll comes first so that records and the active choice from an
    // earlier pass are dropped, as CloseAll's own test shows; the manager is marked open only
    // after enumeration.
    void Pass() {
        devices.CloseAll();
        devices.EnumerateDevices();
        devices.SetOpen(true);
    }

    ManualClock clock;
    FakeBackend bus;
    DeviceManager devices;
    test::FakeWindow window;
    TaskQueue queue;
    DeviceConnection connection;
};

TEST_F(Discovery, CableAndReceiverTogetherQueriesOnlyTheCable) {
    // The receiver is added first, so it is enumerated at index 0 and the cable at index 1.
    auto receiver = test::AddMouse(bus, 0x0002, "K7W1");
    auto cable = test::AddMouse(bus, 0x0001, "K7W1");
    Pass();

    auto records = devices.Records();
    // Only the command interfaces are taken, in enumeration order.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].productId, 0x0002);
    // Because a cable is present, the receiver is never asked for its block, so its type stays 0
    // while its connection kind is still known as wireless.
    EXPECT_EQ(records[0].connectionKind, kConnectionWireless);
    EXPECT_EQ(records[0].deviceType, 0);
    EXPECT_EQ(records[1].productId, 0x0001);
    EXPECT_EQ(records[1].connectionKind, kConnectionWired);
    EXPECT_EQ(records[1].deviceType, 1);
    EXPECT_EQ(records[1].identifier, "K7W1");
    EXPECT_EQ(records[1].index, 1);
    // The write counts prove the skip: no query went to the receiver and exactly one went to the
    // cable.
    EXPECT_EQ(receiver->WriteCount(), 0);
    EXPECT_EQ(cable->WriteCount(), 1);

    // Choosing type 1 makes the cable's record the active one, so the connection kind and product
    // id follow it rather than the receiver.
    devices.SetCurrentDeviceType(1);
    EXPECT_EQ(devices.CurrentConnectionKind(), kConnectionWired);
    EXPECT_EQ(devices.ActiveDeviceIds()->second, 0x0001);
}

TEST_F(Discovery, ReceiverAloneIsQueriedAndIdentified) {
    auto receiver = test::AddMouse(bus, 0x0002, "K7W1");
    Pass();
    auto records = devices.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].state, kStateConnected);
    EXPECT_EQ(records[0].deviceType, 1);
    // Byte 10 lies past the identifier in the reply, as the trace test's reply line also shows, so
    // this proves the whole reply is stored and not only the identifier.
    EXPECT_EQ(records[0].info[10], 0x11); // the whole block is kept
    EXPECT_TRUE(devices.IsPresent(1));
    devices.SetCurrentDeviceType(1);
    EXPECT_EQ(devices.CurrentConnectionKind(), kConnectionWireless);
}

TEST_F(Discovery, SharedReceiverIdentityIsToldApartByIdentifier) {
    // Matching is exact and case-sensitive: the lowercase "k5w1" and the unknown "ZZZZ" both give
    // 0.
    const std::pair<std::string, int> cases[] = {{"K7W1", 1}, {"K5W1", 2}, {"k5w1", 0}, {"ZZZZ", 0}};
    for (const auto& [identifier, type] : cases) {
        EXPECT_EQ(devices.IdentifyModel(0x1209, 0x0002, identifier), type) << identifier;
    }
    // The identity must match too, not only the identifier.
    EXPECT_EQ(devices.IdentifyModel(0x1209, 0x0004, "K5W1"), 0);

    // The same rule applies during a real pass: the receiver's reply identifier decides the
    // record's type.
    test::AddMouse(bus, 0x0002, "K5W1");
    Pass();
    EXPECT_EQ(devices.Records()[0].deviceType, 2);
}

// Entries are checked in catalogue order. In the first block, the entry with an empty identifier
// comes before the exact match, and the result is kReceiverDeviceType. In the second, the exact
// "K5W1" comes first and wins. "XXXX" matches nothing exactly, and because the "K7" entry exists
// the result falls back to kReceiverDeviceType.
TEST_F(Discovery, IdentityWithoutFullIdentifierStandsForTheReceiver) {
    devices.ClearSupportedModels();
    devices.AddSupportedModel(0x1209, 0x0002, "", 1, 1, "");
    devices.AddSupportedModel(0x1209, 0x0002, "", 2, 1, "K5W1");
    EXPECT_EQ(devices.IdentifyModel(0x1209, 0x0002, "K5W1"), kReceiverDeviceType);

    devices.ClearSupportedModels();
    devices.AddSupportedModel(0x1209, 0x0002, "", 2, 1, "K5W1");
    devices.AddSupportedModel(0x1209, 0x0002, "", 1, 1, "K7");
    EXPECT_EQ(devices.IdentifyModel(0x1209, 0x0002, "K5W1"), 2); // an earlier exact match wins
    EXPECT_EQ(devices.IdentifyModel(0x1209, 0x0002, "XXXX"), kReceiverDeviceType);
}

// An interface that never replies is queried twice. The tick budget is 1500 for each unanswered
// query plus a 500 pause between them, and the record stays at type 0.
TEST_F(Discovery, SilentInterfaceIsAskedTwiceAndStaysUnidentified) {
    auto cable = test::AddMouse(bus, 0x0004, "");
    const uint32_t start = clock.TickCount();
    Pass();
    EXPECT_EQ(cable->WriteCount(), 2);
    EXPECT_EQ(clock.TickCount() - start, 1500u + 500u + 1500u);
    auto records = devices.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].deviceType, 0);
    EXPECT_FALSE(devices.IsPresent(3));
}

TEST_F(Discovery, SecondQueryAfterAPauseCanStillIdentify) {
    auto cable = test::AddMouse(bus, 0x0004, "");
    int asked = 0;
    // The reply is queued only on the second write, so identification here can come only from the
    // query made after the pause.
    cable->respond = [&](const test::Bytes&, test::FakeInterface& self) {
        if (++asked == 2)
            self.replies.push_back(test::InfoReply("K3C1", 0x26));
    };
    Pass();
    EXPECT_EQ(devices.Records()[0].deviceType, 3);
}

// Only the last collection becomes a record. The unknown product id is skipped, and the interface
// that cannot be opened is skipped without using up an index.
TEST_F(Discovery, SkipsUnsupportedUnopenableAndForeignCollections) {
    bus.Add(0x1209, 0x0099, 0xFF01, 0x0010, 1); // not in the catalogue
    auto locked = bus.Add(0x1209, 0x0004, 0xFF01, 0x0010, 1);
    locked->openable = false;
    bus.Add(0x1209, 0x0004, 0x0001, 0x0000, 0); // the other accepted collection
    Pass();
    auto records = devices.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].index, 0); // the unopenable interface took no index
}

// After CloseAll nothing survives: records, the active device and the connection kind are all
// reset.
TEST_F(Discovery, CloseAllForgetsRecordsAndTheActiveChoice) {
    test::AddMouse(bus, 0x0001, "K7W1");
    Pass();
    devices.SetCurrentDeviceType(1);
    ASSERT_NE(devices.ActiveDevice(), nullptr);
    devices.CloseAll();
    EXPECT_FALSE(devices.IsOpen());
    EXPECT_TRUE(devices.Records().empty());
    EXPECT_EQ(devices.ActiveDevice(), nullptr);
    EXPECT_EQ(devices.CurrentConnectionKind(), kNoConnection);
}

TEST_F(Discovery, RecordQueriesFollowTheCurrentType) {
    test::AddMouse(bus, 0x0002, "K5W1");
    Pass();
    devices.SetCurrentDeviceType(0);
    EXPECT_EQ(devices.RecordsOfCurrentType().size(), 1u);
    devices.SetCurrentDeviceType(1);
    EXPECT_TRUE(devices.RecordsOfCurrentType().empty());
    devices.SetCurrentDeviceType(2);
    EXPECT_EQ(devices.OnlineRecordsOfCurrentType().size(), 1u);
    // Marking type 2 as disconnected keeps its record but removes it from the online list and from
    // IsPresent.
    devices.SetState(2, kConnectionWireless, kStateDisconnected);
    EXPECT_TRUE(devices.OnlineRecordsOfCurrentType().empty());
    EXPECT_EQ(devices.RecordsOfCurrentType().size(), 1u);
    EXPECT_FALSE(devices.IsPresent(2));
    // Only a wireless record exists, so asking about a wired one gives an empty optional rather
    // than a number.
    EXPECT_EQ(devices.ReleaseNumberOf(kConnectionWireless), 0x0100);
    EXPECT_FALSE(devices.ReleaseNumberOf(kConnectionWired).has_value());
}

TEST_F(Discovery, RefreshShowsTheFoundModelsAndSelectsTheSavedOne) {
    test::AddMouse(bus, 0x0001, "K7W1");
    test::AddMouse(bus, 0x0004, "K3C1");
    window.saved = 3;
    // InitialDiscovery runs before the refresh so the saved type 3 can be found and selected.
    connection.InitialDiscovery();
    connection.RefreshDeviceList();

    EXPECT_EQ(devices.SupportedModels().size(), 5u); // replaced, not appended to
    EXPECT_TRUE(window.Has("entry 1 kind 0 state 1"));
    EXPECT_TRUE(window.Has("entry 3 kind 0 state 1"));
    EXPECT_TRUE(window.Has("select 3 -> 3"));
    EXPECT_TRUE(window.Has("save 3"));
    EXPECT_TRUE(window.Has("show 0"));
    EXPECT_TRUE(window.Has("close MessageBox 2"));
    EXPECT_TRUE(window.Has("hide PaletteDlg"));
    EXPECT_EQ(window.log.back(), "drop dpi focus");
    EXPECT_EQ(devices.CurrentDeviceType(), 3);
    EXPECT_EQ(connection.WindowDeviceType(), 3);
    EXPECT_TRUE(connection.DevicePresent());
    EXPECT_TRUE(connection.ModelPresent());
}

// The saved type 1 is absent, so the refresh selects the model that was found, type 2, and writes
// it back as the saved choice.
TEST_F(Discovery, RefreshFallsBackWhenTheSavedModelIsAbsent) {
    test::AddMouse(bus, 0x0002, "K5W1");
    window.saved = 1;
    connection.InitialDiscovery();
    connection.RefreshDeviceList();
    EXPECT_TRUE(window.Has("select 1 -> 2"));
    EXPECT_EQ(window.saved, 2);
    EXPECT_EQ(devices.CurrentDeviceType(), 2);
    EXPECT_TRUE(window.Has("show 1"));
}

TEST_F(Discovery, RefreshWithOnlyUnidentifiedInterfacesShowsNoModel) {
    test::AddMouse(bus, 0x0004, "");
    window.saved = 3;
    // No InitialDiscovery is done here, so the refresh's own pass finds the silent interface.
    connection.RefreshDeviceList();
    EXPECT_FALSE(window.Has("select 3 -> 3"));
    EXPECT_TRUE(connection.DevicePresent()); // an interface is there ...
    EXPECT_FALSE(connection.ModelPresent()); // ... but no model of the current type
    EXPECT_TRUE(window.Has("show -1"));
}

TEST_F(Discovery, RefreshOnAnEmptyBusShowsNoDevice) {
    // Both flags are set to true first, so the test proves that the refresh clears them. The
    // manager stays open even when nothing is found.
    connection.SetDevicePresent(true);
    connection.SetModelPresent(true);
    connection.RefreshDeviceList();
    EXPECT_FALSE(connection.DevicePresent());
    EXPECT_FALSE(connection.ModelPresent());
    EXPECT_TRUE(window.Has("show -1"));
    EXPECT_TRUE(devices.IsOpen());
}

TEST_F(Discovery, TraceFileHoldsThePassAndItsReports) {
    char path[] = "/tmp/korvanel-trace-XXXXXX";
    // mkstemp creates a unique file; only its path is needed, so the descriptor is closed at once.
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    SetTraceFile(path);
    test::AddMouse(bus, 0x0002, "K7W1");
    test::AddMouse(bus, 0x0001, "K7W1");
    Pass();
    // Tracing is switched off before the file is read back.
    SetTraceFile("");

    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::remove(path);
    // The receiver has no query or reply lines because it was skipped. The two adjacent literals
    // form the single line written for the cable's query, and the following line is its reply.
    const std::vector<std::string> expected = {
        "========== EnumerateDevice Start ==========",
        "Step 1: Quick scan - collecting basic device info",
        "  Found [0]: VID=0x1209, PID=0x0002, Mode=2.4G",
        "  Found [1]: VID=0x1209, PID=0x0001, Mode=USB",
        "Step 2: USB device found, SKIP reading 2.4G details (reduce HID traffic)",
        "  [0] 2.4G device - SKIP (USB exists)",
        "  [0] Final: VID=0x1209, PID=0x0002, Type=0, Mode=1",
        "  [1] USB device - reading details...",
        "> 1 00 10 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
        "00",
        "< 1 10 00 00 00 4b 37 57 31 00 00 11 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
        "  [1] DeviceId: K7W1, DeviceType: 1",
        "  [1] Final: VID=0x1209, PID=0x0001, Type=1, Mode=0",
        "========== EnumerateDevice Complete! Total=2, HasUSB=YES ==========",
    };
    // The whole file is compared, so any extra, missing or reordered trace line fails the test.
    EXPECT_EQ(lines, expected);
}

} // namespace
} // namespace korvanel
