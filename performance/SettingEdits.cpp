/*
 * Validates and stores the single configuration keys shared by the pages, the command line and
 * profile import. SettingRuleOf maps a key to the task code that writes it, plus an empty accepted
 * text when the value passes or a description of the accepted values otherwise. StoreSettingEdit
 * then writes the value, adjusting it as its page would. ImportRules wraps both as callbacks, so
 * keys SettingRuleOf does not know are accepted and stored unchanged.
 */
#include "performance/SettingEdits.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "link/DpiCodec.h"
#include "link/Tasks.h"
#include "store/DeviceDatabase.h"

namespace korvanel {

namespace {

constexpr int kStages = 6;
// Only these bits may be set in sensor_flag, so 12 passes while 2 and 32 fail.
constexpr int kSensorFlagBits = 4 | 8 | 16;
// The bounds that button_respondtime is clamped to: 25 stores as 20, and 1 stores as 4.
constexpr int kFastestResponse = 4;
constexpr int kSlowestResponse = 20;

bool OneOf(int v, std::initializer_list<int> allowed) {
    return std::find(allowed.begin(), allowed.end(), v) != allowed.end();
}

// "dpi_group<n><suffix>" for a stage n of 0..5.
bool StageKey(std::string_view key, std::string_view suffix) {
    // The exact length is checked first, so "dpi_group12_value" and "dpi_group_value" fail. The
    // one character between prefix and suffix must be a digit from 0 to 5.
    constexpr std::string_view prefix = "dpi_group";
    if (key.size() != prefix.size() + 1 + suffix.size() || key.substr(0, prefix.size()) != prefix ||
        key.substr(prefix.size() + 1) != suffix)
        return false;
    const char n = key[prefix.size()];
    return n >= '0' && n < '0' + kStages;
}

// The accepted text is kept only for a failing value, so an empty text means the value is taken.
SettingRule Rule(int task, bool ok, const char* accepted) {
    return SettingRule{task, ok ? std::string() : std::string(accepted)};
}

} // namespace

// The stage values, liftoff_height and button_respondtime accept any value, and StoreSettingEdit
// then snaps or limits them.
std::optional<SettingRule> SettingRuleOf(std::string_view key, int v) {
    if (key == "report_rate")
        return Rule(kTaskSetReportRate, OneOf(v, {8, 4, 2, 1, 16, 32, 64}),
                    "a rate code: 8, 4, 2, 1, 16, 32 or 64");
    if (key == "dpi_count")
        return Rule(kTaskSetDpiStages, v >= 1 && v <= kStages, "1 to 6");
    if (key == "dpi_index")
        return Rule(kTaskSetDpiStages, v >= 0 && v < kStages, "0 to 5");
    if (StageKey(key, "_value"))
        return Rule(kTaskSetDpiStages, true, "");
    if (StageKey(key, "_rgb"))
        return Rule(kTaskSetDpiColours, v >= 0 && v <= 0xFFFFFF, "0 to 16777215");
    if (key == "liftoff_height")
        return Rule(kTaskSetAdvancedSensor, true, "");
    if (key == "sensor_flag")
        return Rule(kTaskSetAdvancedSensor, v >= 0 && (v & ~kSensorFlagBits) == 0, "a sum of 4, 8 and 16");
    // 1 (ten seconds) is no choice of the page's list, but models ship it as
    // their default and the page shows it: a profile exported with it must
    // import again.
    if (key == "sleep_light")
        return Rule(kTaskSetSleepOptions, OneOf(v, {1, 6, 12, 30, 36, 60, 90, 120, 180}),
                    "1, 6, 12, 30, 36, 60, 90, 120 or 180");
    if (key == "move_wakeup" || key == "move_closelight")
        return Rule(kTaskSetSleepOptions, v == 0 || v == 1, "0 or 1");
    if (key == "button_respondtime")
        return Rule(kTaskSetSleepOptions, true, "");
    return std::nullopt;
}

std::string_view SettableKeysText() {
    return "report_rate, dpi_count, dpi_index, dpi_groupN_value, dpi_groupN_rgb,\n"
           "liftoff_height, sensor_flag, sleep_light, move_wakeup, move_closelight,\n"
           "button_respondtime";
}

// Each value is stored as its decimal text.
bool StoreConfigInt(DeviceDatabase& db, int profile, std::string_view key, int value) {
    return db.UpdateConfigValue(profile, key, std::to_string(value));
}

bool StoreSettingEdit(DeviceDatabase& db, int profile, int sensor, std::string_view key, int v) {
    // If the first rate write fails, the wireless key is not written.
    if (key == "report_rate")
        return StoreConfigInt(db, profile, "report_rate", v) &&
               StoreConfigInt(db, profile, "report_rate_wireless", v);
    // An empty dpi_index text reads as 0 through atoi, so nothing moves. Otherwise, count 2 with
    // index 4 stores index 1.
    if (key == "dpi_count") {
        if (!StoreConfigInt(db, profile, "dpi_count", v))
            return false;
        std::string index;
        db.SelectConfigValue(profile, "dpi_index", index);
        return v - 1 >= std::atoi(index.c_str()) || StoreConfigInt(db, profile, "dpi_index", v - 1);
    }
    if (StageKey(key, "_value"))
        return StoreConfigInt(db, profile, key, SnapDpi(sensor, v));
    // Any value other than 2 is stored as 1.
    if (key == "liftoff_height")
        return StoreConfigInt(db, profile, key, v == 2 ? 2 : 1);
    if (key == "button_respondtime")
        return StoreConfigInt(db, profile, key, std::clamp(v, kFastestResponse, kSlowestResponse));
    return StoreConfigInt(db, profile, key, v);
}

ProfileSettingRules ImportRules(DeviceDatabase& db, int profile, int sensor) {
    ProfileSettingRules rules;
    // The store callback captures db by reference, so the returned rules must not outlive db.
    rules.accepts = [](std::string_view key, int v) {
        const std::optional<SettingRule> rule = SettingRuleOf(key, v);
        return !rule || rule->accepted.empty();
    };
    rules.store = [&db, profile, sensor](std::string_view key, int v) {
        return StoreSettingEdit(db, profile, sensor, key, v);
    };
    return rules;
}

} // namespace korvanel
