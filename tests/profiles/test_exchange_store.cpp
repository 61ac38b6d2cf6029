// The exchange files and recorded rows against a real database: an export
// read back into the profile it came from, a failing import that leaves
// everything as it was, macros imported and rows saved whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ScratchStore.h"
#include "profiles/ExchangeStore.h"
#include "store/DeviceDatabase.h"

namespace korvanel {
namespace {

class ExchangeStoreTest : public test::ScratchStoreTest {
protected:
    void SetUp() override {
        ScratchStoreTest::SetUp();
        profile = db.InsertProfile("Profile 1", "");
        ASSERT_GT(profile, 0);
        for (int mode : {1, 3, 0}) {
            LightRecord l;
            l.profile = profile;
            l.mode = mode;
            l.brightness = 4;
            l.speed = 2;
            l.color_value = {255, 65280, 16711680, 16776960, 65535, 16711935, 16777215};
            ASSERT_GT(db.InsertLightRow(l), 0);
        }
    }
    std::string Setting(const std::string& key) {
        std::string v;
        db.SelectConfigValue(profile, key, v);
        return v;
    }
    int profile = 0;
};

TEST_F(ExchangeStoreTest, AnExportImportedIntoItsProfileRoundTrips) {
    KeyMacroRecord key;
    key.profile = profile;
    key.key_code = 2;
    key.macro_type = 2;
    key.macro_value = 4;
    key.macro_value2 = 5;
    key.macro_desc = "Ctrl+ Alt + A";
    ASSERT_GT(db.SaveKeyMacroRecord(key), 0);
    ASSERT_TRUE(db.UpdateConfigValue(profile, "report_rate", "16"));
    ASSERT_TRUE(db.UpdateConfigValue(profile, "dpi_group2_value", "2400"));
    ASSERT_TRUE(db.ActivateLightMode(profile, 3));

    XmlDocument doc(BuildProfileFile(ProfileFileSourceOf(db, profile, "Profile 1", true)).GetText());
    // Change everything, then import the file back.
    ASSERT_TRUE(db.DeleteKeyMacroRecords(profile));
    ASSERT_TRUE(db.UpdateConfigValue(profile, "report_rate", "1"));
    ASSERT_TRUE(db.UpdateConfigValue(profile, "dpi_group2_value", "800"));
    ASSERT_TRUE(db.ActivateLightMode(profile, 1));
    const auto file = ReadProfileFile(doc, true);
    ASSERT_TRUE(file);
    ASSERT_TRUE(ApplyProfileFile(db, profile, *file, ProfileNameOfFile("/home/u/Game.xml")));

    std::vector<KeyMacroRecord> keys;
    ASSERT_EQ(db.SelectKeyMacroRecords(profile, keys), 1);
    EXPECT_EQ(keys[0].macro_value2, 5);
    EXPECT_EQ(keys[0].macro_desc, "Ctrl+ Alt + A");
    EXPECT_EQ(Setting("report_rate"), "16");
    EXPECT_EQ(Setting("dpi_group2_value"), "2400");
    EXPECT_EQ(db.SelectActiveLightMode(profile), 3);
    std::string name;
    ASSERT_TRUE(db.SelectProfileName(profile, name));
    EXPECT_EQ(name, "Game");
}

TEST_F(ExchangeStoreTest, SettingsAreUpdatedNeverInsertedAndKeysWithoutValuesStayDefaults) {
    ProfileFileContents file;
    file.keyItems = true;
    KeyMacroRecord both0;
    both0.key_code = 3;
    both0.macro_type = 1;
    file.keys.push_back(both0);
    file.settings = {{"report_rate", "2"}, {"no_such_key", "7"}};
    ASSERT_TRUE(ApplyProfileFile(db, profile, file, "Imported"));
    std::vector<KeyMacroRecord> keys;
    EXPECT_EQ(db.SelectKeyMacroRecords(profile, keys), 0);
    EXPECT_EQ(Setting("report_rate"), "2");
    std::string absent;
    EXPECT_FALSE(db.SelectConfigValue(profile, "no_such_key", absent));
}

TEST_F(ExchangeStoreTest, AnImportTheDatabaseRefusesLeavesTheProfileAsItWas) {
    ASSERT_TRUE(db.UpdateConfigValue(profile, "report_rate", "8"));
    ProfileFileContents file;
    file.settings = {{"report_rate", "64"}};
    // Another program holds the file: the import fails and changes nothing.
    db.SetBusyTimeout(50);
    SQLiteDB other;
    ASSERT_TRUE(other.Open(db.Path(), "", kOpenExisting));
    ASSERT_EQ(other.Execute("BEGIN EXCLUSIVE"), 0);
    EXPECT_FALSE(ApplyProfileFile(db, profile, file, "Renamed"));
    other.Execute("ROLLBACK");
    EXPECT_EQ(Setting("report_rate"), "8");
    std::string name;
    db.SelectProfileName(profile, name);
    EXPECT_EQ(name, "Profile 1");
}

TEST_F(ExchangeStoreTest, MacrosImportAsNewOnesAndRowsAreSavedWhole) {
    MacroWithItems m;
    m.header.name = "Burst";
    m.items = {MacroItem{0, 0, 2, 0, 65, 10, "↓  A"}, MacroItem{0, 0, 3, 1, 65, 11, "↑  A"}};
    const auto ids = StoreImportedMacros(db, {m, m});
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_NE(ids[0], ids[1]); // a repeated name makes a second macro
    std::vector<MacroItem> items;
    EXPECT_EQ(db.SelectMacroItems(ids[1], items), 2);

    const std::vector<MacroRow> rows = {{"↓  LB", 4, 1, 7}, {"10 ms", 1, 10, 8}, {"↑  LB", 5, 1, 7}};
    ASSERT_TRUE(SaveMacroItems(db, ids[0], rows));
    items.clear();
    ASSERT_EQ(db.SelectMacroItems(ids[0], items), 3);
    EXPECT_EQ(RowsFromItems(items), rows);
    EXPECT_EQ(items[2].record_index, 2);
}

} // namespace
} // namespace korvanel
