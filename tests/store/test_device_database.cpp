// The per-model database: file selection and creation, the schema, the
// result convention of the table operations and their row semantics.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "store/DeviceDatabase.h"
#include "store/ProfileDefaults.h"

namespace korvanel {
namespace {

using test::QueryFile;
using Rows = std::vector<std::string>;

// Each test gets a fresh temporary data home and a closed database. Open asserts that the model's
// file opened, and Config reads one key, recording a failure that names the key when the key is
// missing.
class DeviceDatabaseTest : public ::testing::Test {
protected:
    test::TempDataHome home;
    DeviceDatabase db;

    // The ASSERT ends only this helper, not the calling test, which goes on against a closed
    // database.
    void Open(const std::string& attr) { ASSERT_TRUE(db.OpenForModel(home.DataFolder(), attr)); }
    std::string Config(int profile, const std::string& key) {
        std::string v;
        EXPECT_TRUE(db.SelectConfigValue(profile, key, v)) << key;
        return v;
    }
};

TEST_F(DeviceDatabaseTest, CreatedSchemaHasEveryTableAndIndexInOrder) {
    Open("k7w");
    EXPECT_EQ(db.Path(), home.DbFile("k7w"));
    db.Close();
    EXPECT_EQ(
        QueryFile(
            home.DbFile("k7w"),
            "SELECT type, name, tbl_name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY rowid"),
        (Rows{"table|t_configdata|t_configdata", "table|t_profile_data|t_profile_data",
              "index|profileindex|t_profile_data", "table|t_key_macro_data|t_key_macro_data",
              "index|keyindex|t_key_macro_data", "table|t_key_otherdata|t_key_otherdata",
              "index|otheridindex|t_key_otherdata", "table|t_macro_data|t_macro_data",
              "index|macroidindex|t_macro_data", "table|t_macrorecord|t_macrorecord",
              "index|macrorecordindex|t_macrorecord", "table|t_light_data|t_light_data",
              "index|lightindex|t_light_data", "table|t_key_light_data|t_key_light_data",
              "index|keylightindex|t_key_light_data"}));

    struct Table {
        const char* name;
        const char* columns; // name:type, the first one the autoincrement key
    };
    // For each table, the columns must appear in this order with these declared types.
    const Table tables[] = {
        {"t_configdata", "config_id:INTEGER profile:INTEGER key:TEXT value:TEXT"},
        {"t_profile_data", "profile:INTEGER name:TEXT status:INTEGER app:TEXT type:INTEGER"},
        {"t_key_macro_data",
         "key_id:INTEGER profile:INTEGER fn_layer:INTEGER key_code:INTEGER layout_value:INTEGER "
         "layout_desc:TEXT macro_type:INTEGER macro_value:INTEGER macro_value2:INTEGER macro_value3:INTEGER "
         "macro_desc:TEXT"},
        {"t_key_otherdata", "macro_value:INTEGER macro_desc:TEXT param:TEXT type:INTEGER"},
        {"t_macro_data", "macro_id:INTEGER name:TEXT play_type:INTEGER play_times:INTEGER delay_type:INTEGER "
                         "delay_time:INTEGER"},
        {"t_macrorecord",
         "record_id:INTEGER macro_id:INTEGER type:INTEGER record_index:INTEGER desc:TEXT value:INTEGER "
         "delay_time:INTEGER"},
        {"t_light_data",
         "light_id:INTEGER profile:INTEGER name:TEXT mode:INTEGER brightness:INTEGER speed:INTEGER "
         "direction:INTEGER colorful:INTEGER colorindex:INTEGER color_value1:INTEGER color_value2:INTEGER "
         "color_value3:INTEGER color_value4:INTEGER color_value5:INTEGER color_value6:INTEGER "
         "color_value7:INTEGER config_func:INTEGER reserved:INTEGER status:INTEGER"},
        {"t_key_light_data",
         "keylight_id:INTEGER profile:INTEGER light_id:INTEGER key_code:INTEGER key_rgb:INTEGER"},
    };
    for (const auto& t : tables) {
        std::string sql =
            std::string("SELECT name || ':' || type, pk FROM pragma_table_info('") + t.name + "')";
        std::string joined;
        for (const auto& row : QueryFile(home.DbFile("k7w"), sql.c_str())) {
            // QueryFile joins a row's columns with '|', as the sqlite_master rows above show.
            auto bar = row.find('|');
            joined += (joined.empty() ? "" : " ") + row.substr(0, bar);
            EXPECT_EQ(row.substr(bar + 1), joined.find(' ') == std::string::npos ? "1" : "0")
                << t.name << row;
        }
        EXPECT_EQ(joined, t.columns) << t.name;
        std::string ddl = std::string("SELECT sql FROM sqlite_master WHERE name = '") + t.name + "'";
        EXPECT_NE(QueryFile(home.DbFile("k7w"), ddl.c_str()).at(0).find("PRIMARY KEY AUTOINCREMENT"),
                  std::string::npos)
            << t.name;
    }
}

// Each case builds a new file with one profile whose dpi_index is set to 3, damages the file
// through a raw connection, and reopens it. The reopen must restore all 15 schema objects and
// bring each surviving profile back to 40 distinct keys.
TEST_F(DeviceDatabaseTest, HalfMadeFilesAreCompletedOnOpen) {
    // What a first run killed part-way, or an older release, leaves behind.
    struct Case {
        const char* name;
        const char* damage; // run on the file after a profile was created
    } cases[] = {
        {"no tables at all",
         "DROP TABLE t_configdata; DROP TABLE t_profile_data; DROP TABLE t_key_macro_data; "
         "DROP TABLE t_key_otherdata; DROP TABLE t_macro_data; DROP TABLE t_macrorecord; "
         "DROP TABLE t_light_data; DROP TABLE t_key_light_data"},
        {"an index missing", "DROP INDEX keyindex"},
        {"a table missing", "DROP TABLE t_light_data"},
        {"a profile short of rows", "DELETE FROM t_configdata WHERE key IN ('dpi_count', 'report_rate', "
                                    "'doubleclick_time')"},
        {"a profile without rows", "DELETE FROM t_configdata"},
        {"a missing key behind a doubled one",
         "DELETE FROM t_configdata WHERE key = 'report_rate'; INSERT INTO t_configdata(profile, key, value) "
         "SELECT profile, 'sleep_light', '1' FROM t_profile_data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file makes each case start from a newly created database, not from the
        // previous case's repair.
        std::remove(home.DbFile("k7w").c_str());
        Open("k7w");
        const int profile = db.InsertProfile("mine", "");
        ASSERT_NE(profile, 0);
        ASSERT_TRUE(db.UpdateConfigValue(profile, "dpi_index", "3"));
        db.Close();
        {
            SQLiteDB raw;
            ASSERT_TRUE(raw.Open(home.DbFile("k7w"), "", kOpenExisting));
            ASSERT_EQ(raw.Execute(c.damage), kSqliteOk);
        }
        Open("k7w");
        db.Close();
        EXPECT_EQ(QueryFile(home.DbFile("k7w"), "SELECT count(*) FROM sqlite_master WHERE name NOT LIKE "
                                                "'sqlite_%'"),
                  Rows{"15"});
        // Only "no tables at all" drops t_profile_data, which takes the profile with it, so no
        // configuration rows are expected in that case.
        const bool profileKept = std::string(c.damage).find("DROP TABLE t_profile_data") == std::string::npos;
        // Counting distinct keys matters for the doubled case. There, a duplicated sleep_light
        // keeps 40 rows while report_rate is missing, so the repair has to look at which keys
        // exist, not at how many rows there are.
        EXPECT_EQ(QueryFile(home.DbFile("k7w"), "SELECT profile, count(DISTINCT key) FROM t_configdata GROUP "
                                                "BY profile"),
                  profileKept ? Rows{std::to_string(profile) + "|40"} : Rows{});
        // What was there stays; only the missing rows come from the defaults.
        if (std::string(c.damage).find("DELETE FROM t_configdata WHERE") != std::string::npos) {
            // The kept row still holds 3 and was not reset to the default of 1.
            EXPECT_EQ(QueryFile(home.DbFile("k7w"), "SELECT value FROM t_configdata WHERE key = 'dpi_index'"),
                      Rows{"3"});
        }
    }
    // A complete file is opened as it is: nothing is written on open.
    std::remove(home.DbFile("k7w").c_str());
    Open("k7w");
    db.InsertProfile("mine", "");
    db.Close();
    // SQLite changes schema_version on any schema change, so an equal value after the second open
    // shows that the open created or altered nothing.
    const auto version = QueryFile(home.DbFile("k7w"), "PRAGMA schema_version");
    Open("k7w");
    db.Close();
    EXPECT_EQ(QueryFile(home.DbFile("k7w"), "PRAGMA schema_version"), version);
}

// Path traversal, a separator, "..", a trailing newline and an empty key all fail. Each leaves no
// path, a closed database, and, as the loop below checks, no regular file anywhere under the root.
TEST_F(DeviceDatabaseTest, AKeyThatIsNoPlainFileNameOpensNothing) {
    for (const char* attr : {"../../x", "a/b", "..", "k7w\n", ""}) {
        EXPECT_FALSE(db.OpenForModel(home.DataFolder(), attr)) << attr;
        EXPECT_EQ(db.Path(), "") << attr;
        EXPECT_FALSE(db.IsOpen());
    }
    for (const auto& e : std::filesystem::recursive_directory_iterator(home.Root()))
        EXPECT_FALSE(e.is_regular_file()) << e.path();
}

// A second connection holds an exclusive lock. Reads, writes, profile inserts and transactions
// must all fail.
TEST_F(DeviceDatabaseTest, ALockedFileFailsEveryWriteAndChangesNothing) {
    Open("k7w");
    const int profile = db.InsertProfile("mine", "");
    // The short busy timeout makes each blocked call give up quickly.
    db.SetBusyTimeout(20);
    SQLiteDB other;
    ASSERT_TRUE(other.Open(home.DbFile("k7w"), "", kOpenExisting));
    ASSERT_EQ(other.Execute("BEGIN EXCLUSIVE"), kSqliteOk);
    EXPECT_FALSE(db.UpdateConfigValue(profile, "dpi_index", "3"));
    std::string v;
    EXPECT_FALSE(db.SelectConfigValue(profile, "dpi_index", v));
    EXPECT_EQ(db.InsertProfile("second", ""), 0);
    {
        DeviceDatabase::Transaction transaction(db);
        // The transaction cannot begin under the lock, so Ok is false from the start and Commit
        // cannot succeed.
        EXPECT_FALSE(transaction.Ok());
        EXPECT_FALSE(transaction.Commit());
    }
    ASSERT_EQ(other.Execute("COMMIT"), kSqliteOk);
    // After the lock is released, the profile still has its default dpi_index of 1, and no second
    // profile exists.
    EXPECT_EQ(Config(profile, "dpi_index"), "1");
    EXPECT_EQ(QueryFile(home.DbFile("k7w"), "SELECT count(*) FROM t_profile_data"), Rows{"1"});

    // A file locked while it is opened is not opened at all.
    db.Close();
    ASSERT_EQ(other.Execute("BEGIN EXCLUSIVE"), kSqliteOk);
    // The open fails while the other connection holds the lock.
    EXPECT_FALSE(db.OpenForModel(home.DataFolder(), "k7w"));
    ASSERT_EQ(other.Execute("COMMIT"), kSqliteOk);
}

// Transactions nest. An inner Commit does not end the outer one. An inner scope left without
// Commit makes the outer scope fail as a whole, and an outer scope left without Commit rolls back.
TEST_F(DeviceDatabaseTest, TransactionScopesLandTogetherOrNotAtAll) {
    Open("k7w");
    const int profile = db.InsertProfile("mine", "");
    {
        DeviceDatabase::Transaction outer(db);
        ASSERT_TRUE(outer.Ok());
        EXPECT_TRUE(db.UpdateConfigValue(profile, "dpi_index", "2"));
        {
            DeviceDatabase::Transaction inner(db);
            EXPECT_TRUE(db.UpdateConfigValue(profile, "dpi_count", "3"));
            EXPECT_TRUE(inner.Commit());
        }
        EXPECT_TRUE(outer.Commit());
    }
    EXPECT_EQ(Config(profile, "dpi_index"), "2");
    EXPECT_EQ(Config(profile, "dpi_count"), "3");
    {
        DeviceDatabase::Transaction outer(db);
        EXPECT_TRUE(db.UpdateConfigValue(profile, "dpi_index", "5"));
        {
            DeviceDatabase::Transaction inner(db); // left without Commit
            db.UpdateConfigValue(profile, "dpi_count", "1");
        }
        // The inner rollback spoils the outer scope too, so its earlier dpi_index of 5 is
        // discarded as well.
        EXPECT_FALSE(outer.Ok());
        EXPECT_FALSE(outer.Commit());
    }
    {
        DeviceDatabase::Transaction forgotten(db);
        db.UpdateConfigValue(profile, "dpi_index", "4");
    }
    // The values 5, 1 and 4 were all rolled back, leaving the first block's 2 and 3.
    EXPECT_EQ(Config(profile, "dpi_index"), "2");
    EXPECT_EQ(Config(profile, "dpi_count"), "3");
}

TEST_F(DeviceDatabaseTest, AProfileIsInsertedWithAllItsRowsOrNotAtAll) {
    Open("k7w");
    {
        // A row that cannot be written half-way through the defaults.
        SQLiteDB raw;
        ASSERT_TRUE(raw.Open(home.DbFile("k7w"), "", kOpenExisting));
        ASSERT_EQ(raw.Execute("CREATE TRIGGER refuse BEFORE INSERT ON t_configdata WHEN NEW.key = "
                              "'dpi_index' BEGIN SELECT RAISE(ABORT, 'refused'); END"),
                  kSqliteOk);
    }
    // Returning 0 shows that the profile row and the rows written before the abort were rolled
    // back together.
    EXPECT_EQ(db.InsertProfile("mine", ""), 0);
    EXPECT_EQ(QueryFile(home.DbFile("k7w"), "SELECT count(*) FROM t_profile_data"), Rows{"0"});
    EXPECT_EQ(QueryFile(home.DbFile("k7w"), "SELECT count(*) FROM t_configdata"), Rows{"0"});
}

// Each file's first profile may get the same id, so an update sent to the wrong file could still
// hit a real profile. Checking each file separately catches that.
TEST_F(DeviceDatabaseTest, SwitchingModelsWritesIntoTheSelectedFile) {
    Open("k7w");
    int a = db.InsertProfile("A", "");
    Open("k5w");
    int b = db.InsertProfile("B", "");
    db.UpdateConfigValue(b, "dpi_index", "4");
    Open("k7w");
    db.UpdateConfigValue(a, "dpi_index", "2");
    db.RenameProfile(a, "A2");
    db.Close();

    EXPECT_EQ(QueryFile(home.DbFile("k7w"), "SELECT name FROM t_profile_data"), Rows{"A2"});
    EXPECT_EQ(QueryFile(home.DbFile("k5w"), "SELECT name FROM t_profile_data"), Rows{"B"});
    EXPECT_EQ(QueryFile(home.DbFile("k7w"), "SELECT value FROM t_configdata WHERE key = 'dpi_index'"),
              Rows{"2"});
    EXPECT_EQ(QueryFile(home.DbFile("k5w"), "SELECT value FROM t_configdata WHERE key = 'dpi_index'"),
              Rows{"4"});
}

// DataFolder ends with a separator. Without it, OpenForModel still has to produce the same path as
// DbFile.
TEST_F(DeviceDatabaseTest, DataFolderWithoutTrailingSeparator) {
    std::string folder = home.DataFolder();
    folder.pop_back();
    ASSERT_TRUE(db.OpenForModel(folder, "k3"));
    EXPECT_EQ(db.Path(), home.DbFile("k3"));
}

TEST_F(DeviceDatabaseTest, MissingDataFolderLeavesTheDatabaseClosed) {
    // The missing folder is not created, and the database stays closed, so the later insert
    // returns 0.
    EXPECT_FALSE(db.OpenForModel(home.Root() + "/nowhere/", "k7w"));
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(db.InsertProfile("x", ""), 0);
}

TEST_F(DeviceDatabaseTest, FileThatIsNotADatabaseFailsQuietlyAndIsKept) {
    const std::string junk = "this is a text file, not a database\n";
    { std::ofstream(home.DbFile("k3")) << junk; }
    EXPECT_FALSE(db.OpenForModel(home.DataFolder(), "k3"));
    EXPECT_FALSE(db.IsOpen());
    std::string v;
    EXPECT_EQ(db.InsertProfile("x", ""), 0);
    EXPECT_FALSE(db.SelectConfigValue(1, "dpi_index", v));
    EXPECT_FALSE(db.UpdateConfigValue(1, "dpi_index", "1"));
    std::vector<ProfileRecord> profiles(1);
    EXPECT_EQ(db.SelectProfiles(profiles), kQueryFailed); // not "no profiles"
    EXPECT_TRUE(profiles.empty());
    std::ifstream in(home.DbFile("k3"));
    std::string content((std::istreambuf_iterator<char>(in)), {});
    // The file is left as it was, neither replaced nor emptied.
    EXPECT_EQ(content, junk);
}

// The table name is misspelled. Preparing it fails, and every later bind and step on the statement
// must report misuse rather than act.
TEST_F(DeviceDatabaseTest, MisspelledStatementFailsAtPrepareAndChangesNothing) {
    Open("k7w");
    int profile = db.InsertProfile("P", "");
    db.Close();
    SQLiteDB raw;
    ASSERT_TRUE(raw.Open(home.DbFile("k7w"), "", kOpenExisting));
    SQLiteStatement st;
    EXPECT_NE(raw.Prepare(st, "UPDATE t_confgdata SET value = ? WHERE profile = ? and key = ?"), kSqliteOk);
    EXPECT_EQ(st.BindText(1, "9"), kSqliteMisuse);
    EXPECT_EQ(st.BindInt(2, profile), kSqliteMisuse);
    EXPECT_EQ(st.BindText(3, "dpi_index"), kSqliteMisuse);
    EXPECT_EQ(st.Step(), kSqliteMisuse);
    // StepSucceeded must read a misuse result as failure.
    EXPECT_FALSE(StepSucceeded(st.Step()));
    raw.Close();
    // The value is still the default, 1, written when profile P was created.
    EXPECT_EQ(QueryFile(home.DbFile("k7w"), "SELECT value FROM t_configdata WHERE key = 'dpi_index'"),
              Rows{"1"});
}

// The row positions rely on the rows coming back in insertion order. t_configdata has no index,
// and the query has no ORDER BY.
TEST_F(DeviceDatabaseTest, NewProfileHasFortyConstantRowsOnePerKey) {
    Open("k7w");
    int profile = db.InsertProfile("P", "");
    ASSERT_GT(profile, 0);
    db.Close();
    Rows rows = QueryFile(home.DbFile("k7w"), "SELECT key, value FROM t_configdata WHERE profile = 1");
    ASSERT_EQ(rows.size(), 40u);
    EXPECT_EQ(QueryFile(home.DbFile("k7w"), "SELECT count(DISTINCT key) FROM t_configdata"), Rows{"40"});
    EXPECT_EQ(rows.front(), "version|1.0.1");
    // The nine group RGB keys sit next to each other, at positions 26 to 34.
    EXPECT_EQ(rows[26], "dpi_group0_rgb|255");
    EXPECT_EQ(rows[34], "dpi_group8_rgb|2139135");
    EXPECT_EQ(rows.back(), "doubleclick_time|550");
}

// An update changes only the named profile's row. An unknown key or profile matches no row and
// returns false instead of inserting one.
TEST_F(DeviceDatabaseTest, ConfigValueUpdateTouchesOneRowAndNeverCreatesOne) {
    Open("k7w");
    int p1 = db.InsertProfile("P1", "");
    int p2 = db.InsertProfile("P2", "");
    EXPECT_TRUE(db.UpdateConfigValue(p1, "dpi_index", "3"));
    EXPECT_EQ(Config(p1, "dpi_index"), "3");
    EXPECT_EQ(Config(p2, "dpi_index"), "1");
    EXPECT_FALSE(db.UpdateConfigValue(p1, "no_such_key", "7")); // a value with no row is lost: failure
    // Profile 99 does not exist, so nothing is updated and the call fails.
    EXPECT_FALSE(db.UpdateConfigValue(99, "dpi_index", "7"));
    std::string v = "stale";
    EXPECT_FALSE(db.SelectConfigValue(p1, "no_such_key", v));
    // On a miss the output is cleared, not left holding its old contents.
    EXPECT_EQ(v, "");
    EXPECT_FALSE(db.SelectConfigValue(p1, "DPI_INDEX", v)); // keys are case-sensitive
    db.Close();
    // Exactly one row has the value 3, so p2 was untouched and no extra row was added.
    EXPECT_EQ(QueryFile(home.DbFile("k7w"),
                        "SELECT count(*) FROM t_configdata WHERE key = 'dpi_index' AND value = '3'"),
              Rows{"1"});
}

// Chinese, Arabic, Thai, Cyrillic and emoji text must come back byte for byte in every text
// column: profile names, macro names, item descriptions and button descriptions.
TEST_F(DeviceDatabaseTest, NonLatinTextsRoundTrip) {
    Open("k7w");
    const std::string texts[] = {"配置 1", "لتكوين ٢", "การตั้งค่า", "Конфигурация", "宏 🎮 ✓"};
    for (const auto& t : texts) {
        int profile = db.InsertProfile(t, "");
        std::string name;
        ASSERT_TRUE(db.SelectProfileName(profile, name));
        EXPECT_EQ(name, t);

        int macro = db.InsertMacro(t);
        MacroHeader h;
        ASSERT_TRUE(db.SelectMacroHeader(macro, h));
        EXPECT_EQ(h.name, t);

        // The description is the last field, with a prefix so the stored text differs from the
        // macro name.
        MacroItem item{0, macro, 2, 0, 65, 1000, "↓  " + t};
        db.InsertMacroItem(item);
        std::vector<MacroItem> items;
        ASSERT_EQ(db.SelectMacroItems(macro, items), 1);
        EXPECT_EQ(items[0].desc, item.desc);

        KeyMacroRecord r;
        r.profile = profile;
        r.key_code = 3;
        r.macro_type = 4;
        r.macro_value = macro;
        r.macro_desc = t;
        db.SaveKeyMacroRecord(r);
        KeyMacroRecord back;
        ASSERT_TRUE(db.SelectKeyMacroRecord(profile, 3, back));
        EXPECT_EQ(back.macro_desc, t);
    }
    // Ill-formed UTF-8 is stored as replacement characters, never as raw bytes.
    int bad = db.InsertMacro(std::string("a\xff") + "b");
    MacroHeader h;
    ASSERT_TRUE(db.SelectMacroHeader(bad, h));
    // The single byte 0xFF becomes U+FFFD, which is EF BF BD in UTF-8, and the bytes around it are
    // kept.
    EXPECT_EQ(h.name, "a\xEF\xBF\xBD"
                      "b");
}

// A profile and key code identify one button row. A later save replaces it, a save with both
// values 0 removes it, and other profiles' rows are untouched.
TEST_F(DeviceDatabaseTest, SaveKeyMacroRecordReplacesTheButtonsRow) {
    Open("k7w");
    auto record = [](int profile, int key, int value, int value2) {
        KeyMacroRecord r;
        r.profile = profile;
        r.key_code = key;
        r.macro_type = 2;
        r.macro_value = value;
        r.macro_value2 = value2;
        r.macro_desc = "desc";
        return r;
    };
    // This counts the rows for one key within a profile, so a duplicate row would show as 2.
    auto count = [&](int profile, int key) {
        std::vector<KeyMacroRecord> all;
        db.SelectKeyMacroRecords(profile, all);
        return std::count_if(all.begin(), all.end(), [&](auto& r) { return r.key_code == key; });
    };

    EXPECT_GT(db.SaveKeyMacroRecord(record(1, 5, 4, 0)), 0);
    EXPECT_GT(db.SaveKeyMacroRecord(record(1, 5, 7, 2)), 0);
    EXPECT_GT(db.SaveKeyMacroRecord(record(1, 6, 0, 1)), 0); // a modifier alone is a function
    EXPECT_GT(db.SaveKeyMacroRecord(record(2, 5, 9, 0)), 0); // other profile, same button
    EXPECT_EQ(count(1, 5), 1);
    KeyMacroRecord r;
    ASSERT_TRUE(db.SelectKeyMacroRecord(1, 5, r));
    // The second save's values replaced the first's.
    EXPECT_EQ(r.macro_value, 7);
    EXPECT_EQ(r.macro_value2, 2);

    // Both values 0: the button returns to its default.
    EXPECT_EQ(db.SaveKeyMacroRecord(record(1, 5, 0, 0)), 0);
    // A save with both values 0 returns 0 and deletes the row; the same button in profile 2
    // remains.
    EXPECT_EQ(count(1, 5), 0);
    EXPECT_FALSE(db.SelectKeyMacroRecord(1, 5, r));
    EXPECT_EQ(count(2, 5), 1);

    EXPECT_TRUE(db.UpdateKeyDescription(1, 6, "new"));
    ASSERT_TRUE(db.SelectKeyMacroRecord(1, 6, r));
    EXPECT_EQ(r.macro_desc, "new");

    // The delete covers only profile 1; profile 2's row survives.
    EXPECT_TRUE(db.DeleteKeyMacroRecords(1));
    std::vector<KeyMacroRecord> left;
    EXPECT_EQ(db.SelectKeyMacroRecords(1, left), 0);
    EXPECT_EQ(db.SelectKeyMacroRecords(2, left), 1);
}

// Activating sets one profile active and clears the rest. An unknown id still succeeds but clears
// them all, after which SelectActiveProfile reports 0.
TEST_F(DeviceDatabaseTest, ActivatingAMissingProfileLeavesNoneActive) {
    Open("k7w");
    for (const char* n : {"a", "b", "c"})
        db.InsertProfile(n, "");
    EXPECT_TRUE(db.ActivateProfile(2));
    EXPECT_EQ(db.SelectActiveProfile(), 2);
    EXPECT_TRUE(db.ActivateProfile(3));
    EXPECT_EQ(db.SelectActiveProfile(), 3);
    EXPECT_TRUE(db.ActivateProfile(42)); // the update runs, it just matches nothing
    EXPECT_EQ(db.SelectActiveProfile(), 0);
    std::vector<ProfileRecord> all;
    ASSERT_EQ(db.SelectProfiles(all), 3);
    for (const auto& p : all)
        EXPECT_EQ(p.status, 0) << p.profile;
}

TEST_F(DeviceDatabaseTest, MacroItemsComeBackSortedByIndex) {
    Open("k7w");
    int macro = db.InsertMacro("m");
    MacroHeader h;
    ASSERT_TRUE(db.SelectMacroHeader(macro, h));
    EXPECT_EQ(h, (MacroHeader{macro, "m", 0, 1, 1, 0}));
    db.InsertMacroItems({{0, macro, 3, 2, 65, 30, "c"}, {0, macro, 1, 0, 10, 10, "a"}});
    db.InsertMacroItem({0, macro, 2, 1, 65, 20, "b"});
    // This item belongs to another macro id. It must not be selected with the macro, and it
    // survives the macro's deletion.
    db.InsertMacroItem({0, macro + 1, 2, 0, 1, 1, "other macro"});
    // The vector starts with three entries; the count check at 592 and the empty check at 593 show
    // that the select replaces its contents.
    std::vector<MacroItem> items(3);
    ASSERT_EQ(db.SelectMacroItems(macro, items), 3);
    EXPECT_EQ(items[0].desc, "a");
    EXPECT_EQ(items[1].desc, "b");
    EXPECT_EQ(items[2].desc, "c");
    EXPECT_EQ(items[2], (MacroItem{items[2].record_id, macro, 3, 2, 65, 30, "c"}));

    EXPECT_TRUE(db.DeleteMacroAndItems(macro));
    EXPECT_EQ(db.SelectMacroItems(macro, items), 0);
    EXPECT_TRUE(items.empty());
    EXPECT_FALSE(db.SelectMacroHeader(macro, h));
    EXPECT_TRUE(db.DeleteMacroAndItems(9999)); // nothing to delete is still success
    EXPECT_EQ(db.SelectMacroItems(macro + 1, items), 1);
}

// UpdateMacroHeader rewrites every field, and RenameMacroHeader then changes only the name. For
// light rows, the mode argument picks the row to update, while the record's own name and mode are
// not written.
TEST_F(DeviceDatabaseTest, MacroHeadersAndLightRows) {
    Open("k7w");
    int id = db.InsertMacroHeader({0, "rapid", 2, 1, 2, 50});
    ASSERT_GT(id, 0);
    EXPECT_TRUE(db.UpdateMacroHeader({id, "rapid fire", 0, 5, 0, 0}));
    EXPECT_TRUE(db.RenameMacroHeader(id, "burst"));
    std::vector<MacroHeader> headers;
    ASSERT_EQ(db.SelectMacroHeaders(headers), 1);
    EXPECT_EQ(headers[0], (MacroHeader{id, "burst", 0, 5, 0, 0}));

    LightRecord l;
    l.profile = 1;
    l.name = "breathing";
    l.mode = 2;
    l.brightness = 3;
    l.color_value = {1, 2, 3, 4, 5, 6, 7};
    l.status = 0;
    ASSERT_GT(db.InsertLightRow(l), 0);
    l.mode = 3;
    // This second row differs only in mode, giving profile 1 two rows, one for mode 2 and one for
    // mode 3.
    ASSERT_GT(db.InsertLightRow(l), 0);
    EXPECT_EQ(db.CountLightRows(1), 2);
    EXPECT_EQ(db.CountLightRows(2), 0);

    LightRecord change = l;
    change.brightness = 9;
    change.color_value[6] = 70;
    change.name = "ignored by the update";
    change.mode = 99; // the mode argument selects the row
    EXPECT_TRUE(db.UpdateLightRow(2, change));
    LightRecord back;
    ASSERT_TRUE(db.SelectLightRow(1, 2, back));
    EXPECT_EQ(back.brightness, 9);
    EXPECT_EQ(back.color_value[6], 70);
    EXPECT_EQ(back.name, "breathing");
    EXPECT_EQ(back.mode, 2);

    // Both rows were inserted with status 0, so no mode is active yet.
    EXPECT_EQ(db.SelectActiveLightMode(1), 0);
    EXPECT_TRUE(db.ActivateLightMode(1, 3));
    EXPECT_EQ(db.SelectActiveLightMode(1), 3);
    EXPECT_TRUE(db.ActivateLightMode(1, 2));
    EXPECT_EQ(db.SelectActiveLightMode(1), 2);
    std::vector<LightRecord> lights;
    ASSERT_EQ(db.SelectLightRows(1, lights), 2);
    // Activating a mode clears the other rows, so after two activations exactly one of the two
    // rows is active.
    EXPECT_EQ(lights[0].status + lights[1].status, 1);
    EXPECT_TRUE(db.DeleteLightRows(1));
    EXPECT_EQ(db.CountLightRows(1), 0);
}

// With no file open, every operation returns its failure value: false, 0, or kQueryFailed for
// SelectProfiles and SelectActiveProfile. Outputs passed in are cleared, as the final checks show.
TEST_F(DeviceDatabaseTest, EveryOperationFailsQuietlyWithoutADatabase) {
    std::string text = "kept?";
    std::vector<ProfileRecord> profiles(2);
    std::vector<KeyMacroRecord> keys(2);
    std::vector<LightRecord> lights(2);
    std::vector<MacroHeader> headers(2);
    std::vector<MacroItem> items(2);
    KeyMacroRecord key;
    // A nonzero value keeps this save off the both-zero delete path, which also returns 0.
    key.macro_value = 1;
    LightRecord light;
    MacroHeader header;

    EXPECT_FALSE(db.UpdateConfigValue(1, "dpi_index", "1"));
    EXPECT_FALSE(db.SelectConfigValue(1, "dpi_index", text));
    EXPECT_EQ(db.InsertConfigValue(1, "k", "v"), 0);
    EXPECT_EQ(db.InsertProfile("p", ""), 0);
    EXPECT_FALSE(db.RenameProfile(1, "p"));
    EXPECT_FALSE(db.SelectProfileName(1, text));
    EXPECT_EQ(db.SelectProfiles(profiles), kQueryFailed);
    EXPECT_FALSE(db.ActivateProfile(1));
    EXPECT_EQ(db.SelectActiveProfile(), kQueryFailed);
    EXPECT_EQ(db.SaveKeyMacroRecord(key), 0);
    EXPECT_FALSE(db.SelectKeyMacroRecord(1, 1, key));
    EXPECT_FALSE(db.UpdateKeyDescription(1, 1, "d"));
    EXPECT_EQ(db.SelectKeyMacroRecords(1, keys), 0);
    EXPECT_FALSE(db.DeleteKeyMacroRecords(1));
    EXPECT_EQ(db.CountLightRows(1), 0);
    EXPECT_EQ(db.InsertLightRow(light), 0);
    EXPECT_FALSE(db.UpdateLightRow(1, light));
    EXPECT_FALSE(db.ActivateLightMode(1, 1));
    // With nothing open, the active light mode is reported as 0, not as kQueryFailed.
    EXPECT_EQ(db.SelectActiveLightMode(1), 0);
    EXPECT_FALSE(db.SelectLightRow(1, 1, light));
    EXPECT_EQ(db.SelectLightRows(1, lights), 0);
    EXPECT_FALSE(db.DeleteLightRows(1));
    EXPECT_EQ(db.InsertMacro("m"), 0);
    EXPECT_EQ(db.InsertMacroHeader(header), 0);
    EXPECT_FALSE(db.RenameMacroHeader(1, "m"));
    EXPECT_FALSE(db.DeleteMacroAndItems(1));
    EXPECT_FALSE(db.SelectMacroHeader(1, header));
    EXPECT_FALSE(db.UpdateMacroHeader(header));
    EXPECT_EQ(db.SelectMacroHeaders(headers), 0);
    EXPECT_EQ(db.InsertMacroItem(MacroItem{}), 0);
    db.InsertMacroItems(items);
    // The items vector still holds two entries here, so the empty check below shows that this
    // select clears it.
    EXPECT_EQ(db.SelectMacroItems(1, items), 0);
    EXPECT_FALSE(db.DeleteMacroItems(1));
    EXPECT_TRUE(text.empty());
    EXPECT_TRUE(profiles.empty() && keys.empty() && lights.empty() && headers.empty() && items.empty());
}

TEST_F(DeviceDatabaseTest, NoModelNameOpensNoFile) {
    // The receiver entry and unknown types have no file key; opening must not
    // leave a nameless database behind, nor keep the previous model open.
    Open("k7w");
    // The failed open also closes the k7w file that was open before it.
    EXPECT_FALSE(db.OpenForModel(home.DataFolder(), ""));
    EXPECT_FALSE(db.IsOpen());
    // No file was created under the name an empty key would give.
    EXPECT_FALSE(std::ifstream(home.DbFile("")).good());
}

} // namespace
} // namespace korvanel
