// The key=value text of a mouse's stored settings: what `ctl state` prints
// and what the state folder keeps across restarts.

#include <gtest/gtest.h>

#include "sim/Firmware.h"

namespace korvanel::sim {
namespace {

// Starts from preset 2's defaults and changes one entry of each kind of line (plain numbers, DPI
// stages, colours, the key table, a filled and an emptied macro, a nine-byte image), so a round
// trip that loses any kind fails the equality check.
FirmwareState Changed() {
    FirmwareState s = Preset(2)->defaults;
    s.reportRate = 64;
    s.dpiCount = 4;
    s.dpiIndex = 3;
    s.dpiX[5] = 0x1234;
    s.dpiY[5] = 0x0101;
    s.dpiColour[2] = 0xFFA320;
    s.lightColour[6] = 0x102030;
    s.keyTable[64] = 0xAB;
    s.macros[0] = {0x30, 0x01, 0x00, 0x04};
    s.macros[20] = {};
    const std::string_view digits = "123456789";
    s.firmwareImage.assign(digits.begin(), digits.end());
    return s;
}

TEST(StateText, PersistedFormRestoresEverything) {
    const FirmwareState s = Changed();
    FirmwareState restored = Preset(2)->defaults;
    // Passing true writes the image bytes too, so the whole state, image included, must come back
    // equal.
    ASSERT_TRUE(ParseState(FormatState(s, true), restored));
    EXPECT_EQ(restored, s);

    // Without the image the summary stays, and reading it back leaves the
    // image alone.
    const std::string shown = FormatState(s);
    EXPECT_NE(shown.find("firmware_image_length=9\nfirmware_image_crc=4b37\n"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("firmware_image="), std::string::npos);
    EXPECT_NE(shown.find("macro_0=30010004\n"), std::string::npos);
    // 0x1234 is 4660, so DPI values are written in decimal while macro bytes are written as hex.
    EXPECT_NE(shown.find("dpi_stage5_x=4660\n"), std::string::npos);
    FirmwareState noImage = Preset(2)->defaults;
    ASSERT_TRUE(ParseState(shown, noImage));
    EXPECT_TRUE(noImage.firmwareImage.empty());
}

TEST(StateText, MalformedLinesAreRefused) {
    const char* bad[] = {
        "report_rate=256",    "report_rate=",        "report_rate=-1",   "dpi_colour0=16777216",
        "dpi_stage0_x=65536", "key_table=00",        "macro_21=00",      "macro_1=0g",
        "firmware_image=123", "no equals sign here", "light_colour1=1x",
    };
    // Each line is parsed alone into a fresh state, so each must be refused on its own merits.
    for (const char* line : bad) {
        FirmwareState s;
        EXPECT_FALSE(ParseState(line, s)) << line;
    }
    FirmwareState s;
    // Unknown keys, CRLF endings and blank lines are passed over, not refused.
    EXPECT_TRUE(ParseState("some_future_key=7\r\n\nreport_rate=8\r\n", s));
    EXPECT_EQ(s.reportRate, 8);
}

} // namespace
} // namespace korvanel::sim
