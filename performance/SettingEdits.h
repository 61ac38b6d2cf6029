// What an edit of a performance setting stores and which task code carries
// it to the mouse: the DPI group, the report rate, the advanced sensor and
// sleep options. The settings pages and the command line both go through
// these, so a value reaches the database the same way from either.
//
//     std::optional<SettingRule> rule = SettingRuleOf("report_rate", 4);
//     if (rule && rule->accepted.empty() && StoreSettingEdit(db, profile, sensor, "report_rate", 4))
//         queue.Push(rule->task);
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "profiles/ProfileFile.h"

namespace korvanel {

class DeviceDatabase;

struct SettingRule {
    int task = 0;         // the task code that writes the key to the mouse
    std::string accepted; // empty when the value is one a page can store; else what the key takes
};

// The rule of a configuration key for a value; nothing for a key no page
// sets.
std::optional<SettingRule> SettingRuleOf(std::string_view key, int value);

// The keys SettingRuleOf knows, in the order the help lists them.
std::string_view SettableKeysText();

// Writes one whole-number setting of `profile`; false when it was not written.
bool StoreConfigInt(DeviceDatabase& db, int profile, std::string_view key, int value);

// Stores one edit in `profile` the way its page does: the report rate goes
// into both rate keys, a stage count below the selected stage moves the
// selection onto the last stage, DPI values snap to the sensor's step, the
// lift-off height is 1 or 2 and the button response time lies in 4..20.
// False when any write failed (the profile then may hold part of the edit).
bool StoreSettingEdit(DeviceDatabase& db, int profile, int sensor, std::string_view key, int value);

// The rules an imported profile file goes through, in the window and on the
// command line alike: a value is taken when its page could store it, and is
// stored as that page stores it (into `profile` of `db`).
ProfileSettingRules ImportRules(DeviceDatabase& db, int profile, int sensor);

} // namespace korvanel
