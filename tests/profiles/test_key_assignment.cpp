// The key page's rules: what each list offers, how a stored function is
// described, the key-combination texts and the repeat clamps.
#include <gtest/gtest.h>

#include "profiles/KeyAssignment.h"

namespace korvanel {
namespace {

// Turns a text id into "T" followed by the id, so each expected string shows which id the code
// looked up.
std::string Text(int id) {
    return "T" + std::to_string(id);
}

// A stored row for profile 1, key 2, with second value 0. Its description shows whenever the
// describer keeps the stored text.
KeyMacroRecord Row(KeyFunctionType type, int value, std::string desc = "stored") {
    return FunctionRecord(1, 2, type, value, 0, std::move(desc));
}

// Each list's values in display order, which is not numeric order. ChoiceText gives a fixed "DPI
// +" for that choice and uses the text table for the Media entry.
TEST(KeyAssignment, ListsOfferTheirValuesInOrder) {
    auto values = [](KeyFunctionType t) {
        std::vector<int> v;
        for (const auto& c : FunctionChoices(t))
            v.push_back(c.value);
        return v;
    };
    EXPECT_EQ(values(KeyFunctionType::Mouse), (std::vector<int>{1, 3, 2, 5, 6, 4}));
    EXPECT_EQ(values(KeyFunctionType::Media), (std::vector<int>{6, 7, 8, 1, 2, 4, 5, 3}));
    EXPECT_EQ(values(KeyFunctionType::Shortcut), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 10}));
    EXPECT_EQ(values(KeyFunctionType::Dpi), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(values(KeyFunctionType::Special), (std::vector<int>{1, 2}));
    EXPECT_EQ(ChoiceText(FunctionChoices(KeyFunctionType::Dpi)[1], Text), "DPI +");
    EXPECT_EQ(ChoiceText(FunctionChoices(KeyFunctionType::Media)[0], Text), "T117");
}

// Known values are described from the text table. An unknown value, Special 2, and Keyboard and
// Dpi rows keep their stored text. A macro text starting with 自定义 is rebuilt from text 351 and the
// number after it.
TEST(KeyAssignment, DescribingEveryTypeAndValue) {
    struct Case {
        KeyMacroRecord row;
        std::string text;
    };
    const Case cases[] = {
        {Row(KeyFunctionType::Mouse, 3), "T107"},
        {Row(KeyFunctionType::Mouse, 9), "T114"},    // described, not offered
        {Row(KeyFunctionType::Mouse, 42), "stored"}, // unknown value keeps its text
        {Row(KeyFunctionType::Media, 3), "T124"},
        {Row(KeyFunctionType::Shortcut, 10), "T32"},
        {Row(KeyFunctionType::Special, 1), "T151"},
        {Row(KeyFunctionType::Special, 2), "stored"},
        {Row(KeyFunctionType::Special, 3), "T152"},
        {Row(KeyFunctionType::Special, 6), "T155"},
        {Row(KeyFunctionType::Repeat, 50), "T161"},
        {Row(KeyFunctionType::Disabled, 1), "T139"},
        {Row(KeyFunctionType::Keyboard, 4, "Ctrl + A"), "Ctrl + A"},
        {Row(KeyFunctionType::Dpi, 1, "DPI +"), "DPI +"},
        {Row(KeyFunctionType::Macro, 7, "自定义 2"), "T351 2"},
        {Row(KeyFunctionType::Macro, 7, "Sniper"), "Sniper"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DescribeFunction(c.row, Text, 1033), c.text)
            << c.row.macro_type << "/" << c.row.macro_value;
}

// Modifiers are named in the order Ctrl, Shift, Alt, Win, whatever order the flags were combined
// in, and an empty key leaves no trailing plus.
TEST(KeyAssignment, KeyCombinationTexts) {
    EXPECT_EQ(ModifierText(kModCtrl | kModAlt), "Ctrl+Alt");
    EXPECT_EQ(ModifierText(kModAlt | kModCtrl | kModShift | kModWin), "Ctrl+Shift+Alt+Win");
    EXPECT_EQ(KeyCombinationText(kModCtrl | kModAlt, ""), "Ctrl+Alt");
    EXPECT_EQ(KeyCombinationText(kModCtrl | kModShift, "A"), "Ctrl+Shift+A");
    EXPECT_EQ(KeyCombinationText(0, "F5"), "F5");
    // The capture box refuses the plain and left/right Shift, Ctrl and Alt key codes, but takes
    // the Windows keys, letters and Enter.
    for (int vk : {16, 17, 18, 160, 161, 162, 163, 164, 165})
        EXPECT_FALSE(CaptureBoxTakes(vk)) << vk;
    for (int vk : {91, 92, int('A'), 13})
        EXPECT_TRUE(CaptureBoxTakes(vk)) << vk;
}

// The first repeat value is clamped to 5..255, and empty text gives 5. The second is clamped to
// 0..255, and empty or non-numeric text gives 0. Only key 0 needs the left-button question.
TEST(KeyAssignment, RepeatClampsAndTheLeftButton) {
    EXPECT_EQ(ClampRepeatFirst("2"), 5);
    EXPECT_EQ(ClampRepeatFirst("300"), 255);
    EXPECT_EQ(ClampRepeatFirst(""), 5);
    EXPECT_EQ(ClampRepeatSecond(""), 0);
    EXPECT_EQ(ClampRepeatSecond("abc"), 0);
    EXPECT_EQ(ClampRepeatSecond("999"), 255);
    EXPECT_TRUE(NeedsLeftButtonConfirmation(0));
    EXPECT_FALSE(NeedsLeftButtonConfirmation(1));
}

} // namespace
} // namespace korvanel
