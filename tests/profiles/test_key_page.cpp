// The key page's behaviour without a window: assignments, the left-button
// question, the combination and repeat panels, and the two restores, over a
// store in memory and a view that records what it was told.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "profiles/KeyAssignment.h"

namespace korvanel {
namespace {

std::string Text(int id) {
    return "T" + std::to_string(id);
}

// An in-memory KeyRowStore keyed by profile and key code. Save drops the row and stores it again
// only when either value is nonzero. failInsert refuses saves that carry a value, and failAll
// refuses every save and delete.
class MemoryRows final : public KeyRowStore {
public:
    std::vector<KeyMacroRecord> Rows(int profile) override {
        std::vector<KeyMacroRecord> out;
        for (const auto& [key, row] : rows)
            if (key.first == profile)
                out.push_back(row);
        return out;
    }
    bool Row(int profile, int keyCode, KeyMacroRecord& row) override {
        const auto it = rows.find({profile, keyCode});
        if (it == rows.end())
            return false;
        row = it->second;
        return true;
    }
    bool Save(const KeyMacroRecord& record) override {
        ++saves;
        if (failAll || (failInsert && (record.macro_value || record.macro_value2)))
            return false; // the store keeps what it had
        rows.erase({record.profile, record.key_code});
        if (record.macro_value == 0 && record.macro_value2 == 0)
            return true;
        rows[{record.profile, record.key_code}] = record;
        ++lastId;
        return true;
    }
    bool DeleteAll(int profile) override {
        if (failAll)
            return false;
        // std::erase_if on the map removes this profile's entries only, so the other profile's
        // rows survive a full restore.
        std::erase_if(rows, [profile](const auto& e) { return e.first.first == profile; });
        return true;
    }
    std::map<std::pair<int, int>, KeyMacroRecord> rows;
    bool failInsert = false;
    bool failAll = false;
    int saves = 0;
    int lastId = 0;
};

// A KeyPageView that records every call for the tests. Confirm logs the title and message ids and
// answers with answer.
class RecordingView final : public KeyPageView {
public:
    void SelectButton(int index) override { selected = index; }
    void SetDescription(int index, const std::string& text) override { descriptions[index] = text; }
    void ShowFunction(const KeyFunctionShown& s) override {
        shown = s;
        panel = s.panel;
    }
    void ShowPanel(KeyPanel p) override { panel = p; }
    void ShowCapturedKey(const std::string& name) override { captured = name; }
    bool Confirm(int title, int message) override {
        questions.emplace_back(title, message);
        return answer;
    }
    void Download(int slot) override { downloads.push_back(slot); }
    void ShowNotStored() override { ++notStored; }

    int notStored = 0;
    // Starts at -2, so a selection of button 0 is visible as a change.
    int selected = -2;
    std::map<int, std::string> descriptions;
    KeyFunctionShown shown;
    KeyPanel panel = KeyPanel::None;
    std::string captured;
    std::vector<std::pair<int, int>> questions;
    bool answer = true;
    std::vector<int> downloads;
};

class KeyPageLogic : public ::testing::Test {
protected:
    // The logic gets the store, the view, the text lookup, a function returning 1033, and a key
    // translator that maps 'A' to 0x04 and every other code to 0.
    KeyPageLogic()
        : logic_({&store_, &view_, Text, [] { return 1033; }, [](int vk) { return vk == 'A' ? 0x04 : 0; }}) {
        // Profile 1, three buttons with key codes 0 to 2 and their default texts, and two macros,
        // followed by a first refresh from the empty store.
        logic_.SetProfile(1);
        logic_.SetButtons({{0, "Left", "T106"}, {1, "Right", "T107"}, {2, "Middle", "T108"}});
        logic_.SetMacroChoices({{7, "Custom 1"}, {9, "Burst"}});
        logic_.Refresh(store_.Rows(1));
    }
    // Fetches a stored row. A missing key fails the test but still returns an empty record.
    KeyMacroRecord StoredRow(int keyCode, int profile = 1) {
        KeyMacroRecord r;
        EXPECT_TRUE(store_.Row(profile, keyCode, r)) << "key " << keyCode;
        return r;
    }

    MemoryRows store_;
    RecordingView view_;
    KeyAssignment logic_;
};

// A change to the left button asks first. Cancel leaves the store, the description and the device
// alone, and OK stores and sends.
TEST_F(KeyPageLogic, LeftButtonAsksAndCancelChangesNothing) {
    store_.rows[{1, 0}] = FunctionRecord(1, 0, KeyFunctionType::Media, 2, 0, "Play");
    view_.descriptions[0] = "Play";
    view_.answer = false;
    logic_.Select(0);
    // Mouse list index 1 holds value 3, which is what the store gets once the answer is yes.
    logic_.AssignFromList(KeyFunctionType::Mouse, 1); // right click
    ASSERT_EQ(view_.questions.size(), 1u);
    EXPECT_EQ(view_.questions[0], std::make_pair(kTextLeftButtonTitle, kTextLeftButtonMessage));
    EXPECT_EQ(StoredRow(0).macro_type, static_cast<int>(KeyFunctionType::Media));
    EXPECT_EQ(view_.descriptions[0], "Play");
    EXPECT_TRUE(view_.downloads.empty());
    // The panels ask as well, and stay closed on Cancel.
    logic_.OpenKeyPanel();
    logic_.OpenRepeatPanel();
    EXPECT_EQ(logic_.Panel(), KeyPanel::None);
    EXPECT_EQ(view_.questions.size(), 3u);

    view_.answer = true;
    logic_.AssignFromList(KeyFunctionType::Mouse, 1);
    const KeyMacroRecord r = StoredRow(0);
    EXPECT_EQ(r.macro_type, 1);
    EXPECT_EQ(r.macro_value, 3);
    EXPECT_EQ(view_.descriptions[0], "T107");
    // One download with -1, the slot every non-macro assignment passes.
    EXPECT_EQ(view_.downloads, std::vector<int>{-1});
    // Other buttons never ask.
    logic_.Select(1);
    logic_.AssignDisabled();
    // Button 1 is assigned without a question: 3 earlier questions plus the OK one make 4.
    EXPECT_EQ(view_.questions.size(), 4u);
}

// Each list stores its type, the chosen value, 0 as second value, and the shown text as the
// description.
TEST_F(KeyPageLogic, EveryListAssignsItsTypeValueAndShownText) {
    struct Case {
        KeyFunctionType type;
        int index, value;
        std::string text;
    };
    // Index and value differ where the list order is not numeric; for example, Media index 0 is
    // value 6.
    const Case cases[] = {
        {KeyFunctionType::Mouse, 2, 2, "T108"},     {KeyFunctionType::Media, 0, 6, "T117"},
        {KeyFunctionType::Shortcut, 10, 10, "T32"}, {KeyFunctionType::Dpi, 1, 1, "DPI +"},
        {KeyFunctionType::Special, 1, 2, "T181"},   {KeyFunctionType::Macro, 1, 9, "Burst"},
    };
    logic_.Select(2);
    for (const Case& c : cases) {
        view_.downloads.clear();
        logic_.AssignFromList(c.type, c.index);
        const KeyMacroRecord r = StoredRow(2);
        EXPECT_EQ(r.macro_type, static_cast<int>(c.type)) << c.text;
        EXPECT_EQ(r.macro_value, c.value) << c.text;
        EXPECT_EQ(r.macro_value2, 0);
        EXPECT_EQ(r.macro_desc, c.text);
        EXPECT_EQ(view_.descriptions[2], c.text);
        // Only a macro asks for its events to be sent with the table.
        EXPECT_EQ(view_.downloads, std::vector<int>{c.type == KeyFunctionType::Macro ? 2 : -1}) << c.text;
        // Showing the button again marks the list and the entry.
        logic_.ShowCurrent();
        EXPECT_EQ(view_.shown.checked, c.type) << c.text;
    }
    // The last case was a macro, and its shown index is its position 1 among the macro choices.
    EXPECT_EQ(view_.shown.macroIndex, 1);
    // Button 2 is not the left button, so no case asked a question.
    EXPECT_TRUE(view_.questions.empty());
}

// Modifiers alone make a Keyboard row (type 2) whose key value is 0 and whose second value is the
// flags: Ctrl|Alt gives 0x05.
TEST_F(KeyPageLogic, CombinationOfModifiersWithoutAKey) {
    logic_.Select(1);
    logic_.OpenKeyPanel();
    EXPECT_EQ(view_.panel, KeyPanel::Combination);
    logic_.BeginCapture();
    logic_.AssignKeyCombination(kModCtrl | kModAlt);
    const KeyMacroRecord r = StoredRow(1);
    EXPECT_EQ(r.macro_type, 2);
    EXPECT_EQ(r.macro_value, 0);
    EXPECT_EQ(r.macro_value2, 0x05);
    EXPECT_EQ(r.macro_desc, "Ctrl+Alt");
    EXPECT_EQ(logic_.Panel(), KeyPanel::Combination); // stays open

    // Nothing at all stores nothing and sends nothing.
    view_.downloads.clear();
    logic_.Select(2);
    logic_.OpenKeyPanel();
    logic_.AssignKeyCombination(0);
    EXPECT_FALSE(store_.rows.count({1, 2}));
    EXPECT_TRUE(view_.downloads.empty());
}

// Modifier codes are refused and not shown. The Windows keys and letters are taken, the last
// captured key replaces the earlier ones, and the translator turns 'A' into 0x04 for the stored
// key value.
TEST_F(KeyPageLogic, CaptureBoxTakesKeysButNotTheSideModifiers) {
    logic_.Select(1);
    logic_.OpenKeyPanel();
    logic_.BeginCapture();
    for (int vk : {160, 161, 162, 163, 164, 165, 16, 17, 18})
        EXPECT_FALSE(logic_.TakeCapturedKey(vk, "Shift")) << vk;
    EXPECT_EQ(view_.captured, "");
    EXPECT_TRUE(logic_.TakeCapturedKey(91, "Windows"));
    EXPECT_EQ(view_.captured, "Windows");
    EXPECT_TRUE(logic_.TakeCapturedKey(92, "RWindows"));
    EXPECT_EQ(logic_.CapturedVk(), 92);
    EXPECT_TRUE(logic_.TakeCapturedKey('A', "A"));
    // Ctrl|Shift gives second value 0x03, with the key's name after the modifiers.
    logic_.AssignKeyCombination(kModShift | kModCtrl);
    const KeyMacroRecord r = StoredRow(1);
    EXPECT_EQ(r.macro_value, 0x04);
    EXPECT_EQ(r.macro_value2, 0x03);
    EXPECT_EQ(r.macro_desc, "Ctrl+Shift+A");
    EXPECT_EQ(view_.descriptions[1], "Ctrl+Shift+A");
    // A key row marks the combination button, not a mouse function.
    logic_.ShowCurrent();
    EXPECT_EQ(view_.shown.checked, KeyFunctionType::Keyboard);
    EXPECT_EQ(view_.panel, KeyPanel::None);
}

// Selecting a stored Repeat row opens the repeat panel with both stored values.
TEST_F(KeyPageLogic, RepeatPanelShowsStoredValuesAndEmptyEdits) {
    store_.rows[{1, 2}] = FunctionRecord(1, 2, KeyFunctionType::Repeat, 40, 7, "T182");
    logic_.Select(2);
    EXPECT_EQ(view_.panel, KeyPanel::Repeat);
    EXPECT_TRUE(view_.shown.repeatValues);
    EXPECT_EQ(view_.shown.repeatFirst, 40);
    EXPECT_EQ(view_.shown.repeatSecond, 7);
    EXPECT_EQ(view_.shown.checked, KeyFunctionType::Repeat);

    // An empty edit stores 0 for that value, unlike ClampRepeatFirst, which would give 5. The
    // first call stores 60 and 0, and the next stores 0 and 12.
    logic_.AssignRepeat("60", "");
    KeyMacroRecord r = StoredRow(2);
    EXPECT_EQ(r.macro_value, 60);
    EXPECT_EQ(r.macro_value2, 0);
    // The description is still the repeat text T182.
    EXPECT_EQ(r.macro_desc, "T182");
    logic_.AssignRepeat("", "12");
    EXPECT_EQ(StoredRow(2).macro_value, 0);
    EXPECT_EQ(StoredRow(2).macro_value2, 12);
    // Both empty: the row and its text stay, nothing is sent.
    view_.downloads.clear();
    logic_.AssignRepeat("", "");
    EXPECT_EQ(StoredRow(2).macro_value2, 12);
    EXPECT_TRUE(view_.downloads.empty());
    EXPECT_EQ(ClampRepeatFirst("3"), 5);
    EXPECT_EQ(ClampRepeatSecond("999"), 255);
}

// Three Disabled rows in profile 1 and one in profile 2 make four stored rows.
TEST_F(KeyPageLogic, RestoreOneButtonOrAllOfTheProfile) {
    for (int key : {0, 1, 2})
        store_.rows[{1, key}] = FunctionRecord(1, key, KeyFunctionType::Disabled, 1, 0, "T139");
    store_.rows[{2, 1}] = FunctionRecord(2, 1, KeyFunctionType::Disabled, 1, 0, "T139");
    logic_.Refresh(store_.Rows(1));
    EXPECT_EQ(view_.descriptions[1], "T139");

    view_.answer = false;
    logic_.Select(1);
    // With Cancel the row stays, so four rows remain.
    logic_.RestoreKey();
    EXPECT_EQ(store_.rows.size(), 4u);
    view_.answer = true;
    // Restoring one key removes only that row, and its description goes back to the button's
    // default, T107.
    logic_.RestoreKey();
    // The one button's question is not the whole profile's.
    EXPECT_EQ(view_.questions.back(), std::make_pair(kTextRestoreTitle, kTextRestoreKeyMessage));
    EXPECT_FALSE(store_.rows.count({1, 1}));
    EXPECT_TRUE(store_.rows.count({1, 0}));
    EXPECT_EQ(view_.descriptions[1], "T107");

    logic_.Select(2);
    // Restoring all removes profile 1's rows only and selects button 0. The two downloads are one
    // per confirmed restore.
    logic_.RestoreAllKeys();
    EXPECT_EQ(store_.rows.size(), 1u);
    EXPECT_TRUE(store_.rows.count({2, 1})); // another profile keeps its row
    EXPECT_EQ(logic_.CurrentKeyCode(), 0);
    EXPECT_EQ(view_.selected, 0);
    EXPECT_EQ(view_.descriptions[0], "T106");
    EXPECT_EQ(view_.descriptions[2], "T108");
    EXPECT_EQ(view_.questions.back(), std::make_pair(kTextRestoreTitle, kTextRestoreMessage));
    EXPECT_EQ(view_.downloads.size(), 2u);
}

// Special 2 keeps its stored text while Special 3 reads T152, and a refresh selects button 0.
TEST_F(KeyPageLogic, DescriptionsOfStoredRowsAndAFailedInsert) {
    store_.rows[{1, 1}] = FunctionRecord(1, 1, KeyFunctionType::Special, 2, 0, "as stored");
    store_.rows[{1, 2}] = FunctionRecord(1, 2, KeyFunctionType::Special, 3, 0, "as stored");
    logic_.Refresh(store_.Rows(1));
    EXPECT_EQ(view_.descriptions[0], "T106");
    EXPECT_EQ(view_.descriptions[1], "as stored");
    EXPECT_EQ(view_.descriptions[2], "T152");
    EXPECT_EQ(view_.selected, 0);

    // A refused insert keeps both the old row and the old description.
    store_.failInsert = true;
    logic_.Select(2);
    logic_.AssignFromList(KeyFunctionType::Media, 1);
    EXPECT_EQ(view_.descriptions[2], "T152");
    EXPECT_EQ(StoredRow(2).macro_type, static_cast<int>(KeyFunctionType::Special));
}

// A change the store refused is not sent: the mouse would get the old table
// while the user is told nothing went wrong. Every kind of edit, restores too.
TEST_F(KeyPageLogic, NothingIsSentWhenTheStoreRefuses) {
    store_.rows[{1, 2}] = FunctionRecord(1, 2, KeyFunctionType::Special, 3, 0, "as stored");
    logic_.Refresh(store_.Rows(1));
    const std::string shown = view_.descriptions[2];
    // With every save and delete refused, seven edits each report through ShowNotStored and send
    // nothing; opening the panel and capturing a key store nothing.
    store_.failAll = true;
    logic_.Select(2);
    logic_.AssignFromList(KeyFunctionType::Media, 1);
    logic_.AssignFromList(KeyFunctionType::Macro, 0);
    logic_.AssignDisabled();
    logic_.AssignRepeat("10", "3");
    logic_.OpenKeyPanel();
    ASSERT_TRUE(logic_.TakeCapturedKey('A', "A"));
    logic_.AssignKeyCombination(kModCtrl);
    logic_.RestoreKey();
    logic_.RestoreAllKeys();
    EXPECT_TRUE(view_.downloads.empty());
    EXPECT_EQ(view_.notStored, 7);
    EXPECT_EQ(StoredRow(2).macro_desc, "as stored");
    EXPECT_EQ(view_.descriptions[2], shown);
    store_.failAll = false;
    // Once the store accepts again, the next edit is sent as usual.
    logic_.AssignDisabled();
    EXPECT_EQ(view_.downloads, std::vector<int>{-1});
}

} // namespace
} // namespace korvanel
