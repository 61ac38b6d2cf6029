// The record of the settings that wait for a sleeping mouse.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "link/PendingSettings.h"

namespace korvanel {
namespace {

using Tasks = std::vector<int>;

class PendingRecord : public ::testing::Test {
protected:
    PendingRecord() {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvanel-pending-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
    }
    ~PendingRecord() override {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::string root;
};

TEST(PendingRecordText, KeepsKnownGroupsOnceInOrder) {
    EXPECT_EQ(PendingSettings::Parse("11\n9\n11\n"), (Tasks{11, 9}));
    // Other codes, garbage, overlong numbers and a missing final line end.
    EXPECT_EQ(PendingSettings::Parse("5\nx\n-9\n99999999999\n\n20\n6\r\n13"), (Tasks{13}));
    EXPECT_EQ(PendingSettings::Parse(PendingSettings::Format(Tasks{6, 8, 10, 12})), (Tasks{6, 8, 10, 12}));
}

TEST_F(PendingRecord, AddRemoveAndTheFileGoesWhenEmpty) {
    PendingSettings record(root + "/k7w_data1.db");
    EXPECT_EQ(record.Path(), root + "/k7w_data1.db-pending");
    EXPECT_TRUE(record.Read().empty());
    EXPECT_TRUE(record.Remove(Tasks{11})); // nothing to remove: no file made
    EXPECT_FALSE(std::filesystem::exists(record.Path()));

    ASSERT_TRUE(record.Add(Tasks{11, 9}));
    ASSERT_TRUE(record.Add(Tasks{9, 13, 27})); // 27 is no setting group
    EXPECT_EQ(PendingSettings(root + "/k7w_data1.db").Read(), (Tasks{11, 9, 13}));
    ASSERT_TRUE(record.Remove(Tasks{9}));
    EXPECT_EQ(record.Read(), (Tasks{11, 13}));
    ASSERT_TRUE(record.Remove(Tasks{11, 13}));
    EXPECT_FALSE(std::filesystem::exists(record.Path()));

    // No database, nothing kept.
    EXPECT_FALSE(PendingSettings("").Add(Tasks{11}));
    EXPECT_TRUE(PendingSettings("").Read().empty());
}

// Two programs adding at once lose neither's group.
TEST_F(PendingRecord, ConcurrentAddsAreAllKept) {
    const std::string db = root + "/k7w_data1.db";
    const Tasks groups{6, 8, 9, 10, 11, 12, 13};
    std::vector<std::thread> threads;
    for (int task : groups)
        threads.emplace_back([&db, task] {
            for (int i = 0; i < 20; ++i)
                PendingSettings(db).Add(Tasks{task});
        });
    for (auto& t : threads)
        t.join();
    Tasks read = PendingSettings(db).Read();
    std::sort(read.begin(), read.end());
    EXPECT_EQ(read, groups);
}

} // namespace
} // namespace korvanel
