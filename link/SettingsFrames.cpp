/*
 * Turns setting values into write frames, and read replies back into configuration values, byte by
 * byte. Each builder starts from WriteRequest with a command and a payload length, then fills
 * bytes from index 5 on. For each write/read pair shown, the read side finds the same fields one
 * byte earlier, from reply byte R. The shared encodings mirror each other: stage count and index
 * share a byte as two nibbles, colours go low byte first, brightness and speed share a byte, and
 * the sensor flag's two bits travel as bytes of 0 or 1.
 */
#include "link/SettingsFrames.h"

#include <cstdio>

#include "link/DpiCodec.h"

namespace korvanel {

namespace {

// Low byte first: 0x123456 goes out as 0x56, 0x34, 0x12, and bits above 23 are dropped.
void PutColour(ReportBuffer& b, std::size_t at, int colour) {
    b[at] = static_cast<uint8_t>(colour & 0xFF);
    b[at + 1] = static_cast<uint8_t>((colour >> 8) & 0xFF);
    b[at + 2] = static_cast<uint8_t>((colour >> 16) & 0xFF);
}

// Keeps the low 8 bits without saturating, so 300 becomes 44.
uint8_t Low(int v) {
    return static_cast<uint8_t>(v & 0xFF);
}

constexpr std::size_t R = reply::kPayload; // reply byte 4

} // namespace

ReportBuffer ReportRateFrame(int reportRate) {
    ReportBuffer b = WriteRequest(Command::SetReportRate, 1);
    b[5] = Low(reportRate);
    return b;
}

ReportBuffer DpiStagesFrame(int sensor, const DpiStagesSettings& s) {
    // The length byte has always said 37 although the stages fill 25 bytes;
    // the firmware reads the fixed layout.
    ReportBuffer b = WriteRequest(Command::SetDpiStages, 0x25);
    // Index in the high nibble, count in the low one: index 2 with count 4 gives 0x24. A value
    // over 15 spills into the other nibble.
    b[5] = static_cast<uint8_t>(((s.index << 4) | s.count) & 0xFF);
    for (int n = 0; n < kDpiStages; ++n) {
        const int reg = EncodeDpi(sensor, ClampDpi(sensor, s.dpi[n]));
        // Four bytes per stage from byte 6, so stage 5 fills bytes 26 to 29: X low, X high, then
        // the same two bytes again as Y.
        const std::size_t at = 6 + 4 * static_cast<std::size_t>(n);
        b[at] = Low(reg);
        b[at + 1] = Low(reg >> 8);
        b[at + 2] = Low(reg);
        b[at + 3] = Low(reg >> 8);
    }
    return b;
}

ReportBuffer DpiColoursFrame(const std::array<int, kDpiStages>& colours) {
    // Six colours of three bytes each make the 18 payload bytes; stage n starts at byte 5 + 3n.
    ReportBuffer b = WriteRequest(Command::SetDpiColours, 18);
    for (int n = 0; n < kDpiStages; ++n)
        PutColour(b, 5 + 3 * static_cast<std::size_t>(n), colours[n]);
    return b;
}

ReportBuffer LightModeFrame(const LightRecord& row) {
    // Brightness in the high nibble, speed in the low one: brightness 3 and speed 2 give 0x32,
    // which ParseLightModeReply splits back.
    const uint8_t levels = Low((row.brightness << 4) | row.speed);
    switch (row.mode) {
    case 0:
    case 4:
    case 5: {
        ReportBuffer b = WriteRequest(Command::SetLightMode, 2);
        b[5] = Low(row.mode);
        b[6] = levels;
        return b;
    }
    case 1: {
        ReportBuffer b = WriteRequest(Command::SetLightMode, 3);
        b[5] = 1;
        b[6] = levels;
        return b;
    }
    case 2: {
        ReportBuffer b = WriteRequest(Command::SetLightMode, 24);
        b[5] = 2;
        b[6] = levels;
        b[7] = 7;
        for (std::size_t k = 0; k < row.color_value.size(); ++k)
            PutColour(b, 8 + 3 * k, row.color_value[k]);
        return b;
    }
    case 3: {
        ReportBuffer b = WriteRequest(Command::SetLightMode, 5);
        b[5] = 3;
        b[6] = levels;
        // Mode 3 sends only the first colour, at byte 7.
        PutColour(b, 7, row.color_value[0]);
        return b;
    }
    default:
        return WriteRequest(Command::SetLightMode, 0);
    }
}

ReportBuffer AdvancedFrame(const AdvancedSettings& s) {
    ReportBuffer b = WriteRequest(Command::SetAdvancedSensor, 5);
    b[5] = Low(s.liftoffHeight);
    // Flag bit 8 goes out as byte 6 and bit 4 as byte 7, each as 0 or 1, and other bits are not
    // sent: flag 12 gives 1 and 1.
    b[6] = (s.sensorFlag & 8) ? 1 : 0;
    b[7] = (s.sensorFlag & 4) ? 1 : 0;
    return b;
}

ReportBuffer SleepFrame(const SleepSettings& s) {
    ReportBuffer b = WriteRequest(Command::SetSleepOptions, 4);
    b[5] = Low(s.sleepLight);
    b[6] = Low(s.moveWakeup);
    b[7] = Low(s.moveCloseLight);
    b[8] = Low(s.buttonRespondTime);
    return b;
}

ReportBuffer LightingResetFrame() {
    ReportBuffer b = WriteRequest(Command::LightingReset, 4);
    b[5] = 0x42;
    return b;
}

ReportBuffer FactoryResetFrame() {
    ReportBuffer b = WriteRequest(Command::FactoryReset, 1);
    b[5] = 0xFF;
    return b;
}

MouseInfo ParseMouseInfo(std::span<const uint8_t, kReportBufferSize> reply) {
    MouseInfo m;
    m.sensor = reply[info::kSensor];
    // The other fields are copied as they stand; only the rate capability byte is translated,
    // through ReportRateOptionCount.
    m.rateOptions = ReportRateOptionCount(reply[info::kRateCapability]);
    m.charging = reply[info::kCharging];
    m.battery = reply[info::kBatteryLevel];
    m.connected = reply[info::kConnected];
    return m;
}

std::vector<ConfigValue> ConfigValuesFromReply(Command command, int sensor,
                                               std::span<const uint8_t, kReportBufferSize> r) {
    std::vector<ConfigValue> out;
    switch (command) {
    case Command::ReadReportRate:
        // The single rate byte is stored under both keys.
        out.emplace_back("report_rate", r[R]);
        out.emplace_back("report_rate_wireless", r[R]);
        break;
    case Command::ReadDpiStages: {
        // Same nibble split as the write frame: 0x24 gives count 4 and index 2. The count is
        // stored twice.
        const int count = r[R] & 0x0F;
        out.emplace_back("dpi_flag", count);
        out.emplace_back("dpi_count", count);
        out.emplace_back("dpi_index", r[R] >> 4);
        for (int n = 0; n < kDpiStages; ++n) {
            // Stage 0 comes from its Y half, the others from their X half;
            // the host always writes both halves equal.
            const std::size_t at = n == 0 ? 7 : 5 + 4 * static_cast<std::size_t>(n);
            // Stage n's X half sits at 5 + 4n, so stage 1 reads bytes 9 and 10, low byte first;
            // stage 0 reads bytes 7 and 8.
            const int dpi = DecodeDpi(sensor, r[at] | (r[at + 1] << 8));
            if (dpi >= 50)
                out.emplace_back("dpi_group" + std::to_string(n) + "_value", dpi);
        }
        break;
    }
    case Command::ReadDpiColours:
        for (int n = 0; n < kDpiStages; ++n) {
            const std::size_t at = R + 3 * static_cast<std::size_t>(n);
            // Rebuilds each colour low byte first, the inverse of PutColour; stage n starts at
            // byte 4 + 3n.
            out.emplace_back("dpi_group" + std::to_string(n) + "_rgb",
                             r[at] + r[at + 1] * 256 + r[at + 2] * 65536);
        }
        break;
    case Command::ReadAdvancedSensor:
        out.emplace_back("liftoff_height", r[R]);
        // A byte equal to exactly 1 restores its flag bit, so bytes 1 and 0 give 8; any other byte
        // value counts as off.
        out.emplace_back("sensor_flag", (r[R + 1] == 1 ? 8 : 0) + (r[R + 2] == 1 ? 4 : 0));
        break;
    case Command::ReadSleepOptions:
        out.emplace_back("sleep_light", r[R]);
        out.emplace_back("move_wakeup", r[R + 1]);
        out.emplace_back("move_closelight", r[R + 2]);
        out.emplace_back("button_respondtime", r[R + 3]);
        break;
    default:
        break;
    }
    return out;
}

LightModeReply ParseLightModeReply(std::span<const uint8_t, kReportBufferSize> r) {
    // Mode from byte 4, then byte 5 split into brightness (high nibble) and speed (low nibble).
    return {r[R], r[R + 1] >> 4, r[R + 1] & 0x0F};
}

std::string ReceiverVersionText(std::span<const uint8_t, kReportBufferSize> r) {
    char text[16];
    // Byte 4 in hex without padding, byte 5 padded to two digits: 0x01 and 0x23 give 123, and 0x0A
    // and 0x05 give A05.
    std::snprintf(text, sizeof text, "%X%02X", static_cast<unsigned>(r[R]), static_cast<unsigned>(r[R + 1]));
    return text;
}

std::string ReleaseHex(int releaseNumber) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(releaseNumber));
    return text;
}

std::string ShortVersion(const std::string& v) {
    if (v.empty())
        return ".";
    // Short texts overlap: "0" shows as 0.0.
    const std::string tail = v.size() >= 2 ? v.substr(v.size() - 2) : v;
    return v.substr(0, 1) + "." + tail;
}

} // namespace korvanel
