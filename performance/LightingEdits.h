// The lighting page without widgets: which groups an effect offers, what
// its sliders and labels show, and what each edit stores in the effect's
// row before task 8 sends it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "performance/ColourChannels.h"
#include "performance/EditOutcome.h"
#include "records/Records.h"

namespace korvanel {

class DeviceDatabase;

// The settings an effect offers, from its row's config_func.
inline constexpr int kLightBrightnessBit = 0x1;
inline constexpr int kLightSpeedBit = 0x2;
inline constexpr int kLightColourChoiceBit = 0x10;
inline constexpr int kLightColourSlotsBit = 0x800;
inline constexpr int kLightSlots = 7;
inline constexpr int kLightSteps = 4; // both sliders run 0..4

struct LightGroups {
    bool brightness = false;
    bool speed = false;
    bool slotColours = false;
    bool colourChoice = false;
    bool operator==(const LightGroups&) const = default;
};
LightGroups LightGroupsOf(int configFunc);
// Design height of the page background behind the groups shown.
int LightBackgroundHeight(int configFunc);

// Brightness 0..4 as a percentage (4 and above: 100).
int BrightnessPercent(int brightness);

// What the page shows of one effect row.
struct LightView {
    int mode = 0;
    LightGroups groups;
    int brightness = 0;
    int speed = 0;
    std::array<Colour, kLightSlots> slotColours{};
    Colour colour = 0; // the colour-choice group's colour (the first one)
    int backgroundHeight = 0;
};
LightView LightViewOf(const LightRecord& row);

// The effect list: one entry per row (its language text, its mode), and
// the mode of the active row (the first row's when none is active).
struct LightListEntry {
    int text = 0;
    std::string name; // the stored name, for rows without a text
    int mode = 0;
};
std::vector<LightListEntry> LightListOf(const std::vector<LightRecord>& rows);
std::optional<int> ActiveLightMode(const std::vector<LightRecord>& rows);

// Effect `mode` chosen: it becomes the active row; task 8. Nothing when the
// profile has no row of that mode.
EditOutcome ChooseEffect(DeviceDatabase& db, int profile, int mode);
// A slider released on `value`: brightness or speed of the effect's row.
EditOutcome StoreBrightness(DeviceDatabase& db, int profile, int mode, int value);
EditOutcome StoreSpeed(DeviceDatabase& db, int profile, int mode, int value);

// A colour applied to a row: the first colour takes it; an effect with the
// seven slots puts it into slot `slot` (0-based; the first when none is
// selected) and stores all seven.
LightRecord WithColour(LightRecord row, Colour colour, int slot);
EditOutcome ApplyColour(DeviceDatabase& db, int profile, int mode, Colour colour, int slot);

// The red, green or blue field's text limited to 0..255 (text that is not a
// number counts as 0); `rewritten` when the field should show the limit.
struct ChannelCommit {
    int value = 0;
    bool rewritten = false;
};
ChannelCommit CommitChannel(std::string_view text);

// A change of the profile's lighting made in one go (the command line):
// the effect to make active (else the active one), its brightness and
// speed, and colours for its first slots in order.
struct LightChange {
    std::optional<int> mode;
    std::optional<int> brightness;
    std::optional<int> speed;
    std::vector<Colour> colours; // at most seven
};
// Stores the change into the effect's row and makes it the active one;
// task 8. Nothing when the profile has no row of that effect or a value
// lies outside what the row takes.
EditOutcome StoreLightChange(DeviceDatabase& db, int profile, const LightChange& change);

// A colour as "RRGGBB" (red first) and back; nothing for any other text.
std::string ColourHex(Colour colour);
std::optional<Colour> ColourFromHex(std::string_view text);

// The restore: the lighting rows of every stored profile deleted and the
// current profile's defaults created again; task 8.
EditOutcome RestoreLighting(DeviceDatabase& db, int profile, const std::array<bool, 6>& lightEnable,
                            int defaultLight);

} // namespace korvanel
