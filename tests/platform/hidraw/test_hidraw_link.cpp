// The device link over the real HID path: hidapi's enumeration of a faked
// sysfs, the program's own open/poll/read/write on /dev/hidrawN, and the
// virtual mouse answering behind the nodes.
#include <gtest/gtest.h>
#include <poll.h>

#include <array>
#include <chrono>
#include <functional>

#include "link/DeviceManager.h"
#include "platform/HidApi.h"
#include "tests/link/FakeHid.h"
#include "tests/platform/hidraw/HidrawFixture.h"

namespace korvanel {
namespace {

using sim::Connection;
using testing::HidrawFixture;

// Vendor id of every plugged identity in these tests; NodeOf and Enumerate look nodes up by it
// together with a product id.
constexpr uint16_t kVendor = 0x1209;

// Each test gets a fresh testbed and a DeviceManager over the hidapi backend, with the test
// catalogue registered.
class HidrawLink : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HidrawFixture::Available())
            GTEST_SKIP() << "not under umockdev's preload (run through ctest or umockdev-wrapper)";
        fixture = std::make_unique<HidrawFixture>();
        devices = std::make_unique<DeviceManager>(backend, SystemClock());
        test::RegisterCatalogue(*devices);
    }

    // One discovery pass: close any open handles, enumerate afresh, then open. Tests repeat it
    // after each plug or unplug so that the records match the current nodes.
    void Pass() {
        devices->CloseAll();
        devices->EnumerateDevices();
        devices->SetOpen(true);
    }

    // The 33-byte information request of the command interface.
    static std::array<uint8_t, 33> InfoRequest() {
        // Byte 1 carries the request code and every other byte is zero; tests expect Write to
        // report all 33 bytes sent.
        std::array<uint8_t, 33> frame{};
        frame[1] = 0x10;
        return frame;
    }

    // devices is declared after backend, so it is destroyed first.
    std::unique_ptr<HidrawFixture> fixture;
    HidApiBackend backend;
    std::unique_ptr<DeviceManager> devices;
};

// Each case builds a new testbed, plugs its devices, runs one pass, then checks the records in
// order: product id, connection kind, device type, and a path equal to the node with usage page
// 0xFF01.
TEST_F(HidrawLink, DiscoveryTakesTheCommandCollectionOfEveryIdentity) {
    struct Plugged {
        int type;
        Connection via;
    };
    struct Expected {
        uint16_t productId;
        int kind;
        int type; // 0: not asked (a receiver beside a cable)
    };
    struct Case {
        const char* what;
        std::vector<Plugged> plugs;
        std::vector<Expected> records;
    };
    // Records keep plug order, as the three-mice case shows with types 1, 3, 2. In the last case
    // the receiver's record has type 0 because a cable of the same model is present.
    const Case cases[] = {
        {"cable", {{1, Connection::Wired}}, {{0x0001, kConnectionWired, 1}}},
        {"receiver", {{1, Connection::Receiver}}, {{0x0002, kConnectionWireless, 1}}},
        {"receiver of the second model", {{2, Connection::Receiver}}, {{0x0002, kConnectionWireless, 2}}},
        {"three mice by cable",
         {{1, Connection::Wired}, {3, Connection::Wired}, {2, Connection::Wired}},
         {{0x0001, kConnectionWired, 1}, {0x0004, kConnectionWired, 3}, {0x0003, kConnectionWired, 2}}},
        {"cable beside its receiver",
         {{1, Connection::Receiver}, {1, Connection::Wired}},
         {{0x0002, kConnectionWireless, 0}, {0x0001, kConnectionWired, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One testbed at a time: the old one takes its environment with it.
        fixture.reset();
        fixture = std::make_unique<HidrawFixture>();
        std::vector<std::string> commandNodes;
        for (const auto& p : c.plugs) {
            // Every plug, by cable or receiver, must create three nodes.
            ASSERT_EQ(fixture->Plug(p.type, p.via).size(), 3u);
        }
        Pass();
        const auto records = devices->Records();
        ASSERT_EQ(records.size(), c.records.size());
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].productId, c.records[i].productId) << i;
            EXPECT_EQ(records[i].connectionKind, c.records[i].kind) << i;
            EXPECT_EQ(records[i].deviceType, c.records[i].type) << i;
            // The command collection, never the mouse's or the firmware's.
            EXPECT_EQ(records[i].path, fixture->NodeOf(kVendor, records[i].productId, 0xFF01)) << i;
        }
        // Handles are closed before the next iteration resets the fixture, so none outlives the
        // testbed whose nodes it opened.
        devices->CloseAll();
    }
}

// Wired preset 3 (product 0x0004) is enumerated directly. Entries are sorted before comparison
// because enumeration order is not checked. Interface 0 is the generic-desktop mouse collection
// (page 1, usage 2) and interface 1 the 0xFF01 command collection.
TEST_F(HidrawLink, EnumerationReportsTheInterfacesAsTheKernelDescribesThem) {
    fixture->Plug(3, Connection::Wired);
    const auto all = backend.Enumerate(kVendor, 0x0004);
    ASSERT_EQ(all.size(), 3u);
    std::vector<std::tuple<int, uint16_t, uint16_t>> seen;
    for (const auto& info : all) {
        EXPECT_EQ(info.releaseNumber, 0x0100);
        seen.emplace_back(info.interfaceNumber, info.usagePage, info.usage);
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::tuple<int, uint16_t, uint16_t>>{
                        {0, 0x0001, 0x0002}, {1, 0xFF01, 0x0010}, {2, 0xFFEF, 0x0000}}));
}

// The reply is read into a buffer of exactly 33 bytes. The 33 bytes held plus the 31 lost make one
// report longer than the buffer.
TEST_F(HidrawLink, AReplyLongerThanTheBufferIsCutNotReadAgain) {
    fixture->Plug(1, Connection::Wired);
    auto handle = backend.Open(fixture->NodeOf(kVendor, 0x0001, 0xFF01));
    ASSERT_NE(handle, nullptr);
    const auto request = InfoRequest();
    ASSERT_EQ(handle->Write(request), 33);
    std::array<uint8_t, 33> reply{};
    const int n = handle->ReadTimeout(reply, 1000);
    ASSERT_EQ(n, 33);
    EXPECT_EQ(reply[0], 0x10);
    EXPECT_EQ(reply[1], 0x00);
    // Bytes 4 to 7 of the reply must read "K7W1".
    EXPECT_EQ(std::string(reply.begin() + 4, reply.begin() + 8), "K7W1");
    // The 31 bytes the buffer did not hold are gone; they never come back
    // as a report of their own.
    std::array<uint8_t, 64> more{};
    // A return of 0 here means the 150 ms time-out passed with no data.
    EXPECT_EQ(handle->ReadTimeout(more, 150), 0);
}

// Each case plugs one device, runs a transaction through DeviceManager, then triggers a report on
// the virtual bus. That report must wake poll() on the active handle within 500 ms and start with
// the case's event byte.
TEST_F(HidrawLink, TransactionsAndUnsolicitedReportsThroughTheNode) {
    struct Case {
        const char* what;
        Connection via;
        std::function<bool(sim::VirtualBus&)> act;
        uint8_t event;
    };
    const Case cases[] = {
        {"DPI button by cable", Connection::Wired, [](sim::VirtualBus& bus) { return bus.PressDpiButton(1); },
         0xC2},
        {"mouse leaves its receiver", Connection::Receiver,
         [](sim::VirtualBus& bus) { return bus.SetLinked(1, false); }, 0xC0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        devices->CloseAll();
        fixture.reset();
        fixture = std::make_unique<HidrawFixture>();
        fixture->Plug(1, c.via);
        Pass();
        // Transact and ActiveDevice below work with device type 1, the type preset 1 was recorded
        // with above.
        devices->SetCurrentDeviceType(1);
        ReportBuffer buffer{};
        buffer[1] = 0x13; // read DPI stages
        ASSERT_TRUE(devices->Transact(buffer, 33));
        // The reply comes back in the same buffer and echoes the command in byte 0.
        EXPECT_EQ(buffer[0], 0x13);

        // A report nobody asked for wakes a reader sleeping in poll().
        HidHandle* active = devices->ActiveDevice();
        ASSERT_NE(active, nullptr);
        ASSERT_GE(active->ReadableFd(), 0);
        pollfd p{active->ReadableFd(), POLLIN, 0};
        // The transaction's reply was fully consumed, so the node must stay quiet for the 100 ms.
        EXPECT_EQ(::poll(&p, 1, 100), 0) << "readable with nothing waiting";
        const auto before = std::chrono::steady_clock::now();
        ASSERT_TRUE(c.act(fixture->Bus()));
        ASSERT_EQ(::poll(&p, 1, 2000), 1);
        // poll may wait up to 2000 ms, but the wake must come within 500 ms of the action.
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
        std::array<uint8_t, 64> report{};
        // A time-out of 0 is enough, since poll has already reported data.
        ASSERT_GT(active->Read(report, 0), 0);
        EXPECT_EQ(report[0], c.event);
    }
}

TEST_F(HidrawLink, UnplugHangsUpOpenNodesAndReplugIsFoundAgain) {
    fixture->Plug(1, Connection::Wired);
    Pass();
    devices->SetCurrentDeviceType(1);
    HidHandle* active = devices->ActiveDevice();
    ASSERT_NE(active, nullptr);

    // Mid-transaction: the request went out, the device goes before its reply.
    fixture->Bus().SetFault(1, sim::Fault{sim::Fault::Kind::Late, 400});
    const auto request = InfoRequest();
    ASSERT_EQ(active->Write(request), 33);
    ASSERT_TRUE(fixture->Unplug(1, Connection::Wired));
    pollfd p{active->ReadableFd(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 1000), 1);
    EXPECT_NE(p.revents & POLLHUP, 0);
    std::array<uint8_t, 64> reply{};
    // A failure at once, not a time-out and never data.
    const auto before = std::chrono::steady_clock::now();
    // Despite the 1000 ms time-out, the read must fail with -1 within 200 ms.
    EXPECT_EQ(active->Read(reply, 1000), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(200));
    EXPECT_LT(active->Write(request), 0);
    ReportBuffer buffer{};
    buffer[1] = 0x13;
    EXPECT_FALSE(devices->Transact(buffer, 33));

    // With nothing plugged, a pass yields no records. The fault is then cleared so the replugged
    // device answers normally.
    Pass();
    EXPECT_TRUE(devices->Records().empty());
    fixture->Bus().SetFault(1, sim::Fault{});
    ASSERT_EQ(fixture->Plug(1, Connection::Wired).size(), 3u);
    Pass();
    ASSERT_EQ(devices->Records().size(), 1u);
    EXPECT_EQ(devices->Records()[0].deviceType, 1);
    devices->SetCurrentDeviceType(1);
    ReportBuffer again{};
    again[1] = 0x13;
    EXPECT_TRUE(devices->Transact(again, 33));
}

TEST_F(HidrawLink, TheFirmwareInterfaceIsFoundByIdentity) {
    fixture->Plug(1, Connection::Receiver);
    fixture->Plug(3, Connection::Wired);
    // Receiver preset 1 (product 0x0002) and wired preset 3 (product 0x0004) are plugged. The
    // firmware interface is found for 0x0004, but not for 0x0001, which belongs to a wired preset
    // 1 that is not plugged here.
    HidHandle* firmware = devices->OpenFirmwareInterface(kVendor, 0x0004);
    ASSERT_NE(firmware, nullptr);
    devices->CloseFirmwareInterface();
    EXPECT_EQ(devices->OpenFirmwareInterface(kVendor, 0x0001), nullptr);
}

} // namespace
} // namespace korvanel
