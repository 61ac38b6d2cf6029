/*
 * Runs the macro page: a list of macros, the event list of the macro shown, and a column with the
 * record button, the delay and play settings and a hidden item editor. The macros' order, names
 * and selection live in a MacroSet, created on first use, while each macro's header and items are
 * read from and written to the window's database. The event list control holds the working rows:
 * each edit reads them with Rows(), changes the vector through the editing helpers, shows it again
 * with ShowRows and writes it to the selected macro with SaveItems. A recording runs a
 * MacroRecorder fed by key capture; while it runs, most controls are disabled and list fills and
 * menu commands are ignored. Control notifications arrive through OnNotify and popup menu choices
 * through OnMenuCommand.
 */
#include "ui/main/pages/MacroPage.h"

#include <QCursor>
#include <QWidget>

#include <string>
#include <tuple>

#include "link/DeviceManager.h"
#include "profiles/ExchangeStore.h"
#include "profiles/MacroEditing.h"
#include "profiles/MacroSet.h"
#include "shell/Language.h"
#include "store/DeviceDatabase.h"
#include "ui/dialogs/FileChoice.h"
#include "ui/dialogs/RecordEditDlg.h"
#include "ui/dialogs/UIMessageBox.h"
#include "ui/main/DeviceMainDlg.h"
#include "ui/main/pages/ControlIds.h"
#include "ui/skin/Manager.h"

namespace korvanel {

using namespace DUI;

namespace {

constexpr int kMacroListId = 156;
constexpr int kRecordListId = 166;
constexpr int kRecordButton = 172;
constexpr int kFixedDelayEdit = 178;
constexpr int kPlayCountEdit = 184;
constexpr int kKindBox = 186;
constexpr int kValueField = 187;
constexpr int kButtonBox = 188;
// The type value event rows carry for a delay; OnFieldLeft changes a row's delay only when the row
// has this type.
constexpr int kDelayType = static_cast<int>(MacroItemType::Delay);

// Item kinds of the editor: the kind box's single entry.
constexpr int kKindButton = 1;
constexpr int kKindKey = 2;
constexpr int kKindDelay = 3;

// Controls that rest while recording: the tabs, the profile button, the
// settings button and both factory resets, the macro list with its buttons,
// the event list with its buttons and backgrounds, the settings and the item
// editor. The record button stays.
constexpr int kRestWhileRecording[] = {48,  45,  40,  250, 277, 156, 157, 158, 161, 162, 166, 167, 168, 169,
                                       174, 175, 176, 178, 181, 182, 183, 184, 186, 187, 188, 189, 190, 191};

// Texts of the page that the language files have no older number for.
constexpr int kNoMacrosHint = 800;
constexpr int kNoEventsHint = 801;
constexpr int kExportFailed = 802;
constexpr int kNotAMacroFile = 803;
constexpr int kImportCut = 804;

// Down and up events of a key or a button share one editor kind; any other type gives 0, which
// ResetEditor treats as no item to edit and hides the editor.
int KindOfType(int type) {
    switch (static_cast<MacroItemType>(type)) {
    case MacroItemType::Delay:
        return kKindDelay;
    case MacroItemType::KeyDown:
    case MacroItemType::KeyUp:
        return kKindKey;
    case MacroItemType::ButtonDown:
    case MacroItemType::ButtonUp:
        return kKindButton;
    }
    return 0;
}

// The text of the editor's value label for an item kind.
int ValueLabelText(int kind) {
    // The button kind and any unknown kind fall to 392, the text the label is built with.
    return kind == kKindDelay ? 398 : kind == kKindKey ? 397 : 392;
}

// A key row's text without its arrow and the blanks after it.
std::string KeyNameOfRow(const std::string& text) {
    // Cuts at the first double blank: for "x  Ctrl" the blanks start at 1, so the name starts at 3
    // and is "Ctrl"; a text without a double blank comes back whole.
    const std::size_t blanks = text.find("  ");
    return blanks == std::string::npos ? text : text.substr(blanks + 2);
}

MPoint PointOf(LPARAM at) {
    if (at == 0) {
        // Sent without a position (the keyboard, a driver): at the cursor.
        const QPoint p = QCursor::pos();
        return {p.x(), p.y()};
    }
    // Otherwise the low 16 bits carry x and the next 16 carry y: 0x00C80064 gives (100, 200).
    return {static_cast<int>(at & 0xFFFF), static_cast<int>((at >> 16) & 0xFFFF)};
}

// Menu entries of (command, language text).
std::vector<MenuWnd::Item> MenuItems(std::initializer_list<std::pair<int, int>> entries) {
    // Entries keep the order given, and their texts are looked up in the current language when the
    // menu is built.
    std::vector<MenuWnd::Item> items;
    for (auto [command, text] : entries)
        items.push_back({static_cast<UINT>(command), GetText(text)});
    return items;
}

} // namespace

// win_ gives the page the database, the devices, the message shell and the window that captures
// keys.
MacroPage::MacroPage(DeviceMainDlg& window) : MainPage(window), win_(window) {}

MacroPage::~MacroPage() {
    // The capture callbacks hold this page, so the capture is stopped before the page goes.
    capture_.StopCapture();
}

// Created on first use from the window's database; SelectedMacroId reads set_ without creating it
// and reports 0 until then.
MacroSet& MacroPage::Set() {
    if (!set_)
        set_ = std::make_unique<MacroSet>(win_.Database());
    return *set_;
}

void MacroPage::Build() {
    UseContainer(53);
    AddPageFrame(150, 151, 152, 350);

    BeginGroup({15, 56});
    Add<MPicture>(153, {0, 0, 300, 574})->SetSkin("img_area_content.png");
    AddLabel(154, {15, 8, 285, 36}, 352, 16);
    Add<MPicture>(155, {10, 44, 290, 510})->SetSkin("img_area2.png");
    auto* list = Add<MacroList>(kMacroListId, {15, 49, 285, 505}, 14);
    list->SetSkin("img_list_bkg.png", 4);
    list->SetEditImage("btn_more.png");
    list->SetEditable(true);
    // The two hints are shown only while their list is empty; UpdateHints at the end of Build sets
    // them for the empty start.
    auto* noMacros = AddLabel(ids::kMacroListHint, {25, 60, 275, 120}, kNoMacrosHint, 12);
    noMacros->SetTextAlign(DT_CENTER | DT_VCENTER | DT_WORDBREAK);
    auto* add = Add<MButton>(157, {10, 525, 145, 559}, 14);
    auto* remove = Add<MButton>(158, {155, 525, 290, 559}, 14);
    add->SetSkin("img_button.png", 4);
    remove->SetSkin("img_button.png", 4);
    Text(add, 353);
    Text(remove, 30);

    BeginGroup({330, 56});
    Add<MPicture>(159, {0, 0, 470, 574})->SetSkin("img_area_content.png");
    AddLabel(160, {15, 8, 455, 36}, 355, 16);
    Add<MPicture>(161, {10, 44, 460, 510})->SetSkin("img_area2.png");
    Add<MPicture>(162, {15, 49, 455, 77})->SetSkin("img_eventcaption.png");
    // The captions stand where the list draws its columns (the list is as
    // wide as the columns' design width).
    constexpr int rowsLeft = 15;
    // The event list is 440 wide, the columns' design width, so the captions above line up with
    // the columns; changing the list's rectangle or the widths stops the build here.
    static_assert(455 - rowsLeft == CRecordList::kColumnsWidth);
    AddLabel(163, {rowsLeft + CRecordList::kNumberColumn, 49, rowsLeft + CRecordList::kEventColumn, 77}, 388,
             14);
    AddLabel(164, {rowsLeft + CRecordList::kEventColumn, 49, rowsLeft + CRecordList::kTimeColumn, 77}, 389,
             14);
    AddLabel(165, {rowsLeft + CRecordList::kTimeColumn, 49, 455, 77}, 390, 14);
    auto* records = Add<CRecordList>(kRecordListId, {rowsLeft, 79, 455, 505}, 14);
    records->SetImages("icon\\icon_list.png", "img_list_bkg.png", "btn_more.png");
    auto* noEvents = AddLabel(ids::kMacroEventsHint, {25, 90, 445, 150}, kNoEventsHint, 12);
    noEvents->SetTextAlign(DT_CENTER | DT_VCENTER | DT_WORDBREAK);
    // Pairs of (control id, language text); each button is 144 wide on a 152 step, so the third
    // spans 314 to 458.
    const std::pair<int, int> itemButtons[] = {{167, 39}, {168, 357}, {169, 404}};
    for (int i = 0; i < 3; ++i) {
        auto* b = Add<MButton>(itemButtons[i].first, {10 + i * 152, 525, 154 + i * 152, 559}, 14);
        b->SetSkin("img_button.png", 4);
        Text(b, itemButtons[i].second);
    }

    BeginGroup({815, 56});
    Add<MPicture>(170, {0, 0, 225, 574})->SetSkin("img_area_content.png");
    auto* record = Add<CIconButton>(kRecordButton, {15, 15, 210, 49}, 14);
    record->SetSkin("img_button.png", 4);
    record->SetIcon("icon\\icon_rec.png");
    // The title is picked from Recording() whenever this runs, so it shows the stop text while a
    // recording is on.
    Composed([this, record] { record->SetTitle(GetText(Recording() ? 359 : 358)); });
    AddLabel(173, {15, 65, 210, 93}, 360, 14);
    // Radios 174, 175 and 176 stand for delay types 0, 1 and 2; only 176 enables the fixed-delay
    // edit.
    AddRadios(174, {15, 98, 210, 126}, "IDC_MACRO_STC_DELAYSET", {361, 362, 363}, 1);
    Add<CArea>(177, {15, 196, 210, 226});
    // Starts at 10 and disabled; ShowMacro, OnModeRadio and UpdateHints enable it only while radio
    // 176 is checked.
    auto* fixed = Add<NumberEdit>(kFixedDelayEdit, {40, 196, 140, 226}, 14);
    fixed->SetSkin("img_edit.png", 4);
    fixed->SetTitle("10");
    fixed->SetMaxLength(5);
    fixed->SetEnabled(false);
    Add<MText>(179, {148, 196, 210, 226}, 12)->SetTitle("ms");
    AddLabel(180, {15, 250, 210, 278}, 364, 14);
    // Radios 181, 182 and 183; only 183 enables the play count edit below.
    AddRadios(181, {15, 283, 210, 311}, "IDC_MACRO_RADIO_LOOP1", {365, 366, 367}, 2);
    auto* plays = Add<NumberEdit>(kPlayCountEdit, {40, 381, 140, 411}, 14);
    plays->SetSkin("img_edit.png", 4);
    plays->SetTitle("1");
    plays->SetMaxLength(3);

    // The item editor, hidden until an item is edited.
    // Below the play count, so the count stays in reach while editing.
    editorGroup_ = BeginGroup({815, 475});
    Add<MPicture>(171, {0, 0, 225, 150})->SetSkin("img_area2.png");
    AddLabel(185, {10, 10, 90, 38}, 391, 14);
    auto* kind = Add<MComboBox>(kKindBox, {95, 10, 215, 38}, 14);
    kind->SetSkin("img_combobox.png", 4);
    auto* valueLabel = AddLabel(189, {10, 48, 90, 76}, 392, 14);
    // The value's label names what the value is: a button, a key or a delay.
    Composed([this, valueLabel] { valueLabel->SetTitle(GetText(ValueLabelText(editKind_))); });
    auto* button = Add<MComboBox>(kButtonBox, {95, 48, 215, 76}, 14);
    button->SetSkin("img_combobox.png", 4);
    Items(button, {106, 107, 108, 109, 110});
    // The entries' data name the buttons: 1 left, 3 right, 2 middle, 5
    // forward, 6 back.
    const int buttonData[] = {1, 3, 2, 5, 6};
    for (int i = 0; i < 5; ++i)
        button->SetItemData(i, buttonData[i]);
    // Shares its rectangle with the button box; ResetEditor shows exactly one of the two for the
    // kind being edited.
    auto* value = Add<MEdit>(kValueField, {95, 48, 215, 76}, 14);
    value->SetSkin("img_edit.png", 4);
    auto* up = Add<CImageButton>(190, {95, 100, 119, 124});
    auto* down = Add<CImageButton>(191, {130, 100, 154, 124});
    up->SetSkin("img_recorditem_up.png", 4);
    down->SetSkin("img_recorditem_down.png", 4);
    // With no MacroSet yet there is no selected macro, so UpdateHints also disables the delete
    // button and the settings.
    SetGroupShown(editorGroup_, false);
    UpdateHints();
}

void MacroPage::Layout(const MRect& client, double s) {
    // Kept so ShowEditor can place the groups again when the editor appears or goes.
    client_ = client;
    scale_ = s;
    MainPage::Layout(client, s);
}

void MacroPage::ShowEditor(bool shown) {
    // A relayout is needed only once the page has been laid out (scale_ above 0); before that the
    // first Layout places the group.
    SetGroupShown(editorGroup_, shown);
    if (scale_ > 0)
        MainPage::Layout(client_, scale_);
}

// ------------------------------------------------------------ notifications

LRESULT MacroPage::OnNotify(int id, int code, WPARAM param, LPARAM extra) {
    // Returns 1 for a notification handled and 0 to let it pass on.
    const bool click = code == NOTIFY_CLICK;
    switch (id) {
    case kMacroListId:
        if (click)
            SelectMacro(static_cast<int>(param));
        else if (code == NOTIFY_KILLFOCUS)
            RenameMacro(static_cast<int>(param));
        else if (code == NOTIFY_RCLICK || code == NOTIFY_ITEM_MENU) {
            // The row clicked becomes the macro shown and acted on: the menu,
            // the delete button and an export all take the highlighted one.
            if (static_cast<int>(param) >= 0 && static_cast<int>(param) != Set().Selected())
                SelectMacro(static_cast<int>(param));
            // The menu opens even for a click on no row (param below 0), then without changing the
            // selection.
            OpenMacroListMenu(extra);
        } else
            return 0;
        return 1;
    case 157:
        NewMacro();
        return 1;
    case 158:
        DeleteMacro();
        return 1;
    case kRecordListId:
        if (click)
            EditItem(static_cast<int>(param));
        else if (code == NOTIFY_ITEM_MENU || code == NOTIFY_RCLICK)
            OpenItemListMenu(extra);
        else
            return 0;
        return 1;
    case 167:
        OpenInsertMenu();
        return 1;
    case 168:
        DeleteItem();
        return 1;
    case 169:
        ClearItems();
        return 1;
    case kRecordButton:
        ToggleRecording();
        return 1;
    case 174:
    case 175:
    case 176:
        // The group's first and last ids, the edit its last radio enables, and the text that edit
        // starts from.
        OnModeRadio(id, 174, 176, kFixedDelayEdit, "10");
        return 1;
    case 181:
    case 182:
    case 183:
        OnModeRadio(id, 181, 183, kPlayCountEdit, "1");
        return 1;
    case kFixedDelayEdit:
        // The edits are clamped and saved only when focus leaves, so partly typed numbers are left
        // alone while typing.
        if (code != NOTIFY_KILLFOCUS)
            return 0;
        ClampDelayEdit();
        return 1;
    case kPlayCountEdit:
        if (code != NOTIFY_KILLFOCUS)
            return 0;
        ClampPlayEdit();
        return 1;
    case kKindBox:
        OnKindChosen();
        return 1;
    case kValueField:
        if (code == NOTIFY_SETFOCUS)
            OnFieldFocus();
        else if (code == NOTIFY_KILLFOCUS)
            OnFieldLeft();
        else
            return 0;
        return 1;
    case kButtonBox:
        OnButtonChosen();
        return 1;
    // The up and down buttons reuse MoveItem's menu commands 101 and 102.
    case 190:
        MoveItem(101);
        return 1;
    case 191:
        MoveItem(102);
        return 1;
    default:
        return 0;
    }
}

void MacroPage::OnMenuCommand(UINT message, int command) {
    if (Recording())
        return; // a menu left open when the recording began
    // Commands 101 and 102 import and export one macro; 105 and 106 do the same for the whole set.
    if (message == kMsgMacroListMenu) {
        if (command == 101 || command == 105)
            ImportMacroFile(command == 105);
        else if (command == 102 || command == 106)
            ExportMacroFile(command == 106);
    } else if (message == kMsgRecordInsertMenu) {
        InsertItems(command);
    } else if (message == kMsgRecordListMenu) {
        MoveItem(command);
    }
}

// ------------------------------------------------------------ the macros

void MacroPage::FillMacroLists() {
    if (Recording())
        return; // the list rests while recording; the next fill catches up
    // Set().Fill builds the shown names from the stored ones with the custom and copy texts.
    const std::string custom = GetText(351), copy = GetText(31);
    Set().Fill([&](std::string_view stored) { return MacroListName(stored, custom, copy); });
    auto* list = Find<MacroList>(kMacroListId);
    list->DeleteAllItems();
    for (const MacroListRow& row : Set().Rows())
        list->AddItem(row.shown, row.id);
    // The events are cleared first, so with no macros the event list stays empty.
    ShowRows({});
    if (!Set().Rows().empty()) {
        list->SetCurSel(0);
        ShowMacro(Set().Rows().front().id);
    }
    // Changed updates the hints and the enabled settings and tells the listener, if any.
    Changed();
}

void MacroPage::ShowMacro(int id) {
    // The editor is hidden and its capture stopped so a key edit in progress cannot land on the
    // rows of the macro now shown.
    ShowEditor(false);
    editKind_ = 0;
    capture_.StopCapture();
    auto* fixed = Find<NumberEdit>(kFixedDelayEdit);
    auto* plays = Find<NumberEdit>(kPlayCountEdit);
    // Both edits are disabled first and enabled below only for the type that takes a number.
    fixed->SetEnabled(false);
    plays->SetEnabled(false);
    MacroHeader header;
    if (!win_.Database().SelectMacroHeader(id, header)) {
        ShowRows({});
        return;
    }
    // Delay types 0, 1 and 2 check radios 174, 175 and 176 in turn.
    for (int i = 0; i < 3; ++i)
        Find(174 + i)->SetCheck(header.delay_type == i);
    if (header.delay_type == 2) {
        fixed->SetTitle(std::to_string(header.delay_time));
        fixed->SetEnabled(true);
    }
    // Radios 181, 182, 183 stand for play types 1, 2, 0.
    for (int i = 0; i < 3; ++i)
        Find(181 + i)->SetCheck(header.play_type == (i + 1) % 3);
    // Play type 0 checks radio 183: for i = 2, (2 + 1) % 3 is 0.
    if (header.play_type == 0) {
        plays->SetTitle(std::to_string(header.play_times));
        plays->SetEnabled(true);
    }
    std::vector<MacroItem> items;
    // If the header exists the items are read and shown even when the read leaves the vector
    // empty.
    win_.Database().SelectMacroItems(id, items);
    ShowRows(RowsFromItems(items));
}

void MacroPage::SelectMacro(int row) {
    // The list follows the selection the set keeps; a selection with id 0 leaves the events shown
    // as they are.
    Set().Select(row);
    Find<MacroList>(kMacroListId)->SetCurSel(Set().Selected());
    if (const int id = Set().SelectedId(); id != 0)
        ShowMacro(id);
}

void MacroPage::NewMacro() {
    auto* list = Find<MacroList>(kMacroListId);
    // The name is built from the list's current row count; an empty result means no macro was made
    // and nothing changes.
    const auto row = Set().New(NewMacroName(GetText(351), list->GetItemCount()));
    if (!row)
        return;
    list->AddItem(Set().Rows()[*row].shown, Set().Rows()[*row].id);
    list->SetCurSel(*row);
    ShowMacro(Set().Rows()[*row].id);
    Changed();
}

void MacroPage::DeleteMacro() {
    if (!Set().DeleteSelected())
        return;
    auto* list = Find<MacroList>(kMacroListId);
    // The list removes the row after the new selection, so this expects DeleteSelected to leave
    // the selection one row before the deleted one: deleting row 3 selects 2 and removes list item
    // 3.
    list->DeleteItem(Set().Selected() + 1);
    list->SetCurSel(Set().Selected());
    // The neighbour that is now selected is shown at once: an empty event
    // list under it would be saved over its events by the next recording or
    // insert.
    if (const int id = Set().SelectedId(); id != 0)
        ShowMacro(id);
    else
        ShowRows({});
    ShowEditor(false);
    editKind_ = 0;
    Changed();
}

void MacroPage::RenameMacro(int row) {
    auto* list = Find<MacroList>(kMacroListId);
    const std::string typed = list->GetItemText(row);
    // The set returns the name to keep, which replaces the typed text in the list.
    list->SetItemText(row, Set().Rename(row, typed, win_.CurrentProfile()));
    Changed();
}

void MacroPage::Changed() {
    UpdateHints();
    // The listener is optional; without one only the hints change.
    if (onMacrosChanged)
        onMacrosChanged();
}

void MacroPage::UpdateHints() {
    Find(ids::kMacroListHint)->SetVisible(Find<MacroList>(kMacroListId)->GetItemCount() == 0);
    Find(ids::kMacroEventsHint)->SetVisible(Find<CRecordList>(kRecordListId)->GetItemCount() == 0);
    // While recording, enabling is left to SetRecordingControls so nothing comes back to life
    // mid-recording.
    if (Recording())
        return;
    // Without a macro the settings and the delete button would change
    // nothing: they rest until there is one.
    const bool macro = SelectedMacroId() != 0;
    for (int id : {158, 174, 175, 176, 181, 182, 183})
        Find(id)->SetEnabled(macro);
    // Each edit needs both a macro and its radio checked.
    Find(kFixedDelayEdit)->SetEnabled(macro && Find(176)->GetCheck());
    Find(kPlayCountEdit)->SetEnabled(macro && Find(183)->GetCheck());
}

int MacroPage::SelectedMacroId() const {
    // Without a set no macro can be selected, so this never creates one.
    return set_ ? set_->SelectedId() : 0;
}

// ------------------------------------------------------------ recording

void MacroPage::ToggleRecording() {
    if (Recording())
        FinishRecording(false);
    else
        StartRecording();
}

void MacroPage::StartRecording() {
    // Rows recorded without a macro could not be saved, so the recording does not start.
    if (Set().SelectedId() == 0) {
        Message(358, 387);
        return;
    }
    // Radio 175, or none checked, keeps the measured delays; an empty fixed delay is refilled with
    // 10 before it is read.
    DelayMode mode = DelayMode::Measured;
    int fixedDelay = 0;
    if (Find(174)->GetCheck()) {
        mode = DelayMode::None;
    } else if (Find(176)->GetCheck()) {
        mode = DelayMode::Fixed;
        auto* fixed = Find<NumberEdit>(kFixedDelayEdit);
        if (fixed->GetTitle().empty())
            fixed->SetTitle("10");
        fixedDelay = fixed->GetNumber();
    }
    recorder_.emplace(Manager::GetClock());
    // The recorder is given the rows already shown together with the delay mode.
    recorder_->Start(Rows(), mode, fixedDelay);
    // Each captured key goes to RecordKey until the capture is stopped.
    capture_.StartCapture(win_, kCaptureMacroRecording, [this](const RawKeyEvent& e) { RecordKey(e); });
    auto* record = Find<CIconButton>(kRecordButton);
    record->SetTitle(GetText(359));
    record->SetIcon("icon\\icon_stop_rec.png");
    SetRecordingControls(true);
}

void MacroPage::RecordKey(const RawKeyEvent& event) {
    if (!recorder_)
        return;
    // An ignored event changes nothing on screen; any other outcome redraws the rows.
    const MacroRecorder::Outcome outcome = recorder_->Record(event);
    if (outcome == MacroRecorder::Outcome::Ignored)
        return;
    ShowRows(recorder_->Rows());
    if (outcome == MacroRecorder::Outcome::LimitReached)
        FinishRecording(true);
}

void MacroPage::FinishRecording(bool limitReached) {
    if (!recorder_)
        return;
    // The capture stops before the recorder is reset, so no key arrives for a recorder that is
    // gone.
    capture_.StopCapture();
    const std::vector<MacroRow> rows = recorder_->Stop();
    recorder_.reset();
    ShowRows(rows);
    // SaveItems reads the rows back from the list, so they are shown first and saved after.
    SaveItems();
    auto* record = Find<CIconButton>(kRecordButton);
    record->SetTitle(GetText(358));
    record->SetIcon("icon\\icon_rec.png");
    SetRecordingControls(false);
    if (limitReached)
        Message(355, 386);
}

void MacroPage::SetRecordingControls(bool recording) {
    for (int id : kRestWhileRecording)
        if (MControl* c = Find(id))
            c->SetEnabled(!recording);
    if (!recording) {
        // The edits follow their radios again.
        Find(kFixedDelayEdit)->SetEnabled(Find(176)->GetCheck());
        Find(kPlayCountEdit)->SetEnabled(Find(183)->GetCheck());
    }
}

// ------------------------------------------------------------ settings

void MacroPage::OnModeRadio(int id, int first, int last, int editId, const char* editStart) {
    // One radio of the group; its last one takes a number, which starts
    // afresh each time it is chosen.
    for (int r = first; r <= last; ++r)
        Find(r)->SetCheck(r == id);
    // Choosing 176 unchecks 174 and 175, puts "10" in the delay edit and enables it; choosing 175
    // disables the edit and keeps its text.
    auto* edit = Find<NumberEdit>(editId);
    if (id == last)
        edit->SetTitle(editStart);
    edit->SetEnabled(id == last);
    SaveHeader();
}

void MacroPage::ClampDelayEdit() {
    auto* fixed = Find<NumberEdit>(kFixedDelayEdit);
    // The tooltip shows the value kept after clamping between kMinDelay and kMaxDelay.
    const std::string text = std::to_string(ClampedNumber(fixed->GetTitle(), kMinDelay, kMaxDelay));
    if (fixed->GetTitle() != text)
        fixed->SetTitle(text);
    fixed->SetToolTip(text);
    SaveHeader();
}

void MacroPage::ClampPlayEdit() {
    auto* plays = Find<NumberEdit>(kPlayCountEdit);
    const std::string text =
        std::to_string(ClampedNumber(plays->GetTitle(), 1, PlayCountLimit(ModelNumber())));
    if (plays->GetTitle() != text)
        plays->SetTitle(text);
    SaveHeader();
}

int MacroPage::ModelNumber() const {
    return win_.Devices().CurrentDeviceType();
}

void MacroPage::SaveHeader() {
    const int id = Set().SelectedId();
    MacroHeader header;
    // Nothing is saved without a selected macro or its stored header.
    if (id == 0 || !win_.Database().SelectMacroHeader(id, header))
        return;
    MacroSettings s;
    // With no delay radio checked the type is -1 and the stored type is kept below.
    s.delayType = Find(174)->GetCheck() ? 0 : Find(175)->GetCheck() ? 1 : Find(176)->GetCheck() ? 2 : -1;
    if (s.delayType == 2) {
        auto* fixed = Find<NumberEdit>(kFixedDelayEdit);
        if (fixed->GetTitle().empty())
            fixed->SetTitle("10");
        s.delayTime = fixed->GetNumber();
    }
    // Neither 181 nor 182 checked counts as play type 0, the counted plays; an empty count is
    // refilled with 1 before reading.
    s.playType = Find(181)->GetCheck() ? 1 : Find(182)->GetCheck() ? 2 : 0;
    if (s.playType == 0) {
        auto* plays = Find<NumberEdit>(kPlayCountEdit);
        if (plays->GetTitle().empty())
            plays->SetTitle("1");
        s.playTimes = plays->GetNumber();
    }
    if (s.delayType < 0)
        s.delayType = header.delay_type;
    // The stored header is merged with the settings so its other fields are written back
    // unchanged.
    win_.Database().UpdateMacroHeader(HeaderWithSettings(header, s));
}

// ------------------------------------------------------------ the events

std::vector<MacroRow> MacroPage::Rows() const {
    std::vector<MacroRow> rows;
    // The list control is the working copy of the rows; its unsigned time is cast back to int.
    for (const RecordRow& r : Find<CRecordList>(kRecordListId)->GetItems())
        rows.push_back({r.text, r.type, r.value, static_cast<int>(r.time)});
    return rows;
}

void MacroPage::ShowRows(const std::vector<MacroRow>& rows, int select) {
    auto* list = Find<CRecordList>(kRecordListId);
    list->DeleteAllItems();
    for (const MacroRow& r : rows)
        list->AddItem(r.text, r.type, r.value, static_cast<std::uint32_t>(r.timestamp));
    list->SetSelectItem(select);
    // The hints and enabled controls follow the new row count.
    UpdateHints();
}

void MacroPage::SaveItems() {
    if (const int id = Set().SelectedId(); id != 0)
        SaveMacroItems(win_.Database(), id, Rows());
}

void MacroPage::Message(int title, int text) {
    win_.Shell().MessageBox(win_, GetText(text), GetText(title), CUIMessageBox::kModeOk);
}

void MacroPage::OpenInsertMenu() {
    if (Set().SelectedId() == 0) {
        // Rows without a macro could not be kept.
        Message(368, 387);
        return;
    }
    // The row limit is checked here and again in InsertItems, as the rows may change while the
    // menu is open.
    if (Find<CRecordList>(kRecordListId)->GetItemCount() >= kMacroRowLimit) {
        Message(368, 386);
        return;
    }
    // The menu opens at the insert button's top left corner on screen, or at the cursor when the
    // button has no widget.
    MPoint at = PointOf(0);
    if (QWidget* w = Find(167)->GetWidget()) {
        const QPoint corner = w->mapToGlobal(QPoint(0, 0));
        at = {corner.x(), corner.y()};
    }
    MenuWnd::Popup(win_.GetSafeHwnd(), kMsgRecordInsertMenu,
                   MenuItems({{105, 415}, {106, 416}, {107, 417}, {101, 397}, {103, 398}}), at, 170, true);
}

void MacroPage::InsertItems(int command) {
    if (Set().SelectedId() == 0)
        return;
    std::vector<MacroRow> rows = Rows();
    if (static_cast<int>(rows.size()) >= kMacroRowLimit)
        return;
    // Inserted rows take the current tick count as their timestamp and go in at the selected row
    // m.
    const int t = static_cast<int>(Manager::GetClock().TickCount());
    const int m = Find<CRecordList>(kRecordListId)->GetSelectItem();
    switch (command) {
    case 101: {
        const std::optional<CapturedKey> key = RecordEditDlg::Run(win_);
        // A cancelled key dialog inserts nothing and saves nothing.
        if (!key)
            return;
        InsertKeyPair(rows, m, key->vk, key->name, t);
        break;
    }
    case 105:
        // Commands 105, 106 and 107 insert a down and up pair with button values 1, 4 and 2.
        InsertButtonPair(rows, m, 1, t);
        break;
    case 106:
        InsertButtonPair(rows, m, 4, t);
        break;
    case 107:
        InsertButtonPair(rows, m, 2, t);
        break;
    case 103:
        InsertDelay(rows, m, t);
        break;
    default:
        return;
    }
    // The selection stays on m so the inserted rows stay in view.
    ShowRows(rows, m);
    SaveItems();
}

void MacroPage::DeleteItem() {
    std::vector<MacroRow> rows = Rows();
    const int i = Find<CRecordList>(kRecordListId)->GetSelectItem();
    // Nothing is deleted without a selected row in range.
    if (i < 0 || i >= static_cast<int>(rows.size()))
        return;
    rows.erase(rows.begin() + i);
    // The editor is hidden because the row it edited may be the one deleted.
    ShowEditor(false);
    editKind_ = 0;
    ShowRows(rows);
    SaveItems();
}

void MacroPage::ClearItems() {
    ShowEditor(false);
    editKind_ = 0;
    ShowRows({});
    SaveItems();
}

void MacroPage::MoveItem(int command) {
    std::vector<MacroRow> rows = Rows();
    int i = Find<CRecordList>(kRecordListId)->GetSelectItem();
    switch (command) {
    // Commands 100 to 103 move the selected row to the top, up, down and to the bottom; each
    // helper returns the row's new index, which is selected again.
    case 100:
        i = MoveToTop(rows, i);
        break;
    case 101:
        i = MoveUp(rows, i);
        break;
    case 102:
        i = MoveDown(rows, i);
        break;
    case 103:
        i = MoveToBottom(rows, i);
        break;
    default:
        // Unknown commands return before anything is shown or saved.
        return;
    }
    ShowRows(rows, i);
    SaveItems();
}

void MacroPage::OpenMacroListMenu(LPARAM at) {
    MPoint p = PointOf(at);
    // The menu opens 2 pixels right of and below the point.
    p.x += 2;
    p.y += 2;
    // Without a macro there is nothing to export.
    const auto items = Set().SelectedId() != 0 ? MenuItems({{101, 26}, {102, 27}, {105, 410}, {106, 411}})
                                               : MenuItems({{101, 26}});
    MenuWnd::Popup(win_.GetSafeHwnd(), kMsgMacroListMenu, items, p, 150);
}

// Shifted 125 pixels left so the 120 wide menu opens to the left of the point.
void MacroPage::OpenItemListMenu(LPARAM at) {
    MPoint p = PointOf(at);
    p.x -= 125;
    p.y += 2;
    MenuWnd::Popup(win_.GetSafeHwnd(), kMsgRecordListMenu,
                   MenuItems({{100, 400}, {101, 401}, {102, 402}, {103, 403}}), p, 120);
}

// ------------------------------------------------------------ the item editor

void MacroPage::EditItem(int row) {
    const std::vector<MacroRow> rows = Rows();
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return;
    // The row clicked is selected first, because ResetEditor reads the selection to fill the
    // fields.
    Find<CRecordList>(kRecordListId)->SetSelectItem(row);
    ResetEditor(KindOfType(rows[row].type), false);
}

void MacroPage::ResetEditor(int kind, bool fresh) {
    // A key capture of the previous edit is stopped before the editor changes kind.
    capture_.StopCapture();
    editKind_ = kind;
    ShowEditor(kind != 0);
    if (kind == 0)
        return;
    auto* kindBox = Find<MComboBox>(kKindBox);
    auto* field = Find<MEdit>(kValueField);
    kindBox->DeleteAllItems();
    // The kind box holds one entry, the current kind.
    const int text = kind == kKindButton ? 393 : kind == kKindKey ? 394 : 395;
    kindBox->AddItem(GetText(text), kind);
    kindBox->SetCurSel(0);
    field->SetTitle("");
    field->SetHint("");
    Find(189)->SetTitle(GetText(ValueLabelText(kind)));
    // The button kind uses the button box; the key and delay kinds use the value field.
    Find(kButtonBox)->SetVisible(kind == kKindButton);
    field->SetVisible(kind != kKindButton);
    const std::vector<MacroRow> rows = Rows();
    const int sel = Find<CRecordList>(kRecordListId)->GetSelectItem();
    const MacroRow* row = sel >= 0 && sel < static_cast<int>(rows.size()) ? &rows[sel] : nullptr;
    if (kind == kKindButton && row) {
        // The box shows the row's button, so the choice starts from it.
        auto* box = Find<MComboBox>(kButtonBox);
        // The entry whose data maps to the row's value is selected; with no match the box keeps
        // its last choice.
        for (int i = 0; i < box->GetItemCount(); ++i)
            if (ButtonBitOfEntry(static_cast<int>(box->GetItemData(i))) == row->value)
                box->SetCurSel(i);
    } else if (kind == kKindDelay) {
        field->SetMaxLength(5);
        // A fresh edit, or no selected row, starts from kInsertedDelay; otherwise from the row's
        // own delay.
        field->SetTitle(fresh || !row ? std::to_string(kInsertedDelay) : std::to_string(row->value));
    } else if (kind == kKindKey) {
        field->SetMaxLength(10);
        field->SetHint(GetText(385));
        // A fresh key edit starts empty so the hint shows.
        if (!fresh && row)
            field->SetTitle(KeyNameOfRow(row->text));
    }
}

void MacroPage::OnKindChosen() {
    // With a single entry, choosing the kind only restarts the editor fresh: a delay shows
    // kInsertedDelay and a key field goes empty.
    ResetEditor(editKind_, true);
}

void MacroPage::OnFieldFocus() {
    if (editKind_ != kKindKey)
        return;
    // A key is taken from capture, not typing: the field is cleared and each captured key replaces
    // the name shown.
    capturedVk_ = 0;
    capturedName_.clear();
    Find(kValueField)->SetTitle("");
    capture_.StartCapture(win_, kCaptureRecordItemKey, [this](const RawKeyEvent& e) {
        capturedVk_ = e.vk;
        capturedName_ = e.name;
        Find(kValueField)->SetTitle(e.name);
    });
}

void MacroPage::OnFieldLeft() {
    std::vector<MacroRow> rows = Rows();
    const int sel = Find<CRecordList>(kRecordListId)->GetSelectItem();
    const bool selected = sel >= 0 && sel < static_cast<int>(rows.size());
    if (editKind_ == kKindKey) {
        capture_.StopCapture();
        // Leaving without a captured key, or without a selected row, keeps the rows as they are.
        if (capturedName_.empty() || !selected)
            return;
        // The pair is given by the selected row's timestamp, not its index, together with the
        // captured key.
        SetPairKey(rows, rows[sel].timestamp, capturedVk_, capturedName_);
    } else if (editKind_ == kKindDelay) {
        auto* field = Find<MEdit>(kValueField);
        // The field shows the clamped value even when no delay row is changed.
        const int ms = ClampedNumber(field->GetTitle(), kMinDelay, kMaxDelay);
        if (field->GetTitle() != std::to_string(ms))
            field->SetTitle(std::to_string(ms));
        if (!selected || rows[sel].type != kDelayType)
            return;
        SetDelay(rows, sel, ms);
    } else {
        // The button kind is saved by OnButtonChosen, so leaving the field does nothing here.
        return;
    }
    ShowRows(rows, sel);
    SaveItems();
}

void MacroPage::OnButtonChosen() {
    std::vector<MacroRow> rows = Rows();
    const int sel = Find<CRecordList>(kRecordListId)->GetSelectItem();
    auto* box = Find<MComboBox>(kButtonBox);
    const std::optional<int> bit = ButtonBitOfEntry(static_cast<int>(box->GetItemData(box->GetCurSel())));
    // No selected row, or an entry that maps to no button, changes nothing.
    if (sel < 0 || sel >= static_cast<int>(rows.size()) || !bit)
        return;
    SetPairButton(rows, rows[sel].timestamp, *bit);
    ShowRows(rows, sel);
    SaveItems();
}

// ------------------------------------------------------------ exchange files

void MacroPage::ImportMacroFile(bool set) {
    FileChoiceRequest request;
    request.title = GetText(set ? 410 : 26);
    request.filter = "Macro (*.xml)";
    const std::optional<std::string> path = ChooseFile(&win_, request);
    // A cancelled choice does nothing.
    if (!path)
        return;
    const MacroImportResult result = ImportMacrosFromFile(win_.Database(), *path, set);
    // A file that fails to import adds nothing and only shows a message.
    if (result.status != MacroFileStatus::Ok) {
        Message(set ? 410 : 26, kNotAMacroFile);
        return;
    }
    auto* list = Find<MacroList>(kMacroListId);
    // Imported macros go to the end of the set and of the list; the selection and the events shown
    // are unchanged.
    for (const ImportedMacro& m : result.stored) {
        Set().Append(m.id, m.name);
        list->AddItem(m.name, m.id);
    }
    Changed();
    // A cut import still keeps the macros stored, and the message comes after they appear.
    if (result.truncated)
        Message(set ? 410 : 26, kImportCut);
}

void MacroPage::ExportMacroFile(bool set) {
    const int id = Set().SelectedId();
    if (id == 0)
        return;
    // The shown name names the single macro's file and goes into it; a whole set is suggested as
    // macros.xml.
    const std::string shown = Set().Rows()[Set().Selected()].shown;
    FileChoiceRequest request;
    request.save = true;
    request.title = GetText(set ? 411 : 27);
    request.suggestedName = (set ? std::string("macros") : shown) + ".xml";
    request.filter = "Macro (*.xml)";
    request.suffix = "xml";
    const std::optional<std::string> path = ChooseFile(&win_, request);
    if (!path)
        return;
    const std::string& file = *path;
    const MacroFileStatus status = set ? ExportAllMacrosToFile(win_.Database(), file)
                                       : ExportMacroToFile(win_.Database(), id, shown, file);
    // Only a failure is reported; a successful export shows no message.
    if (status != MacroFileStatus::Ok)
        Message(set ? 411 : 27, kExportFailed);
}

} // namespace korvanel
