// What stands at the database's name or beside it is opened only when it is a
// plain file: a FIFO at the journal's name hung every command at its first
// write, a symlink sent the settings elsewhere. A planted view does not pass
// for a table.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "StoreTestSupport.h"
#include "store/DeviceDatabase.h"

namespace korvanel {
namespace {

TEST(PlantedFiles, NoFifoOrSymlinkAtTheDatabaseOrItsJournalsIsOpened) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        for (const bool fifo : {true, false}) {
            test::TempDataHome home;
            const std::string file = home.DbFile("k7w");
            {
                DeviceDatabase db;
                ASSERT_TRUE(db.OpenForModel(home.DataFolder(), "k7w"));
                ASSERT_GT(db.InsertProfile("mine", ""), 0);
            }
            const std::string planted = file + suffix;
            std::filesystem::remove(planted);
            const std::string elsewhere = home.Root() + "/elsewhere";
            if (fifo)
                ASSERT_EQ(::mkfifo(planted.c_str(), 0600), 0);
            else
                ASSERT_EQ(::symlink(elsewhere.c_str(), planted.c_str()), 0);
            DeviceDatabase db;
            EXPECT_FALSE(db.OpenForModel(home.DataFolder(), "k7w")) << planted << (fifo ? " fifo" : " link");
            EXPECT_EQ(db.InsertProfile("x", ""), 0);
            EXPECT_FALSE(std::filesystem::exists(elsewhere));
        }
    }
}

TEST(PlantedFiles, AViewInATablesPlaceIsNotUsed) {
    test::TempDataHome home;
    const std::string file = home.DbFile("k7w");
    {
        SQLiteDB raw;
        ASSERT_TRUE(raw.Open(file, "", kOpenCreate));
        ASSERT_EQ(
            raw.Execute("CREATE VIEW t_profile_data AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                        "SELECT i + 1 FROM n) SELECT i AS profile, 'x' AS name, 1 AS status, '' AS app, "
                        "0 AS type FROM n"),
            kSqliteOk);
    }
    DeviceDatabase db;
    EXPECT_FALSE(db.OpenForModel(home.DataFolder(), "k7w"));
}

} // namespace
} // namespace korvanel
