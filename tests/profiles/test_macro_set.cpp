// The macro list against a real database: deleting, naming new macros,
// renaming with the button rows that follow, the stored settings, and the
// exchange files between a path and the store, failures included.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "ScratchStore.h"
#include "profiles/ExchangeStore.h"
#include "profiles/MacroEditing.h"
#include "profiles/MacroSet.h"
#include "store/DeviceDatabase.h"

namespace korvanel {
namespace {

class MacroSetTest : public test::ScratchStoreTest {
protected:
    // Macros named `names`, the list filled from the store.
    void Make(std::initializer_list<const char*> names) {
        for (const char* n : names)
            ASSERT_GT(db.InsertMacro(n), 0);
        set.Fill([](std::string_view s) { return MacroListName(s, "Eigen", "Kopie"); });
    }
    std::vector<std::string> Shown() const {
        std::vector<std::string> out;
        for (const auto& r : set.Rows())
            out.push_back(r.shown);
        return out;
    }
    int Button(int profile, int keyCode, int macroId, const char* desc) {
        KeyMacroRecord k;
        k.profile = profile;
        k.key_code = keyCode;
        k.macro_type = static_cast<int>(KeyFunctionType::Macro);
        k.macro_value = macroId;
        k.macro_desc = desc;
        return db.SaveKeyMacroRecord(k);
    }
    std::string Desc(int profile, int keyCode) {
        KeyMacroRecord k;
        db.SelectKeyMacroRecord(profile, keyCode, k);
        return k.macro_desc;
    }

    MacroSet set{db};
};

TEST_F(MacroSetTest, FillingShowsNamesAsTheListDoesAndSelectsTheFirst) {
    Make({"Custom 1", "Burst Copy", "Plain"});
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Eigen 1", "Burst  Kopie", "Plain"}));
    EXPECT_EQ(set.Selected(), 0);
    EXPECT_EQ(set.SelectedId(), set.Rows()[0].id);

    MacroSet empty(db);
    db.DeleteMacroAndItems(set.Rows()[0].id);
    db.DeleteMacroAndItems(set.Rows()[1].id);
    db.DeleteMacroAndItems(set.Rows()[2].id);
    empty.Fill({});
    EXPECT_TRUE(empty.Rows().empty());
    EXPECT_EQ(empty.SelectedId(), 0);
    EXPECT_FALSE(empty.DeleteSelected());
}

TEST_F(MacroSetTest, DeletingTheSecondOfThreeSelectsTheFirstAndKeepsTheButtons) {
    Make({"A", "B", "C"});
    const int a = set.Rows()[0].id, b = set.Rows()[1].id, c = set.Rows()[2].id;
    ASSERT_TRUE(SaveMacroItems(db, b, {{"10 ms", 1, 10, 5}}));
    ASSERT_GT(Button(1, 3, b, "B"), 0);
    set.Select(1);
    ASSERT_TRUE(set.DeleteSelected());
    EXPECT_EQ(set.Rows(), (std::vector<MacroListRow>{{a, "A"}, {c, "C"}}));
    EXPECT_EQ(set.Selected(), 0);
    std::vector<MacroItem> items;
    EXPECT_EQ(db.SelectMacroItems(b, items), 0);
    EXPECT_EQ(Desc(1, 3), "B"); // the button keeps its row

    set.Select(0);
    ASSERT_TRUE(set.DeleteSelected());
    EXPECT_EQ(set.Selected(), -1); // the first had no row before it
}

TEST_F(MacroSetTest, ANewMacroIsNumberedByTheRowsEvenWhenTheNameExists) {
    Make({"Eigen 5", "B", "C", "D"});
    const auto row = set.New(NewMacroName("Eigen", static_cast<int>(set.Rows().size())));
    ASSERT_TRUE(row);
    EXPECT_EQ(*row, 4);
    EXPECT_EQ(set.Selected(), 4);
    MacroHeader h;
    ASSERT_TRUE(db.SelectMacroHeader(set.SelectedId(), h));
    EXPECT_EQ(h, (MacroHeader{set.SelectedId(), "Eigen 5", 0, 1, 1, 0}));
}

TEST_F(MacroSetTest, RenamingFollowsTheCurrentProfilesButtonsOnlyAndAnEmptyNameRestores) {
    Make({"Custom 1", "Other"});
    const int id = set.Rows()[0].id;
    ASSERT_GT(Button(1, 3, id, "Custom 1"), 0);
    ASSERT_GT(Button(2, 3, id, "Custom 1"), 0);
    ASSERT_GT(Button(1, 4, set.Rows()[1].id, "Other"), 0);

    EXPECT_EQ(set.Rename(0, "", 1), "Custom 1"); // the stored name, not the shown one
    MacroHeader h;
    ASSERT_TRUE(db.SelectMacroHeader(id, h));
    EXPECT_EQ(h.name, "Custom 1");

    EXPECT_EQ(set.Rename(0, "Sprint", 1), "Sprint");
    ASSERT_TRUE(db.SelectMacroHeader(id, h));
    EXPECT_EQ(h.name, "Sprint");
    EXPECT_EQ(Desc(1, 3), "Sprint");
    EXPECT_EQ(Desc(2, 3), "Custom 1");
    EXPECT_EQ(Desc(1, 4), "Other");
    EXPECT_EQ(set.Rename(7, "x", 1), ""); // no such row
}

TEST_F(MacroSetTest, SettingsAreStoredWithTheirCountsAndFixedDelay) {
    MacroHeader h{0, "M", 0, 1, 1, 0};
    struct Case {
        MacroSettings in;
        int playType, playTimes, delayType, delayTime;
    };
    const Case cases[] = {
        {{2, 250, 0, 7}, 0, 7, 2, 250}, // fixed delay and a count
        {{1, 250, 1, 7}, 1, 1, 1, 0},   // the delay and the count only count in their modes
        {{0, 0, 2, 0}, 2, 1, 0, 0},
    };
    for (const Case& c : cases) {
        const MacroHeader out = HeaderWithSettings(h, c.in);
        EXPECT_EQ(out, (MacroHeader{0, "M", c.playType, c.playTimes, c.delayType, c.delayTime}));
    }
    // The page's clamps: the count by model number, the delays 1 to 10,000.
    EXPECT_EQ(ClampedNumber("1000", 1, PlayCountLimit(150)), 999);
    EXPECT_EQ(ClampedNumber("1000", 1, PlayCountLimit(300)), 255);
    EXPECT_EQ(ClampedNumber("abc", kMinDelay, kMaxDelay), 1);
}

TEST_F(MacroSetTest, FilesGoBetweenPathAndStoreAndFailuresAreToldApart) {
    Make({"Custom 1", "Empty"});
    const int id = set.Rows()[0].id;
    ASSERT_TRUE(SaveMacroItems(db, id, {{"↓  LB", 4, 1, 1000}, {"↑  LB", 5, 1, 1000}}));
    const std::string one = root + "/one.xml", all = root + "/all.xml";
    EXPECT_EQ(ExportMacroToFile(db, id, "Eigen 1", one), MacroFileStatus::Ok);
    EXPECT_EQ(ExportAllMacrosToFile(db, all), MacroFileStatus::Ok);
    EXPECT_EQ(ExportMacroToFile(db, 9999, "x", one + ".none"), MacroFileStatus::NoMacro);
    EXPECT_EQ(ExportMacroToFile(db, id, "x", root + "/missing/folder/x.xml"), MacroFileStatus::Unwritable);

    MacroImportResult single = ImportMacrosFromFile(db, one, false);
    ASSERT_EQ(single.status, MacroFileStatus::Ok);
    ASSERT_EQ(single.stored.size(), 1u);
    EXPECT_EQ(single.stored[0].name, "Eigen 1"); // the single file holds the shown name
    std::vector<MacroItem> items;
    EXPECT_EQ(db.SelectMacroItems(single.stored[0].id, items), 2);

    MacroImportResult both = ImportMacrosFromFile(db, all, true);
    ASSERT_EQ(both.stored.size(), 2u);
    EXPECT_EQ(both.stored[0].name, "Custom 1"); // the set holds the stored names
    EXPECT_EQ(both.stored[1].name, "Empty");

    std::ofstream(root + "/bad.xml") << "<macro><macroinfo";
    std::ofstream(root + "/other.xml") << "<?xml version=\"1.0\"?>\r\n<profile/>\r\n";
    EXPECT_EQ(ImportMacrosFromFile(db, root + "/bad.xml", false).status, MacroFileStatus::Unreadable);
    EXPECT_EQ(ImportMacrosFromFile(db, root + "/nothing.xml", true).status, MacroFileStatus::Unreadable);
    EXPECT_EQ(ImportMacrosFromFile(db, root + "/other.xml", true).status, MacroFileStatus::NotMacroFile);
    std::vector<MacroHeader> headers;
    EXPECT_EQ(db.SelectMacroHeaders(headers), 5); // the failures stored nothing
}

TEST_F(MacroSetTest, AFileOfAHundredThousandItemsIsImportedWithinItsBound) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<macro>\r\n<macroinfo macro_name=\"Big\" "
        "macro_type=\"99999999999\" play_times=\"-5\" delay_type=\"7\" delay_time=\"1\"/>\r\n"
        "<macroitems>\r\n";
    for (int i = 0; i < 100000; ++i)
        text += "<item type=\"1\" value=\"2147483647\"/>\r\n";
    text += "</macroitems>\r\n</macro>\r\n";
    std::ofstream(root + "/big.xml", std::ios::binary) << text;
    const MacroImportResult r = ImportMacrosFromFile(db, root + "/big.xml", false);
    ASSERT_EQ(r.status, MacroFileStatus::Ok);
    ASSERT_EQ(r.stored.size(), 1u);
    EXPECT_TRUE(r.truncated);
    std::vector<MacroItem> items;
    EXPECT_EQ(db.SelectMacroItems(r.stored[0].id, items),
              static_cast<int>(MacroImportLimits{}.maxItemsPerMacro));
    EXPECT_EQ(items.front().value, 2147483647); // values are stored as the file has them
    MacroHeader h;
    ASSERT_TRUE(db.SelectMacroHeader(r.stored[0].id, h));
    EXPECT_EQ(h.play_times, -5);

    // A file beyond what the document layer reads at all is refused whole.
    std::string huge = text;
    while (huge.size() <= kMaxXmlFileBytes)
        huge += text.substr(text.find("<item"), 1u << 20);
    std::ofstream(root + "/huge.xml", std::ios::binary) << huge;
    EXPECT_EQ(ImportMacrosFromFile(db, root + "/huge.xml", false).status, MacroFileStatus::Unreadable);
}

// 70 macros of 1,000 events each once stopped the file at 4 MB with 63
// macros: the export now holds them all and the import brings them all back.
TEST_F(MacroSetTest, AnExportOfManyLongMacrosRoundTripsWhole) {
    constexpr int kMacros = 70, kEvents = 1000;
    {
        DeviceDatabase::Transaction group(db);
        for (int m = 0; m < kMacros; ++m) {
            const int id = db.InsertMacro("M" + std::to_string(m));
            ASSERT_GT(id, 0);
            std::vector<MacroItem> items;
            for (int i = 0; i < kEvents; ++i)
                items.push_back({0, id, i % 2 ? 5 : 4, i, 4, 10 + i % 7, "↓  A"});
            db.InsertMacroItems(items);
        }
        ASSERT_TRUE(group.Commit());
    }
    const std::string all = root + "/all.xml";
    ASSERT_EQ(ExportAllMacrosToFile(db, all), MacroFileStatus::Ok);
    const MacroImportResult back = ImportMacrosFromFile(db, all, true);
    ASSERT_EQ(back.status, MacroFileStatus::Ok);
    EXPECT_FALSE(back.truncated);
    ASSERT_EQ(back.stored.size(), static_cast<std::size_t>(kMacros));
    std::vector<MacroItem> items;
    EXPECT_EQ(db.SelectMacroItems(back.stored.back().id, items), kEvents);
    EXPECT_EQ(items.back().delay_time, 10 + (kEvents - 1) % 7);
}

// An export larger than any file the program reads is refused whole: no
// file, not a part of one, and the old file at the path stays.
TEST_F(MacroSetTest, AnExportTooLargeForOneFileWritesNothing) {
    const std::string name(3800000, 'n'); // nine names of 3.8 MB
    for (int m = 0; m < 9; ++m)
        ASSERT_GT(db.InsertMacro(name), 0);
    const std::string all = root + "/all.xml";
    std::ofstream(all) << "old";
    EXPECT_EQ(ExportAllMacrosToFile(db, all), MacroFileStatus::TooLarge);
    std::ifstream in(all);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "old");
}

} // namespace
} // namespace korvanel
