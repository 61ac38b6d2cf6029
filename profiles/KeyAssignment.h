// The rules of the key page: the values each function list offers with the
// language texts naming them, the description of a stored function, the
// records an assignment writes, the key-combination texts and the repeat
// clamps. Language texts are looked up through the function handed in.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "records/Records.h"

namespace korvanel {

using TextLookup = std::function<std::string(int textId)>;

// One entry of a function list: the stored value and its language text
// (0 for the DPI list's literal "DPI +" and "DPI -").
struct FunctionChoice {
    int value;
    int textId;
    const char* literal = nullptr;
};

// The entries of a list, in the order offered.
const std::vector<FunctionChoice>& FunctionChoices(KeyFunctionType type);
// The text an entry shows.
std::string ChoiceText(const FunctionChoice& choice, const TextLookup& text);

// The list text of a stored function (the key list's description column).
// `lcid` localises macro names written in another language.
std::string DescribeFunction(const KeyMacroRecord& record, const TextLookup& text, int lcid);

// ModifierBits of a key combination.
inline constexpr int kModCtrl = 0x01;
inline constexpr int kModShift = 0x02;
inline constexpr int kModAlt = 0x04;
inline constexpr int kModWin = 0x08;

// "Shift", "+ Ctrl", "+ Win", "+ Alt" in that order, joined with nothing.
std::string ModifierText(int modifierBits);
// "%s + %s" of the modifier text and the key name, or whichever exists.
std::string KeyCombinationText(int modifierBits, std::string_view keyName);
// Whether the capture box takes a captured key: not the six side modifiers
// (Shift, Ctrl and Alt of either side), which are set by the toggles.
bool CaptureBoxTakes(int vk);

// The first repeat parameter (5 to 255) and the second (0 to 255).
int ClampRepeatFirst(std::string_view text);
int ClampRepeatSecond(std::string_view text);

// The first button (key code 0) asks before it gets another function.
inline bool NeedsLeftButtonConfirmation(int keyCode) {
    return keyCode == 0;
}

// A record of the current profile's layer 0 for `keyCode`.
KeyMacroRecord FunctionRecord(int profile, int keyCode, KeyFunctionType type, int value, int value2,
                              std::string desc);

} // namespace korvanel
