/*
 * Reads and changes the effect rows of a profile's lighting and derives what the page shows of one
 * row. Each edit fetches a row with SelectLightRow, changes fields on the copy and writes it back
 * through UpdateLightRow. A missing row or a failed write gives an empty EditOutcome, while
 * success queues kTaskSetLightMode with the notice. StoreLightChange and RestoreLighting group
 * their writes in a DeviceDatabase::Transaction. The hex and channel helpers convert field text to
 * and from the Colour layout of ColourChannels.h.
 */
#include "performance/LightingEdits.h"

#include <algorithm>
#include <cstdio>

#include "link/LightingRows.h"
#include "link/Tasks.h"
#include "platform/NumberText.h"
#include "store/DeviceDatabase.h"

namespace korvanel {

namespace {

// The restore clears one profile beyond the four the user switches
// between, as the factory reset does.
constexpr int kFirstLightProfile = 1;
constexpr int kLastLightProfile = 5;

// The row is written under its own mode field, so the mode SelectLightRow fetched decides which
// row changes.
EditOutcome StoreRow(DeviceDatabase& db, const LightRecord& row) {
    if (!db.UpdateLightRow(row.mode, row))
        return {};
    return EditOutcome::Queue(kTaskSetLightMode);
}

// One slider's value (0..4) into the effect's row.
EditOutcome StoreStep(DeviceDatabase& db, int profile, int mode, int LightRecord::*field, int value) {
    // The member pointer picks brightness or speed. Values are clamped into 0..kLightSteps, so 7
    // stores as 4 and -1 stores as 0.
    LightRecord row;
    if (!db.SelectLightRow(profile, mode, row))
        return {};
    row.*field = std::clamp(value, 0, kLightSteps);
    return StoreRow(db, row);
}

} // namespace

// Each group is shown when its bit is set; for example, configFunc 0x813 sets all four.
LightGroups LightGroupsOf(int configFunc) {
    return {(configFunc & kLightBrightnessBit) != 0, (configFunc & kLightSpeedBit) != 0,
            (configFunc & kLightColourSlotsBit) != 0, (configFunc & kLightColourChoiceBit) != 0};
}

// Colour choice is tested before brightness, so a row with both gets the colour-choice height.
int LightBackgroundHeight(int configFunc) {
    if (configFunc & kLightColourChoiceBit)
        return 658;
    if (configFunc & kLightBrightnessBit)
        return 430;
    return 170;
}

// For example, 3 gives 75, 9 is clamped to 4 and gives 100, and a negative value gives 0.
int BrightnessPercent(int brightness) {
    return std::clamp(brightness, 0, kLightSteps) * 25;
}

LightView LightViewOf(const LightRecord& row) {
    LightView v;
    v.mode = row.mode;
    v.groups = LightGroupsOf(row.config_func);
    v.brightness = row.brightness;
    v.speed = row.speed;
    for (int i = 0; i < kLightSlots; ++i)
        v.slotColours[i] = Colour(row.color_value[i]) & 0xFFFFFF;
    v.colour = v.slotColours[0];
    v.backgroundHeight = LightBackgroundHeight(row.config_func);
    return v;
}

std::vector<LightListEntry> LightListOf(const std::vector<LightRecord>& rows) {
    std::vector<LightListEntry> list;
    list.reserve(rows.size());
    for (const LightRecord& row : rows)
        list.push_back({row.reserved, row.name, row.mode});
    return list;
}

// The first row with status 1 is the active effect. With none, the first row's mode is used, and
// an empty list gives no mode.
std::optional<int> ActiveLightMode(const std::vector<LightRecord>& rows) {
    for (const LightRecord& row : rows)
        if (row.status == 1)
            return row.mode;
    if (!rows.empty())
        return rows.front().mode;
    return std::nullopt;
}

EditOutcome ChooseEffect(DeviceDatabase& db, int profile, int mode) {
    LightRecord row;
    // The row lookup comes first, so a mode the profile lacks is never activated.
    if (!db.SelectLightRow(profile, mode, row) || !db.ActivateLightMode(profile, mode))
        return {};
    return EditOutcome::Queue(kTaskSetLightMode);
}

EditOutcome StoreBrightness(DeviceDatabase& db, int profile, int mode, int value) {
    return StoreStep(db, profile, mode, &LightRecord::brightness, value);
}

EditOutcome StoreSpeed(DeviceDatabase& db, int profile, int mode, int value) {
    return StoreStep(db, profile, mode, &LightRecord::speed, value);
}

LightRecord WithColour(LightRecord row, Colour colour, int slot) {
    colour &= 0xFFFFFF;
    // A slot outside 0..kLightSlots-1, such as -1 when none is selected, falls back to slot 0.
    // Without the slots bit, slot is ignored.
    if (row.config_func & kLightColourSlotsBit) {
        // The selected slot takes the colour; the other slotColours (the first
        // colour among them) keep theirs.
        row.color_value[slot >= 0 && slot < kLightSlots ? slot : 0] = int(colour);
    } else {
        row.color_value[0] = int(colour);
    }
    return row;
}

EditOutcome ApplyColour(DeviceDatabase& db, int profile, int mode, Colour colour, int slot) {
    LightRecord row;
    if (!db.SelectLightRow(profile, mode, row))
        return {};
    return StoreRow(db, WithColour(row, colour, slot));
}

// rewritten is true whenever the text differs from the value's decimal form: "300" gives 255 and
// true, "007" gives 7 and true, "abc" and "" give 0 and true, and "42" gives 42 and false.
ChannelCommit CommitChannel(std::string_view text) {
    const int value = ChannelFromText(text);
    return {value, text != std::to_string(value)};
}

EditOutcome StoreLightChange(DeviceDatabase& db, int profile, const LightChange& change) {
    // Without a mode, the profile's active mode is read from the database.
    const int mode = change.mode ? *change.mode : db.SelectActiveLightMode(profile);
    LightRecord row;
    // Every check runs before any field changes or the transaction starts, so a rejected change
    // writes nothing; eight colours or a brightness of 5 give an empty outcome.
    if (!db.SelectLightRow(profile, mode, row) || change.colours.size() > std::size_t(kLightSlots))
        return {};
    for (const std::optional<int>& step : {change.brightness, change.speed})
        if (step && (*step < 0 || *step > kLightSteps))
            return {};
    if (change.brightness)
        row.brightness = *change.brightness;
    if (change.speed)
        row.speed = *change.speed;
    // Colours fill slots from 0 in order, and slots past the list keep their stored colours.
    for (std::size_t i = 0; i < change.colours.size(); ++i)
        row.color_value[i] = int(change.colours[i] & 0xFFFFFF);
    // The row update and the activation commit together; if either fails, the function returns
    // before Commit.
    DeviceDatabase::Transaction transaction(db);
    if (!db.UpdateLightRow(mode, row) || !db.ActivateLightMode(profile, mode) || !transaction.Commit())
        return {};
    return EditOutcome::Queue(kTaskSetLightMode);
}

std::string ColourHex(Colour colour) {
    // Each channel is masked to 0..255, so six hex digits and the terminator always fit in the
    // buffer.
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", RedOf(colour), GreenOf(colour), BlueOf(colour));
    return text;
}

std::optional<Colour> ColourFromHex(std::string_view text) {
    if (text.size() != 6)
        return std::nullopt;
    int channels[3] = {};
    // Digits are accepted in either case, and i/2 sends digits 0-1 to red, 2-3 to green and 4-5 to
    // blue. For example, "FF8000" gives red 255, green 128 and blue 0.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        int digit = 0;
        if (ch >= '0' && ch <= '9')
            digit = ch - '0';
        else if (ch >= 'a' && ch <= 'f')
            digit = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F')
            digit = ch - 'A' + 10;
        else
            return std::nullopt;
        channels[i / 2] = channels[i / 2] * 16 + digit;
    }
    return ComposeColour(channels[0], channels[1], channels[2]);
}

// Deletes the rows of profiles kFirstLightProfile..kLastLightProfile whatever profile is, then
// recreates only profile's defaults inside the same transaction. The task is queued whatever the
// delete and commit calls return.
EditOutcome RestoreLighting(DeviceDatabase& db, int profile, const std::array<bool, 6>& lightEnable,
                            int defaultLight) {
    {
        DeviceDatabase::Transaction transaction(db);
        for (int p = kFirstLightProfile; p <= kLastLightProfile; ++p)
            db.DeleteLightRows(p);
        EnsureDefaultLighting(db, profile, lightEnable, defaultLight);
        transaction.Commit();
    }
    return EditOutcome::Queue(kTaskSetLightMode);
}

} // namespace korvanel
