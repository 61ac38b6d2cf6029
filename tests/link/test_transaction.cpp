// The write-then-poll exchange and the choice of the interface commands go to.
#include <gtest/gtest.h>

#include "FakeHid.h"
#include "link/DeviceManager.h"

namespace korvanel {
namespace {

using test::Bytes;
using test::FakeBackend;
using test::Reply;

class Transaction : public ::testing::Test {
protected:
    Transaction() : bus(clock), devices(bus, clock) { test::RegisterCatalogue(devices); }

    // Discovers the bus and makes `type` the current model.
    void Discover(int type) {
        devices.CloseAll();
        devices.EnumerateDevices();
        devices.SetOpen(true);
        devices.SetCurrentDeviceType(type);
    }

    // A request for an existing command with a recognisable payload.
    static ReportBuffer Request(Command c) {
        ReportBuffer b = WriteRequest(c, 2);
        b[5] = 0x40;
        b[6] = 0x02;
        return b;
    }

    ManualClock clock;
    FakeBackend bus;
    DeviceManager devices;
};

TEST_F(Transaction, AcceptsTheFirstReplyWithStatusZero) {
    auto cable = test::AddMouse(bus, 0x0001, "K7W1");
    Discover(1);

    // A busy report, then the answer: only the second one counts.
    cable->Queue(Reply(0x03, 0x01, {0xAA}));
    cable->Queue(Reply(0x03, 0x00, {0x55, 0x66}));
    ReportBuffer b = Request(Command::SetDpiStages);
    ASSERT_TRUE(devices.Transact(b, 33));
    EXPECT_EQ(b[0], 0x03);
    EXPECT_EQ(b[1], 0x00);
    EXPECT_EQ(b[4], 0x55);
    EXPECT_EQ(b[5], 0x66);

    const Bytes& written = cable->writes.back();
    ASSERT_EQ(written.size(), 33u);
    EXPECT_EQ(written[1], 0x03);
    EXPECT_EQ(written[32], 0x42); // checksum of the payload 0x40 + 0x02
}

TEST_F(Transaction, BusyFiftyTimesFailsAfterTheFiftiethRead) {
    auto cable = test::AddMouse(bus, 0x0001, "K7W1");
    Discover(1);
    for (int i = 0; i < 60; ++i)
        cable->Queue(Reply(0x02, 0x01, {static_cast<uint8_t>(i)}));
    const int readsBefore = cable->ReadCount();

    ReportBuffer b = Request(Command::SetReportRate);
    EXPECT_FALSE(devices.Transact(b, 65));
    EXPECT_EQ(cable->ReadCount() - readsBefore, 50);
    // Copy-back: the caller sees the last report read, busy as it was.
    EXPECT_EQ(b[1], 0x01);
    EXPECT_EQ(b[4], 49);
    EXPECT_EQ(cable->writes.back().size(), 65u);
}

TEST_F(Transaction, SilentDeviceCostsFiftyReadTimeouts) {
    test::AddMouse(bus, 0x0001, "K7W1");
    Discover(1);
    const uint32_t start = clock.TickCount();
    ReportBuffer b = Request(Command::SetDpiStages);
    EXPECT_FALSE(devices.Transact(b, 33));
    EXPECT_EQ(clock.TickCount() - start, 50u * 30u);
    // Nothing was read: the buffer still holds the request with its checksum.
    EXPECT_EQ(b[1], 0x03);
    EXPECT_EQ(b[32], 0x42);
}

// Only a report naming the request's command with status 0 is its reply.
// What the devices send unasked waits for the idle turn; anything else
// (a late reply to an earlier request, a busy status) is dropped.
TEST_F(Transaction, TheReplyIsTheReportOfTheRequestsCommand) {
    struct Case {
        const char* what;
        Command request;
        std::vector<Bytes> reads;
        bool answered;
        uint8_t payload;               // reply byte 4 after an answer
        std::vector<uint8_t> setAside; // codes of the unsolicited reports kept, in order
    };
    const Case cases[] = {
        {"mouse left during a set", Command::SetDpiStages, {Reply(0xC0, 0x00)}, false, 0, {0xC0}},
        {"connection report before the reply",
         Command::SetDpiStages,
         {Reply(0xC0, 0x01, {0x50}), Reply(0x03, 0x00, {0x77})},
         true,
         0x77,
         {0xC0}},
        {"DPI button before the reply",
         Command::ReadReportRate,
         {Reply(0xC2, 0x31), Reply(0x12, 0x00, {0x04})},
         true,
         0x04,
         {0xC2}},
        {"late reply of the stage read",
         Command::ReadDpiColours,
         {Reply(0x13, 0x00, {0x36, 0x0B}), Reply(0x14, 0x00, {0xFF, 0x00, 0x00})},
         true,
         0xFF,
         {}},
        {"only a late reply of another command",
         Command::ReadDpiColours,
         {Reply(0x13, 0x00, {0x36})},
         false,
         0,
         {}},
        {"busy, then unasked, then the reply",
         Command::SetReportRate,
         {Reply(0x02, 0x01), Reply(0xC2, 0x21), Reply(0x02, 0x00, {0x01})},
         true,
         0x01,
         {0xC2}},
    };
    auto cable = test::AddMouse(bus, 0x0001, "K7W1");
    for (const Case& c : cases) {
        Discover(1); // a fresh pass also forgets what earlier cases set aside
        for (const Bytes& r : c.reads)
            cable->Queue(r);
        ReportBuffer b = Request(c.request);
        EXPECT_EQ(devices.Transact(b, WrittenLength(c.request)), c.answered) << c.what;
        if (c.answered) {
            EXPECT_EQ(b[0], static_cast<uint8_t>(c.request)) << c.what;
            EXPECT_EQ(b[4], c.payload) << c.what;
        }
        std::vector<uint8_t> kept;
        while (auto r = devices.TakeUnsolicited()) {
            EXPECT_EQ(r->handle, devices.ActiveDevice()) << c.what;
            kept.push_back(r->report[0]);
        }
        EXPECT_EQ(kept, c.setAside) << c.what;
    }
}

TEST_F(Transaction, InformationQueryTakesOnlyTheInformationBlock) {
    auto cable = test::AddMouse(bus, 0x0001, "K7W1"); // answers 0x10 behind what is queued
    Discover(1);
    HidHandle* handle = devices.ActiveDevice();
    ASSERT_NE(handle, nullptr);
    cable->Queue(Reply(0xC2, 0x31));
    cable->Queue(Reply(0x12, 0x00, {0x04}));
    ReportBuffer info{};
    ASSERT_TRUE(devices.QueryDeviceInfo(info, *handle));
    EXPECT_EQ(info[0], 0x10);
    EXPECT_EQ(InfoIdentifier(info), "K7W1");
    auto kept = devices.TakeUnsolicited();
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->report[0], 0xC2);
    EXPECT_FALSE(devices.TakeUnsolicited().has_value());
}

TEST_F(Transaction, ReadErrorsAreSkippedLikeTimeouts) {
    auto cable = test::AddMouse(bus, 0x0001, "K7W1");
    Discover(1);
    cable->Queue(Bytes{}); // read error
    cable->Queue(Reply(0x12, 0x00, {0x04}));
    ReportBuffer b = ReadRequest(Command::ReadReportRate);
    EXPECT_TRUE(devices.Transact(b, 33));
    EXPECT_EQ(b[4], 0x04);
}

TEST_F(Transaction, FailsWithoutWritingWhenNothingCanTakeTheCommand) {
    auto cable = test::AddMouse(bus, 0x0001, "K7W1");
    ReportBuffer b = Request(Command::SetDpiStages);

    // The list was never opened.
    EXPECT_FALSE(devices.Transact(b, 33));

    // The current model has no interface.
    Discover(3);
    const int writes = cable->WriteCount();
    EXPECT_FALSE(devices.Transact(b, 33));
    EXPECT_EQ(devices.ActiveDevice(), nullptr);

    // A length the firmware does not know.
    devices.SetCurrentDeviceType(1);
    EXPECT_FALSE(devices.Transact(b, 40));
    EXPECT_EQ(cable->WriteCount(), writes);
}

TEST_F(Transaction, FailedWriteFailsAtOnceAndLeavesTheSealedRequest) {
    auto cable = test::AddMouse(bus, 0x0001, "K7W1");
    Discover(1);
    const int reads = cable->ReadCount();
    for (int result : {-1, 0}) {
        cable->writeResult = result;
        ReportBuffer b = Request(Command::SetDpiStages);
        EXPECT_FALSE(devices.Transact(b, 33));
        EXPECT_EQ(b[32], 0x42);
    }
    EXPECT_EQ(cable->ReadCount(), reads);
}

TEST_F(Transaction, CableWinsOverTheReceiverOfTheSameModel) {
    auto receiver = test::AddMouse(bus, 0x0002, "K7W1");
    auto cable = test::AddMouse(bus, 0x0001, "K7W1");
    Discover(0);
    // The cable pass leaves the receiver unidentified, so identify it the way
    // a connection report would before choosing.
    devices.WithRecords([](auto& records) {
        for (auto& r : records)
            r->deviceType = 1;
    });
    devices.SetCurrentDeviceType(1);
    auto ids = devices.ActiveDeviceIds();
    ASSERT_TRUE(ids.has_value());
    EXPECT_EQ(ids->second, 0x0001);

    const int receiverWrites = receiver->WriteCount();
    cable->Queue(Reply(0x12, 0x00));
    ReportBuffer b = ReadRequest(Command::ReadReportRate);
    EXPECT_TRUE(devices.Transact(b, 33));
    EXPECT_EQ(receiver->WriteCount(), receiverWrites);
}

TEST_F(Transaction, ReceiverIsUsedOnlyWhileItsMouseIsConnected) {
    auto receiver = test::AddMouse(bus, 0x0002, "K7W1");
    Discover(1);
    ASSERT_NE(devices.ActiveDevice(), nullptr);

    devices.SetState(1, kConnectionWireless, kStateReceiverOnly);
    devices.ClearActive();
    EXPECT_EQ(devices.ActiveDevice(), nullptr);
    const int writes = receiver->WriteCount();
    ReportBuffer b = ReadRequest(Command::ReadReportRate);
    EXPECT_FALSE(devices.Transact(b, 33));
    EXPECT_EQ(receiver->WriteCount(), writes);

    // Finding none is not remembered: once the mouse is back, the next
    // command goes to the receiver again.
    devices.SetState(1, kConnectionWireless, kStateConnected);
    EXPECT_NE(devices.ActiveDevice(), nullptr);
}

TEST_F(Transaction, InterruptStopsThePollingBetweenReads) {
    auto cable = test::AddMouse(bus, 0x0001, "K7W1");
    Discover(1);
    const int before = cable->ReadCount();
    devices.SetInterruptCheck([&] { return cable->ReadCount() - before >= 3; });
    ReportBuffer b = ReadRequest(Command::ReadReportRate);
    EXPECT_FALSE(devices.Transact(b, 33));
    EXPECT_EQ(cable->ReadCount() - before, 3);
    EXPECT_FALSE(devices.Pause(500));
    devices.SetInterruptCheck({});
}

TEST_F(Transaction, IdleReadGivesWayToAQueuedTask) {
    auto cable = test::AddMouse(bus, 0x0001, "K7W1");
    Discover(1);
    HidHandle* handle = devices.ActiveDevice();
    ASSERT_NE(handle, nullptr);
    std::array<uint8_t, 65> buffer{};

    // Nothing arrives: the whole time-out passes, in slices.
    int reads = cable->ReadCount();
    uint32_t start = clock.TickCount();
    EXPECT_EQ(devices.ReadInterruptible(*handle, buffer, 100), 0);
    EXPECT_EQ(clock.TickCount() - start, 100u);
    EXPECT_EQ(cable->ReadCount() - reads, 10);

    // A task shows up after the second slice: the read ends there.
    reads = cable->ReadCount();
    EXPECT_EQ(
        devices.ReadInterruptible(*handle, buffer, 100, [&] { return cable->ReadCount() - reads >= 2; }), 0);
    EXPECT_EQ(cable->ReadCount() - reads, 2);

    // A report ends it as well, and is delivered.
    cable->Queue(Reply(0xC2, 0x31));
    EXPECT_GT(devices.ReadInterruptible(*handle, buffer, 100), 0);
    EXPECT_EQ(buffer[0], 0xC2);
}

} // namespace
} // namespace korvanel
