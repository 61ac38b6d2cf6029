// The profile chooser: a borderless pop-up above the profile button with one
// row per profile and the import and export buttons. A click on a row
// switches to that profile and closes; a row can be renamed in place (right
// click, or F2 for the selected row); a click elsewhere closes it, and when a
// name was changed it switches to the renamed profile. The dialog reports
// what the user chose through `request`; the window posts it to itself, so
// the work runs after the chooser is gone.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/skin/Controls.h"

namespace korvanel {

class ProfileDlg : public DUI::MDialog {
public:
    static constexpr const char* kClassName = "ProfileDlg";
    enum ControlId : int { kBackground = 30, kList = 31, kImport = 32, kExport = 33 };
    // What the chooser asks of the window (wParam of its profile message).
    enum Request : int { kSwitch = 0, kImportFile = 1, kExportFile = 2 };
    // Height above the button: from 210 to 5 units over its top edge.
    static constexpr int kAboveTop = 210;
    static constexpr int kAboveBottom = 5;

    struct Entry {
        int id = 0;
        std::string name; // as the list shows it
    };
    struct Setup {
        std::vector<Entry> entries; // in database order
        int current = 0;            // the entry selected at the start
        std::string importText;     // the buttons' captions
        std::string exportText;
        // Stores a new name; false when it could not be stored.
        std::function<bool(int id, const std::string& name)> rename;
        // Passes a request on to the window (request, profile id).
        std::function<void(int request, int id)> request;
    };

    explicit ProfileDlg(Setup setup);

    // The dialog's screen rectangle for a profile button at `button`
    // (screen coordinates): exactly as wide, above it.
    static DUI::MRect PlaceAbove(const DUI::MRect& button);
    // Creates the pop-up owned by `owner` above `button` and runs it until it
    // closes. GUI thread.
    int Run(DUI::HWND owner, const DUI::MRect& button);
    // Closes without a request (the window is going away).
    void Dismiss();

    bool Edited() const { return edited_; }
    int EditedId() const { return editedId_; }
    // Starts the in-place rename of a row.
    void Rename(int row);

    std::string GetWindowClassName() const override { return kClassName; }
    void InitUI(const DUI::MRect& client) override;
    void UISize(const DUI::MRect& client) override;
    DUI::LRESULT OnMessage(int id, int code, DUI::WPARAM param, DUI::LPARAM extra) override;
    bool OnNcActivate(bool active) override;
    void OnKeyDown(int key) override;
    void OnClose() override;

    // The chooser lost the activation: a pending rename is finished first
    // (the in-place field leaves after the window), then it closes.
    void Deactivated();

private:
    DUI::DListBox* List() const;
    int SelectedId() const;
    void RowRenamed(int row);
    // Sends the requests and closes; nothing happens twice.
    void Finish(std::vector<std::pair<int, int>> requests);

    Setup setup_;
    bool edited_ = false;
    int editedId_ = 0;
    bool finished_ = false;
    bool wasActive_ = false;
};

} // namespace korvanel
