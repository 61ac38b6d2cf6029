// What an edit of a performance setting stores and which task carries it,
// and the profile snapshot the pages are shown from; against a real
// database, without a window.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "link/ProfileSnapshot.h"
#include "link/Tasks.h"
#include "performance/SettingEdits.h"
#include "platform/Paths.h"
#include "store/DeviceDatabase.h"
#include "tests/performance/ProfileStoreTest.h"

namespace korvanel {
namespace {

TEST(SettingRuleOf, TaskAndAcceptedValuesOfEveryKey) {
    struct Case {
        const char* key;
        int value;
        int task; // 0: no page sets the key
        bool accepted;
    } cases[] = {
        {"report_rate", 8, kTaskSetReportRate, true},
        {"report_rate", 64, kTaskSetReportRate, true},
        {"report_rate", 3, kTaskSetReportRate, false},
        {"dpi_count", 1, kTaskSetDpiStages, true},
        {"dpi_count", 6, kTaskSetDpiStages, true},
        {"dpi_count", 0, kTaskSetDpiStages, false},
        {"dpi_count", 7, kTaskSetDpiStages, false},
        {"dpi_index", 0, kTaskSetDpiStages, true},
        {"dpi_index", 5, kTaskSetDpiStages, true},
        {"dpi_index", 6, kTaskSetDpiStages, false},
        {"dpi_index", -1, kTaskSetDpiStages, false},
        {"dpi_group0_value", 30, kTaskSetDpiStages, true}, // snapped when stored
        {"dpi_group5_value", 99999, kTaskSetDpiStages, true},
        {"dpi_group6_value", 800, 0, false},
        {"dpi_group_value", 800, 0, false},
        {"dpi_group10_value", 800, 0, false},
        {"dpi_group3_rgb", 0xFFFFFF, kTaskSetDpiColours, true},
        {"dpi_group3_rgb", 0x1000000, kTaskSetDpiColours, false},
        {"dpi_group3_rgb", -1, kTaskSetDpiColours, false},
        {"liftoff_height", 7, kTaskSetAdvancedSensor, true}, // stored as 1
        {"sensor_flag", 4 + 8 + 16, kTaskSetAdvancedSensor, true},
        {"sensor_flag", 0, kTaskSetAdvancedSensor, true},
        {"sensor_flag", 2, kTaskSetAdvancedSensor, false},
        {"sensor_flag", -4, kTaskSetAdvancedSensor, false},
        {"sleep_light", 36, kTaskSetSleepOptions, true},
        {"sleep_light", 1, kTaskSetSleepOptions, true}, // the models' default, shown as 0.2 min
        {"sleep_light", 37, kTaskSetSleepOptions, false},
        {"move_wakeup", 1, kTaskSetSleepOptions, true},
        {"move_closelight", 2, kTaskSetSleepOptions, false},
        {"button_respondtime", 100, kTaskSetSleepOptions, true}, // clamped when stored
        {"report_rate_wireless", 8, 0, false},                   // follows report_rate
        {"light_mode", 1, 0, false},
        {"", 0, 0, false},
    };
    for (const auto& c : cases) {
        // SettingRuleOf looks only at the key and value, not at any stored state, so each row
        // stands alone; the ranges the table pins are dpi_count 1 to 6, dpi_index 0 to 5, group
        // numbers 0 to 5 written as a single digit, and colours 0 to 0xFFFFFF.
        const std::optional<SettingRule> rule = SettingRuleOf(c.key, c.value);
        // A task of 0 means the key must get no rule at all, so those rows check nothing about
        // acceptance.
        if (c.task == 0) {
            EXPECT_FALSE(rule) << c.key;
            continue;
        }
        ASSERT_TRUE(rule) << c.key;
        EXPECT_EQ(rule->task, c.task) << c.key;
        // An empty accepted text means the value is allowed; a non-empty one is printed so a
        // failing row shows why the value was refused.
        EXPECT_EQ(rule->accepted.empty(), c.accepted) << c.key << " = " << c.value << ": " << rule->accepted;
    }
}

// Every row uses the same profile, so values stored by earlier rows stay; a row that depends on
// the prior state, such as the dpi_count rows, seeds it through before.
TEST_F(ProfileStoreTest, EditsStoreWhatThePagesStore) {
    struct Case {
        std::vector<std::pair<const char*, std::string>> before;
        const char* key;
        int value;
        // The sensor id decides the DPI step and range: with 0x11, 10075 becomes 10050 and 30
        // rises to 50, while 0x19 caps 40000 at 30000. Rows with sensor 0 are keys whose stored
        // value does not depend on it.
        int sensor;
        std::map<std::string, std::string> after;
    } cases[] = {
        {{}, "report_rate", 16, 0x11, {{"report_rate", "16"}, {"report_rate_wireless", "16"}}},
        // Fewer stages than the selected one moves the selection onto the last.
        {{{"dpi_index", "4"}}, "dpi_count", 3, 0x11, {{"dpi_count", "3"}, {"dpi_index", "2"}}},
        {{{"dpi_index", "1"}}, "dpi_count", 3, 0x11, {{"dpi_count", "3"}, {"dpi_index", "1"}}},
        {{{"dpi_index", "2"}}, "dpi_count", 3, 0x11, {{"dpi_count", "3"}, {"dpi_index", "2"}}},
        // DPI values snap to the sensor's step and its range.
        {{}, "dpi_group2_value", 10075, 0x11, {{"dpi_group2_value", "10050"}}},
        {{}, "dpi_group0_value", 30, 0x11, {{"dpi_group0_value", "50"}}},
        {{}, "dpi_group5_value", 40000, 0x19, {{"dpi_group5_value", "30000"}}},
        {{}, "liftoff_height", 2, 0, {{"liftoff_height", "2"}}},
        {{}, "liftoff_height", 0, 0, {{"liftoff_height", "1"}}},
        {{}, "liftoff_height", 9, 0, {{"liftoff_height", "1"}}},
        {{}, "button_respondtime", 1, 0, {{"button_respondtime", "4"}}},
        {{}, "button_respondtime", 99, 0, {{"button_respondtime", "20"}}},
        {{}, "button_respondtime", 12, 0, {{"button_respondtime", "12"}}},
        {{}, "sensor_flag", 12, 0, {{"sensor_flag", "12"}}},
        {{}, "dpi_group1_rgb", 2139135, 0, {{"dpi_group1_rgb", "2139135"}}},
        {{}, "sleep_light", 180, 0, {{"sleep_light", "180"}}},
    };
    for (const auto& c : cases) {
        // The seed goes straight through the database, past the edit rules, so the edit starts
        // from exactly these values.
        for (const auto& [key, value] : c.before)
            ASSERT_TRUE(db.UpdateConfigValue(profile, key, value));
        // For dpi_count 3 with dpi_index 4 seeded, the index is moved to 2, the last of three
        // stages, while indexes 1 and 2 are kept. For liftoff_height, 0 and 9 both store 1,
        // whereas button_respondtime is clamped into 4 to 20.
        EXPECT_TRUE(StoreSettingEdit(db, profile, c.sensor, c.key, c.value)) << c.key;
        for (const auto& [key, value] : c.after)
            EXPECT_EQ(Stored(key), value) << c.key << " = " << c.value << " -> " << key;
    }
}

// Each call takes a different write path: a key mirrored into report_rate_wireless, a count that
// may move the index, and a DPI value that is snapped first.
TEST_F(ProfileStoreTest, AFailedStoreIsReported) {
    db.Close(); // every statement now fails
    EXPECT_FALSE(StoreSettingEdit(db, profile, 0x11, "report_rate", 8));
    EXPECT_FALSE(StoreSettingEdit(db, profile, 0x11, "dpi_count", 2));
    EXPECT_FALSE(StoreSettingEdit(db, profile, 0x11, "dpi_group0_value", 800));
}

TEST_F(ProfileStoreTest, SnapshotHoldsTheStoredValues) {
    ASSERT_TRUE(StoreSettingEdit(db, profile, 0x11, "report_rate", 2));
    ASSERT_TRUE(StoreSettingEdit(db, profile, 0x11, "dpi_group3_value", 1600));
    ASSERT_TRUE(StoreSettingEdit(db, profile, 0x11, "dpi_group3_rgb", 255));
    ASSERT_TRUE(StoreSettingEdit(db, profile, 0x11, "dpi_count", 4));
    ASSERT_TRUE(StoreSettingEdit(db, profile, 0x11, "dpi_index", 3));
    ASSERT_TRUE(StoreSettingEdit(db, profile, 0x11, "liftoff_height", 2));
    ASSERT_TRUE(StoreSettingEdit(db, profile, 0x11, "sleep_light", 90));
    ASSERT_TRUE(StoreSettingEdit(db, profile, 0x11, "move_wakeup", 1));
    ASSERT_TRUE(StoreSettingEdit(db, profile, 0x11, "button_respondtime", 8));

    // The snapshot is read back from the database alone, after nine edits stored one by one.
    const ProfileSettings s = ReadProfileSettings(db, profile, false);
    EXPECT_EQ(s.profile, profile);
    EXPECT_EQ(s.reportRate, 2);
    EXPECT_EQ(s.dpi[3], 1600);
    EXPECT_EQ(s.dpiColour[3], 255);
    EXPECT_EQ(s.dpiCount, 4);
    EXPECT_EQ(s.dpiIndex, 3);
    EXPECT_EQ(s.liftOff, 2);
    EXPECT_EQ(s.sleepLight, 90);
    EXPECT_EQ(s.moveWakeup, 1);
    // The respond time is kept as the stored text, not as a number.
    EXPECT_EQ(s.respondTime, "8");
    // No light rows were stored by the edits above, so the snapshot holds none.
    EXPECT_TRUE(s.lightRows.empty());

    // No profile, or a profile without rows: the defaults of an empty page.
    const ProfileSettings none = ReadProfileSettings(db, 0, true);
    // Profile 0 comes back as profile 0 rather than being mapped to a stored profile.
    EXPECT_EQ(none.profile, 0);
    // An id seven past the fixture's profile has no rows, so every field falls back to its
    // default.
    const ProfileSettings missing = ReadProfileSettings(db, profile + 7, true);
    EXPECT_EQ(missing.dpiCount, kProfileDpiStages);
    // A stage colour that was never stored reads as -1.
    EXPECT_EQ(missing.dpiColour[0], -1);
    EXPECT_FALSE(missing.sleepLight);
    // The sleep light and the respond time are empty when nothing was stored, rather than
    // defaulting to a value.
    EXPECT_FALSE(missing.respondTime);
}

} // namespace
} // namespace korvanel
