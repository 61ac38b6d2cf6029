// Something planted at a database's journal name (a FIFO, a link) is
// removed before the library opens the database: a FIFO there blocked the
// first read of every command.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "StoreTestSupport.h"
#include "store/SQLite.h"
#include "tests/platform/Fifo.h"

namespace korvanel {
namespace {

TEST(SQLiteDB, APlantedJournalNeitherBlocksNorIsWrittenThrough) {
    test::TempDataHome home;
    const std::string path = home.Root() + "/k7w_data1.db";
    {
        SQLiteDB db;
        ASSERT_TRUE(db.Open(path, "", kOpenCreate));
        ASSERT_EQ(db.Execute("CREATE TABLE t(a); INSERT INTO t VALUES(1);"), kSqliteOk);
    }
    {
        testing::FifoInPlace fifo(path + "-journal");
        ASSERT_TRUE(fifo.Made());
        SQLiteDB db;
        EXPECT_TRUE(db.Open(path, "", kOpenExisting));
        EXPECT_EQ(db.Execute("INSERT INTO t VALUES(2);"), kSqliteOk);
        EXPECT_FALSE(fifo.Rescued()); // before: the open waited for a writer
    }
    const std::string outside = home.Root() + "/outside";
    std::ofstream(outside) << "untouched";
    ASSERT_EQ(::symlink(outside.c_str(), (path + "-journal").c_str()), 0);
    SQLiteDB db;
    ASSERT_TRUE(db.Open(path, "", kOpenExisting));
    EXPECT_EQ(db.Execute("INSERT INTO t VALUES(3);"), kSqliteOk);
    std::ifstream in(outside);
    std::string kept((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(kept, "untouched");
}

} // namespace
} // namespace korvanel
