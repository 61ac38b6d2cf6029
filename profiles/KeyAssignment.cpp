#include "profiles/KeyAssignment.h"

#include <algorithm>

#include "platform/NumberText.h"
#include "profiles/MacroEditing.h"

namespace korvanel {

namespace {

constexpr int kTextRepeat = 161;
constexpr int kTextDisabled = 139;
constexpr int kTextCustom = 351;

// Values that are described but never offered.
const std::vector<FunctionChoice> kMouseDescribed = {{7, 112}, {8, 113}, {9, 114}, {10, 115}};
const std::vector<FunctionChoice> kSpecialDescribed = {{3, 152}, {4, 153}, {5, 154}, {6, 155}};

const FunctionChoice* Find(const std::vector<FunctionChoice>& list, int value) {
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const FunctionChoice& c) { return c.value == value; });
    return it == list.end() ? nullptr : &*it;
}

} // namespace

const std::vector<FunctionChoice>& FunctionChoices(KeyFunctionType type) {
    static const std::vector<FunctionChoice> mouse = {{1, 106}, {3, 107}, {2, 108},
                                                      {5, 109}, {6, 110}, {4, 180}};
    static const std::vector<FunctionChoice> media = {{6, 117}, {7, 118}, {8, 119}, {1, 120},
                                                      {2, 121}, {4, 122}, {5, 123}, {3, 124}};
    static const std::vector<FunctionChoice> shortcut = {{1, 127}, {2, 128}, {3, 129}, {4, 130},
                                                         {5, 131}, {6, 132}, {7, 133}, {8, 134},
                                                         {9, 31},  {11, 36}, {10, 32}};
    static const std::vector<FunctionChoice> dpi = {{3, 142}, {1, 0, "DPI +"}, {2, 0, "DPI -"}};
    static const std::vector<FunctionChoice> special = {{1, 151}, {2, 181}};
    static const std::vector<FunctionChoice> none;
    switch (type) {
    case KeyFunctionType::Mouse:
        return mouse;
    case KeyFunctionType::Media:
        return media;
    case KeyFunctionType::Shortcut:
        return shortcut;
    case KeyFunctionType::Dpi:
        return dpi;
    case KeyFunctionType::Special:
        return special;
    default:
        return none;
    }
}

std::string ChoiceText(const FunctionChoice& choice, const TextLookup& text) {
    return choice.literal ? std::string(choice.literal) : text(choice.textId);
}

std::string DescribeFunction(const KeyMacroRecord& r, const TextLookup& text, int lcid) {
    const auto type = static_cast<KeyFunctionType>(r.macro_type);
    switch (type) {
    case KeyFunctionType::Mouse:
    case KeyFunctionType::Media:
    case KeyFunctionType::Shortcut: {
        const FunctionChoice* c = Find(FunctionChoices(type), r.macro_value);
        if (!c && type == KeyFunctionType::Mouse)
            c = Find(kMouseDescribed, r.macro_value);
        return c ? ChoiceText(*c, text) : r.macro_desc;
    }
    case KeyFunctionType::Special: {
        // Value 2 keeps what was stored: it has no description of its own.
        if (r.macro_value == 1)
            return text(151);
        const FunctionChoice* c = Find(kSpecialDescribed, r.macro_value);
        return c ? text(c->textId) : r.macro_desc;
    }
    case KeyFunctionType::Repeat:
        return text(kTextRepeat);
    case KeyFunctionType::Disabled:
        return text(kTextDisabled);
    case KeyFunctionType::Macro:
        return MacroKeyName(r.macro_desc, lcid, text(kTextCustom));
    default:
        return r.macro_desc;
    }
}

std::string ModifierText(int bits) {
    std::string out;
    auto add = [&out](const char* word) {
        out += out.empty() ? std::string(word) : std::string("+ ") + word;
    };
    if (bits & kModShift)
        add("Shift");
    if (bits & kModCtrl)
        add("Ctrl");
    if (bits & kModWin)
        add("Win");
    if (bits & kModAlt)
        add("Alt");
    return out;
}

std::string KeyCombinationText(int bits, std::string_view keyName) {
    const std::string mods = ModifierText(bits);
    if (mods.empty())
        return std::string(keyName);
    if (keyName.empty())
        return mods;
    return mods + " + " + std::string(keyName);
}

bool CaptureBoxTakes(int vk) {
    return !(vk >= 160 && vk <= 165) && vk != 16 && vk != 17 && vk != 18;
}

int ClampRepeatFirst(std::string_view text) {
    return ClampedNumber(text, 5, 255);
}

int ClampRepeatSecond(std::string_view text) {
    return ClampedNumber(text, 0, 255);
}

KeyMacroRecord FunctionRecord(int profile, int keyCode, KeyFunctionType type, int value, int value2,
                              std::string desc) {
    KeyMacroRecord r;
    r.profile = profile;
    r.fn_layer = 0;
    r.key_code = keyCode;
    r.macro_type = static_cast<int>(type);
    r.macro_value = value;
    r.macro_value2 = value2;
    r.macro_desc = std::move(desc);
    return r;
}

} // namespace korvanel
