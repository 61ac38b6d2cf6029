// A group of statements that cannot begin its transaction (another program
// holds the file) runs nothing: neither the group's own statements nor those
// of the operations inside it may land one by one in autocommit, so what is
// reported as not stored is not in the file either, and a profile switch
// never leaves two profiles active.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "store/DeviceDatabase.h"
#include "tests/store/ForeignLock.h"

namespace korvanel {
namespace {

using std::chrono::milliseconds;

class LockedGroupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.OpenForModel(home.DataFolder(), "k7w"));
        for (int n = 0; n < 2; ++n)
            profiles.push_back(db.InsertProfile("P" + std::to_string(n + 1), ""));
        ASSERT_TRUE(db.ActivateProfile(profiles[0]));
        ASSERT_TRUE(db.UpdateConfigValue(profiles[0], "report_rate", "1"));
    }
    std::string Value(const char* key) {
        std::string v;
        db.SelectConfigValue(profiles[0], key, v);
        return v;
    }
    int ActiveCount() {
        return static_cast<int>(
            test::QueryFile(db.Path(), "SELECT profile FROM t_profile_data WHERE status = 1").size());
    }

    test::TempDataHome home;
    DeviceDatabase db;
    std::vector<int> profiles;
};

TEST_F(LockedGroupTest, AGroupWhoseBeginFailedRunsNothingOnceTheFileIsFree) {
    db.SetBusyTimeout(20);
    test::ForeignLock lock(db.Path(), "BEGIN IMMEDIATE", milliseconds(10000));
    ASSERT_TRUE(lock.Held());
    {
        DeviceDatabase::Transaction group(db);
        EXPECT_FALSE(group.Ok());
        lock.Release(); // the statements that follow would now get the file
        EXPECT_FALSE(db.UpdateConfigValue(profiles[0], "report_rate", "8"));
        EXPECT_FALSE(db.ActivateProfile(profiles[1]));
        KeyMacroRecord key;
        key.profile = profiles[0];
        key.key_code = 2;
        key.macro_type = 1;
        key.macro_value = 7;
        EXPECT_EQ(db.SaveKeyMacroRecord(key), 0);
        EXPECT_EQ(db.InsertConfigValue(profiles[0], "extra", "1"), 0);
        EXPECT_FALSE(group.Commit());
    }
    EXPECT_EQ(Value("report_rate"), "1");
    EXPECT_EQ(Value("extra"), "");
    EXPECT_EQ(db.SelectActiveProfile(), profiles[0]);
    std::vector<KeyMacroRecord> keys;
    EXPECT_EQ(db.SelectKeyMacroRecords(profiles[0], keys), 0);
    // Once the file is free, the same group lands whole.
    DeviceDatabase::Transaction group(db);
    ASSERT_TRUE(group.Ok());
    EXPECT_TRUE(db.UpdateConfigValue(profiles[0], "report_rate", "8"));
    EXPECT_TRUE(db.ActivateProfile(profiles[1]));
    EXPECT_TRUE(group.Commit());
    EXPECT_EQ(Value("report_rate"), "8");
    EXPECT_EQ(db.SelectActiveProfile(), profiles[1]);
}

TEST_F(LockedGroupTest, ProfileReadsTellAFailedQueryFromNoRows) {
    db.SetBusyTimeout(20);
    std::vector<ProfileRecord> rows;
    {
        test::ForeignLock lock(db.Path(), "BEGIN EXCLUSIVE", milliseconds(10000));
        ASSERT_TRUE(lock.Held());
        EXPECT_EQ(db.SelectProfiles(rows), kQueryFailed);
        EXPECT_TRUE(rows.empty());
        EXPECT_EQ(db.SelectActiveProfile(), kQueryFailed);
    }
    EXPECT_EQ(db.SelectProfiles(rows), 2);
    ASSERT_TRUE(db.ActivateProfile(999)); // matches no row: none active
    EXPECT_EQ(db.SelectActiveProfile(), 0);
}

// The lock comes and goes at random moments around the group: whatever the
// group reports is what the file holds, and exactly one profile is active.
TEST_F(LockedGroupTest, RepeatedGroupsUnderABriefLockLandWholeOrNotAtAll) {
    db.SetBusyTimeout(40);
    std::mt19937 random(27);
    std::uniform_int_distribution<int> holdMs(0, 110);
    const int rounds = test::SoakRounds(12);
    int damaged = 0;
    for (int round = 1; round <= rounds; ++round) {
        const int want = round % 2 ? profiles[1] : profiles[0];
        const int before = db.SelectActiveProfile();
        bool committed;
        {
            test::ForeignLock lock(db.Path(), "BEGIN IMMEDIATE", milliseconds(holdMs(random)));
            DeviceDatabase::Transaction group(db);
            db.UpdateConfigValue(profiles[0], "report_rate", std::to_string(100 + round));
            db.ActivateProfile(want);
            committed = group.Commit();
        }
        const bool stored = Value("report_rate") == std::to_string(100 + round);
        const int active = db.SelectActiveProfile();
        bool activated;
        int activeAfter;
        {
            test::ForeignLock lock(db.Path(), "BEGIN IMMEDIATE", milliseconds(holdMs(random)));
            activated = db.ActivateProfile(before);
        }
        activeAfter = db.SelectActiveProfile();
        if (stored != committed || active != (committed ? want : before) || ActiveCount() != 1 ||
            activeAfter != (activated ? before : active)) {
            ++damaged;
            std::cout << "round " << round << ": committed " << committed << " stored " << stored
                      << " active " << active << " want " << want << " before " << before << " count "
                      << ActiveCount() << " activated " << activated << " after " << activeAfter << "\n";
        }
    }
    std::cout << "[ rounds ] " << rounds << " groups under a brief lock, " << damaged << " damaged\n";
    EXPECT_EQ(damaged, 0);
}

} // namespace
} // namespace korvanel
