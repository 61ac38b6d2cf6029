// The settings of one profile as the pages show them, read in one go by
// the worker and handed to the window: a page is given values, it does not
// go and read the database itself.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "records/Records.h"

namespace korvanel {

class DeviceDatabase;

inline constexpr int kProfileDpiStages = 6;

struct ProfileSettings {
    int profile = 0; // 0: no profile is open; nothing else is meaningful then
    int reportRate = 0;
    int dpiCount = kProfileDpiStages;
    int dpiIndex = 0;
    std::array<int, kProfileDpiStages> dpi{};
    std::array<int, kProfileDpiStages> dpiColour{-1, -1, -1, -1, -1, -1}; // -1: no colour stored
    int liftOff = 0;
    std::string liftOffText; // as stored: only "2" is the high setting
    int sensorFlag = 0;
    std::optional<int> sleepLight;          // nothing: the key has no row
    std::optional<std::string> respondTime; // shown as stored
    int moveWakeup = 0;
    int moveCloseLight = 0;
    std::vector<LightRecord> lightRows; // read only when asked for
    // What the mouse said last, for the slider and the offered rates.
    int sensor = 0;
    int rateOptions = 4;
};

// Reads `profile`'s settings; the lighting rows only with `withLighting`.
// A profile of 0 or less gives the empty snapshot.
ProfileSettings ReadProfileSettings(DeviceDatabase& db, int profile, bool withLighting);

} // namespace korvanel
