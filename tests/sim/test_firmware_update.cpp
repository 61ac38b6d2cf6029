// The firmware-update interface: CRC-protected records assembled into an image.

#include <gtest/gtest.h>

#include <string_view>

#include "sim/VirtualBus.h"

namespace korvanel::sim {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(Crc16Modbus, KnownValues) {
    const std::string_view digits = "123456789";
    EXPECT_EQ(Crc16Modbus(Bytes(digits.begin(), digits.end())), 0x4B37);
    Bytes record(18, 0);
    EXPECT_EQ(Crc16Modbus(record), 0xE471);
    record[0] = 1;
    EXPECT_EQ(Crc16Modbus(record), 0x1820);
}

// Frames as the updating host writes them: 64 bytes, 0xFF where unused.
Bytes ControlFrame(uint8_t kind, uint8_t arg) {
    Bytes f(64, 0xFF);
    f[0] = 0x05;
    f[1] = 0x02;
    f[2] = kind;
    f[3] = 0x00;
    f[4] = arg;
    return f;
}

std::vector<Bytes> DataFrames(const Bytes& image) {
    std::vector<Bytes> frames;
    int record = 0;
    for (size_t at = 0; at < image.size(); at += 48) {
        const size_t chunk = std::min<size_t>(48, image.size() - at);
        const size_t records = (chunk + 15) / 16;
        Bytes f = ControlFrame(static_cast<uint8_t>(20 * records), 0xFF);
        for (size_t r = 0; r < records; ++r, ++record) {
            uint8_t* rec = f.data() + 4 + 20 * r;
            rec[0] = record & 0xFF;
            rec[1] = record >> 8;
            for (size_t i = 0; i < 16; ++i) {
                const size_t src = at + 16 * r + i;
                rec[2 + i] = src < image.size() ? image[src] : 0xFF;
            }
            uint16_t crc = 0xFFFF; // computed here independently of the device
            for (int i = 0; i < 18; ++i) {
                crc ^= rec[i];
                for (int b = 0; b < 8; ++b) {
                    crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
                }
            }
            rec[18] = crc & 0xFF;
            rec[19] = crc >> 8;
        }
        frames.push_back(f);
    }
    return frames;
}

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

} // namespace
} // namespace korvanel::sim
