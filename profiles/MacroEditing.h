// The rules of the macro page's edits: names shown in the two macro lists,
// the new-macro name, inserting press/release pairs and delays, moving rows,
// editing a pair through its shared timestamp, and the clamps of the delay
// and play settings. Texts of the language files are handed in, so the
// rules stay free of the language layer.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "profiles/MacroRecorder.h"

namespace korvanel {

inline constexpr int kMacroRowLimit = 200;
inline constexpr int kInsertedDelay = 10;
inline constexpr int kMinDelay = 1;
inline constexpr int kMaxDelay = 10000;

// The macro page list's name: "Custom"/"自定义" at the start become
// `customWord` (language text 351); a name ending in "Copy"/"复制" becomes
// the part before the first of them, a blank and `copyWord` (text 31).
std::string MacroListName(std::string_view stored, std::string_view customWord, std::string_view copyWord);
// The key list's name for the interface language `lcid` (1028, 1033, 1041,
// 1049 and 2052 translate; other languages keep the stored name).
std::string MacroKeyName(std::string_view stored, int lcid, std::string_view customWord);
// "<text 351> <rows + 1>".
std::string NewMacroName(std::string_view customWord, int rowsInList);

// The play count limit: 999, or 255 for models numbered 201 and up.
int PlayCountLimit(int modelNumber);
// An edit's text clamped to [low, high]; a text that is not a number is 0.
int ClampedNumber(std::string_view text, int low, int high);

// Inserting at the selected row `selected` (-1: none, append at the end).
// Pairs share the timestamp `t`; their delays take t + 1 and t + 2.
void InsertKeyPair(std::vector<MacroRow>& rows, int selected, int vk, std::string_view keyName, int t);
void InsertButtonPair(std::vector<MacroRow>& rows, int selected, int buttonBit, int t);
// A 10 ms delay before the selected row, or at the end.
void InsertDelay(std::vector<MacroRow>& rows, int selected, int t);

// Moves; each returns the new selection (unchanged when nothing moved).
int MoveUp(std::vector<MacroRow>& rows, int selected);
int MoveDown(std::vector<MacroRow>& rows, int selected);
int MoveToTop(std::vector<MacroRow>& rows, int selected);
int MoveToBottom(std::vector<MacroRow>& rows, int selected);

// The rows of the pair sharing `timestamp` take the key or the button.
void SetPairKey(std::vector<MacroRow>& rows, int timestamp, int vk, std::string_view keyName);
void SetPairButton(std::vector<MacroRow>& rows, int timestamp, int buttonBit);
// The delay row `index` takes `ms` (already clamped).
void SetDelay(std::vector<MacroRow>& rows, int index, int ms);

// The item editor's mouse-button entries: data 1 LB, 3 RB, 2 MB, 5 Forward,
// 6 Backward; their button bits.
std::optional<int> ButtonBitOfEntry(int data);

} // namespace korvanel
