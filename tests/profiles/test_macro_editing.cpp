// The macro page's edit rules: names in both lists, inserted pairs, moves,
// pair edits by timestamp and the clamps.
#include <gtest/gtest.h>

#include "tests/profiles/MacroRowsTest.h"

#include "profiles/MacroEditing.h"

namespace korvanel {
namespace {

using test::TypesAndValues;

// Each case gives the stored name, the list's custom and copy words, and the name the list shows.
// A leading custom word in either language is swapped for the given one. A trailing copy word in
// either language becomes a space plus the given word, so "Custom 3 Copy" ends in two spaces
// before the new word while "Sniper复制" gets just one. Other names pass through unchanged.
TEST(MacroNames, ListNamesForTwoLanguages) {
    struct Case {
        const char* stored;
        const char* custom;
        const char* copy;
        const char* shown;
    };
    const Case cases[] = {
        {"Custom 3", "Custom", "Copy", "Custom 3"},
        {"自定义 3", "Custom", "Copy", "Custom 3"},
        {"Custom 3", "自定义", "复制", "自定义 3"},
        {"Custom 3 Copy", "自定义", "复制", "自定义 3  复制"},
        {"Sniper复制", "Custom", "Copy", "Sniper Copy"},
        {"Rapid fire", "自定义", "复制", "Rapid fire"},
    };
    // The stored name is streamed on failure so the failing case can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(MacroListName(c.stored, c.custom, c.copy), c.shown) << c.stored;
}

// Here only the custom word is an argument; the copy word follows the language id, as the 1049
// case shows by translating "Copy" in a name with no custom prefix. A prefix in any of the shown
// scripts is recognised, so "Пользоват 4" under 2052 also becomes the given word.
TEST(MacroNames, KeyListNamesByInterfaceLanguage) {
    struct Case {
        const char* stored;
        int lcid;
        const char* custom;
        const char* shown;
    };
    const Case cases[] = {
        {"自定义 2", 1033, "Custom", "Custom 2"},
        {"Custom 2", 1033, "Custom", "Custom 2"}, // English keeps its own word
        {"Custom 2", 2052, "自定义", "自定义 2"},
        {"Custom 2 Copy", 2052, "自定义", "自定义 2  复制"},
        {"自定义 1复制", 1033, "Custom", "Custom 1 Copy"},
        {"Пользоват 4", 2052, "自定义", "自定义 4"},
        {"Custom 2", 1031, "Benutzer", "Custom 2"}, // languages without a row keep the name
        {"Makro Copy", 1049, "Польз", "Makro  Копировать"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MacroKeyName(c.stored, c.lcid, c.custom), c.shown) << c.stored << " " << c.lcid;
}

TEST(MacroEditing, NewNamesAndClamps) {
    // The number given is the count of existing macros, and the new name is numbered one past it:
    // 4 gives "Custom 5".
    EXPECT_EQ(NewMacroName("Custom", 4), "Custom 5");
    // The limit depends on the number passed to PlayCountLimit: 150 allows up to 999 and 300 only
    // 255, so the same "1000" clamps differently.
    EXPECT_EQ(ClampedNumber("1000", 1, PlayCountLimit(150)), 999);
    EXPECT_EQ(ClampedNumber("1000", 1, PlayCountLimit(300)), 255);
    // Text that is no number gives the minimum, here 1, instead of failing.
    EXPECT_EQ(ClampedNumber("abc", kMinDelay, kMaxDelay), 1);
    EXPECT_EQ(ClampedNumber("99999", kMinDelay, kMaxDelay), 10000);
    EXPECT_EQ(ClampedNumber("250", kMinDelay, kMaxDelay), 250);
}

TEST(MacroEditing, InsertingPairsAndDelays) {
    std::vector<MacroRow> rows;
    // A button pair is press, 10 ms delay, release, 10 ms delay, appended at the end because -1
    // selects nothing.
    InsertButtonPair(rows, -1, 1, 5000); // left click, nothing selected
    EXPECT_EQ(TypesAndValues(rows), (std::vector<std::pair<int, int>>{{4, 1}, {1, 10}, {5, 1}, {1, 10}}));
    // Press and release share the given timestamp, and the delays count on from it, 5001 and 5002.
    // The pair edits below find both rows of a pair by that shared timestamp.
    EXPECT_EQ(rows[0].timestamp, 5000);
    EXPECT_EQ(rows[2].timestamp, 5000);
    EXPECT_EQ(rows[1].timestamp, 5001);
    EXPECT_EQ(rows[3].timestamp, 5002);
    // The row text is an arrow, two spaces and the button name.
    EXPECT_EQ(rows[0].text, "↓  LB");

    // Inserting after row 0 puts the four new rows at 1 to 4 and pushes the old delay to row 5, so
    // two 10 ms delays end up next to each other.
    InsertKeyPair(rows, 0, 'A', "A", 6000); // after row 0
    EXPECT_EQ(TypesAndValues(rows),
              (std::vector<std::pair<int, int>>{
                  {4, 1}, {2, 'A'}, {1, 10}, {3, 'A'}, {1, 10}, {1, 10}, {5, 1}, {1, 10}}));
    // Unlike the pair insert, which goes after the index, the delay is placed at the index itself,
    // so the key release moves down to row 4.
    InsertDelay(rows, 3, 7000); // the new delay becomes row 3
    EXPECT_EQ(rows[3].timestamp, 7000);
    EXPECT_EQ(rows[4].type, 3);
}

TEST(MacroEditing, EditingAPairChangesBothRows) {
    std::vector<MacroRow> rows;
    InsertButtonPair(rows, -1, 2, 100);             // right click
    rows.push_back({"↓  RB", 4, 2, 999});           // a recorded press of its own
    // Rows are matched by timestamp 100, so only the inserted press and release change to bit 16.
    // The extra press at 999 keeps bit 2, and the delays, stamped 101 and 102, are not button
    // rows.
    SetPairButton(rows, 100, *ButtonBitOfEntry(5)); // Forward
    EXPECT_EQ(rows[0].value, 16);
    EXPECT_EQ(rows[0].text, "↓  Forward");
    EXPECT_EQ(rows[2].value, 16);
    EXPECT_EQ(rows[2].text, "↑  Forward");
    EXPECT_EQ(rows[4].value, 2);
    EXPECT_EQ(rows[1].value, 10); // delays keep theirs

    std::vector<MacroRow> keys;
    InsertKeyPair(keys, -1, 'A', "A", 300);
    // Key pairs are matched by timestamp the same way, with both the value and the text of each
    // row rewritten.
    SetPairKey(keys, 300, 'B', "B");
    EXPECT_EQ(keys[0].text, "↓  B");
    EXPECT_EQ(keys[2].value, 'B');
    // SetDelay takes a row index, not a timestamp, and rebuilds the text from the number.
    SetDelay(keys, 1, 250);
    EXPECT_EQ(keys[1].text, "250 ms");
    // Entry 7 maps to no button bit, so callers must check the optional before using it.
    EXPECT_EQ(ButtonBitOfEntry(7), std::nullopt);
}

TEST(MacroEditing, Moves) {
    std::vector<MacroRow> rows = {{"a", 1, 1, 1}, {"b", 1, 2, 2}, {"c", 1, 3, 3}, {"d", 1, 4, 4}};
    auto values = [&] {
        std::vector<int> v;
        for (const auto& r : rows)
            v.push_back(r.value);
        return v;
    };
    // Each move returns the row's new index; at an edge the row stays put and its own index comes
    // back.
    EXPECT_EQ(MoveUp(rows, 0), 0);
    EXPECT_EQ(MoveUp(rows, 2), 1);
    EXPECT_EQ(values(), (std::vector<int>{1, 3, 2, 4}));
    EXPECT_EQ(MoveDown(rows, 3), 3);
    EXPECT_EQ(MoveDown(rows, 0), 1);
    EXPECT_EQ(values(), (std::vector<int>{3, 1, 2, 4}));
    // The row is moved, not swapped: value 3 goes to the end and the rows after it shift up one.
    EXPECT_EQ(MoveToBottom(rows, 0), 3);
    EXPECT_EQ(values(), (std::vector<int>{1, 2, 4, 3}));
    // The row at index 2, value 4, goes to index 0 and the rows above it shift down.
    EXPECT_EQ(MoveToTop(rows, 2), 0);
    EXPECT_EQ(values(), (std::vector<int>{4, 1, 2, 3}));
    // -1, no selection, comes back as -1.
    EXPECT_EQ(MoveToTop(rows, -1), -1);
}

} // namespace
} // namespace korvanel
