/*
 * Rules and controller of the key-assignment page. The free functions map stored values to list
 * entries and texts, describe a stored row, and build key-combination texts. KeyAssignment keeps
 * the current button, the open panel and the captured key. It reads rows through a KeyRowStore and
 * drives a KeyPageView. Refresh or Select sets the current key code, and ShowCurrent reads that
 * button's row and tells the view what to mark. Each Assign method builds a record with
 * FunctionRecord and passes it to Store, which saves it, updates the description and asks for a
 * download only when the save succeeded. DatabaseKeyRows implements the store, treating a row with
 * both values 0 as a delete.
 */
#include "profiles/KeyAssignment.h"

#include <algorithm>

#include "platform/NumberText.h"
#include "profiles/MacroEditing.h"
#include "store/DeviceDatabase.h"

namespace korvanel {

namespace {

constexpr int kTextRepeat = 161;
constexpr int kTextDisabled = 139;
constexpr int kTextCustom = 351;

// Values that are described but never offered.
const std::vector<FunctionChoice> kMouseDescribed = {{7, 112}, {8, 113}, {9, 114}, {10, 115}};
// Consulted only for Special values that are not 1; values 3 to 6 get a text here, and anything
// else keeps macro_desc.
const std::vector<FunctionChoice> kSpecialDescribed = {{3, 152}, {4, 153}, {5, 154}, {6, 155}};

// Linear search returning a pointer into the list; the lists have static lifetime, so the pointer
// stays valid. nullptr when no entry stores value.
const FunctionChoice* Find(const std::vector<FunctionChoice>& list, int value) {
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const FunctionChoice& c) { return c.value == value; });
    return it == list.end() ? nullptr : &*it;
}

} // namespace

// The lists are built once and returned by reference. List position and stored value differ: in
// the mouse list value 3 sits at index 1. Types without a list (Macro, Repeat, Disabled, Keyboard)
// get the empty list.
const std::vector<FunctionChoice>& FunctionChoices(KeyFunctionType type) {
    static const std::vector<FunctionChoice> mouse = {{1, 106}, {3, 107}, {2, 108},
                                                      {5, 109}, {6, 110}, {4, 180}};
    static const std::vector<FunctionChoice> media = {{6, 117}, {7, 118}, {8, 119}, {1, 120},
                                                      {2, 121}, {4, 122}, {5, 123}, {3, 124}};
    static const std::vector<FunctionChoice> shortcut = {{1, 127}, {2, 128}, {3, 129}, {4, 130},
                                                         {5, 131}, {6, 132}, {7, 133}, {8, 134},
                                                         {9, 31},  {11, 36}, {10, 32}};
    // The two literal entries have textId 0; ChoiceText returns their literal instead of looking
    // up a text.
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

// A value no list holds falls back to the stored macro_desc. Mouse value 7 misses the offered list
// and is found in kMouseDescribed, giving text 112. Dpi has no case here and always shows
// macro_desc.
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
        // A macro row passes its stored name, the interface language and the custom text to
        // MacroKeyName.
        return MacroKeyName(r.macro_desc, lcid, text(kTextCustom));
    default:
        return r.macro_desc;
    }
}

// Bits outside the four flags are ignored. For example, bits 0x03 give "Ctrl+Shift" and 0 gives
// "".
std::string ModifierText(int bits) {
    // The order the desktop's own shortcut texts use: Ctrl+Shift+A.
    std::string out;
    auto add = [&out](const char* word) {
        if (!out.empty())
            out += '+';
        out += word;
    };
    if (bits & kModCtrl)
        add("Ctrl");
    if (bits & kModShift)
        add("Shift");
    if (bits & kModAlt)
        add("Alt");
    if (bits & kModWin)
        add("Win");
    return out;
}

// For example, bits 1 with "A" gives "Ctrl+A", bits 0 gives "A", and both empty give "".
std::string KeyCombinationText(int bits, std::string_view keyName) {
    const std::string mods = ModifierText(bits);
    if (mods.empty())
        return std::string(keyName);
    if (keyName.empty())
        return mods;
    return mods + "+" + std::string(keyName);
}

bool CaptureBoxTakes(int vk) {
    // vk 160 to 165 and 16, 17, 18 are refused; any other code, such as 65, is taken.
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

// ---------------------------------------------------------------- the page

int KeyAssignment::IndexOf(int keyCode) const {
    // First match wins; -1 when the key code belongs to no button.
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i].keyCode == keyCode)
            return static_cast<int>(i);
    return -1;
}

int KeyAssignment::CurrentIndex() const {
    return IndexOf(keyCode_);
}

std::string KeyAssignment::Describe(const KeyMacroRecord& row) const {
    // A missing lcid function counts as language 0.
    return DescribeFunction(row, d_.text, d_.lcid ? d_.lcid() : 0);
}

// All descriptions are reset to their defaults first, so a button with no row shows defaultText.
// Rows of another layer, or for key codes no button has, are skipped. ShowCurrent then reads the
// first button's row from the store, not from rows.
void KeyAssignment::Refresh(const std::vector<KeyMacroRecord>& rows) {
    keyCode_ = buttons_.empty() ? 0 : buttons_.front().keyCode;
    d_.view->SelectButton(buttons_.empty() ? -1 : 0);
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        d_.view->SetDescription(static_cast<int>(i), buttons_[i].defaultText);
    for (const KeyMacroRecord& row : rows) {
        const int index = IndexOf(row.key_code);
        if (index >= 0 && row.fn_layer == 0)
            d_.view->SetDescription(index, Describe(row));
    }
    ShowCurrent();
}

void KeyAssignment::Select(int index) {
    // An index out of range leaves the current button and the view untouched.
    if (index < 0 || index >= static_cast<int>(buttons_.size()))
        return;
    keyCode_ = buttons_[index].keyCode;
    d_.view->SelectButton(index);
    ShowCurrent();
}

// Maps a stored value to its list position. Media value 1 is at index 3, which is also
// KeyFunctionShown's default mediaIndex.
int ChoiceIndex(KeyFunctionType type, int value) {
    const auto& list = FunctionChoices(type);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].value == value)
            return static_cast<int>(i);
    return -1;
}

// With no profile or no row, the view gets the defaults: Mouse marked and each list at its default
// index. A value missing from its list leaves that default, and -1 for DPI and Special means the
// list is not moved.
void KeyAssignment::ShowCurrent(bool keepPanel) {
    KeyFunctionShown shown;
    shown.panel = keepPanel ? panel_ : KeyPanel::None;
    panel_ = shown.panel;
    KeyMacroRecord row;
    if (profile_ > 0 && d_.store->Row(profile_, keyCode_, row)) {
        const auto type = static_cast<KeyFunctionType>(row.macro_type);
        auto pick = [&](int& index) {
            shown.checked = type;
            if (const int i = ChoiceIndex(type, row.macro_value); i >= 0)
                index = i;
        };
        switch (type) {
        case KeyFunctionType::Mouse:
            pick(shown.mouseIndex);
            break;
        case KeyFunctionType::Media:
            pick(shown.mediaIndex);
            break;
        case KeyFunctionType::Shortcut:
            pick(shown.shortcutIndex);
            break;
        case KeyFunctionType::Dpi:
            pick(shown.dpiIndex);
            break;
        case KeyFunctionType::Special:
            pick(shown.specialIndex);
            break;
        case KeyFunctionType::Macro:
            shown.checked = type;
            // If the macro id is not among the choices, macroIndex stays 0. With duplicate ids,
            // the last one wins.
            for (std::size_t i = 0; i < macros_.size(); ++i)
                if (macros_[i].id == row.macro_value)
                    shown.macroIndex = static_cast<int>(i);
            break;
        case KeyFunctionType::Repeat:
            shown.checked = type;
            // A repeat row opens the repeat panel and records it in panel_, so Panel() matches
            // what the view shows.
            shown.panel = panel_ = KeyPanel::Repeat;
            shown.repeatValues = true;
            shown.repeatFirst = row.macro_value;
            shown.repeatSecond = row.macro_value2;
            break;
        case KeyFunctionType::Disabled:
        case KeyFunctionType::Keyboard:
            // A key combination marks its own button: the mouse list would
            // claim a left click the button no longer makes.
            shown.checked = type;
            break;
        default:
            break;
        }
    }
    d_.view->ShowFunction(shown);
}

bool KeyAssignment::LeftButtonAllowed() {
    // Only key code 0 asks. Cancel stops the assignment before anything is stored.
    return !NeedsLeftButtonConfirmation(keyCode_) ||
           d_.view->Confirm(kTextLeftButtonTitle, kTextLeftButtonMessage);
}

// macroSlot is passed to Download unchanged. The description becomes record.macro_desc.
// ShowCurrent(true) reads the row back from the store, so after a failed save the page marks the
// old function.
void KeyAssignment::Store(const KeyMacroRecord& record, int macroSlot) {
    // A failed save leaves the row as it was and the old text on screen;
    // sending the key table then would only send the old function again
    // while the user believes the new one is in place.
    const bool stored = d_.store->Save(record);
    if (stored) {
        if (const int index = IndexOf(record.key_code); index >= 0)
            d_.view->SetDescription(index, record.macro_desc);
    }
    // The page marks the kind of function the button has now; an open
    // panel stays open.
    ShowCurrent(true);
    if (stored)
        d_.view->Download(macroSlot);
    else
        d_.view->ShowNotStored();
}

void KeyAssignment::AssignFromList(KeyFunctionType type, int index) {
    int value = 0;
    std::string text;
    if (type == KeyFunctionType::Macro) {
        // The index is checked before the confirmation box, so an invalid choice never prompts.
        if (index < 0 || index >= static_cast<int>(macros_.size()))
            return;
        value = macros_[index].id;
        text = macros_[index].name;
    } else {
        const auto& list = FunctionChoices(type);
        if (index < 0 || index >= static_cast<int>(list.size()))
            return;
        // Every list value is at least 1, so DatabaseKeyRows::Save never treats a list choice as a
        // delete.
        value = list[index].value;
        text = ChoiceText(list[index], d_.text);
    }
    if (!LeftButtonAllowed())
        return;
    ClosePanel();
    // Only a macro assignment passes a slot, namely the button's key code, so the download also
    // carries that macro.
    Store(FunctionRecord(profile_, keyCode_, type, value, 0, std::move(text)),
          type == KeyFunctionType::Macro ? keyCode_ : -1);
}

void KeyAssignment::OpenKeyPanel() {
    if (!LeftButtonAllowed())
        return;
    // The earlier capture is cleared so a key taken before the panel opened cannot be assigned.
    capturedVk_ = 0;
    capturedName_.clear();
    panel_ = KeyPanel::Combination;
    d_.view->ShowPanel(panel_);
    d_.view->ShowCapturedKey({});
}

void KeyAssignment::OpenRepeatPanel() {
    if (!LeftButtonAllowed())
        return;
    capturedVk_ = 0;
    capturedName_.clear();
    panel_ = KeyPanel::Repeat;
    d_.view->ShowPanel(panel_);
}

void KeyAssignment::ClosePanel() {
    panel_ = KeyPanel::None;
    d_.view->ShowPanel(panel_);
}

void KeyAssignment::BeginCapture() {
    capturedVk_ = 0;
    capturedName_.clear();
    d_.view->ShowCapturedKey({});
}

bool KeyAssignment::TakeCapturedKey(int vk, const std::string& name) {
    if (!CaptureBoxTakes(vk) || name.empty())
        return false;
    capturedVk_ = vk;
    capturedName_ = name;
    d_.view->ShowCapturedKey(name);
    return true;
}

void KeyAssignment::AssignKeyCombination(int modifierBits) {
    if (!LeftButtonAllowed())
        return;
    // Modifier-only works: Ctrl with no captured key gives value 0, value2 1 and the text "Ctrl".
    // Because value2 is not 0, it is saved rather than deleted. The panel is not closed, and
    // ShowCurrent(true) keeps it open.
    const int bits = modifierBits & (kModCtrl | kModShift | kModAlt | kModWin);
    // Without a captured key or a usageOf function, usage is 0.
    const int usage = capturedVk_ != 0 && d_.usageOf ? d_.usageOf(capturedVk_) : 0;
    if (usage == 0 && bits == 0)
        return; // nothing to store; the panel stays open
    // Without a usage the key's name would describe a key the mouse never
    // sends: only the modifiers are named then.
    Store(FunctionRecord(profile_, keyCode_, KeyFunctionType::Keyboard, usage, bits,
                         KeyCombinationText(bits, usage != 0 ? capturedName_ : std::string())),
          -1);
}

void KeyAssignment::AssignRepeat(std::string_view firstText, std::string_view secondText) {
    if (!LeftButtonAllowed())
        return;
    // Both edits are clamped 0 to 255, so "300" stores 255. The description is the repeat title
    // text, not the numbers, and the panel stays open.
    const int first = ClampedNumber(firstText, 0, 255);
    const int second = ClampedNumber(secondText, 0, 255);
    // Two empty edits would only delete the row while the list kept naming
    // the old function: like an empty key combination, nothing is stored.
    if (first == 0 && second == 0)
        return;
    Store(
        FunctionRecord(profile_, keyCode_, KeyFunctionType::Repeat, first, second, d_.text(kTextRepeatTitle)),
        -1);
}

void KeyAssignment::AssignDisabled() {
    if (!LeftButtonAllowed())
        return;
    ClosePanel();
    // Value 1 keeps the row from being taken as a delete.
    Store(FunctionRecord(profile_, keyCode_, KeyFunctionType::Disabled, 1, 0, d_.text(kTextDisabled)), -1);
}

void KeyAssignment::RestoreKey() {
    if (!d_.view->Confirm(kTextRestoreTitle, kTextRestoreKeyMessage))
        return;
    // A Mouse record with both values 0 makes Save delete the row, so the button falls back to its
    // default. Only the restore question is asked here, not the left-button one.
    if (!d_.store->Save(FunctionRecord(profile_, keyCode_, KeyFunctionType::Mouse, 0, 0, {}))) {
        d_.view->ShowNotStored();
        return;
    }
    if (const int index = IndexOf(keyCode_); index >= 0)
        d_.view->SetDescription(index, buttons_[index].defaultText);
    ShowCurrent();
    d_.view->Download(-1);
}

void KeyAssignment::RestoreAllKeys() {
    if (!d_.view->Confirm(kTextRestoreTitle, kTextRestoreMessage))
        return;
    // After the delete, the page is reset as Refresh would with no rows. Descriptions are reset
    // before ShowCurrent, which then finds no row.
    if (!d_.store->DeleteAll(profile_)) {
        d_.view->ShowNotStored();
        return;
    }
    keyCode_ = buttons_.empty() ? 0 : buttons_.front().keyCode;
    d_.view->SelectButton(buttons_.empty() ? -1 : 0);
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        d_.view->SetDescription(static_cast<int>(i), buttons_[i].defaultText);
    ShowCurrent();
    d_.view->Download(-1);
}

// ------------------------------------------------------------ the store

std::vector<KeyMacroRecord> DatabaseKeyRows::Rows(int profile) {
    std::vector<KeyMacroRecord> rows;
    db_.SelectKeyMacroRecords(profile, rows);
    return rows;
}

bool DatabaseKeyRows::Row(int profile, int keyCode, KeyMacroRecord& row) {
    return db_.SelectKeyMacroRecord(profile, keyCode, row);
}

bool DatabaseKeyRows::Save(const KeyMacroRecord& record) {
    // Both values 0 delete the row by profile, layer and key code. Otherwise SaveKeyMacroRecord
    // returning 0 means the save was refused.
    if (record.macro_value == 0 && record.macro_value2 == 0)
        return db_.DeleteKeyMacroRecord(record.profile, record.fn_layer, record.key_code);
    return db_.SaveKeyMacroRecord(record) != 0;
}

bool DatabaseKeyRows::DeleteAll(int profile) {
    return db_.DeleteKeyMacroRecords(profile);
}

std::vector<MacroChoice> StoredMacroChoices(DeviceDatabase& db) {
    std::vector<MacroHeader> headers;
    // Choices follow the order the headers come back in. An empty selection gives an empty list.
    db.SelectMacroHeaders(headers);
    std::vector<MacroChoice> out;
    out.reserve(headers.size());
    for (const MacroHeader& h : headers)
        out.push_back({h.macro_id, h.name});
    return out;
}

} // namespace korvanel
