#include "performance/LightingEdits.h"

#include <algorithm>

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

EditOutcome StoreRow(DeviceDatabase& db, const LightRecord& row) {
    if (!db.UpdateLightRow(row.mode, row))
        return {};
    return EditOutcome::Queue(kTaskSetLightMode);
}

// One slider's value (0..4) into the effect's row.
EditOutcome StoreStep(DeviceDatabase& db, int profile, int mode, int LightRecord::*field, int value) {
    LightRecord row;
    if (!db.SelectLightRow(profile, mode, row))
        return {};
    row.*field = std::clamp(value, 0, kLightSteps);
    return StoreRow(db, row);
}

} // namespace

LightGroups LightGroupsOf(int configFunc) {
    return {(configFunc & kLightBrightnessBit) != 0, (configFunc & kLightSpeedBit) != 0,
            (configFunc & kLightColourSlotsBit) != 0, (configFunc & kLightColourChoiceBit) != 0};
}

int LightBackgroundHeight(int configFunc) {
    if (configFunc & kLightColourChoiceBit)
        return 658;
    if (configFunc & kLightBrightnessBit)
        return 430;
    return 170;
}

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
        v.slots[i] = Colour(row.color_value[i]) & 0xFFFFFF;
    v.colour = v.slots[0];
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
    if (row.config_func & kLightColourSlotsBit) {
        // The selected slot takes the colour; the other slots (the first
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

ChannelCommit CommitChannel(std::string_view text) {
    const int value = ChannelFromText(text);
    return {value, text != std::to_string(value)};
}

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
