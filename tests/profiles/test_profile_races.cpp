// Loading the profiles while another program holds the file for a moment,
// and two programs loading a new file at once: the user's profiles are never
// joined by a second set of defaults, and the active one stays active.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ScratchStore.h"
#include "profiles/Profiles.h"
#include "store/DeviceDatabase.h"
#include "tests/store/ForeignLock.h"

namespace korvanel {
namespace {

using std::chrono::milliseconds;

ProfileModel ModelOf(DeviceDatabase& db) {
    ProfileModel::Dependencies deps;
    deps.db = &db;
    deps.text = [](int) { return std::string("Profile"); };
    deps.applyModelDefaults = [&db](int id) { db.UpdateConfigValue(id, "dpi_count", "4"); };
    return ProfileModel(std::move(deps));
}

int ProfileCount(DeviceDatabase& db) {
    std::vector<ProfileRecord> rows;
    return db.SelectProfiles(rows);
}

int ActiveCount(DeviceDatabase& db) {
    std::vector<ProfileRecord> rows;
    db.SelectProfiles(rows);
    int n = 0;
    for (const ProfileRecord& r : rows)
        n += r.status == 1;
    return n;
}

class ProfileRaceTest : public test::ScratchStoreTest {
protected:
    void MakeUserProfiles() {
        ProfileModel model = ModelOf(db);
        ASSERT_EQ(model.LoadProfiles(), 1);
        ASSERT_TRUE(db.ActivateProfile(2));
        ASSERT_TRUE(db.RenameProfile(2, "Mine"));
    }
    // The user's four profiles with the second active, as they were made.
    bool Intact() { return ProfileCount(db) == 4 && db.SelectActiveProfile() == 2 && ActiveCount(db) == 1; }
};

// The profile read fails on the lock; the lock is gone by the time a
// creation would take the file. Before, that made four more profiles and
// activated the first of them.
TEST_F(ProfileRaceTest, AFailedReadCreatesNothing) {
    MakeUserProfiles();
    db.SetBusyTimeout(60);
    ProfileModel model = ModelOf(db);
    {
        test::ForeignLock lock(db.Path(), "BEGIN EXCLUSIVE", milliseconds(100));
        ASSERT_TRUE(lock.Held());
        // 0 (the caller reports it) when the read failed; on a slow machine
        // the read may also get the file after the lock.
        const int loaded = model.LoadProfiles();
        EXPECT_TRUE(loaded == 0 || loaded == 2) << loaded;
    }
    EXPECT_TRUE(Intact());
    EXPECT_EQ(model.LoadProfiles(), 2);
}

TEST_F(ProfileRaceTest, RepeatedLoadsUnderABriefLockKeepTheProfiles) {
    MakeUserProfiles();
    db.SetBusyTimeout(40);
    std::mt19937 random(1);
    std::uniform_int_distribution<int> holdMs(0, 110);
    const int rounds = test::SoakRounds(12);
    int damaged = 0;
    for (int round = 0; round < rounds; ++round) {
        ProfileModel model = ModelOf(db);
        int loaded;
        {
            test::ForeignLock lock(db.Path(), "BEGIN EXCLUSIVE", milliseconds(holdMs(random)));
            loaded = model.LoadProfiles();
        }
        if (!Intact() || (loaded != 0 && loaded != 2)) {
            ++damaged;
            // Back to the user's four for the next round.
            SQLiteDB raw;
            ASSERT_TRUE(raw.Open(db.Path(), "", kOpenExisting));
            ASSERT_EQ(raw.Execute("DELETE FROM t_profile_data WHERE profile > 4; DELETE FROM t_configdata "
                                  "WHERE profile > 4; UPDATE t_profile_data SET status = (profile = 2)"),
                      kSqliteOk);
        }
    }
    std::cout << "[ rounds ] " << rounds << " loads under a brief lock, " << damaged << " damaged\n";
    EXPECT_EQ(damaged, 0);
}

// Two programs reading a new file at once (each its own connection): four
// profiles, one of them active, whichever comes first.
TEST_F(ProfileRaceTest, TwoFirstLoadsAtOnceMakeFourProfiles) {
    DeviceDatabase other;
    ASSERT_TRUE(other.OpenForModel(root + "/", "k7w"));
    const int rounds = test::SoakRounds(20);
    int damaged = 0;
    for (int round = 0; round < rounds; ++round) {
        {
            SQLiteDB raw;
            ASSERT_TRUE(raw.Open(db.Path(), "", kOpenExisting));
            ASSERT_EQ(raw.Execute("DELETE FROM t_profile_data; DELETE FROM t_configdata"), kSqliteOk);
        }
        std::atomic<int> ready{0};
        auto load = [&ready](DeviceDatabase& d, int& result) {
            ProfileModel model = ModelOf(d);
            ++ready;
            while (ready.load() < 2) {
            }
            result = model.LoadProfiles();
        };
        int a = 0, b = 0;
        std::thread first(load, std::ref(db), std::ref(a));
        std::thread second(load, std::ref(other), std::ref(b));
        first.join();
        second.join();
        if (ProfileCount(db) != 4 || ActiveCount(db) != 1 || a == 0 || a != b)
            ++damaged;
    }
    std::cout << "[ rounds ] " << rounds << " first loads in pairs, " << damaged << " damaged\n";
    EXPECT_EQ(damaged, 0);
}

} // namespace
} // namespace korvanel
