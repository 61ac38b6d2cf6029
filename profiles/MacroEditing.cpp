/*
 * Applies the macro page's edits to a vector of MacroRow. It rewrites stored macro names into the
 * interface language's words, inserts press/delay/release/delay groups or single delays at the
 * selection, moves one row, and retypes both rows of a press/release pair found by their shared
 * timestamp. Insert positions are clamped into the vector. Each move returns the new selection, so
 * the caller can keep its highlight on the moved row. Row texts come from the recorder's text
 * helpers, so edited rows read the same as recorded ones.
 */
#include "profiles/MacroEditing.h"

#include <algorithm>
#include <utility>

#include "platform/NumberText.h"

namespace korvanel {

namespace {

// The delay type as the int stored in MacroRow.type, used by every delay row built here.
constexpr int kDelayType = static_cast<int>(MacroItemType::Delay);

bool StartsWith(std::string_view s, std::string_view word) {
    // substr stops at the end of s, so a name shorter than word compares unequal instead of
    // throwing.
    return s.substr(0, word.size()) == word;
}

bool EndsWith(std::string_view s, std::string_view word) {
    // The size check must come first: for a shorter s, s.size() - word.size() would wrap around as
    // an unsigned value.
    return s.size() >= word.size() && s.substr(s.size() - word.size()) == word;
}

// The part before the first `word`.
std::string BeforeFirst(std::string_view s, std::string_view word) {
    // When word is absent, find gives npos and substr keeps the whole of s.
    return std::string(s.substr(0, s.find(word)));
}

// Each row leaves out its own language's custom and copy words, so those are kept in a name that
// already uses them; `format` is appended directly and already starts with a blank.
struct KeyNameRow {
    int lcid;
    std::vector<std::string_view> prefixes;
    std::vector<std::string_view> suffixes;
    std::string_view format; // "%s" followed by the language's "copy"
};

const std::vector<KeyNameRow>& KeyNameRows() {
    // Built once on the first call and shared by every later MacroKeyName call.
    static const std::vector<KeyNameRow> rows = {
        {1028, {"自定义", "Custom", "カスタム", "Пользоват"}, {"复制", "Copy", "Копировать"}, " 複製"},
        {1033, {"自定义", "自定義", "カスタム", "Пользоват"}, {"复制", "複製", "Копировать"}, " Copy"},
        {1041, {"自定义", "Custom", "自定義", "Пользоват"}, {"复制", "Copy", "Копировать"}, " 複製"},
        {1049, {"自定义", "Custom", "自定義", "カスタム"}, {"复制", "Copy"}, " Копировать"},
        {2052, {"Custom", "自定義", "カスタム", "Пользоват"}, {"Copy", "複製", "Копировать"}, " 复制"},
    };
    return rows;
}

void Insert(std::vector<MacroRow>& rows, int at, MacroRow row) {
    // Clamping lets callers pass any position; for example, 7 on 5 rows inserts at 5, the end.
    at = std::clamp(at, 0, static_cast<int>(rows.size()));
    rows.insert(rows.begin() + at, std::move(row));
}

void InsertPair(std::vector<MacroRow>& rows, int selected, MacroRow down, MacroRow up, int t) {
    // m + 1 .. m + 4, or the end without a selection.
    int at = selected < 0 || selected >= static_cast<int>(rows.size()) ? static_cast<int>(rows.size())
                                                                       : selected + 1;
    // Every insert shifts the rows after it, so stepping `at` lays out down, delay t+1, up, delay
    // t+2 in order; selected 2 on 5 rows puts them at 3, 4, 5 and 6.
    Insert(rows, at++, std::move(down));
    Insert(rows, at++, {DelayRowText(kInsertedDelay), kDelayType, kInsertedDelay, t + 1});
    Insert(rows, at++, std::move(up));
    Insert(rows, at, {DelayRowText(kInsertedDelay), kDelayType, kInsertedDelay, t + 2});
}

} // namespace

// Only the first matching prefix is replaced. The suffix test looks at the end, but the cut is
// made at the word's first occurrence; for example, "Custom3Copy" with customWord X and copyWord Y
// gives "X3 Y".
std::string MacroListName(std::string_view stored, std::string_view customWord, std::string_view copyWord) {
    std::string name(stored);
    for (std::string_view word : {std::string_view("Custom"), std::string_view("自定义")}) {
        if (StartsWith(name, word)) {
            name = std::string(customWord) + name.substr(word.size());
            break;
        }
    }
    for (std::string_view word : {std::string_view("Copy"), std::string_view("复制")}) {
        if (EndsWith(name, word))
            return BeforeFirst(name, word) + " " + std::string(copyWord);
    }
    return name;
}

// An lcid missing from the table returns the stored name without even the prefix change. Otherwise
// it works like MacroListName, using the row's word lists and its format as the new ending.
std::string MacroKeyName(std::string_view stored, int lcid, std::string_view customWord) {
    const auto& rows = KeyNameRows();
    const auto row =
        std::find_if(rows.begin(), rows.end(), [&](const KeyNameRow& r) { return r.lcid == lcid; });
    if (row == rows.end())
        return std::string(stored);
    std::string name(stored);
    for (std::string_view word : row->prefixes) {
        if (StartsWith(name, word)) {
            name = std::string(customWord) + name.substr(word.size());
            break;
        }
    }
    for (std::string_view word : row->suffixes) {
        if (EndsWith(name, word))
            return BeforeFirst(name, word) + std::string(row->format);
    }
    return name;
}

std::string NewMacroName(std::string_view customWord, int rowsInList) {
    // For example, customWord "Custom" and 4 rows give "Custom 5".
    return std::string(customWord) + " " + std::to_string(rowsInList + 1);
}

int PlayCountLimit(int modelNumber) {
    return modelNumber >= 201 ? 255 : 999;
}

int ClampedNumber(std::string_view text, int low, int high) {
    // The clamp runs after the conversion, so a text that is not a number gives low whenever low
    // is above 0; with low 1 it gives 1.
    return std::clamp(static_cast<int>(DecimalValue(text)), low, high);
}

void InsertKeyPair(std::vector<MacroRow>& rows, int selected, int vk, std::string_view keyName, int t) {
    // Both rows carry the same vk and timestamp t, which is how SetPairKey finds them again.
    InsertPair(rows, selected, {KeyRowText(false, keyName), static_cast<int>(MacroItemType::KeyDown), vk, t},
               {KeyRowText(true, keyName), static_cast<int>(MacroItemType::KeyUp), vk, t}, t);
}

void InsertButtonPair(std::vector<MacroRow>& rows, int selected, int bit, int t) {
    InsertPair(rows, selected,
               {ButtonRowText(false, bit), static_cast<int>(MacroItemType::ButtonDown), bit, t},
               {ButtonRowText(true, bit), static_cast<int>(MacroItemType::ButtonUp), bit, t}, t);
}

void InsertDelay(std::vector<MacroRow>& rows, int selected, int t) {
    // Unlike the pairs, the delay goes at the selected index itself and pushes the selected row
    // down; an invalid selection appends it.
    const int at =
        selected < 0 || selected >= static_cast<int>(rows.size()) ? static_cast<int>(rows.size()) : selected;
    Insert(rows, at, {DelayRowText(kInsertedDelay), kDelayType, kInsertedDelay, t});
}

int MoveUp(std::vector<MacroRow>& rows, int i) {
    // At the top or out of range, i comes back unchanged, so the caller's selection stays put.
    if (i <= 0 || i >= static_cast<int>(rows.size()))
        return i;
    std::swap(rows[i], rows[i - 1]);
    return i - 1;
}

int MoveDown(std::vector<MacroRow>& rows, int i) {
    if (i < 0 || i + 1 >= static_cast<int>(rows.size()))
        return i;
    std::swap(rows[i], rows[i + 1]);
    return i + 1;
}

int MoveToTop(std::vector<MacroRow>& rows, int i) {
    if (i <= 0 || i >= static_cast<int>(rows.size()))
        return i;
    // rotate brings row i to index 0 and shifts rows 0..i-1 down by one in their order; A B C D
    // with i 2 becomes C A B D.
    std::rotate(rows.begin(), rows.begin() + i, rows.begin() + i + 1);
    return 0;
}

int MoveToBottom(std::vector<MacroRow>& rows, int i) {
    if (i < 0 || i >= static_cast<int>(rows.size()))
        return i;
    // rotate on [i, end) sends row i to the last place and shifts the later rows up. For the last
    // row the rotation changes nothing and size - 1 equals i.
    std::rotate(rows.begin() + i, rows.begin() + i + 1, rows.end());
    return static_cast<int>(rows.size()) - 1;
}

namespace {

// The press and release rows sharing `timestamp` among `down`/`up` rows take
// `value` and the text `text(up)`.
template <class Text>
void SetPair(std::vector<MacroRow>& rows, int timestamp, MacroItemType down, MacroItemType up, int value,
             Text text) {
    // Every row with that timestamp and a down or up type is updated. Delay rows never match
    // because their type is neither.
    for (MacroRow& r : rows) {
        const bool isUp = r.type == static_cast<int>(up);
        if (r.timestamp != timestamp || (!isUp && r.type != static_cast<int>(down)))
            continue;
        r.text = text(isUp);
        r.value = value;
    }
}

} // namespace

void SetPairKey(std::vector<MacroRow>& rows, int timestamp, int vk, std::string_view keyName) {
    SetPair(rows, timestamp, MacroItemType::KeyDown, MacroItemType::KeyUp, vk,
            [&](bool up) { return KeyRowText(up, keyName); });
}

void SetPairButton(std::vector<MacroRow>& rows, int timestamp, int bit) {
    SetPair(rows, timestamp, MacroItemType::ButtonDown, MacroItemType::ButtonUp, bit,
            [&](bool up) { return ButtonRowText(up, bit); });
}

void SetDelay(std::vector<MacroRow>& rows, int index, int ms) {
    if (index < 0 || index >= static_cast<int>(rows.size()))
        return;
    // Only text and value change; the row's type and timestamp stay as they are.
    rows[index].text = DelayRowText(ms);
    rows[index].value = ms;
}

std::optional<int> ButtonBitOfEntry(int data) {
    // Maps editor entries to the bits ButtonRowText names; entry 3 gives 2 (RB) and entry 6 gives
    // 8 (Backward).
    switch (data) {
    case 1:
        return 1;
    case 3:
        return 2;
    case 2:
        return 4;
    case 5:
        return 16;
    case 6:
        return 8;
    default:
        return std::nullopt;
    }
}

} // namespace korvanel
