// The firmware-update interface: CRC-protected records assembled into an image.

#include <gtest/gtest.h>

#include <string_view>

#include "sim/VirtualBus.h"
#include "tests/sim/Frames.h"

namespace korvanel::sim {
namespace {

using Bytes = std::vector<uint8_t>;
using test::ControlFrame;
using test::DataFrames;

// 0x4B37 is the standard CRC-16/MODBUS check value for the digits "123456789". The 18-byte cases
// match the offset at which a record's CRC sits in the frames below, and setting byte 0 to 1 moves
// the CRC from 0xE471 to 0x1820.
TEST(Crc16Modbus, KnownValues) {
    const std::string_view digits = "123456789";
    EXPECT_EQ(Crc16Modbus(Bytes(digits.begin(), digits.end())), 0x4B37);
    Bytes record(18, 0);
    EXPECT_EQ(Crc16Modbus(record), 0xE471);
    record[0] = 1;
    EXPECT_EQ(Crc16Modbus(record), 0x1820);
}

// Plugs model 1 through the receiver and opens the receiver's interface with usage page 0xFFEF and
// usage 0. A fresh bus means the image starts empty.
class FirmwareInterface : public ::testing::Test {
protected:
    void SetUp() override {
        bus.Plug(1, Connection::Receiver);
        for (const HidDeviceInfo& info : bus.Enumerate(0x1209, 0x0002)) {
            if (info.usagePage == 0xFFEF && info.usage == 0) {
                dev = bus.Open(info.path);
            }
        }
        ASSERT_NE(dev, nullptr);
    }
    // A transfer is a start control frame, the data frames, then an end control frame, and each
    // write must take all 64 bytes.
    void Flash(const std::vector<Bytes>& frames) {
        ASSERT_EQ(dev->Write(ControlFrame(0x02, 0x01)), 64);
        for (const Bytes& f : frames) {
            ASSERT_EQ(dev->Write(f), 64);
        }
        ASSERT_EQ(dev->Write(ControlFrame(0x06, 0x02)), 64);
    }
    static Bytes Image(size_t n) {
        Bytes image(n);
        for (size_t i = 0; i < n; ++i) {
            image[i] = static_cast<uint8_t>(i * 7 + 3);
        }
        return image;
    }
    ManualClock clock;
    VirtualBus bus{clock};
    std::unique_ptr<HidDevice> dev;
};

// Images are padded with 0xFF to whole 16-byte records: 50 bytes become (50+15)/16*16 = 64, 70
// become 80 and 1000 become 1008. Each accepted flash replaces the previous image.
TEST_F(FirmwareInterface, AssemblesImagesOfEveryTailLength) {
    for (size_t n : {48u, 50u, 70u, 96u, 1000u}) {
        SCOPED_TRACE(n);
        const Bytes image = Image(n);
        Flash(DataFrames(image));
        EXPECT_EQ(bus.GetUpdateStatus(1), FirmwareUpdater::Status::Accepted);
        Bytes expected = image;
        expected.resize((n + 15) / 16 * 16, 0xFF); // whole records, padded
        EXPECT_EQ(bus.GetFirmwareState(1)->firmwareImage, expected);
    }
}

// Going by the offsets below, a 64-byte frame holds a 4-byte head and three 20-byte records, with
// the CRC at record byte 18. The 144-byte image is therefore nine records in three frames, and one
// flipped bit in any of them rejects the whole transfer while the 96-byte image stays.
TEST_F(FirmwareInterface, BadRecordSpoilsTheTransferAndKeepsTheOldImage) {
    const Bytes good = Image(96);
    Flash(DataFrames(good));
    ASSERT_EQ(bus.GetUpdateStatus(1), FirmwareUpdater::Status::Accepted);

    struct Case {
        const char* what;
        size_t frame, byte;
        int record;
    };
    const Case cases[] = {{"image byte of record 4", 1, 4 + 20 + 5, 4},
                          {"CRC of record 0", 0, 4 + 18, 0},
                          {"record number of record 2", 0, 4 + 40, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto frames = DataFrames(Image(96 + 48));
        frames[c.frame][c.byte] ^= 0x01;
        Flash(frames);
        EXPECT_EQ(bus.GetUpdateStatus(1), FirmwareUpdater::Status::Rejected);
        EXPECT_EQ(bus.GetRejectedRecord(1), c.record);
        EXPECT_EQ(bus.GetFirmwareState(1)->firmwareImage, good);
    }
}

TEST_F(FirmwareInterface, FramesOutsideATransferAreIgnored) {
    for (const Bytes& f : DataFrames(Image(48))) {
        EXPECT_EQ(dev->Write(f), 64);
    }
    EXPECT_EQ(dev->Write(ControlFrame(0x06, 0x02)), 64);
    EXPECT_EQ(bus.GetUpdateStatus(1), FirmwareUpdater::Status::Idle);
    EXPECT_TRUE(bus.GetFirmwareState(1)->firmwareImage.empty());
}

// The drop fault lets three writes through: the start frame and two data frames. From the fourth
// write on, writes and reads return -1 and no image is stored.
TEST_F(FirmwareInterface, DropMidTransferFailsTheWritesAndKeepsTheOldImage) {
    bus.SetFault(1, {Fault::Kind::Drop, 3});
    const auto frames = DataFrames(Image(480));
    EXPECT_EQ(dev->Write(ControlFrame(0x02, 0x01)), 64);
    EXPECT_EQ(dev->Write(frames[0]), 64);
    EXPECT_EQ(dev->Write(frames[1]), 64);
    EXPECT_EQ(dev->Write(frames[2]), -1);
    Bytes buf(64);
    EXPECT_EQ(dev->ReadTimeout(buf, 1000), -1);
    EXPECT_TRUE(bus.GetFirmwareState(1)->firmwareImage.empty());
}

// The patterned image has no version head. With the six-byte head, bytes 4 and 5 give 0x0124, high
// byte first, and the state text prints that in hex digits as 124.
TEST_F(FirmwareInterface, ATestImageCarriesTheVersionTheMouseReportsAfterwards) {
    EXPECT_EQ(ImageFirmwareVersion(Image(48)), std::nullopt);
    Bytes image = Image(100);
    const uint8_t head[] = {'K', 'V', 'F', 'W', 0x01, 0x24};
    std::copy(std::begin(head), std::end(head), image.begin());
    EXPECT_EQ(ImageFirmwareVersion(image), 0x0124);
    Flash(DataFrames(image));
    ASSERT_EQ(bus.GetUpdateStatus(1), FirmwareUpdater::Status::Accepted);
    EXPECT_NE(FormatState(*bus.GetFirmwareState(1)).find("firmware_version=124\n"), std::string::npos);
}

} // namespace
} // namespace korvanel::sim
