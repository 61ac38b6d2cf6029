// The settings commands as frames, and the read replies as configuration
// values. Pure: the values come in as integers (what the store holds), the
// frames go out unsealed (the transaction adds the checksum), so each byte
// can be checked against the firmware's layout without a device.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "link/Frame.h"
#include "records/Records.h"

namespace korvanel {

inline constexpr int kDpiStages = 6;

struct DpiStagesSettings {
    int index = 0;
    int count = 0;
    std::array<int, kDpiStages> dpi{}; // dpi_group0_value .. dpi_group5_value
};

struct AdvancedSettings {
    int liftoffHeight = 0;
    int sensorFlag = 0;
};

struct SleepSettings {
    int sleepLight = 0;
    int moveWakeup = 0;
    int moveCloseLight = 0;
    int buttonRespondTime = 0;
};

ReportBuffer ReportRateFrame(int reportRate);
// Stage values are clamped to the sensor's range, then encoded for it.
ReportBuffer DpiStagesFrame(int sensor, const DpiStagesSettings& s);
ReportBuffer DpiColoursFrame(const std::array<int, kDpiStages>& colours);
// The frame for the row's mode; an unknown mode gives an empty payload.
ReportBuffer LightModeFrame(const LightRecord& row);
ReportBuffer AdvancedFrame(const AdvancedSettings& s);
ReportBuffer SleepFrame(const SleepSettings& s);
ReportBuffer LightingResetFrame();
ReportBuffer FactoryResetFrame();

// ---- read side

// Facts of the device-information block (reply of 0x10).
struct MouseInfo {
    int sensor = 0;
    int rateOptions = 4;
    int charging = 0;
    int battery = 0;
    int connected = 0;
};
MouseInfo ParseMouseInfo(std::span<const uint8_t, kReportBufferSize> reply);

using ConfigValue = std::pair<std::string, int>;

// The configuration values an accepted reply of a read command carries, in
// the order they are stored. 0x15 (light mode) and 0x20 (version) are not
// configuration values and give nothing here; a stage whose DPI decodes
// below 50 is left out so the stored value stays.
std::vector<ConfigValue> ConfigValuesFromReply(Command command, int sensor,
                                               std::span<const uint8_t, kReportBufferSize> reply);

struct LightModeReply {
    int mode = 0;
    int brightness = 0;
    int speed = 0;
};
LightModeReply ParseLightModeReply(std::span<const uint8_t, kReportBufferSize> reply);

// "%X%02X" of reply bytes 4 and 5 of 0x20.
std::string ReceiverVersionText(std::span<const uint8_t, kReportBufferSize> reply);
// "1.23" from "123": the first character, a dot, the last two characters.
// A release number as the version texts write it: "%X" ("102" for 0x0102).
std::string ReleaseHex(int releaseNumber);
std::string ShortVersion(const std::string& versionText);

} // namespace korvanel
