/*
 * Seeds a profile's lighting rows from a fixed table of six effects, skipping those the model's
 * enable flags turn off. Every seeded row shares the same brightness, speed, direction and
 * seven-colour set; only its mode, config value and text id differ.
 */
#include "link/LightingRows.h"

#include "store/DeviceDatabase.h"

namespace korvanel {

namespace {

struct DefaultEffect {
    const char* name;
    int mode;
    int configFunc;
    int text;
};

// In the order of light_1 .. light_6; light_6 is the "off" effect, mode 0.
constexpr std::array<DefaultEffect, 6> kEffects{{
    {"流光", 1, 0x3, 280},
    {"呼吸", 2, 0x813, 281},
    {"常亮", 3, 0x11, 282},
    {"霓虹", 4, 0x3, 283},
    {"七彩波浪", 5, 0x3, 284},
    {"关闭", 0, 0x0, 285},
}};

constexpr std::array<int, 7> kDefaultColours{255, 65280, 16711680, 16776960, 65535, 16711935, 16777215};

} // namespace

int EnsureDefaultLighting(DeviceDatabase& db, int profile, const std::array<bool, 6>& lightEnable,
                          int defaultLight) {
    // Even one existing row skips seeding, so rows are never duplicated; the return of 0 then
    // looks the same as all effects disabled.
    if (db.CountLightRows(profile) > 0)
        return 0;
    int created = 0;
    // lightEnable is indexed in the same order as kEffects.
    for (std::size_t i = 0; i < kEffects.size(); ++i) {
        if (!lightEnable[i])
            continue;
        LightRecord row;
        row.profile = profile;
        row.name = kEffects[i].name;
        row.mode = kEffects[i].mode;
        row.brightness = 4;
        row.speed = 2;
        row.direction = 0;
        row.colorful = 1;
        row.colorindex = 0;
        row.color_value = kDefaultColours;
        row.config_func = kEffects[i].configFunc;
        row.reserved = kEffects[i].text;
        row.status = 0;
        if (db.InsertLightRow(row) > 0)
            ++created;
    }
    // The default mode is activated only when at least one insert succeeded.
    if (created > 0)
        db.ActivateLightMode(profile, defaultLight);
    return created;
}

} // namespace korvanel
