#include "link/DpiCodec.h"

#include <algorithm>

#include "platform/NumberText.h"

namespace korvanel {

SensorDpiRange DpiRangeOf(int sensor) {
    switch (sensor) {
    case 0x04:
        return {100, 8000, 47, -1, "100", "8000"};
    case 0x05:
        return {50, 12000, 183, -1, "50", "12000"};
    case 0x10:
    case 0x12:
        return {100, 4800, 48, -1, "100", "4800"};
    case 0x11:
        return {50, 24000, 232, -1, "50", "24000"};
    case 0x19:
        return {100, 30000, 174, -1, "100", "30000"};
    case 0x25:
        return {100, 10000, 60, -1, "100", "10000"};
    case 0x26:
        return {200, 10000, 59, -1, "200", "10000"};
    case 0x35:
        return {100, 16000, 160, -1, "100", "16000"};
    case 0x80:
        return {100, 26000, 2600, -1, "100", "26000"};
    case 0x95:
        return {100, 26000, 520, 2, "100", "26000"};
    case 0x96:
        // The slider is labelled for the old top value although the sensor
        // takes more.
        return {100, 38000, 640, 2, "100", "32000"};
    default:
        return {50, 26000, 520, -1, "50", "26000"};
    }
}

namespace {

// Slider and typed values stop at the top the slider's label shows, even
// where the sensor takes more.
int LabelledTop(const SensorDpiRange& range) {
    return DecimalValue(range.maxText);
}

} // namespace

int DecodeDpi(int sensor, int r) {
    switch (sensor) {
    case 0x04:
        return r <= 39 ? r * 100 : (r - 31) * 500;
    case 0x05:
        return r <= 128 ? r * 50 : (r - 64) * 100;
    case 0x10:
    case 0x12:
    case 0x35:
        return r * 100;
    case 0x11:
        if (r <= 199)
            return r * 50;
        if (r <= 220)
            return (r - 100) * 100;
        return (r - 208) * 1000;
    case 0x19:
        return r <= 159 ? r * 100 : (r - 144) * 1000;
    case 0x25:
        return r <= 49 ? r * 100 : (r - 40) * 500;
    case 0x26:
        return r <= 49 ? r * 100 : (r - 39) * 500;
    case 0x80:
        return r;
    case 0x96:
        return r * 50;
    default: // 0x95 and every unknown sensor
        return r * 50 + 50;
    }
}

int EncodeDpi(int sensor, int v) {
    switch (sensor) {
    case 0x04:
        return v <= 4000 ? v / 100 : (v - 4000) / 500 + 39;
    case 0x05:
        return v <= 6400 ? v / 50 : (v - 6400) / 100 + 128;
    case 0x10:
    case 0x12:
    case 0x35:
        return v / 100;
    case 0x11:
        if (v <= 10000)
            return v / 50;
        if (v < 13000)
            return (v - 10000) / 100 + 200;
        return (v - 13000) / 1000 + 221;
    case 0x19:
        return v <= 16000 ? v / 100 : (v - 16000) / 1000 + 160;
    case 0x25:
        return v <= 5000 ? v / 100 : (v - 5000) / 500 + 50;
    case 0x26:
        return v <= 5000 ? v / 100 - 1 : (v - 5000) / 500 + 50;
    case 0x80:
        return v;
    default: // 0x95, 0x96 and every unknown sensor
        return v / 50 - 1;
    }
}

int ClampDpi(int sensor, int v) {
    const SensorDpiRange range = DpiRangeOf(sensor);
    return std::clamp(v, range.minDpi, range.maxDpi);
}

int SliderPosition(int sensor, int d) {
    // The slider counts on the register grid, with two exceptions: sensor
    // 0x11 between 12000 and 13000, and sensors without a row of their own.
    switch (sensor) {
    case 0x04:
    case 0x05:
    case 0x10:
    case 0x12:
    case 0x19:
    case 0x25:
    case 0x26:
    case 0x35:
    case 0x80:
    case 0x95:
    case 0x96:
        return EncodeDpi(sensor, d);
    case 0x11:
        return d > 12000 && d < 13000 ? (d - 13000) / 1000 + 221 : EncodeDpi(sensor, d);
    default:
        return d / 50;
    }
}

int SliderDpi(int sensor, int p) {
    int dpi = 0;
    switch (sensor) {
    case 0x04:
    case 0x05:
    case 0x10:
    case 0x11:
    case 0x12:
    case 0x19:
    case 0x25:
    case 0x35:
    case 0x80:
    case 0x96:
        dpi = DecodeDpi(sensor, p);
        break;
    case 0x26:
        // Below 5000 the slider runs one grid step ahead of the register.
        dpi = p * 100 < 5000 ? p * 100 + 100 : DecodeDpi(sensor, p);
        break;
    default: // 0x95 and every unknown sensor count from zero, not from 50
        dpi = p * 50;
        break;
    }
    return std::min(dpi, LabelledTop(DpiRangeOf(sensor)));
}

int SnapDpi(int sensor, int e) {
    auto down = [](int v, int k) { return v / k * k; };
    int onGrid = 0;
    switch (sensor) {
    case 0x04:
        // Steps of 100 up to 4000, of 500 above.
        onGrid = down(e, 100);
        if (onGrid > 4000)
            onGrid = 4000 + down(onGrid - 4000, 500);
        break;
    case 0x25:
        onGrid = e <= 5000 ? down(e, 100) : 5000 + down(e - 5000, 500);
        break;
    case 0x10:
    case 0x12:
    case 0x19:
    case 0x26:
    case 0x35:
        onGrid = down(e, 100);
        break;
    case 0x80:
        onGrid = e;
        break;
    default: // 0x05, 0x11, 0x95, 0x96 and every unknown sensor
        onGrid = down(e, 50);
        break;
    }
    const SensorDpiRange range = DpiRangeOf(sensor);
    return std::clamp(onGrid, range.minDpi, LabelledTop(range));
}

int ReportRateOptionCount(uint8_t capability) {
    switch (capability) {
    case 0x10:
        return 5;
    case 0x20:
        return 6;
    case 0x40:
        return 7;
    default:
        return 4;
    }
}

} // namespace korvanel
