// The bus around the firmware: receivers, unsolicited reports, faults and
// arrival notices.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "sim/VirtualBus.h"
#include "tests/sim/Frames.h"
#include "tests/sim/Monitors.h"

namespace korvanel::sim {
namespace {

using test::ReadRequest;
using test::Request;
using test::Transact;
using Bytes = std::vector<uint8_t>;

// Returns the first interface of the given product under vendor 0x1209 whose usage page matches,
// or null when none does.
std::unique_ptr<HidDevice> OpenInterface(VirtualBus& bus, uint16_t pid, uint16_t usagePage) {
    for (const HidDeviceInfo& info : bus.Enumerate(0x1209, pid)) {
        if (info.usagePage == usagePage) {
            return bus.Open(info.path);
        }
    }
    return nullptr;
}

// Reads unsolicited reports without waiting.
std::optional<Bytes> Poll(HidDevice& dev) {
    Bytes buf(33, 0);
    // A zero timeout returns at once; both 0 (nothing queued) and a negative error give nullopt,
    // and only the first four bytes are kept for comparison.
    const int n = dev.ReadTimeout(buf, 0);
    if (n <= 0) {
        return std::nullopt;
    }
    return Bytes(buf.begin(), buf.begin() + 4);
}

TEST(VirtualBus, EnumeratesEachInterfaceWithNamesTheLinkMatches) {
    ManualClock clock;
    VirtualBus bus(clock);
    ASSERT_TRUE(bus.Plug(3, Connection::Wired));
    EXPECT_FALSE(bus.Plug(3, Connection::Wired)) << "already plugged";
    EXPECT_FALSE(bus.Plug(3, Connection::Receiver)) << "the cable model has no receiver";
    ASSERT_TRUE(bus.Plug(1, Connection::Receiver));

    // Models 3 and 1 each expose three interfaces, so six in all.
    const auto all = bus.Enumerate();
    ASSERT_EQ(all.size(), 6u);
    const auto k3 = bus.Enumerate(0x1209, 0x0004);
    ASSERT_EQ(k3.size(), 3u);
    struct Expect {
        uint16_t page, usage;
        int number;
    };
    const Expect expected[] = {{0x0001, 0x0002, 0}, {0xFF01, 0x0010, 1}, {0xFFEF, 0x0000, 2}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(k3[i].usagePage, expected[i].page);
        EXPECT_EQ(k3[i].usage, expected[i].usage);
        EXPECT_EQ(k3[i].interfaceNumber, expected[i].number);
        EXPECT_EQ(k3[i].releaseNumber, 0x0100);
        // Interface i's path carries MI_0i, which matches interfaceNumber because the list comes
        // back in interface order.
        EXPECT_NE(k3[i].path.find("VID_1209&PID_0004&MI_0" + std::to_string(i)), std::string::npos)
            << k3[i].path;
    }
    EXPECT_EQ(bus.Open("no such path"), nullptr);
}

TEST(VirtualBus, MonitorHearsArrivalAndRemovalOfEveryInterface) {
    ManualClock clock;
    VirtualBus bus(clock);
    std::mutex mu;
    std::condition_variable cv;
    std::vector<DeviceChange> seen;
    auto monitor = bus.CreateMonitor();
    // The sink may run on another thread, hence the mutex and the condition variable the test
    // waits on.
    ASSERT_TRUE(monitor->Start([&](const DeviceChange& c) {
        std::lock_guard lk(mu);
        seen.push_back(c);
        cv.notify_all();
    }));
    bus.Plug(2, Connection::Receiver);
    bus.Unplug(2, Connection::Receiver);
    {
        std::unique_lock lk(mu);
        // One plug and one unplug of a three-interface device give six notices; the wait is
        // bounded at five seconds so a lost notice fails instead of hanging.
        ASSERT_TRUE(cv.wait_for(lk, std::chrono::seconds(5), [&] { return seen.size() == 6; }));
    }
    monitor->Stop();
    for (int i = 0; i < 6; ++i) {
        // The three arrivals come first, then the three removals, with the interface number
        // repeating via i % 3.
        EXPECT_EQ(seen[i].arrival, i < 3);
        EXPECT_NE(seen[i].interfaceName.find("VID_1209&PID_0002&MI_0" + std::to_string(i % 3)),
                  std::string::npos);
    }
    bus.Plug(2, Connection::Receiver); // nothing is delivered after Stop
    EXPECT_EQ(seen.size(), 6u);
}

TEST(VirtualBus, MonitorMayStopFromInsideItsSink) {
    ManualClock clock;
    VirtualBus bus(clock);
    // The helper is expected to count one sink call.
    EXPECT_EQ(test::SinkCallsWhenStoppedFromInside(
                  bus, [&] { bus.Plug(1, Connection::Wired); }, [&] { bus.Unplug(1, Connection::Wired); }),
              1);
}

TEST(VirtualBus, ReceiverServesTheMouseOnlyWhileLinked) {
    ManualClock clock;
    VirtualBus bus(clock);
    // Marking the link down before plugging means the receiver comes up with no mouse behind it.
    bus.SetLinked(1, false);
    ASSERT_TRUE(bus.Plug(1, Connection::Receiver));
    auto dev = OpenInterface(bus, 0x0002, kCommandUsagePage);
    ASSERT_NE(dev, nullptr);

    // Unlinked: the receiver still says whom it serves, with the connected
    // flag clear, and its version; the mouse itself does not answer.
    auto info = Transact(*dev, ReadRequest(0x10));
    ASSERT_TRUE(info);
    // Bytes 4 to 7 of the 0x10 reply carry the name and byte 14 carries the connected flag.
    EXPECT_EQ(std::string(info->begin() + 4, info->begin() + 8), "K7W1");
    EXPECT_EQ((*info)[14], 0);
    EXPECT_TRUE(Transact(*dev, ReadRequest(0x20)));
    // Requests the receiver answers itself still succeed, while ones for the mouse (0x12, and the
    // 0x02 write) get no reply.
    EXPECT_FALSE(Transact(*dev, ReadRequest(0x12)));
    EXPECT_FALSE(Transact(*dev, Request(0x02, {0x08}, 65)));
    EXPECT_EQ(bus.GetFirmwareState(1)->reportRate, 1) << "nothing reached the mouse";

    bus.SetBattery(1, 55, true);
    // A battery change while unlinked queues no report; linking then sends one with the stored
    // level.
    EXPECT_FALSE(Poll(*dev)) << "no battery news without a link";
    ASSERT_TRUE(bus.SetLinked(1, true));
    EXPECT_EQ(Poll(*dev), (Bytes{0xC0, 0x01, 55, 0x01}));
    info = Transact(*dev, ReadRequest(0x10));
    ASSERT_TRUE(info);
    // Once linked, the 0x10 reply carries the battery level from SetBattery in byte 13 and the
    // connected flag in byte 14.
    EXPECT_EQ((*info)[12], 1);
    EXPECT_EQ((*info)[13], 55);
    EXPECT_EQ((*info)[14], 1);
    EXPECT_TRUE(Transact(*dev, Request(0x02, {0x08}, 65)));
    EXPECT_EQ(bus.GetFirmwareState(1)->reportRate, 8);

    bus.SetBattery(1, 50, false);
    EXPECT_EQ(Poll(*dev), (Bytes{0xC0, 0x01, 50, 0x00}));
    bus.SetLinked(1, false);
    // Losing the link is reported as a battery report with every value zeroed.
    EXPECT_EQ(Poll(*dev), (Bytes{0xC0, 0x00, 0x00, 0x00}));
}

TEST(VirtualBus, DpiButtonStepsTheStageAndReportsByCableFirst) {
    ManualClock clock;
    VirtualBus bus(clock);
    bus.Plug(1, Connection::Receiver);
    bus.Plug(1, Connection::Wired);
    auto radio = OpenInterface(bus, 0x0002, kCommandUsagePage);
    auto cable = OpenInterface(bus, 0x0001, kCommandUsagePage);
    FirmwareState s = *bus.GetFirmwareState(1);
    s.dpiCount = 3;
    s.dpiIndex = 1;
    // Three stages with stage 1 active; each press advances the index modulo the count.
    bus.SetFirmwareState(1, s);

    bus.PressDpiButton(1);
    // Stage 1 to 2 gives 0x23, and the next press (2 to 0) gives 0x03; the high nibble follows the
    // new stage and the low nibble is the count of 3. Only the cable hears it while both links are
    // up.
    EXPECT_EQ(Poll(*cable), (Bytes{0xC2, 0x23, 0, 0}));
    EXPECT_FALSE(Poll(*radio));
    bus.PressDpiButton(1);
    EXPECT_EQ(Poll(*cable), (Bytes{0xC2, 0x03, 0, 0})) << "wraps to stage 0";

    bus.Unplug(1, Connection::Wired);
    bus.PressDpiButton(1);
    // With the cable gone, the report goes by the receiver instead; stage 0 to 1 gives 0x13.
    EXPECT_EQ(Poll(*radio), (Bytes{0xC2, 0x13, 0, 0}));
    EXPECT_EQ(bus.GetFirmwareState(1)->dpiIndex, 1);
}

class Faults : public ::testing::Test {
protected:
    void SetUp() override {
        bus.Plug(2, Connection::Wired);
        // Model 2 on the cable enumerates under product 0x0003.
        dev = OpenInterface(bus, 0x0003, kCommandUsagePage);
        ASSERT_NE(dev, nullptr);
    }
    ManualClock clock;
    VirtualBus bus{clock};
    std::unique_ptr<HidDevice> dev;
};

TEST_F(Faults, BusyRepliesDelayOrDefeatATransaction) {
    struct Case {
        int busy;
        bool accepted;
        int reads;
    };
    // Transact gives up after 50 reads, so 49 busy replies still let the 50th read succeed, while
    // 50 busy replies defeat it.
    for (const Case c : {Case{3, true, 4}, Case{49, true, 50}, Case{50, false, 50}}) {
        SCOPED_TRACE(c.busy);
        bus.SetFault(2, {Fault::Kind::Busy, c.busy});
        int reads = 0;
        EXPECT_EQ(Transact(*dev, ReadRequest(0x12), &reads).has_value(), c.accepted);
        EXPECT_EQ(reads, c.reads);
        // A fault is consumed by the transaction it hits, which lets each case set its own.
        EXPECT_EQ(bus.GetFault(2).kind, Fault::Kind::None) << "spent";
        EXPECT_TRUE(Transact(*dev, ReadRequest(0x12))) << "the next transaction is clean";
    }
}

TEST_F(Faults, SilentMouseStoresNothingAndLateOneAnswersLate) {
    bus.SetFault(2, {Fault::Kind::Silent, 0});
    const uint32_t t0 = clock.TickCount();
    EXPECT_FALSE(Transact(*dev, Request(0x02, {0x10}, 65)));
    // Each timed read advances the manual clock by its timeout, so a silent mouse costs exactly 50
    // reads of 30 ms.
    EXPECT_EQ(clock.TickCount() - t0, 1500u) << "fifty reads of 30 ms in virtual time";
    EXPECT_EQ(bus.GetFirmwareState(2)->reportRate, 1);

    bus.SetFault(2, {Fault::Kind::Late, 100});
    int reads = 0;
    const uint32_t t1 = clock.TickCount();
    EXPECT_TRUE(Transact(*dev, ReadRequest(0x12), &reads));
    // A 100 ms delay outlasts three 30 ms reads (90 ms); the fourth read gets the reply, and the
    // clock stops at 100.
    EXPECT_EQ(reads, 4) << "three 30 ms reads time out first";
    EXPECT_EQ(clock.TickCount() - t1, 100u);
}

TEST_F(Faults, DropTakesTheDeviceOffTheBusMidTransfer) {
    // The device answers two transactions and then leaves the bus, so the third write fails.
    bus.SetFault(2, {Fault::Kind::Drop, 2});
    EXPECT_TRUE(Transact(*dev, ReadRequest(0x10)));
    EXPECT_TRUE(Transact(*dev, ReadRequest(0x12)));
    EXPECT_EQ(dev->Write(ReadRequest(0x13)), -1);
    Bytes buf(33);
    EXPECT_EQ(dev->ReadTimeout(buf, 30), -1);
    // Dropping removes the device from the bus entirely, not just this handle, so it can be
    // plugged again.
    EXPECT_TRUE(bus.Enumerate().empty());
    EXPECT_FALSE(bus.IsPlugged(2, Connection::Wired));
    EXPECT_TRUE(bus.Plug(2, Connection::Wired)) << "plugging it in again works";
}

TEST(VirtualBus, HandlesFailCleanlyWithoutOutputReportsOrBus) {
    ManualClock clock;
    auto bus = std::make_unique<VirtualBus>(clock);
    bus->Plug(1, Connection::Wired);
    auto a = OpenInterface(*bus, 0x0001, kCommandUsagePage);
    auto input = OpenInterface(*bus, 0x0001, kMouseUsagePage);
    EXPECT_EQ(input->Write(ReadRequest(0x10)), -1) << "the mouse-input interface takes no output reports";
    // Destroying the bus first checks that handles still fail with -1 instead of touching it.
    bus.reset(); // handles may outlive the bus
    Bytes buf(33);
    EXPECT_EQ(a->Write(ReadRequest(0x10)), -1);
    EXPECT_EQ(a->ReadTimeout(buf, 10), -1);
}

// Two programs on one node: each reads every report the interface sends,
// its own replies and the other's, each exactly once and whole.
TEST(VirtualBus, EveryOpenHandleReceivesEveryReportCutNeverSplit) {
    ManualClock clock;
    VirtualBus bus(clock);
    bus.Plug(1, Connection::Wired);
    auto a = OpenInterface(bus, 0x0001, kCommandUsagePage);
    auto b = OpenInterface(bus, 0x0001, kCommandUsagePage);
    ASSERT_TRUE(a && b);

    auto reply = Transact(*a, ReadRequest(0x10));
    ASSERT_TRUE(reply);
    Bytes seen(65, 0);
    // The other handle receives the full 64-byte report; Transact returned only the first 33
    // bytes, so only those are compared.
    ASSERT_EQ(b->ReadTimeout(seen, 30), 64) << "the other handle hears the reply too";
    EXPECT_EQ(Bytes(seen.begin(), seen.begin() + 33), *reply);
    EXPECT_EQ(b->ReadTimeout(seen, 30), 0) << "once";

    // B's request must not take A's unread reply away, nor A's B's.
    ASSERT_GT(a->Write(ReadRequest(0x20)), 0);
    // Advances the virtual clock between the two writes so the requests are apart in time before
    // the reads.
    clock.Advance(5);
    ASSERT_GT(b->Write(ReadRequest(0x10)), 0);
    clock.Advance(5);
    Bytes first(33, 0);
    // Each handle keeps its own queue in arrival order, so A finds its 0x20 reply before B's 0x10.
    ASSERT_EQ(a->ReadTimeout(first, 30), 33);
    EXPECT_EQ(first[0], 0x20) << "A's own reply is still there";
    ASSERT_EQ(a->ReadTimeout(first, 30), 33);
    EXPECT_EQ(first[0], 0x10) << "then B's";

    // A reply read with a short buffer is cut; the rest never comes back as
    // a report of its own.
    ASSERT_EQ(b->ReadTimeout(first, 30), 33);
    ASSERT_EQ(b->ReadTimeout(first, 30), 33);
    ASSERT_GT(a->Write(ReadRequest(0x10)), 0);
    Bytes small(8, 0);
    // An 8-byte buffer receives only the first 8 bytes of the report, and the remainder is
    // discarded.
    EXPECT_EQ(a->ReadTimeout(small, 30), 8);
    EXPECT_EQ(small[0], 0x10);
    EXPECT_EQ(a->ReadTimeout(small, 30), 0) << "no second report made of the remainder";
}

} // namespace
} // namespace korvanel::sim
