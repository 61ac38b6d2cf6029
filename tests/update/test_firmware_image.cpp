// The firmware-update frames byte for byte, and the flash of an image over a
// scripted interface.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "update/FirmwareImage.h"

namespace korvanel {
namespace {

// The bytes are i*7+1 truncated to eight bits, so neighbouring records differ and a byte in the
// wrong place shows up.
std::vector<std::uint8_t> Image(std::size_t n) {
    std::vector<std::uint8_t> image(n);
    for (std::size_t i = 0; i < n; ++i)
        image[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return image;
}

TEST(FirmwareFrames, CrcExamples) {
    const std::string digits = "123456789";
    EXPECT_EQ(Crc16Modbus({reinterpret_cast<const std::uint8_t*>(digits.data()), digits.size()}), 0x4B37);
    // Eighteen zero bytes stand for the record-number-plus-data part that a record's CRC covers.
    // Setting record[0] to 1 makes it record number 1 with zero data.
    std::array<std::uint8_t, 18> record{};
    EXPECT_EQ(Crc16Modbus(record), 0xE471);
    record[0] = 0x01;
    EXPECT_EQ(Crc16Modbus(record), 0x1820);
    // In a frame the CRC goes low byte first.
    const auto frames = FirmwareDataFrames(std::vector<std::uint8_t>(48, 0));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][4 + 18], 0x71);
    EXPECT_EQ(frames[0][4 + 19], 0xE4);
    EXPECT_EQ(frames[0][24 + 18], 0x20);
    EXPECT_EQ(frames[0][24 + 19], 0x18);
}

// Each of the two frames is its six-byte head followed by 0xFF up to the full kFirmwareFrameSize.
TEST(FirmwareFrames, StartAndEndFrames) {
    FirmwareFrame start = FirmwareStartFrame(), end = FirmwareEndFrame();
    const std::uint8_t startHead[] = {0x05, 0x02, 0x02, 0x00, 0x01, 0xFF};
    const std::uint8_t endHead[] = {0x05, 0x02, 0x06, 0x00, 0x02, 0xFF};
    for (std::size_t i = 0; i < kFirmwareFrameSize; ++i) {
        EXPECT_EQ(start[i], i < 6 ? startHead[i] : 0xFF) << i;
        EXPECT_EQ(end[i], i < 6 ? endHead[i] : 0xFF) << i;
    }
}

// The frame layout these cases rely on: byte 2 holds 20 times the number of records in the frame,
// and records start at byte 4 with 20 bytes each. A record is a two-byte record number, low byte
// first, then 16 image bytes padded with 0xFF, then the CRC of those 18 bytes.
TEST(FirmwareFrames, LastFrameCarriesTheRecordsTheRestNeeds) {
    struct Case {
        std::size_t length;
        std::size_t frames;
        std::uint8_t lastLengthByte;
        std::size_t lastRecord;  // number of the last record written
        std::size_t imageInLast; // image bytes of the last record
    };
    // For example, 70 bytes need five records of 16, and the last holds 70 - 64 = 6 bytes. Three
    // records fill the first frame, so the second carries records 3 and 4 and its length byte is
    // 40. Likewise 102400 bytes give 6400 records: 2133 full frames and a 2134th with record 6399
    // alone.
    const Case cases[] = {
        {48, 1, 60, 2, 16},           {50, 2, 20, 3, 2}, {70, 2, 40, 4, 6}, {16, 1, 20, 0, 16},
        {102400, 2134, 20, 6399, 16},
    };
    for (const auto& c : cases) {
        const auto image = Image(c.length);
        const auto frames = FirmwareDataFrames(image);
        ASSERT_EQ(frames.size(), c.frames) << c.length;
        const FirmwareFrame& last = frames.back();
        EXPECT_EQ(last[2], c.lastLengthByte) << c.length;
        // The length byte over 20 is the record count, and one less is the slot of the last
        // record. For example, 40 gives slot 1 at offset 24.
        const std::size_t slot = c.lastLengthByte / 20 - 1;
        const std::uint8_t* r = last.data() + 4 + slot * 20;
        EXPECT_EQ(r[0] | (r[1] << 8), static_cast<int>(c.lastRecord)) << c.length;
        for (std::size_t i = 0; i < 16; ++i) {
            const std::size_t at = c.lastRecord * 16 + i;
            EXPECT_EQ(r[2 + i], i < c.imageInLast ? image[at] : 0xFF) << c.length << " byte " << i;
        }
        EXPECT_EQ(r[18] | (r[19] << 8), Crc16Modbus({r, 18})) << c.length;
        // Record slots the last frame does not use stay 0xFF.
        for (std::size_t i = 4 + (slot + 1) * 20; i < kFirmwareFrameSize; ++i)
            EXPECT_EQ(last[i], 0xFF) << c.length << " at " << i;
    }
}

TEST(FirmwareFrames, ImagesWhoseRecordNumbersWouldWrapAreRefused) {
    // At three records a frame, 21845 frames are 65535 records. One byte more yields no frames at
    // all, the same result as an empty image.
    EXPECT_TRUE(FirmwareDataFrames({}).empty());
    EXPECT_EQ(FirmwareDataFrames(std::vector<std::uint8_t>(kMaxFirmwareImage)).size(), 21845u);
    EXPECT_TRUE(FirmwareDataFrames(std::vector<std::uint8_t>(kMaxFirmwareImage + 1)).empty());
}

// A firmware interface that records what it is sent; writes fail from a
// chosen frame on, and it can answer a retried frame.
class ScriptedPort : public FirmwarePort {
public:
    // frame[2] is logged so the expected logs can tell the start frame (2), the data frames (20
    // per record) and the end frame (6) apart. writes is counted before the check, so with
    // failFrom 3 the first two writes succeed and every later one fails.
    bool Write(std::span<const std::uint8_t> frame) override {
        log.push_back("write " + std::to_string(frame[2]));
        ++writes;
        return failFrom < 0 || writes < failFrom;
    }
    // Returning 1 stands for an answer from the interface to a retried frame; 0 means no answer.
    int Read(std::span<std::uint8_t>, int timeoutMs) override {
        log.push_back("read " + std::to_string(timeoutMs));
        return answerRetries ? 1 : 0;
    }
    bool Pause(std::uint32_t ms) override {
        log.push_back("pause " + std::to_string(ms));
        return true;
    }
    std::vector<std::string> log;
    int writes = 0;
    int failFrom = -1; // 1-based write number that fails first; -1 never
    bool answerRetries = false;
};

// 154 bytes give ten records, so data frames of 60, 60, 60 and 20 sit between the start and end
// frames. Only the first two data frames are followed by a 10 ms pause. Progress is not reported
// per frame: four data frames yield three values ending at 100.
TEST(FirmwareFlash, FramesPausesAndProgressOfAWholeImage) {
    ScriptedPort port;
    std::vector<int> progress;
    const auto out = FlashImage(port, Image(48 * 3 + 10), [&](int p) { progress.push_back(p); });
    EXPECT_TRUE(out.Complete());
    EXPECT_EQ(out.framesTotal, 4u);
    EXPECT_EQ(port.log, (std::vector<std::string>{"write 2", "write 60", "pause 10", "write 60", "pause 10",
                                                  "write 60", "write 20", "write 6"}));
    EXPECT_EQ(progress, (std::vector<int>{40, 70, 100}));
}

// After a failed write the expected sequence is a 3 ms pause, one retry, a 5 ms pause, then a read
// with a 1000 ms timeout. The read gets no answer, so no further data is sent, only frame 0 counts
// as sent, and the end frame goes through the same retry path.
TEST(FirmwareFlash, AFailedDataFrameStopsTheDataButTheEndFrameFollows) {
    ScriptedPort port;
    port.failFrom = 3; // start, frame 0 go; frame 1 and its retry fail
    const auto out = FlashImage(port, Image(48 * 4));
    EXPECT_TRUE(out.started);
    EXPECT_EQ(out.framesSent, 1u);
    EXPECT_FALSE(out.Complete());
    EXPECT_EQ(port.log, (std::vector<std::string>{"write 2", "write 60", "pause 10", "write 60", "pause 3",
                                                  "write 60", "pause 5", "read 1000", "write 6", "pause 3",
                                                  "write 6", "pause 5", "read 1000"}));
}

// Every write fails here, yet the answered read after each retry lets the flash complete.
TEST(FirmwareFlash, ARetriedFrameCountsWhenTheInterfaceAnswers) {
    ScriptedPort port;
    port.failFrom = 1;
    port.answerRetries = true;
    EXPECT_TRUE(FlashImage(port, Image(16)).Complete());
}

// Neither an empty image nor one past kMaxFirmwareImage may touch the port, not even with a start
// frame.
TEST(FirmwareFlash, NothingIsStartedWithoutAnImage) {
    ScriptedPort port;
    EXPECT_FALSE(FlashImage(port, {}).started);
    EXPECT_FALSE(FlashImage(port, std::vector<std::uint8_t>(kMaxFirmwareImage + 16)).started);
    EXPECT_TRUE(port.log.empty());
}

} // namespace
} // namespace korvanel
