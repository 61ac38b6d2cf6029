// The mouse firmware seen through its command interface, byte for byte.

#include <gtest/gtest.h>

#include "sim/VirtualBus.h"
#include "tests/sim/Frames.h"

namespace korvanel::sim {
namespace {

using test::ReadRequest;
using test::Request;
using test::Transact;
using Bytes = std::vector<uint8_t>;

// Each test gets its own manual clock and virtual bus, so firmware state written by one test never
// reaches another; SetUp leaves `dev` open on model 1's command interface over the cable.
class CommandInterface : public ::testing::Test {
protected:
    void SetUp() override { OpenCommand(1, Connection::Wired); }

    // Keeps the last enumerated interface on the command usage page. Calling it again replaces
    // `dev` but leaves earlier models plugged. A failing ASSERT here only leaves this helper, so
    // the caller goes on with whatever `dev` holds.
    void OpenCommand(int type, Connection c) {
        ASSERT_TRUE(bus.Plug(type, c));
        const auto id = bus.GetDefinition(type)->Identity(c);
        for (const HidDeviceInfo& info : bus.Enumerate(id.vendorId, id.productId)) {
            if (info.usagePage == kCommandUsagePage) {
                dev = bus.Open(info.path);
            }
        }
        ASSERT_NE(dev, nullptr);
    }

    // After recording the failure it returns 33 zero bytes, so callers that index into or slice
    // the reply never touch an empty vector.
    Bytes Read(uint8_t command) {
        auto reply = Transact(*dev, ReadRequest(command));
        EXPECT_TRUE(reply) << "no reply to read command " << int(command);
        return reply.value_or(Bytes(33, 0));
    }

    // There is no bounds check, so `from + count` must stay within `b.size()`.
    Bytes Slice(const Bytes& b, size_t from, size_t count) {
        return Bytes(b.begin() + from, b.begin() + from + count);
    }

    // Declared before `bus`, which takes it by reference: members are built in declaration order,
    // so the clock exists when the bus is constructed.
    ManualClock clock;
    VirtualBus bus{clock};
    std::unique_ptr<HidDevice> dev;
};

// Byte 0 of an ack echoes byte 1 of the request, and a read reply starts with the read command.
// The cases run in order on one device, so the one-colour light write meets the list written just
// before it, and its reply keeps that list's third byte, 7.
TEST_F(CommandInterface, EachSettingReadsBackAsWritten) {
    struct Case {
        const char* what;
        Bytes request;
        uint8_t read;
        size_t from;
        Bytes expected; // reply bytes from `from`
    };
    const Case cases[] = {
        {"report rate", Request(0x02, {0x40}, 65), 0x12, 4, {0x40}},
        {"dpi stages",
         Request(0x03, {0x24, 0x10, 0x00, 0x10, 0x00, 0x20, 0x00, 0x20, 0x00, 0xE8, 0x00, 0xE8, 0x00}, 33,
                 0x01, 0x25),
         0x13,
         4,
         {0x24, 0x10, 0x00, 0x10, 0x00, 0x20, 0x00, 0x20, 0x00, 0xE8, 0x00, 0xE8, 0x00, 0, 0, 0, 0}},
        {"dpi colours",
         Request(0x04, {0xFF, 0x00, 0x00, 0xFF, 0xA3, 0x20}, 65, 0x01, 0x12),
         0x14,
         4,
         {0xFF, 0x00, 0x00, 0xFF, 0xA3, 0x20, 0, 0, 0}},
        {"light mode with colour list",
         Request(0x05,
                 {2, 0x32, 7, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}, 65),
         0x15,
         4,
         {2, 0x32, 7, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
        {"light mode with one colour",
         Request(0x05, {3, 0x51, 0xAA, 0xBB, 0xCC}, 65),
         0x15,
         4,
         {3, 0x51, 7, 0xAA, 0xBB, 0xCC}},
        {"sensor parameters", Request(0x06, {3, 1, 0, 0, 0}, 65), 0x16, 4, {3, 1, 0}},
        {"sleep and wake", Request(0x07, {5, 0, 1, 12}, 65), 0x17, 4, {5, 0, 1, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto ack = Transact(*dev, c.request);
        ASSERT_TRUE(ack);
        EXPECT_EQ((*ack)[0], c.request[1]);
        const Bytes reply = Read(c.read);
        EXPECT_EQ(reply[0], c.read);
        EXPECT_EQ(Slice(reply, c.from, c.expected.size()), c.expected);
    }
    // Checked after every case, so the later light write wins: lightMode is 3, colour 0 becomes AA
    // BB CC stored first byte lowest as 0xCCBBAA, and colour 1 keeps bytes 4, 5, 6 of the list as
    // 0x060504. In the same way, dpi colour 1 from FF A3 20 is 0x20A3FF = 2139135, and dpiX[2] is
    // the 0xE8 = 232 of the stage write.
    const FirmwareState s = *bus.GetFirmwareState(1);
    EXPECT_EQ(s.reportRate, 0x40);
    EXPECT_EQ(s.dpiIndex, 2);
    EXPECT_EQ(s.dpiCount, 4);
    EXPECT_EQ(s.dpiX[2], 232);
    EXPECT_EQ(s.dpiColour[1], 2139135u);
    EXPECT_EQ(s.lightMode, 3);
    EXPECT_EQ(s.lightColour[0], 0xCCBBAAu);
    EXPECT_EQ(s.lightColour[1], 0x060504u) << "one-colour mode leaves the rest of the list";
    EXPECT_EQ(s.buttonRespondTime, 12);
}

// The first case reads model 1 as opened by SetUp; each other case plugs its model and reopens
// `dev`. Bytes 4 to 7 of the block hold the four-character id.
TEST_F(CommandInterface, InformationBlockDescribesEachPreset) {
    struct Case {
        int type;
        Connection via;
        const char* id;
        uint8_t sensor, rates, level;
    };
    const Case cases[] = {{1, Connection::Wired, "K7W1", 0x11, 0x40, 80},
                          {2, Connection::Receiver, "K5W1", 0x19, 0x20, 60},
                          {3, Connection::Wired, "K3C1", 0x26, 0x00, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        if (c.type != 1) {
            OpenCommand(c.type, c.via);
        }
        const Bytes info = Read(0x10);
        EXPECT_EQ(std::string(info.begin() + 4, info.begin() + 8), c.id);
        EXPECT_EQ(info[10], c.sensor);
        EXPECT_EQ(info[11], c.rates);
        EXPECT_EQ(info[12], 0) << "not charging";
        EXPECT_EQ(info[13], c.level);
        EXPECT_EQ(info[14], 1) << "connected";
    }
}

// With a manual clock the reply is not there on a zero-timeout read. The 30 ms read returns once
// the reply is due and moves the clock by exactly one tick, not by the whole timeout. Byte 1 is
// where the bad-checksum test finds its status.
TEST_F(CommandInterface, RepliesComeAboutOneMillisecondAfterTheRequest) {
    const uint32_t start = clock.TickCount();
    ASSERT_GT(dev->Write(ReadRequest(0x12)), 0);
    Bytes buf(33);
    EXPECT_EQ(dev->ReadTimeout(buf, 0), 0) << "not there at once";
    EXPECT_EQ(dev->ReadTimeout(buf, 30), 33);
    EXPECT_EQ(clock.TickCount() - start, 1u);
    EXPECT_EQ(buf[0], 0x12);
    EXPECT_EQ(buf[1], 0x00);
}

// Byte 32 is the checksum, built in the key-table test as the low byte of the sum of bytes 5 to
// 31. Flipping its low bit makes the check fail, but the device still answers with a status.
TEST_F(CommandInterface, BadChecksumOrUnknownCommandIsRefusedAndStoresNothing) {
    const FirmwareState before = *bus.GetFirmwareState(1);
    Bytes bad = Request(0x02, {0x08}, 65);
    bad[32] ^= 0x01;
    ASSERT_GT(dev->Write(bad), 0);
    Bytes buf(65);
    ASSERT_GT(dev->ReadTimeout(buf, 30), 0);
    EXPECT_EQ(buf[1], kStatusBadChecksum);

    EXPECT_FALSE(Transact(*dev, Request(0x55, {1})));
    EXPECT_EQ(*bus.GetFirmwareState(1), before);
}

// The payload 0x80 to 0x9A sums to 27 × 128 + 351 = 3807, so byte 32 gets its low byte, 0xDF; all
// 27 bytes are stored even though the length byte says 15.
TEST_F(CommandInterface, KeyTableTakesTheWholePayloadOfEachPage) {
    // The host sends nine slots with a length byte of 15.
    Bytes frame = Request(0x09, {}, 33, 0x01, 15);
    for (int i = 0; i < 27; ++i) {
        frame[5 + i] = static_cast<uint8_t>(0x80 + i);
    }
    unsigned sum = 0;
    for (int i = 5; i < 32; ++i) {
        sum += frame[i];
    }
    frame[32] = static_cast<uint8_t>(sum);
    ASSERT_TRUE(Transact(*dev, frame));

    const FirmwareState s = *bus.GetFirmwareState(1);
    for (int i = 0; i < 27; ++i) {
        EXPECT_EQ(s.keyTable[i], 0x80 + i) << "byte " << i;
    }
    EXPECT_EQ(s.keyTable[27], 0) << "slots beyond the frame keep their value";
}

TEST_F(CommandInterface, MacroDataArrivesInOneFrameOrInPages) {
    // press A, 50 ms, release A, bound to slot 3
    ASSERT_TRUE(Transact(*dev, Request(0x08, {3, 0x30, 0x32, 0x00, 0x04, 0xB0, 0x01, 0x00, 0x04})));
    // The one-frame form stores the eight bytes after the slot number, under slot 3.
    EXPECT_EQ(bus.GetFirmwareState(1)->macros.at(3), (Bytes{0x30, 0x32, 0x00, 0x04, 0xB0, 0x01, 0x00, 0x04}));

    // Seven events to slot 5: 29 bytes, two pages of 27 and 2.
    Bytes block{5};
    for (int e = 0; e < 7; ++e) {
        block.insert(block.end(),
                     {static_cast<uint8_t>(e % 2 ? 0xB0 : 0x30), 1, 0, static_cast<uint8_t>(4 + e)});
    }
    // Copies `len` bytes of the block, starting at `from`, into frame bytes 5 onward, then sets
    // byte 32 to the low byte of the sum of bytes 5 to 31, the same checksum the key-table test
    // uses.
    auto page = [&](uint8_t pageByte, size_t from, size_t len) {
        Bytes f = Request(0x08, {}, 33, pageByte, static_cast<uint8_t>(len));
        std::copy_n(block.begin() + from, len, f.begin() + 5);
        unsigned sum = 0;
        for (int i = 5; i < 32; ++i) {
            sum += f[i];
        }
        f[32] = static_cast<uint8_t>(sum);
        return f;
    };
    ASSERT_TRUE(Transact(*dev, page(0x02, 0, 27)));
    EXPECT_EQ(bus.GetFirmwareState(1)->macros.count(5), 0u) << "stored only when complete";
    ASSERT_TRUE(Transact(*dev, page(0x12, 27, 2)));
    // The slot byte is not part of the macro: what is stored is the 28 event bytes after it.
    EXPECT_EQ(bus.GetFirmwareState(1)->macros.at(5), Bytes(block.begin() + 1, block.end()));

    // A second page without its first is refused and stores nothing.
    block[0] = 6;
    // Sent after the previous paged transfer has completed, this last page has no first page
    // before it.
    EXPECT_FALSE(Transact(*dev, page(0x12, 27, 2)));
    EXPECT_EQ(bus.GetFirmwareState(1)->macros.count(6), 0u);
}

// The state is changed through the bus rather than by commands, so only the two resets are under
// test. The lighting reset restores lightMode alone, and the full reset makes the state equal the
// model's defaults except for the firmware image set here.
TEST_F(CommandInterface, ResetsRestoreDefaultsButKeepTheFirmwareImage) {
    FirmwareState changed = *bus.GetFirmwareState(1);
    changed.reportRate = 8;
    changed.lightMode = 2;
    changed.macros[1] = {0x30, 1, 0, 4};
    changed.firmwareImage = {1, 2, 3};
    bus.SetFirmwareState(1, changed);
    const FirmwareState defaults = bus.GetDefinition(1)->defaults;

    ASSERT_TRUE(Transact(*dev, Request(0x0E, {0x42, 0, 0, 0})));
    EXPECT_EQ(bus.GetFirmwareState(1)->lightMode, defaults.lightMode);
    EXPECT_EQ(bus.GetFirmwareState(1)->reportRate, 8) << "lighting reset touches only lighting";

    ASSERT_TRUE(Transact(*dev, Request(0x0F, {0xFF})));
    FirmwareState expected = defaults;
    expected.firmwareImage = {1, 2, 3};
    EXPECT_EQ(*bus.GetFirmwareState(1), expected);
}

TEST_F(CommandInterface, ReceiverVersionAnswersInTwoBytes) {
    const Bytes reply = Read(0x20);
    EXPECT_EQ(reply[4], 0x01);
    EXPECT_EQ(reply[5], 0x23);
}

} // namespace
} // namespace korvanel::sim
