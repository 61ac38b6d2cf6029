// DPI numbers against the sensor's register values, the range each sensor
// offers, and the grid a typed or slider value falls on. Everything is keyed
// by the sensor code of the device information (byte 10). Pure integer
// arithmetic; the read and write tables are deliberately not exact inverses
// for every sensor, because that is how the firmware counts.
#pragma once

#include <cstdint>
#include <string>

namespace korvanel {

struct SensorDpiRange {
    int minDpi = 50;
    int maxDpi = 26000;
    int sliderSteps = 520;
    // The slider's mode value; -1 leaves the slider's current mode.
    int sliderMode = -1;
    // What the slider shows at its two ends (not always the true maximum).
    std::string minText;
    std::string maxText;
};

SensorDpiRange DpiRangeOf(int sensor);

// Stage register value to DPI (the read side).
int DecodeDpi(int sensor, int reg);
// DPI to stage register value (the write side); v is already clamped.
int EncodeDpi(int sensor, int v);
// v limited to the sensor's range, as the write side sends it.
int ClampDpi(int sensor, int v);

// The slider position showing a DPI, and the DPI of a slider position (the
// position already includes the slider's mode value).
int SliderPosition(int sensor, int dpi);
int SliderDpi(int sensor, int position);
// A typed value moved onto the sensor's grid and limits.
int SnapDpi(int sensor, int typed);

// Number of report-rate choices from the capability byte (information byte 11).
int ReportRateOptionCount(uint8_t capability);

} // namespace korvanel
