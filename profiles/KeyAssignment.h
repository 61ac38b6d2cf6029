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
// The entry of a list that stores `value`; -1 when the list offers none.
int ChoiceIndex(KeyFunctionType type, int value);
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

// "Ctrl", "Shift", "Alt", "Win" in that order, joined with "+".
std::string ModifierText(int modifierBits);
// "%s+%s" of the modifier text and the key name, or whichever exists.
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

namespace korvanel {

// ---------------------------------------------------------------- the page

// What the key page reads and writes of the current profile's button rows.
class KeyRowStore {
public:
    virtual ~KeyRowStore() = default;
    virtual std::vector<KeyMacroRecord> Rows(int profile) = 0;
    virtual bool Row(int profile, int keyCode, KeyMacroRecord& row) = 0;
    // Replaces the button's row with `record`, or only deletes it when both
    // values are 0. False when the store refused (the row is as it was).
    virtual bool Save(const KeyMacroRecord& record) = 0;
    virtual bool DeleteAll(int profile) = 0;
};

// One button of the model, in description order.
struct KeyButton {
    int keyCode = 0;
    std::string name;
    std::string defaultText; // the description while it has no row
};

// One entry of the macro list: the macro id and the name as stored.
struct MacroChoice {
    int id = 0;
    std::string name;
};

enum class KeyPanel { None, Combination, Repeat };

// The control that shows which kind of function the button has: a
// KeyFunctionType (Mouse, Media, Macro, Shortcut, Dpi, Special for the
// lists; Keyboard, Repeat, Disabled for the three buttons).
struct KeyFunctionShown {
    KeyFunctionType checked = KeyFunctionType::Mouse;
    int mouseIndex = 0;
    int mediaIndex = 3;
    int macroIndex = 0;
    int shortcutIndex = 2;
    int dpiIndex = -1;     // -1: left as it is
    int specialIndex = -1; // -1: left as it is
    KeyPanel panel = KeyPanel::None;
    bool repeatValues = false; // the repeat edits take the two values below
    int repeatFirst = 0;
    int repeatSecond = 0;
};

// What the page logic does to the window.
class KeyPageView {
public:
    virtual ~KeyPageView() = default;
    // The button at `index` is current in the list and the picture, and its
    // name shows above the function area.
    virtual void SelectButton(int index) = 0;
    virtual void SetDescription(int index, const std::string& text) = 0;
    virtual void ShowFunction(const KeyFunctionShown& shown) = 0;
    // Shows one panel (or none), hiding the other; the combination panel
    // opens with its toggles off.
    virtual void ShowPanel(KeyPanel panel) = 0;
    virtual void ShowCapturedKey(const std::string& name) = 0;
    // OK (true) or Cancel of a confirmation box.
    virtual bool Confirm(int titleText, int messageText) = 0;
    // The mouse gets the key table (and the macro of `macroSlot`, -1 none).
    // Asked only after the change was stored: what the mouse gets is what
    // the profile holds.
    virtual void Download(int macroSlot) = 0;
    // The change could not be stored (another program holds the file, the
    // disk is full): nothing changed and nothing is sent.
    virtual void ShowNotStored() {}
};

// The key page's rules over a store and a view. GUI thread; the rows the
// worker reads come in through Refresh.
class KeyAssignment {
public:
    struct Dependencies {
        KeyRowStore* store = nullptr;
        KeyPageView* view = nullptr;
        TextLookup text;
        std::function<int()> lcid;          // the interface language
        std::function<int(int vk)> usageOf; // HID keyboard usage of a key code
    };
    explicit KeyAssignment(Dependencies deps) : d_(std::move(deps)) {}

    // The model's buttons and the profile edits go to.
    void SetButtons(std::vector<KeyButton> buttons) { buttons_ = std::move(buttons); }
    void SetProfile(int profile) { profile_ = profile; }
    void SetMacroChoices(std::vector<MacroChoice> macros) { macros_ = std::move(macros); }
    const std::vector<KeyButton>& Buttons() const { return buttons_; }
    const std::vector<MacroChoice>& MacroChoices() const { return macros_; }
    int Profile() const { return profile_; }
    int CurrentKeyCode() const { return keyCode_; }
    int CurrentIndex() const;
    KeyPanel Panel() const { return panel_; }
    int CapturedVk() const { return capturedVk_; }
    const std::string& CapturedName() const { return capturedName_; }

    // Every description from `rows` (the profile's) and the first button
    // current.
    void Refresh(const std::vector<KeyMacroRecord>& rows);
    // The text the description column shows for `row`.
    std::string Describe(const KeyMacroRecord& row) const;
    void Select(int index);
    // Sets the page from the current button's row; `keepPanel` leaves an
    // open panel open.
    void ShowCurrent(bool keepPanel = false);

    // A choice in one of the six lists: `index` into FunctionChoices(type),
    // or into the macro choices.
    void AssignFromList(KeyFunctionType type, int index);
    void OpenKeyPanel();
    void OpenRepeatPanel();
    void ClosePanel();
    // The capture box gained the focus: a new key is awaited.
    void BeginCapture();
    // A key from the capture; false when the box ignores it.
    bool TakeCapturedKey(int vk, const std::string& name);
    void AssignKeyCombination(int modifierBits);
    // The two edits' texts; empty or non-numbers read as 0.
    void AssignRepeat(std::string_view firstText, std::string_view secondText);
    void AssignDisabled();
    void RestoreKey();
    void RestoreAllKeys();

private:
    bool LeftButtonAllowed();
    void Store(const KeyMacroRecord& record, int macroSlot);
    int IndexOf(int keyCode) const;

    Dependencies d_;
    std::vector<KeyButton> buttons_;
    std::vector<MacroChoice> macros_;
    int profile_ = 0;
    int keyCode_ = 0;
    KeyPanel panel_ = KeyPanel::None;
    int capturedVk_ = 0;
    std::string capturedName_;
};

// Language texts of the page's questions.
inline constexpr int kTextLeftButtonTitle = 177;
inline constexpr int kTextLeftButtonMessage = 176;
inline constexpr int kTextRestoreTitle = 171;
inline constexpr int kTextRestoreMessage = 170;
inline constexpr int kTextRestoreKeyMessage = 1051; // the one button, not the whole profile
inline constexpr int kTextRepeatTitle = 182;

class DeviceDatabase;

// The rows in the model's database (its own lock serialises them with the
// worker's reads).
class DatabaseKeyRows final : public KeyRowStore {
public:
    explicit DatabaseKeyRows(DeviceDatabase& db) : db_(db) {}
    std::vector<KeyMacroRecord> Rows(int profile) override;
    bool Row(int profile, int keyCode, KeyMacroRecord& row) override;
    bool Save(const KeyMacroRecord& record) override;
    bool DeleteAll(int profile) override;

private:
    DeviceDatabase& db_;
};

// Every stored macro, in the store's order.
std::vector<MacroChoice> StoredMacroChoices(DeviceDatabase& db);

} // namespace korvanel
