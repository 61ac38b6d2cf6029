/*
 * Checks the frame layer and the key tables that other code uses to build and check mouse reports.
 * The checksum is a byte sum over indices 5 to 31 only, and SealFrame stores it at index 32. Each
 * command code maps to a fixed frame length. Request builders fill a five-byte header. Key codes
 * map to usage values, with eight of them also mapping to modifier bits.
 */
#include <gtest/gtest.h>

#include "link/Frame.h"
#include "link/KeyCodes.h"

namespace korvanel {
namespace {

TEST(Frame, ChecksumCoversOnlyThePayload) {
    ReportBuffer b{};
    EXPECT_EQ(FrameChecksum(b), 0x00);
    for (std::size_t i = 5; i < 32; ++i)
        b[i] = 0xFF;
    // 6885 mod 256 is 229, which is 0xE5, so only the low byte of the sum is kept.
    EXPECT_EQ(FrameChecksum(b), 0xE5); // 27 * 255 = 6885

    // Header bytes and everything past the checksum stay outside the sum.
    ReportBuffer header = b;
    for (std::size_t i = 0; i < 5; ++i)
        header[i] = static_cast<uint8_t>(0x11 * (i + 1));
    header[40] = 0x77;
    EXPECT_EQ(FrameChecksum(header), 0xE5);

    SealFrame(header);
    // Index 32 lies outside the summed range 5 to 31, so a second seal gives the same 0xE5.
    EXPECT_EQ(header[32], 0xE5);
    SealFrame(header); // sealing twice must not feed the checksum into itself
    EXPECT_EQ(header[32], 0xE5);
}

TEST(Frame, WrittenLengthPerCommand) {
    const std::pair<uint8_t, std::size_t> cases[] = {
        {0x02, 65}, {0x03, 33}, {0x04, 65}, {0x05, 65}, {0x06, 65}, {0x07, 65}, {0x08, 33},
        {0x09, 33}, {0x0E, 33}, {0x0F, 33}, {0x10, 33}, {0x11, 33}, {0x17, 33}, {0x20, 33},
    };
    // Every listed command gets one of only two lengths, 65 or 33.
    for (auto [code, length] : cases)
        EXPECT_EQ(WrittenLength(code), length) << "command 0x" << std::hex << int(code);
}

TEST(Frame, RequestHeaders) {
    ReportBuffer read = ReadRequest(Command::ReadDpiStages);
    // A read request leaves bytes 3 and 4 zero, while this write request with argument 1 sets both
    // to 1.
    EXPECT_EQ(read[1], 0x13);
    EXPECT_EQ(read[3], 0x00);
    EXPECT_EQ(read[4], 0x00);
    ReportBuffer write = WriteRequest(Command::SetReportRate, 1);
    EXPECT_EQ(write[0], 0x00);
    EXPECT_EQ(write[1], 0x02);
    EXPECT_EQ(write[2], 0x00);
    EXPECT_EQ(write[3], 0x01);
    EXPECT_EQ(write[4], 0x01);
}

TEST(Frame, IdentifierStopsAtZeroByte) {
    ReportBuffer info{};
    info[4] = 'K', info[5] = '7', info[6] = 'W', info[7] = '1', info[8] = 'X';
    // The fifth byte 'X' is left out, so the identifier takes at most four bytes starting at index
    // 4.
    EXPECT_EQ(InfoIdentifier(info), "K7W1");
    info[6] = 0;
    EXPECT_EQ(InfoIdentifier(info), "K7");
}

TEST(KeyCodes, UsageTable) {
    const std::pair<int, int> cases[] = {
        {0x41, 0x04},
        {0x5A, 0x1D},
        {0x31, 0x1E},
        {0x39, 0x26},
        {0x30, 0x27},
        {0x0D, 0x28},
        {0x20, 0x2C},
        {0xDC, 0x31},
        {0x29A, 0x32},
        {0xBF, 0x38},
        {0x14, 0x39},
        {0x70, 0x3A},
        {0x7B, 0x45},
        {0x7C, 0x68},
        {0x87, 0x73},
        {0x2C, 0x46},
        {0x22, 0x4E},
        {0x27, 0x4F},
        {0x26, 0x52},
        {0x90, 0x53},
        {0x6C, 0x58},
        {0x61, 0x59},
        {0x69, 0x61},
        {0x60, 0x62},
        {0x6E, 0x63},
        {0xA2, 0xE0},
        {0x5B, 0xE3},
        {0x5C, 0xE7},
        {0x5D, 0x65},
        {0xFE, 0xAF},
        {0xE2, 0x64},
        {0x88, 0x88},
        {0x8B, 0x8B},
        {0x12D, 0xEC},
        {0x12E, 0xEB},
        // Unlisted codes, including ones next to the ranges, have no usage.
        {0x07, 0x00},
        {0x00, 0x00},
        {0x40, 0x00},
        {0x5E, 0x00},
        {0x8C, 0x00},
        {0x12F, 0x00},
    };
    // Any code missing from the table yields usage 0.
    for (auto [code, usage] : cases)
        EXPECT_EQ(KeyUsage(code), usage) << "code 0x" << std::hex << code;
}

TEST(KeyCodes, ModifierBitsFromKeyOrUsage) {
    const int keys[] = {0xA2, 0xA0, 0xA4, 0x5B, 0xA3, 0xA1, 0xA5, 0x5C};
    // Key i owns bit 1 << i, so keys[3] = 0x5B gives 0x08, and its usage value gives the same bit.
    for (int i = 0; i < 8; ++i) {
        const uint8_t bit = static_cast<uint8_t>(1u << i);
        EXPECT_EQ(ModifierBit(keys[i]), bit);
        EXPECT_EQ(ModifierBit(KeyUsage(keys[i])), bit);
        EXPECT_TRUE(IsModifierKey(keys[i]));
        EXPECT_FALSE(IsModifierKey(KeyUsage(keys[i]))); // usages are not key codes
    }
    EXPECT_EQ(ModifierBit(0x07), 0);
    EXPECT_EQ(ModifierBit(0x41), 0);
    EXPECT_FALSE(IsModifierKey(0x10)); // the generic shift is not one of the eight
}

} // namespace
} // namespace korvanel
