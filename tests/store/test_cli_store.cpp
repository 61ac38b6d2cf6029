// korvanelctl db-path and profiles on the shipped installation data.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "StoreTestSupport.h"
#include "tests/platform/RunCommand.h"

namespace korvanel {
namespace {

testing::CommandRun Ctl(const std::string& args) {
    return testing::RunCommand(std::string(KORVANEL_BIN_DIR) + "/korvanelctl " + args);
}

class CliStore : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::PrepareCommandLine(home))
            GTEST_SKIP() << "korvanelctl is not built";
    }
    test::TempDataHome home;
};

TEST_F(CliStore, DbPathNamesTheModelsFile) {
    EXPECT_EQ(Ctl("db-path").out, home.DbFile("k7w") + "\n"); // first model without a stored one
    EXPECT_EQ(Ctl("db-path 3").out, home.DbFile("k3") + "\n");
    // 4294967299 would be model 3 if the number were cut to 32 bits.
    for (const char* bad : {"db-path 77", "db-path x", "db-path 3x", "db-path 4294967299", "db-path 1 2"})
        EXPECT_EQ(Ctl(bad).status, 2) << bad;
    EXPECT_FALSE(std::filesystem::exists(home.DbFile("k3"))); // only printed
}

TEST_F(CliStore, ProfilesAreCreatedOnceWithTheModelsDefaults) {
    testing::CommandRun first = Ctl("profiles 2");
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.out, "1 1 Profile 1\n2 0 Profile 2\n3 0 Profile 3\n4 0 Profile 4\n");
    EXPECT_EQ(Ctl("profiles 2").out, first.out);
    EXPECT_EQ(test::QueryFile(home.DbFile("k5w"), "SELECT count(*) FROM t_profile_data"),
              std::vector<std::string>{"4"});
    // k5w.xml has five DPI stages.
    EXPECT_EQ(test::QueryFile(home.DbFile("k5w"),
                              "SELECT DISTINCT value FROM t_configdata WHERE key = 'dpi_count'"),
              std::vector<std::string>{"5"});
}

} // namespace
} // namespace korvanel
