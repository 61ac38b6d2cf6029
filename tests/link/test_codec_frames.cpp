// The settings, key and macro frames byte by byte, and the DPI tables of
// every sensor in both directions.
#include <gtest/gtest.h>

#include <vector>

#include "link/DpiCodec.h"
#include "link/KeyDownload.h"
#include "link/SettingsFrames.h"

namespace korvanel {
namespace {

// Inclusive range [from, to] as ints, so expectations compare against int literals and failures
// print numbers rather than chars.
std::vector<int> Bytes(const ReportBuffer& b, std::size_t from, std::size_t to) {
    return std::vector<int>(b.begin() + from, b.begin() + to + 1);
}

// Every row is checked in both directions: the register decodes to the DPI, and the DPI encodes
// back to the same register.
TEST(DpiCodec, DecodeAndEncodeEverySensorRow) {
    struct Case {
        int sensor;
        int reg;
        int dpi;
    };
    // Pairs that go both ways: the register decodes to the DPI and the DPI
    // encodes to the register. Each sensor's rows and their borders.
    const Case both[] = {
        {0x04, 39, 3900},   {0x04, 41, 5000},     {0x05, 128, 6400},  {0x05, 129, 6500},  {0x10, 48, 4800},
        {0x12, 7, 700},     {0x35, 160, 16000},   {0x11, 16, 800},    {0x11, 199, 9950},  {0x11, 210, 11000},
        {0x11, 221, 13000}, {0x11, 232, 24000},   {0x19, 159, 15900}, {0x19, 174, 30000}, {0x25, 49, 4900},
        {0x25, 60, 10000},  {0x80, 12345, 12345}, {0x95, 15, 800},    {0x77, 15, 800},
    };
    // The message shows the sensor in hex, then switches back to decimal for the register.
    for (const auto& c : both) {
        EXPECT_EQ(DecodeDpi(c.sensor, c.reg), c.dpi) << std::hex << c.sensor << " reg " << std::dec << c.reg;
        EXPECT_EQ(EncodeDpi(c.sensor, c.dpi), c.reg) << std::hex << c.sensor << " dpi " << std::dec << c.dpi;
    }
    // Read-side rows on their own.
    const Case decode[] = {
        {0x11, 150, 7500}, {0x11, 200, 10000}, {0x26, 49, 4900}, {0x26, 50, 5500},
        {0x95, 0, 50},     {0x96, 0, 0},       {0x04, 40, 4500},
    };
    // These rows are asserted only on the read side; encoding their DPI is not checked here.
    for (const auto& c : decode)
        EXPECT_EQ(DecodeDpi(c.sensor, c.reg), c.dpi) << std::hex << c.sensor << " reg " << std::dec << c.reg;
}

// Each case chains encode then decode: the written DPI must give reg, and reg must decode to
// readBack, which differs from what was written.
TEST(DpiCodec, TheDocumentedRoundTripsThatDoNotComeBack) {
    struct Case {
        int sensor;
        int written;
        int reg;
        int readBack;
    };
    const Case cases[] = {
        {0x26, 800, 7, 700},                            // up to 5000: 100 lower
        {0x26, 5500, 51, 6000},                         // above 5000: 500 higher
        {0x26, 10000, 60, 10500}, {0x96, 800, 15, 750}, // always 50 lower
        {0x04, 4000, 40, 4500},
    };
    // For example, sensor 0x26 encodes 800 to register 7, which reads back as 700.
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeDpi(c.sensor, c.written), c.reg) << c.written;
        EXPECT_EQ(DecodeDpi(c.sensor, c.reg), c.readBack) << c.written;
    }
}

// DpiRangeOf gives the slider limits and label: 0x96 reaches 38000 but is labelled "32000".
TEST(DpiCodec, RangesAndSnapping) {
    EXPECT_EQ(DpiRangeOf(0x11).maxDpi, 24000);
    EXPECT_EQ(DpiRangeOf(0x96).maxDpi, 38000);
    EXPECT_EQ(DpiRangeOf(0x96).maxText, "32000");
    EXPECT_EQ(DpiRangeOf(0x95).sliderMode, 2);
    EXPECT_EQ(DpiRangeOf(0x33).minDpi, 50); // unknown sensor: the last row
    EXPECT_EQ(DpiRangeOf(0x33).sliderSteps, 520);
    // Typed values stop at the labelled top too, so 0x96 at 32000, not at its own 38000.
    const std::tuple<int, int, int> snaps[] = {
        {0x11, 10075, 10050}, {0x11, 30, 50},       {0x11, 30000, 24000}, {0x04, 4700, 4500},
        {0x04, 9000, 8000},   {0x04, 50, 100},      {0x25, 7400, 7000},   {0x25, 80, 100},
        {0x26, 150, 200},     {0x80, 12345, 12345}, {0x33, 26049, 26000}, {0x33, 333, 300},
        {0x96, 35000, 32000}, {0x95, 60, 100},      {0x05, 12075, 12000}, {0x10, 4851, 4800},
    };
    // SnapDpi rounds typed values down to a step and clamps them into range. With 0x11, 10075
    // gives 10050, 30 is raised to 50 and 30000 is cut to 24000; with 0x04, 4700 gives 4500.
    for (auto [sensor, typed, stored] : snaps)
        EXPECT_EQ(SnapDpi(sensor, typed), stored) << std::hex << sensor << std::dec << " " << typed;
    // SliderPosition maps a DPI to a slider index; for sensor 0x80 the index equals the DPI (777
    // gives 777).
    const std::tuple<int, int, int> positions[] = {
        {0x11, 11500, 215}, {0x11, 12500, 221}, {0x11, 24000, 232}, {0x26, 5500, 51},
        {0x95, 800, 15},    {0x33, 800, 16},    {0x04, 4500, 40},   {0x80, 777, 777},
    };
    for (auto [sensor, dpi, position] : positions)
        EXPECT_EQ(SliderPosition(sensor, dpi), position) << std::hex << sensor << std::dec << " " << dpi;
    // The slider side departs from the read side in three ways: sensor 0x26
    // runs a step ahead below 5000, 0x95 and unknown sensors count from zero,
    // and every slider stops at its labelled top (0x96 below the sensor's own).
    const std::tuple<int, int, int> sliderValues[] = {
        {0x11, 215, 11500}, {0x11, 225, 17000}, {0x26, 49, 5000},   {0x26, 51, 6000},  {0x95, 15, 750},
        {0x33, 15, 750},    {0x96, 700, 32000}, {0x96, 600, 30000}, {0x04, 100, 8000}, {0x80, 30000, 26000},
    };
    // SliderDpi is the reverse mapping, with the departures listed above; 0x80 at position 30000
    // stops at 26000.
    for (auto [sensor, position, dpi] : sliderValues)
        EXPECT_EQ(SliderDpi(sensor, position), dpi) << std::hex << sensor << std::dec << " " << position;
    // How many report-rate choices are offered: 7 for 0x40 and 4 for 0x30.
    EXPECT_EQ(ReportRateOptionCount(0x40), 7);
    EXPECT_EQ(ReportRateOptionCount(0x30), 4);
}

TEST(SettingsFrames, DpiStages) {
    DpiStagesSettings s;
    s.index = 2;
    s.count = 4;
    // 30 and 40000 lie outside sensor 0x11's 50 to 24000 range, so they test clamping on the write
    // side.
    s.dpi = {800, 24000, 30, 40000, 1600, 3200};
    const ReportBuffer b = DpiStagesFrame(0x11, s);
    // Stage n takes four bytes starting at byte 6 + 4n, with the register low byte repeated for X
    // and Y.
    EXPECT_EQ(Bytes(b, 0, 5), (std::vector<int>{0, 0x03, 0, 0x01, 0x25, 0x24}));
    EXPECT_EQ(Bytes(b, 6, 9), (std::vector<int>{0x10, 0, 0x10, 0}));   // 800 -> 16
    EXPECT_EQ(Bytes(b, 10, 13), (std::vector<int>{0xE8, 0, 0xE8, 0})); // 24000 -> 232
    EXPECT_EQ(Bytes(b, 14, 17), (std::vector<int>{1, 0, 1, 0}));       // 30 clamped to 50
    EXPECT_EQ(Bytes(b, 18, 21), (std::vector<int>{0xE8, 0, 0xE8, 0})); // 40000 clamped to 24000

    // The default sensor row: 30 goes out as the minimum 50, register 0;
    // sensor 0x19 clamps 40000 to 30000, register 174.
    s.dpi = {30, 40000, 100, 100, 100, 100};
    EXPECT_EQ(Bytes(DpiStagesFrame(0x00, s), 6, 9), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(Bytes(DpiStagesFrame(0x19, s), 10, 13), (std::vector<int>{174, 0, 174, 0}));
    // Six stages end at byte 29, so bytes 30 and 31 stay zero.
    EXPECT_EQ(Bytes(DpiStagesFrame(0x19, s), 30, 31), (std::vector<int>{0, 0}));
}

TEST(SettingsFrames, SimpleSettings) {
    EXPECT_EQ(Bytes(ReportRateFrame(16), 0, 6), (std::vector<int>{0, 0x02, 0, 1, 1, 16, 0}));
    // Colours are written in three bytes each, low byte first: 2139135 is 0x20A3FF, which goes out
    // as FF A3 20.
    const ReportBuffer colours = DpiColoursFrame({255, 2139135, 0, 0, 0, 0xFFFFFF});
    EXPECT_EQ(Bytes(colours, 1, 10), (std::vector<int>{0x04, 0, 1, 18, 0xFF, 0, 0, 0xFF, 0xA3, 0x20}));
    // The sixth colour lands at bytes 20 to 22 (5 + 5 × 3), and byte 23 stays zero.
    EXPECT_EQ(Bytes(colours, 20, 23), (std::vector<int>{0xFF, 0xFF, 0xFF, 0}));
    // Only the two flag bits that the sensor knows reach it.
    const std::tuple<int, int, int> flags[] = {{12, 1, 1}, {4, 0, 1}, {8, 1, 0}, {53, 0, 1}, {16, 0, 0}};
    for (auto [flag, b6, b7] : flags)
        EXPECT_EQ(Bytes(AdvancedFrame({2, flag}), 1, 9), (std::vector<int>{0x06, 0, 1, 5, 2, b6, b7, 0, 0}))
            << flag;
    // Each of the four sleep fields is copied unchanged into bytes 5 to 8.
    EXPECT_EQ(Bytes(SleepFrame({30, 1, 0, 12}), 1, 9), (std::vector<int>{0x07, 0, 1, 4, 30, 1, 0, 12, 0}));
    EXPECT_EQ(Bytes(LightingResetFrame(), 1, 8), (std::vector<int>{0x0E, 0, 1, 4, 0x42, 0, 0, 0}));
    EXPECT_EQ(Bytes(FactoryResetFrame(), 1, 6), (std::vector<int>{0x0F, 0, 1, 1, 0xFF, 0}));
    // Report rate goes out as a long report, DPI stages as a short one.
    EXPECT_EQ(WrittenLength(Command::SetReportRate), kLongReport);
    EXPECT_EQ(WrittenLength(Command::SetDpiStages), kShortReport);
}

TEST(SettingsFrames, EveryLightMode) {
    LightRecord row;
    row.brightness = 3;
    row.speed = 2;
    row.color_value = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0xFFFFFF};
    struct Case {
        int mode;
        std::vector<int> bytes4to10;
    };
    // Byte 6 packs brightness and speed as nibbles (3 and 2 give 0x32). Mode 2 puts a colour count
    // of 7 in byte 7, with colours from byte 8. Mode 3 puts a single colour at bytes 7 to 9. The
    // unknown mode 9 leaves the whole range zero.
    const Case cases[] = {
        {0, {2, 0, 0x32, 0, 0, 0, 0}}, {4, {2, 4, 0x32, 0, 0, 0, 0}},     {5, {2, 5, 0x32, 0, 0, 0, 0}},
        {1, {3, 1, 0x32, 0, 0, 0, 0}}, {2, {24, 2, 0x32, 7, 0xFF, 0, 0}}, {3, {5, 3, 0x32, 0xFF, 0, 0, 0}},
        {9, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        row.mode = c.mode;
        const ReportBuffer b = LightModeFrame(row);
        // Byte 1 carries 0x05 for every mode, including the unknown one.
        EXPECT_EQ(b[1], 0x05);
        EXPECT_EQ(Bytes(b, 4, 10), c.bytes4to10) << "mode " << c.mode;
    }
    row.mode = 2;
    const ReportBuffer seven = LightModeFrame(row);
    EXPECT_EQ(Bytes(seven, 11, 13), (std::vector<int>{0, 0xFF, 0}));       // colour 2
    EXPECT_EQ(Bytes(seven, 26, 28), (std::vector<int>{0xFF, 0xFF, 0xFF})); // colour 7
    // Seven colours of three bytes from byte 8 end at byte 28, so byte 29 stays zero.
    EXPECT_EQ(seven[29], 0);
}

TEST(ReadReplies, KeysOfEveryReadCommand) {
    ReportBuffer r{};
    r[4] = 0x23;                       // index 2, three stages
    r[5] = 0xFF, r[6] = 0, r[7] = 232; // stage 0 from its Y half
    r[9] = 210;                        // stage 1 X
    r[13] = 150;                       // stage 2 X
    // stages 3 to 5 decode to 0 with sensor 0x11 and are left out
    const std::vector<ConfigValue> dpi = ConfigValuesFromReply(Command::ReadDpiStages, 0x11, r);
    EXPECT_EQ(dpi, (std::vector<ConfigValue>{{"dpi_flag", 3},
                                             {"dpi_count", 3},
                                             {"dpi_index", 2},
                                             {"dpi_group0_value", 24000},
                                             {"dpi_group1_value", 11000},
                                             {"dpi_group2_value", 7500}}));
    // Sensor 0x95 decodes register 0 to 50, which is kept.
    EXPECT_EQ(ConfigValuesFromReply(Command::ReadDpiStages, 0x95, ReportBuffer{}).size(), 9u);

    ReportBuffer c{};
    c[4] = 0xFF;
    // Colours are read back three bytes each, low byte first, starting at byte 4. Colour 1
    // occupies bytes 7 to 9, so 00 01 02 gives 0x020100.
    c[8] = 0x01, c[9] = 0x02;
    const auto colours = ConfigValuesFromReply(Command::ReadDpiColours, 0, c);
    EXPECT_EQ(colours[0], (ConfigValue{"dpi_group0_rgb", 255}));
    EXPECT_EQ(colours[1], (ConfigValue{"dpi_group1_rgb", 0x0201 * 256}));

    // Byte 5 equal to 1 contributes 8 and byte 6 equal to 1 contributes 4; the value 2 in byte 5
    // contributes nothing.
    const std::tuple<int, int, int> sensor[] = {{1, 1, 12}, {2, 1, 4}, {1, 0, 8}, {0, 0, 0}};
    for (auto [b5, b6, flag] : sensor) {
        ReportBuffer s{};
        s[4] = 2, s[5] = static_cast<uint8_t>(b5), s[6] = static_cast<uint8_t>(b6);
        EXPECT_EQ(ConfigValuesFromReply(Command::ReadAdvancedSensor, 0, s),
                  (std::vector<ConfigValue>{{"liftoff_height", 2}, {"sensor_flag", flag}}));
    }
    ReportBuffer rate{};
    // The single rate byte fills both the wired and the wireless key.
    rate[4] = 16;
    EXPECT_EQ(ConfigValuesFromReply(Command::ReadReportRate, 0, rate),
              (std::vector<ConfigValue>{{"report_rate", 16}, {"report_rate_wireless", 16}}));
    ReportBuffer sleep{};
    sleep[4] = 30, sleep[5] = 1, sleep[6] = 0, sleep[7] = 8;
    EXPECT_EQ(
        ConfigValuesFromReply(Command::ReadSleepOptions, 0, sleep),
        (std::vector<ConfigValue>{
            {"sleep_light", 30}, {"move_wakeup", 1}, {"move_closelight", 0}, {"button_respondtime", 8}}));

    ReportBuffer light{};
    // The high nibble of 0x31 is the brightness (3) and the low nibble is the speed (1), the same
    // packing LightModeFrame writes.
    light[4] = 2, light[5] = 0x31;
    const LightModeReply l = ParseLightModeReply(light);
    EXPECT_EQ(l.mode, 2);
    EXPECT_EQ(l.brightness, 3);
    EXPECT_EQ(l.speed, 1);

    ReportBuffer version{};
    version[4] = 0x12, version[5] = 0x05;
    EXPECT_EQ(ReceiverVersionText(version), "1205");
    EXPECT_EQ(ShortVersion("1205"), "1.05");
    version[4] = 0x01, version[5] = 0x23;
    EXPECT_EQ(ShortVersion(ReceiverVersionText(version)), "1.23");
    EXPECT_EQ(ShortVersion("0"), "0.0");
}

// ---- keys

KeyMacroRecord Row(int slot, KeyFunctionType type, int v, int v2 = 0) {
    KeyMacroRecord r;
    r.key_code = slot;
    r.macro_type = static_cast<int>(type);
    r.macro_value = v;
    r.macro_value2 = v2;
    return r;
}

std::vector<int> Entry(const KeyTable& t, int slot) {
    return {t[3 * slot], t[3 * slot + 1], t[3 * slot + 2]};
}

// Byte 1 carries 0x09. The six default entries of three bytes each fill bytes 5 to 22, and the
// rest of the frame is zero.
TEST(KeyTable, DefaultFrame) {
    const ReportBuffer b = KeyTableFrame(DefaultKeyTable());
    EXPECT_EQ(Bytes(b, 1, 4), (std::vector<int>{0x09, 0, 1, 15}));
    EXPECT_EQ(Bytes(b, 5, 22),
              (std::vector<int>{0x10, 1, 0, 0x10, 2, 0, 0x10, 4, 0, 0x10, 8, 0, 0x10, 0x10, 0, 0x40, 1, 0}));
    EXPECT_EQ(Bytes(b, 23, 31), std::vector<int>(9, 0));
}

TEST(KeyTable, EntryOfEveryFunctionType) {
    MacroHeader once, held, times, never;
    once.play_type = 1;
    held.play_type = 2;
    times.play_type = 0, times.play_times = 5;
    never.play_type = 0, never.play_times = 0;
    // Returns nullopt for any other id, which is how a deleted macro such as 77 shows up.
    const MacroLookup macros = [&](int id) -> std::optional<MacroHeader> {
        switch (id) {
        case 1:
            return once;
        case 2:
            return held;
        case 3:
            return times;
        case 4:
            return never;
        default:
            return std::nullopt;
        }
    };
    struct Case {
        KeyMacroRecord row;
        std::vector<int> entry;
    };
    using T = KeyFunctionType;
    // For Macro entries, byte 1 encodes the play mode: once 0x13, held 0x43, counted 0x23 with the
    // count in byte 2, and zero times 0x03. An unknown id or an unknown type leaves the slot's
    // default entry in place.
    const Case cases[] = {
        {Row(0, T::Mouse, 1), {0x10, 0x01, 0}},
        {Row(0, T::Mouse, 2), {0x10, 0x04, 0}},
        {Row(0, T::Mouse, 4), {0x30, 0x32, 0x03}},
        {Row(0, T::Mouse, 10), {0x10, 0, 0xF6}},
        {Row(0, T::Mouse, 99), {0x10, 0, 0}},
        {Row(1, T::Keyboard, 0x04, 0x01), {0x70, 0x01, 0x04}}, // Ctrl+A
        {Row(1, T::Keyboard, 0x5B, 0), {0x70, 0x00, 0x5B}},    // keypad 3
        {Row(0, T::Keyboard, 0xE1, 0), {0x70, 0x02, 0x00}},    // left Shift alone
        {Row(0, T::Keyboard, 0xE1, 0x01), {0x70, 0x03, 0x00}}, // Ctrl with left Shift: both bits
        {Row(2, T::Media, 2), {0x80, 0xCD, 0x00}},
        {Row(2, T::Media, 1), {0x80, 0x83, 0x01}},
        {Row(2, T::Media, 0), {0x80, 0, 0}},
        {Row(3, T::Macro, 1), {0x90, 0x13, 0}},
        {Row(3, T::Macro, 2), {0x90, 0x43, 0}},
        {Row(3, T::Macro, 3), {0x90, 0x23, 5}},
        {Row(3, T::Macro, 4), {0x90, 0x03, 0}},
        {Row(3, T::Macro, 77), {0x10, 0x08, 0}}, // a deleted macro keeps the slot
        {Row(5, T::Dpi, 1), {0x40, 0x02, 0}},
        {Row(5, T::Dpi, 3), {0x40, 0x01, 0}},
        {Row(5, T::Dpi, 7), {0x40, 0, 0}},
        {Row(4, T::Special, 1), {0x60, 0x04, 0}},
        {Row(4, T::Special, 3), {0x60, 0x10, 0}}, // bytes not named keep their value
        {Row(4, T::Repeat, 5, 9), {0x30, 5, 9}},
        {Row(4, T::Shortcut, 3), {0x80, 0x92, 0x01}},
        {Row(4, T::Shortcut, 7), {0x70, 0x08, 0x07}},
        {Row(4, T::Shortcut, 11), {0x70, 0x01, 0x1B}},
        {Row(4, T::Shortcut, 0), {0x80, 0, 0}},
        {Row(4, T::Disabled, 0), {0x60, 0, 0}},
        {Row(4, static_cast<T>(12), 1), {0x10, 0x10, 0}}, // unknown type: unchanged
    };
    // Each case starts from a fresh default table, so one case's entry cannot leak into the next.
    for (const auto& c : cases) {
        KeyTable t = DefaultKeyTable();
        ApplyKeyEntry(t, c.row, macros);
        EXPECT_EQ(Entry(t, c.row.key_code), c.entry)
            << "type " << c.row.macro_type << " value " << c.row.macro_value;
    }
    // A slot beyond the table is skipped; one inside it but past the frame
    // stays off the wire.
    KeyTable t = DefaultKeyTable();
    // Slot 21 lies outside the table, so the table is unchanged. Slot 9 is stored in the table,
    // but the frame carries only the first six entries.
    ApplyKeyEntry(t, Row(21, T::Disabled, 0), macros);
    EXPECT_EQ(t, DefaultKeyTable());
    ApplyKeyEntry(t, Row(9, T::Disabled, 0), macros);
    EXPECT_EQ(Bytes(KeyTableFrame(t), 5, 31), Bytes(KeyTableFrame(DefaultKeyTable()), 5, 31));
}

// ---- macros

MacroItem Item(MacroItemType type, int value) {
    MacroItem m;
    m.type = static_cast<int>(type);
    m.value = value;
    return m;
}

// Each event is four bytes: a type, the delay after it (low byte, then high byte), and the key. A
// delay joins the event before it, and an event without one gets 1. For example, pressing A then
// waiting 50 gives 30 32 00 04.
TEST(Macro, DelayFoldingAndKeys) {
    using M = MacroItemType;
    struct Case {
        const char* name;
        std::vector<MacroItem> items;
        std::vector<uint8_t> events;
    };
    // In the long-sum case, 70000 keeps its low 16 bits, 0x1170. In the last case, 20 + 280 = 300
    // = 0x012C.
    const Case cases[] = {
        {"press A, 50, release A",
         {Item(M::KeyDown, 0x41), Item(M::Delay, 50), Item(M::KeyUp, 0x41)},
         {0x30, 0x32, 0x00, 0x04, 0xB0, 0x01, 0x00, 0x04}},
        {"trailing delay",
         {Item(M::KeyDown, 0x41), Item(M::Delay, 150), Item(M::Delay, 50)},
         {0x30, 200, 0x00, 0x04}},
        {"delays before the first event are dropped, zero becomes one",
         {Item(M::Delay, 300), Item(M::ButtonDown, 1), Item(M::Delay, 0), Item(M::ButtonUp, 1)},
         {0x10, 0x01, 0x00, 0x01, 0x90, 0x01, 0x00, 0x01}},
        {"long sums keep their low 16 bits",
         {Item(M::KeyDown, 0x41), Item(M::Delay, 70000), Item(M::KeyUp, 0x41)},
         {0x30, 0x70, 0x11, 0x04, 0xB0, 0x01, 0x00, 0x04}},
        {"modifiers and the Application key",
         {Item(M::KeyDown, 0xA0), Item(M::KeyUp, 0xA0), Item(M::KeyDown, 0x5C), Item(M::KeyUp, 0x5C),
          Item(M::KeyDown, 0x5D)},
         {0x20, 1, 0, 0x02, 0xA0, 1, 0, 0x02, 0x20, 1, 0, 0x80, 0xA0, 1, 0, 0x80, 0x30, 1, 0, 0x65}},
        {"an unknown record writes nothing and loses no delay",
         {Item(M::KeyDown, 0x41), Item(M::Delay, 40), Item(static_cast<M>(9), 0), Item(M::KeyUp, 0x41)},
         {0x30, 40, 0, 0x04, 0xB0, 1, 0, 0x04}},
        {"a delay before unknown records at the end stays with the last event",
         {Item(M::KeyDown, 0x41), Item(M::KeyUp, 0x41), Item(M::Delay, 30), Item(static_cast<M>(9), 0)},
         {0x30, 1, 0, 0x04, 0xB0, 30, 0, 0x04}},
        {"delays on both sides of an unknown last record add up",
         {Item(M::KeyDown, 0x41), Item(M::Delay, 20), Item(static_cast<M>(0), 0), Item(M::Delay, 280),
          Item(static_cast<M>(7), 0)},
         {0x30, 0x2C, 0x01, 0x04}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> out;
        // The return value is the number of four-byte events written.
        EXPECT_EQ(EncodeMacroEvents(c.items, out), static_cast<int>(c.events.size() / 4)) << c.name;
        EXPECT_EQ(out, c.events) << c.name;
    }
}

// n key-down events, each with delay 1, whose key byte is its own index so every event can be told
// apart.
std::vector<uint8_t> Events(int n) {
    std::vector<uint8_t> e;
    for (int i = 0; i < n; ++i)
        e.insert(e.end(), {0x30, 0x01, 0x00, static_cast<uint8_t>(i)});
    return e;
}

// The block is the macro id followed by the events; frame byte k carries block byte k − 5. Byte 3
// holds the page index in its high nibble and the page count in its low nibble, and byte 4 holds
// the page's byte count.
TEST(Macro, Paging) {
    const auto six = MacroFrames(3, Events(6), 6);
    ASSERT_EQ(six.size(), 1u);
    // Six events make a 25-byte block (1 + 24), which fits one page.
    EXPECT_EQ(Bytes(six[0], 1, 6), (std::vector<int>{0x08, 0, 0x01, 25, 3, 0x30}));
    EXPECT_EQ(six[0][29], 5); // the last event's key
    EXPECT_EQ(six[0][30], 0);

    const auto seven = MacroFrames(3, Events(7), 7);
    ASSERT_EQ(seven.size(), 2u);
    // Seven events make a 29-byte block: 27 bytes go on page 0 (0x02), and the remaining 2 go on
    // page 1 (0x12).
    EXPECT_EQ(Bytes(seven[0], 1, 5), (std::vector<int>{0x08, 0, 0x02, 27, 3}));
    EXPECT_EQ(Bytes(seven[1], 1, 6), (std::vector<int>{0x08, 0, 0x12, 2, 0x00, 0x06}));
    EXPECT_EQ(seven[0][31], 0x01); // block byte 26 (event 6, delay low)

    // 101 events fill fifteen pages; more are cut there, never wrapping the
    // four-bit page count.
    for (int n : {101, 120}) {
        const auto frames = MacroFrames(0, Events(n), n);
        ASSERT_EQ(frames.size(), 15u) << n;
        EXPECT_EQ(frames.back()[3], 0xEF) << n;
        // Fifteen pages of 27 bytes hold 405 block bytes, which is the id plus 101 events. The
        // last page therefore carries 27 bytes, and 120 events are cut to the same size.
        EXPECT_EQ(frames.back()[4], 405 - 27 * 14) << n;
    }
}

} // namespace
} // namespace korvanel
