#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "profiles/MacroRecorder.h"
#include "ui/main/pages/MainPage.h"
#include "ui/skin/KeyCapture.h"

namespace korvanel {

class DeviceMainDlg;
class MacroSet;

// The macro page (container 53): the list of macros with creation, deletion
// and renaming in place, the delay and play settings of the selected macro,
// its events with recording, inserting, moving, deleting and the item
// editor, and the import and export of macro files. Every change is stored
// at once; nothing here talks to the mouse (a macro reaches it when a button
// is given it). GUI thread, except where noted.
class MacroPage : public MainPage {
public:
    explicit MacroPage(DeviceMainDlg& window);
    ~MacroPage() override;
    void Build() override;
    void Layout(const DUI::MRect& client, double s) override;
    DUI::LRESULT OnNotify(int id, int code, DUI::WPARAM param, DUI::LPARAM extra) override;
    // A command of one of the page's pop-up menus (messages 1709 to 1711).
    void OnMenuCommand(DUI::UINT message, int command);

    // Reads every macro again into the list and shows the first.
    void FillMacroLists();
    // Shows macro `id`: its settings and its events; the editor hides.
    void ShowMacro(int id);
    bool Recording() const { return recorder_.has_value(); }
    // Ends a recording as the record button does (the mouse went away).
    void StopRecording() { FinishRecording(false); }

    // Called after every change of the set of macros or of their names,
    // so other lists of macros can follow.
    std::function<void()> onMacrosChanged;

    // What the page shows, for tests.
    std::vector<MacroRow> Rows() const;
    int SelectedMacroId() const;

private:
    void NewMacro();
    void DeleteMacro();
    void RenameMacro(int row);
    void SelectMacro(int row);
    void ToggleRecording();
    void StartRecording();
    void FinishRecording(bool limitReached);
    void RecordKey(const RawKeyEvent& event);
    void SetRecordingControls(bool recording);
    // A delay (174-176) or play (181-183) radio with the edit of its last one.
    void OnModeRadio(int id, int first, int last, int editId, const char* editStart);
    void ClampDelayEdit();
    void ClampPlayEdit();
    void SaveHeader();
    void OpenInsertMenu();
    void InsertItems(int command);
    void DeleteItem();
    void ClearItems();
    void MoveItem(int command);
    void EditItem(int row);
    void ResetEditor(int kind, bool fresh);
    void ShowEditor(bool shown);
    void OnKindChosen();
    void OnFieldFocus();
    void OnFieldLeft();
    void OnButtonChosen();
    void OpenMacroListMenu(DUI::LPARAM at);
    void OpenItemListMenu(DUI::LPARAM at);
    void ImportMacroFile(bool set);
    void ExportMacroFile(bool set);

    // The events as the list holds them, and writing them back.
    void ShowRows(const std::vector<MacroRow>& rows, int select = -1);
    void SaveItems();
    void Changed();
    void UpdateHints();
    void Message(int title, int text);
    MacroSet& Set();
    int ModelNumber() const;

    DeviceMainDlg& win_;
    std::unique_ptr<MacroSet> set_;
    std::optional<MacroRecorder> recorder_;
    DUI::KeyCapture capture_;
    int editorGroup_ = -1;
    DUI::MRect client_{};
    double scale_ = 0;
    int editKind_ = 0; // 1 button, 2 key, 3 delay; 0 editor hidden
    int capturedVk_ = 0;
    std::string capturedName_;
};

} // namespace korvanel
