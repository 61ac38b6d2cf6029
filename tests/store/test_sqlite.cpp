// The SQLite owners: result codes without a handle, text binding that does
// not depend on the caller's buffer, and the commit-only transaction.
#include <gtest/gtest.h>

#include <string>

#include "StoreTestSupport.h"
#include "store/SQLite.h"

namespace korvanel {
namespace {

// A default-constructed connection and statement hold no handle: calls return the misuse code or
// an empty result (row id -1, column 0, null text), closing nothing succeeds, and an empty path
// does not open.
TEST(SQLiteDB, WithoutConnectionEveryCallIsMisuse) {
    SQLiteDB db;
    SQLiteStatement st;
    EXPECT_FALSE(db.IsOpen());
    EXPECT_TRUE(db.Close());
    EXPECT_EQ(db.Execute("SELECT 1"), kSqliteMisuse);
    EXPECT_EQ(db.Prepare(st, "SELECT 1"), kSqliteMisuse);
    EXPECT_EQ(db.LastInsertRowId(), -1);
    EXPECT_EQ(st.BindInt(1, 5), kSqliteMisuse);
    EXPECT_EQ(st.BindText(1, "x"), kSqliteMisuse);
    EXPECT_EQ(st.Step(), kSqliteMisuse);
    EXPECT_EQ(st.ColumnInt(0), 0);
    EXPECT_EQ(st.ColumnText(0), nullptr);
    EXPECT_FALSE(db.Open("", "", kOpenCreate));
}

// kOpenExisting must not create the file as a side effect of the failed open.
TEST(SQLiteDB, OpenWithoutCreateFailsForMissingFile) {
    test::TempDataHome home;
    SQLiteDB db;
    EXPECT_FALSE(db.Open(home.Root() + "/missing.db", "", kOpenExisting));
    EXPECT_FALSE(db.IsOpen());
    EXPECT_FALSE(std::filesystem::exists(home.Root() + "/missing.db"));
}

TEST(SQLiteDB, OpenSetsSynchronousOff) {
    test::TempDataHome home;
    SQLiteDB db;
    ASSERT_TRUE(db.Open(home.Root() + "/a.db", "", kOpenCreate));
    SQLiteStatement st;
    ASSERT_EQ(db.Prepare(st, "PRAGMA synchronous"), kSqliteOk);
    ASSERT_EQ(st.Step(), kSqliteRow);
    EXPECT_EQ(st.ColumnInt(0), 0);
}

// A prepared statement keeps Close from succeeding and makes a second Open refuse rather than
// replace the handle; once st is destroyed at the block's end, Close succeeds.
TEST(SQLiteDB, CloseIsRefusedWhileAStatementLives) {
    test::TempDataHome home;
    SQLiteDB db;
    ASSERT_TRUE(db.Open(home.Root() + "/a.db", "", kOpenCreate));
    {
        SQLiteStatement st;
        ASSERT_EQ(db.Prepare(st, "SELECT 1"), kSqliteOk);
        EXPECT_FALSE(db.Close());
        EXPECT_TRUE(db.IsOpen());
        // Opening elsewhere must not drop the held connection on the floor.
        EXPECT_FALSE(db.Open(home.Root() + "/b.db", "", kOpenCreate));
        EXPECT_TRUE(db.IsOpen());
    }
    EXPECT_TRUE(db.Close());
}

// BindText keeps its own copy: the string is overwritten and destroyed before Step, yet the row
// holds 64 a's and "-end", row id 1 as the table's first row.
TEST(SQLiteStatement, BoundTextSurvivesItsBuffer) {
    test::TempDataHome home;
    SQLiteDB db;
    ASSERT_TRUE(db.Open(home.Root() + "/a.db", "", kOpenCreate));
    ASSERT_EQ(db.Execute("CREATE TABLE t (v TEXT)"), kSqliteOk);
    SQLiteStatement st;
    ASSERT_EQ(db.Prepare(st, "INSERT INTO t(v) VALUES (?)"), kSqliteOk);
    {
        std::string temporary(64, 'a');
        temporary += "-end";
        ASSERT_EQ(st.BindText(1, temporary), kSqliteOk);
        temporary.assign(temporary.size(), 'Z'); // overwrite before the step
    }
    ASSERT_EQ(st.Step(), kSqliteDone);
    EXPECT_EQ(db.LastInsertRowId(), 1);
    st.Finalize();
    SQLiteStatement q;
    ASSERT_EQ(db.Prepare(q, "SELECT v FROM t"), kSqliteOk);
    ASSERT_EQ(q.Step(), kSqliteRow);
    EXPECT_EQ(std::string(q.ColumnText(0)), std::string(64, 'a') + "-end");
}

// A failed Prepare into a statement that held one finalizes the old one first, leaving st
// unprepared, so Step is misuse and Close succeeds.
TEST(SQLiteStatement, PrepareFinalizesWhatTheStatementHeld) {
    test::TempDataHome home;
    SQLiteDB db;
    ASSERT_TRUE(db.Open(home.Root() + "/a.db", "", kOpenCreate));
    SQLiteStatement st;
    ASSERT_EQ(db.Prepare(st, "SELECT 1"), kSqliteOk);
    EXPECT_NE(db.Prepare(st, "SELEC 1"), kSqliteOk);
    EXPECT_FALSE(st.IsPrepared());
    EXPECT_EQ(st.Step(), kSqliteMisuse);
    EXPECT_TRUE(db.Close()); // nothing left open
}

TEST(SQLiteStatement, AStatementUsedAgainStartsAfreshAndReleasesItsLock) {
    test::TempDataHome home;
    SQLiteDB db;
    ASSERT_TRUE(db.Open(home.Root() + "/a.db", "", kOpenCreate));
    ASSERT_EQ(db.Execute("CREATE TABLE t (k INTEGER, v TEXT); INSERT INTO t VALUES (1, 'one'), (2, 'two')"),
              kSqliteOk);
    // With k bound to 2 and the second parameter to 7, only k = 2 matches; with both unbound, ? IS
    // NULL holds for every row.
    const char* sql = "SELECT v FROM t WHERE k = ? OR ? IS NULL ORDER BY k";
    {
        // Left in the middle of its rows, with both values bound.
        SQLiteStatement st;
        ASSERT_EQ(db.Prepare(st, sql), kSqliteOk);
        st.BindInt(1, 2);
        st.BindInt(2, 7);
        ASSERT_EQ(st.Step(), kSqliteRow);
        EXPECT_EQ(std::string(st.ColumnText(0)), "two");
    }
    // A writer on another connection is not kept out by the statement that
    // was left unfinished.
    SQLiteDB other;
    ASSERT_TRUE(other.Open(home.Root() + "/a.db", "", kOpenExisting, 50));
    // This insert from another connection succeeds only because the destroyed statement no longer
    // holds its read lock.
    EXPECT_EQ(other.Execute("INSERT INTO t VALUES (3, 'three')"), kSqliteOk);
    // The same text again: no bindings left over (both NULL, so every row,
    // where the old ones would give "two" alone), from the first row on.
    SQLiteStatement again;
    ASSERT_EQ(db.Prepare(again, sql), kSqliteOk);
    std::string rows;
    while (again.Step() == kSqliteRow)
        rows += std::string(again.ColumnText(0)) + ";";
    EXPECT_EQ(rows, "one;two;three;");
    again.Finalize();
    // Statements kept for later never hold the connection open.
    EXPECT_TRUE(db.Close());
    EXPECT_TRUE(db.Open(home.Root() + "/a.db", "", kOpenExisting));
    // again is reused after the reopen and prepares on the new connection; the count includes
    // other's row.
    ASSERT_EQ(db.Prepare(again, "SELECT count(*) FROM t"), kSqliteOk);
    ASSERT_EQ(again.Step(), kSqliteRow);
    EXPECT_EQ(again.ColumnInt(0), 3);
}

// Construction begins the transaction; a failing statement inside does not end it, and leaving the
// block without Commit rolls back both successful inserts, as a separate reader confirms.
TEST(SQLiteAutoTransaction, LandsWholeOnCommitAndNotAtAllWithout) {
    test::TempDataHome home;
    std::string file = home.Root() + "/a.db";
    SQLiteDB db;
    ASSERT_TRUE(db.Open(file, "", kOpenCreate));
    ASSERT_EQ(db.Execute("CREATE TABLE t (v INTEGER)"), kSqliteOk);
    {
        SQLiteAutoTransaction tr(&db);
        EXPECT_TRUE(tr.IsActive());
        EXPECT_TRUE(tr.Began());
        EXPECT_FALSE(tr.Begin()); // already active
        EXPECT_EQ(db.Execute("INSERT INTO t VALUES (1)"), kSqliteOk);
        EXPECT_NE(db.Execute("INSERT INTO nowhere VALUES (2)"), kSqliteOk);
        EXPECT_EQ(db.Execute("INSERT INTO t VALUES (3)"), kSqliteOk);
    } // left without Commit: rolled back
    EXPECT_TRUE(test::QueryFile(file, "SELECT v FROM t").empty());
    EXPECT_FALSE(db.InTransaction());

    SQLiteAutoTransaction second(&db);
    EXPECT_EQ(db.Execute("INSERT INTO t VALUES (4)"), kSqliteOk);
    // After Commit the object is inactive and may Begin again.
    EXPECT_TRUE(second.Commit());
    EXPECT_FALSE(second.IsActive());
    EXPECT_EQ(test::QueryFile(file, "SELECT v FROM t"), (std::vector<std::string>{"4"}));
    EXPECT_TRUE(second.Begin());
    EXPECT_TRUE(second.Commit());
}

// While other holds an exclusive lock, the begin at construction gives up after the 20 ms busy
// timeout, Commit fails and a plain Execute reports busy; after other commits, an explicit Begin
// succeeds.
TEST(SQLiteAutoTransaction, WaitsForAnotherWriterThenGivesUp) {
    test::TempDataHome home;
    std::string file = home.Root() + "/a.db";
    SQLiteDB db, other;
    ASSERT_TRUE(db.Open(file, "", kOpenCreate));
    ASSERT_EQ(db.Execute("CREATE TABLE t (v INTEGER)"), kSqliteOk);
    ASSERT_TRUE(other.Open(file, "", kOpenExisting));
    ASSERT_EQ(other.Execute("BEGIN EXCLUSIVE"), kSqliteOk);
    db.SetBusyTimeout(20);
    SQLiteAutoTransaction tr(&db);
    EXPECT_FALSE(tr.Began());
    EXPECT_FALSE(tr.Commit());
    EXPECT_EQ(db.Execute("INSERT INTO t VALUES (1)"), kSqliteBusy);
    ASSERT_EQ(other.Execute("COMMIT"), kSqliteOk);
    EXPECT_TRUE(tr.Begin());
    EXPECT_EQ(db.Execute("INSERT INTO t VALUES (1)"), kSqliteOk);
    EXPECT_TRUE(tr.Commit());
}

// With no database the transaction is never active; on a closed one Commit fails and clears the
// active flag, and a failed Begin sets it again.
TEST(SQLiteAutoTransaction, WithoutDatabaseOrConnection) {
    SQLiteAutoTransaction none(nullptr);
    EXPECT_FALSE(none.IsActive());
    EXPECT_FALSE(none.Begin());
    EXPECT_FALSE(none.Commit());

    SQLiteDB closed;
    SQLiteAutoTransaction tr(&closed);
    EXPECT_TRUE(tr.IsActive()); // active, though nothing was begun
    EXPECT_FALSE(tr.Commit());
    EXPECT_FALSE(tr.IsActive());
    EXPECT_FALSE(tr.Begin());
    EXPECT_TRUE(tr.IsActive());
}

} // namespace
} // namespace korvanel
