// The window thread and the device worker share the database. Each table
// operation runs whole under the lock: separate keys never lose an update,
// and a button's replace never leaves two rows.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "StoreTestSupport.h"
#include "store/DeviceDatabase.h"

namespace korvanel {
namespace {

// Both threads interleave writes on one open database: each updates its own config key 200 times,
// the worker also adds macro items one at a time and then as a batch, and both threads replace the
// same button's row. A lost update would leave a key below 200, fewer than 202 items, or a second
// button row.
TEST(DeviceDatabaseThreads, TwoWritersLoseNothing) {
    test::TempDataHome home;
    DeviceDatabase db;
    ASSERT_TRUE(db.OpenForModel(home.DataFolder(), "k7w"));
    int profile = db.InsertProfile("P", "");
    int macro = db.InsertMacro("m");
    constexpr int kRounds = 200;

    // Both threads save button 2 of the same profile, with value bases 0 and 1000 so their values
    // differ; each save must replace that one row.
    auto buttonWriter = [&](int value0) {
        KeyMacroRecord r;
        r.profile = profile;
        r.key_code = 2;
        r.macro_type = 1;
        for (int i = 1; i <= kRounds; ++i) {
            r.macro_value = value0 + i;
            db.SaveKeyMacroRecord(r);
        }
    };
    std::thread window([&] {
        for (int i = 1; i <= kRounds; ++i)
            db.UpdateConfigValue(profile, "dpi_group0_value", std::to_string(i));
        buttonWriter(0);
    });
    std::thread worker([&] {
        for (int i = 1; i <= kRounds; ++i) {
            db.UpdateConfigValue(profile, "dpi_group1_value", std::to_string(i));
            db.InsertMacroItem({0, macro, 1, i, 10, i, "10 ms"});
        }
        db.InsertMacroItems({{0, macro, 1, kRounds + 1, 1, 0, "a"}, {0, macro, 1, kRounds + 2, 1, 0, "b"}});
        buttonWriter(1000);
    });
    window.join();
    worker.join();

    std::string v;
    ASSERT_TRUE(db.SelectConfigValue(profile, "dpi_group0_value", v));
    // Only the window thread writes group0, so its last value, 200, must survive the worker's
    // writes to group1.
    EXPECT_EQ(v, std::to_string(kRounds));
    ASSERT_TRUE(db.SelectConfigValue(profile, "dpi_group1_value", v));
    EXPECT_EQ(v, std::to_string(kRounds));
    std::vector<MacroItem> items;
    EXPECT_EQ(db.SelectMacroItems(macro, items), kRounds + 2);
    std::vector<KeyMacroRecord> keys;
    // After 400 saves of button 2 from two threads, exactly one row remains.
    EXPECT_EQ(db.SelectKeyMacroRecords(profile, keys), 1);
}

// The main thread reopens the database 20 times, alternating models, while the worker keeps
// updating. Each inserted profile is named after the model just opened, so the distinct names in
// each file show whether any insert landed in the wrong file.
TEST(DeviceDatabaseThreads, SwitchingModelWaitsForARunningOperation) {
    test::TempDataHome home;
    DeviceDatabase db;
    ASSERT_TRUE(db.OpenForModel(home.DataFolder(), "k7w"));
    int profile = db.InsertProfile("P", "");
    // The worker's results are not checked; it only keeps operations running across the switches.
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            db.UpdateConfigValue(profile, "dpi_index", std::to_string(i % 6));
    });
    for (int i = 0; i < 20; ++i) {
        // Even rounds open k5w and odd rounds open k7w, so the first switch moves away from the
        // file the worker started in.
        std::string attr = i % 2 ? "k7w" : "k5w";
        EXPECT_TRUE(db.OpenForModel(home.DataFolder(), attr));
        // Lands in the file just selected, whatever the worker is doing.
        EXPECT_GT(db.InsertProfile(attr, ""), 0);
    }
    worker.join();
    db.Close();
    // k5w must hold only the profiles named k5w, and k7w only "P" and the profiles named k7w.
    EXPECT_EQ(test::QueryFile(home.DbFile("k5w"), "SELECT DISTINCT name FROM t_profile_data ORDER BY name"),
              std::vector<std::string>{"k5w"});
    EXPECT_EQ(test::QueryFile(home.DbFile("k7w"), "SELECT DISTINCT name FROM t_profile_data ORDER BY name"),
              (std::vector<std::string>{"P", "k7w"}));
}

} // namespace
} // namespace korvanel
