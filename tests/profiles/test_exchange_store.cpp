// The exchange files and recorded rows against a real database: an export
// read back into the profile it came from, a failing import that leaves
// everything as it was, macros imported and rows saved whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ScratchStore.h"
#include "performance/SettingEdits.h"
#include "profiles/ExchangeStore.h"
#include "store/DeviceDatabase.h"

namespace korvanel {
namespace {

// Fixture over the scratch database. It holds one profile with light rows for modes 1, 3 and 0,
// each at brightness 4 and speed 2, so that imports have existing rows to change or keep.
class ExchangeStoreTest : public test::ScratchStoreTest {
protected:
    void SetUp() override {
        ScratchStoreTest::SetUp();
        // InsertProfile returns the new profile's id, positive on success, and every row and
        // setting below is keyed by it.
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
    // Returns a setting's stored text. The lookup's success is ignored, so callers compare the
    // text only.
    std::string Setting(const std::string& key) {
        std::string v;
        db.SelectConfigValue(profile, key, v);
        return v;
    }
    int profile = 0;
};

// Export, change everything, import: the key row, the settings, the active light mode and the
// profile name must all come back from the file.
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

    // The export is rendered to text and parsed again, so the import reads exactly what a saved
    // file would hold.
    XmlDocument doc(BuildProfileFile(ProfileFileSourceOf(db, profile, "Profile 1", true)).GetText());
    // Change everything, then import the file back.
    ASSERT_TRUE(db.DeleteKeyMacroRecords(profile));
    ASSERT_TRUE(db.UpdateConfigValue(profile, "report_rate", "1"));
    ASSERT_TRUE(db.UpdateConfigValue(profile, "dpi_group2_value", "800"));
    ASSERT_TRUE(db.ActivateLightMode(profile, 1));
    // The true says the model has lighting; a model without it ignores Lightitems, as the
    // section-by-section test shows.
    const auto file = ReadProfileFile(doc, true);
    ASSERT_TRUE(file);
    // The profile is renamed after the file name without folder or extension, so Game.xml gives
    // Game.
    ASSERT_TRUE(ApplyProfileFile(db, profile, *file, ProfileNameOfFile("/home/u/Game.xml")));

    std::vector<KeyMacroRecord> keys;
    // Exactly one key row comes back, including its second value and its description text.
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

// A key row with macro_value and macro_value2 both 0 is treated as the default and leaves no
// stored row. A setting key the profile does not have is never created.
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
    // The unknown key stays absent rather than being inserted with the file's 7.
    EXPECT_FALSE(db.SelectConfigValue(profile, "no_such_key", absent));
}

// When the database is locked, the import fails as a whole: neither the setting nor the profile
// name changes.
TEST_F(ExchangeStoreTest, AnImportTheDatabaseRefusesLeavesTheProfileAsItWas) {
    ASSERT_TRUE(db.UpdateConfigValue(profile, "report_rate", "8"));
    ProfileFileContents file;
    file.settings = {{"report_rate", "64"}};
    // Another program holds the file: the import fails and changes nothing.
    db.SetBusyTimeout(50);
    SQLiteDB other;
    ASSERT_TRUE(other.Open(db.Path(), "", kOpenExisting));
    // A second connection to the same file takes an exclusive lock, so none of the import's writes
    // can get through.
    ASSERT_EQ(other.Execute("BEGIN EXCLUSIVE"), 0);
    EXPECT_FALSE(ApplyProfileFile(db, profile, file, "Renamed"));
    // The lock is released before the checks, so they can read the profile again.
    other.Execute("ROLLBACK");
    EXPECT_EQ(Setting("report_rate"), "8");
    std::string name;
    db.SelectProfileName(profile, name);
    EXPECT_EQ(name, "Profile 1");
}

// Imported macros are always added as new macros, and saved rows keep every field and their order.
TEST_F(ExchangeStoreTest, MacrosImportAsNewOnesAndRowsAreSavedWhole) {
    MacroWithItems m;
    m.header.name = "Burst";
    m.items = {MacroItem{0, 0, 2, 0, 65, 10, "↓  A"}, MacroItem{0, 0, 3, 1, 65, 11, "↑  A"}};
    // StoreImportedMacros returns one id per macro given, in the same order.
    const auto ids = StoreImportedMacros(db, {m, m});
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_NE(ids[0], ids[1]); // a repeated name makes a second macro
    std::vector<MacroItem> items;
    EXPECT_EQ(db.SelectMacroItems(ids[1], items), 2);

    // Each MacroRow is a text and three numbers, and the whole row is compared after the trip
    // through stored items.
    const std::vector<MacroRow> rows = {{"↓  LB", 4, 1, 7}, {"10 ms", 1, 10, 8}, {"↑  LB", 5, 1, 7}};
    ASSERT_TRUE(SaveMacroItems(db, ids[0], rows));
    items.clear();
    ASSERT_EQ(db.SelectMacroItems(ids[0], items), 3);
    // RowsFromItems turns stored items back into rows, so equality shows that text and numbers
    // survived storage.
    EXPECT_EQ(RowsFromItems(items), rows);
    // Items are numbered from 0 in row order, so the third item has record_index 2.
    EXPECT_EQ(items[2].record_index, 2);
}

// Files read as an import reads them and applied to the profile: what each
// section does to the light rows, the button rows and the settings.
TEST_F(ExchangeStoreTest, ImportedFilesSectionBySection) {
    // Wrapper of a profile file with CRLF line ends; each case puts its body between head and
    // tail.
    const std::string head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile>\r\n<profileinfo name=\"x\">\r\n";
    const std::string tail = "</profileinfo>\r\n</profile>\r\n";
    // Makes mode 1 the active mode and carries a row for mode 1 and one for mode 5, which the
    // profile has no row for.
    const std::string lights =
        "<Lightitems lightmode=\"1\">\r\n<item light_mode=\"1\" brightness=\"1\" "
        "speed=\"3\"/>\r\n<item light_mode=\"5\" brightness=\"1\"/>\r\n</Lightitems>\r\n";
    struct Case {
        const char* what;
        std::string body;
        bool lighting;         // the importing model has lighting
        int activeLight;       // the active light mode afterwards
        int modeOneBrightness; // mode 1's brightness afterwards
        std::string reportRate;
        std::string dpiIndex;
        int keyRows;
    } cases[] = {
        {"with its light modes", "<keyitems/>\r\n" + lights, true, 1, 1, "8", "2", 0},
        {"without Lightitems", "<keyitems/>\r\n<Mouse>\r\n<report_rate value=\"2\"/>\r\n</Mouse>\r\n", true,
         3, 4, "2", "2", 0},
        {"on a model without lighting", "<keyitems/>\r\n" + lights, false, 3, 4, "8", "2", 0},
        {"a key with both values 0, one with a value",
         "<keyitems>\r\n<item key_code=\"1\" macro_type=\"1\" macro_value=\"0\" macro_value2=\"0\"/>\r\n"
         "<item key_code=\"2\" macro_type=\"1\" macro_value=\"1\"/>\r\n</keyitems>\r\n",
         true, 3, 4, "8", "2", 1},
        {"Mouse before Mouse_DPI: the later section is the one found",
         "<Mouse>\r\n<report_rate value=\"1\"/>\r\n</Mouse>\r\n<Mouse_DPI dpi_flag=\"0\" dpi_index=\"4\" "
         "dpi_count=\"6\"/>\r\n",
         true, 3, 4, "8", "4", 0},
    };
    // Each case starts from the same state: rate 8, DPI index 2, light mode 3 active and an old
    // key row for key 4. Every difference afterwards therefore comes from the file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(db.UpdateConfigValue(profile, "report_rate", "8"));
        ASSERT_TRUE(db.UpdateConfigValue(profile, "dpi_index", "2"));
        ASSERT_TRUE(db.ActivateLightMode(profile, 3));
        KeyMacroRecord old;
        old.profile = profile;
        old.key_code = 4;
        old.macro_type = 1;
        old.macro_value = 3;
        ASSERT_GT(db.SaveKeyMacroRecord(old), 0);

        // The fifth case shows that with Mouse followed by Mouse_DPI only Mouse_DPI is read: the
        // report rate stays 8 while the DPI index becomes 4.
        XmlDocument doc(head + c.body + tail);
        // The lighting flag decides whether Lightitems counts. On a model without lighting, mode 3
        // stays active and mode 1 keeps brightness 4.
        const auto file = ReadProfileFile(doc, c.lighting);
        ASSERT_TRUE(file);
        ASSERT_TRUE(ApplyProfileFile(db, profile, *file, "Imported"));
        EXPECT_EQ(db.SelectActiveLightMode(profile), c.activeLight);
        LightRecord one;
        ASSERT_TRUE(db.SelectLightRow(profile, 1, one));
        EXPECT_EQ(one.brightness, c.modeOneBrightness);
        LightRecord five;
        EXPECT_FALSE(db.SelectLightRow(profile, 5, five)) << "a mode without a row is not added";
        EXPECT_EQ(Setting("report_rate"), c.reportRate);
        EXPECT_EQ(Setting("dpi_index"), c.dpiIndex);
        std::vector<KeyMacroRecord> keys;
        // In every case key 4's old row is gone, and only the file's key rows that carry a value
        // are stored; that is one row in the fourth case.
        EXPECT_EQ(db.SelectKeyMacroRecords(profile, keys), c.keyRows) << "the old rows are replaced";

        // Put mode 1 back for the next case.
        one.brightness = 4;
        one.speed = 2;
        ASSERT_TRUE(db.UpdateLightRow(1, one));
    }
}

// Every imported value meets the rules of the page that edits it; what they
// refuse keeps the profile's value and is named, and the rest is stored as
// the page stores it (clamped, snapped). Before, the values went in as text
// and on to the mouse: rate 0, stage 14 of 99, sleep 255, response 232.
TEST_F(ExchangeStoreTest, AnImportKeepsWhatAPageCouldNotStore) {
    // The profile's values before the import; every refused value must still equal them
    // afterwards.
    const std::string before = Setting("report_rate"), index = Setting("dpi_index"),
                      count = Setting("dpi_count"), sleep = Setting("sleep_light"),
                      dpi = Setting("dpi_group0_value"), colour = Setting("dpi_group1_rgb");
    XmlDocument doc("<profile><profileinfo><keyitems>"
                    "<item key_code=\"0\" macro_type=\"4\" macro_value=\"3\"/>"
                    "<item key_code=\"2\" macro_type=\"77\" macro_value=\"1\"/>"
                    "<item key_code=\"3\" macro_type=\"3\" macro_value=\"2\"/></keyitems>"
                    "<Lightitems lightmode=\"1\"><item light_mode=\"1\" brightness=\"9\" speed=\"1\"/>"
                    "<item light_mode=\"3\" brightness=\"1\" speed=\"3\" color_value1=\"255\"/></Lightitems>"
                    "<Mouse_DPI dpi_flag=\"0\" dpi_index=\"14\" dpi_count=\"99\"><DPI1 value=\"99999999999\" "
                    "color=\"1\"/>"
                    "<DPI2 value=\"800\" color=\"abc\"/></Mouse_DPI>"
                    "<Mouse><button_respondtime value=\"1000\"/><report_rate value=\"0\"/>"
                    "<sleep_light value=\"-1\"/><move_wakeup value=\"1\"/></Mouse></profileinfo></profile>");
    auto file = ReadProfileFile(doc, true);
    ASSERT_TRUE(file);
    ProfileSettingRules rules;
    // A value passes when no rule covers the key or the rule's accepted list is empty.
    rules.accepts = [](std::string_view key, int v) {
        const auto rule = SettingRuleOf(key, v);
        return !rule || rule->accepted.empty();
    };
    // Accepted values go through StoreSettingEdit, which is where clamping and snapping take
    // place.
    rules.store = [this](std::string_view key, int v) { return StoreSettingEdit(db, profile, 0x11, key, v); };
    // Key 0's row is no longer macro_type 1 with value 1, so the import takes the left click and
    // the caller has to confirm it.
    EXPECT_TRUE(TakesLeftClick(*file));
    // CheckProfileFile returns one line per refused value. A line names the section and attribute,
    // or the light mode or key code of a refused row.
    const std::vector<std::string> refused = CheckProfileFile(*file, rules);
    std::string all;
    for (const std::string& line : refused)
        all += line + "\n";
    for (const char* named : {"Mouse report_rate", "Mouse_DPI dpi_index", "Mouse_DPI dpi_count", "DPI1 value",
                              "DPI2 color", "Mouse sleep_light", "light_mode=1", "key_code=2"})
        EXPECT_NE(all.find(named), std::string::npos) << named << " in\n" << all;
    // Exactly eight lines. Key 0, key 3, light mode 3, DPI2's value, DPI1's colour,
    // button_respondtime and move_wakeup all pass.
    EXPECT_EQ(refused.size(), 8u) << all;
    // Applied with the same rules, the import skips what they refused and stores everything else.
    ASSERT_TRUE(ApplyProfileFile(db, profile, *file, "Hostile", rules));
    EXPECT_EQ(Setting("report_rate"), before);
    EXPECT_EQ(Setting("dpi_index"), index);
    EXPECT_EQ(Setting("dpi_count"), count);
    EXPECT_EQ(Setting("sleep_light"), sleep);
    EXPECT_EQ(Setting("dpi_group0_value"), dpi);
    EXPECT_EQ(Setting("dpi_group1_rgb"), colour);
    // DPI2's value and DPI1's colour went in even though the other attribute of each stage was
    // refused.
    EXPECT_EQ(Setting("dpi_group1_value"), "800");
    EXPECT_EQ(Setting("dpi_group0_rgb"), "1");
    EXPECT_EQ(Setting("button_respondtime"), "20"); // clamped as the page clamps
    EXPECT_EQ(Setting("move_wakeup"), "1");
    LightRecord light;
    ASSERT_TRUE(db.SelectLightRow(profile, 1, light));
    EXPECT_EQ(light.brightness, 4); // the refused row kept its values
    ASSERT_TRUE(db.SelectLightRow(profile, 3, light));
    // Mode 3's row passed the rules and took the file's speed 3.
    EXPECT_EQ(light.speed, 3);
    std::vector<KeyMacroRecord> keys;
    db.SelectKeyMacroRecords(profile, keys);
    ASSERT_EQ(keys.size(), 2u); // key 0 (it is the caller's to confirm) and key 3; key 2 went
}

// In these cases TakesLeftClick is true only when key 0 gets a function other than macro_type 1
// with value 1. An empty list, a row whose value is 0, or another key does not count.
TEST(ProfileFileChecks, OnlyAnotherFunctionOnTheLeftButtonNeedsConfirming) {
    auto file = [](const char* items) {
        XmlDocument doc(std::string("<profile><profileinfo><keyitems>") + items +
                        "</keyitems></profileinfo></profile>");
        // Builds a profile file whose keyitems hold the given items, read without lighting.
        return *ReadProfileFile(doc, false);
    };
    EXPECT_FALSE(TakesLeftClick(file("")));
    EXPECT_FALSE(TakesLeftClick(file("<item key_code=\"0\" macro_type=\"1\" macro_value=\"1\"/>")));
    EXPECT_FALSE(TakesLeftClick(file("<item key_code=\"0\" macro_type=\"9\" macro_value=\"0\"/>")));
    EXPECT_FALSE(TakesLeftClick(file("<item key_code=\"1\" macro_type=\"9\" macro_value=\"1\"/>")));
    EXPECT_TRUE(TakesLeftClick(file("<item key_code=\"0\" macro_type=\"9\" macro_value=\"1\"/>")));
    EXPECT_TRUE(TakesLeftClick(file("<item key_code=\"0\" macro_type=\"1\" macro_value=\"2\"/>")));
}

} // namespace
} // namespace korvanel
