#include "ui/dialogs/ProfileDlg.h"

#include <QWidget>

#include <algorithm>

#include <utility>

namespace korvanel {

using namespace DUI;

namespace {

constexpr int kInset = 10;
constexpr int kButtonsHeight = 45; // the background stops this far above the bottom
constexpr int kButtonTop = 35;     // the buttons run from this far above the bottom...
constexpr int kButtonBottom = 7;   // ...to this far
constexpr int kButtonGap = 5;      // either side of the middle
constexpr int kListFont = 14;
constexpr int kRowHeight = 36;

} // namespace

ProfileDlg::ProfileDlg(Setup setup) : setup_(std::move(setup)) {}

MRect ProfileDlg::PlaceAbove(const MRect& button) {
    return MRect{button.left, button.top - kAboveTop, button.right, button.top - kAboveBottom};
}

int ProfileDlg::Run(HWND owner, const MRect& button) {
    if (!Create(owner, "Profiles", WS_POPUP, WS_EX_TOOLWINDOW, PlaceAbove(button)))
        return 0;
    // Shown before the modal run so the run does not make it application
    // modal: a click on the main window must reach the desktop, take the
    // activation away and close the chooser, as a pop-up does.
    ShowWindow(SW_SHOW);
    if (QWidget* w = GetWidget()) {
        w->show();
        w->activateWindow();
    }
    return ShowModal(true);
}

void ProfileDlg::Dismiss() {
    finished_ = true;
    EndModal(2);
}

void ProfileDlg::InitUI(const MRect& client) {
    GetPaintManager().SetBackColor(0x1A1A1A, 0x505050);
    auto* background = Create<MPicture>(kBackground, {});
    background->SetSkin("img_area_content.png", 1);

    auto* list = Create<DListBox>(kList, {});
    list->SetSkin("img_list_bkg.png", 4); // a row's states side by side
    list->SetFontSize(kListFont);
    list->SetTextAlign(DT_CENTER | DT_VCENTER);
    list->SetItemHeight(kRowHeight);
    list->SetEditable(true);
    for (const Entry& e : setup_.entries)
        list->AddItem(e.name, e.id);
    list->SelectItemData(setup_.current);

    auto* import = Create<MButton>(kImport, {}, setup_.importText);
    import->SetSkin("img_button.png", 4);
    auto* exportButton = Create<MButton>(kExport, {}, setup_.exportText);
    exportButton->SetSkin("img_button.png", 4);
    // Keys reach the window: F2 renames, Escape closes.
    SetDialogKeys(0, 0);
    UISize(client);
}

void ProfileDlg::UISize(const MRect& client) {
    const int w = client.Width(), h = client.Height();
    if (MControl* c = GetControl(kBackground))
        c->SetRect(kInset, kInset, w - kInset, h - kButtonsHeight);
    if (MControl* c = GetControl(kList))
        c->SetRect(kInset + 2, kInset + 2, w - kInset - 2, h - kButtonsHeight - 2);
    if (MControl* c = GetControl(kImport))
        c->SetRect(kInset, h - kButtonTop, w / 2 - kButtonGap, h - kButtonBottom);
    if (MControl* c = GetControl(kExport))
        c->SetRect(w / 2 + kButtonGap, h - kButtonTop, w - kInset, h - kButtonBottom);
}

DListBox* ProfileDlg::List() const {
    return dynamic_cast<DListBox*>(GetControl(kList));
}

int ProfileDlg::SelectedId() const {
    const DListBox* list = List();
    if (!list || list->GetCurSel() < 0)
        return 0;
    return static_cast<int>(list->GetItemData(list->GetCurSel()));
}

void ProfileDlg::Rename(int row) {
    if (DListBox* list = List(); list && row >= 0 && row < list->GetCount())
        list->EditItem(row);
}

void ProfileDlg::RowRenamed(int row) {
    DListBox* list = List();
    if (!list || row < 0 || row >= list->GetCount())
        return;
    const int id = static_cast<int>(list->GetItemData(row));
    const std::string text = list->GetItemText(row);
    auto entry = std::find_if(setup_.entries.begin(), setup_.entries.end(),
                              [id](const Entry& e) { return e.id == id; });
    // An empty name, or one the database refused, leaves the profile as it
    // was, and the row says so.
    if (text.empty() || !setup_.rename || !setup_.rename(id, text)) {
        if (entry != setup_.entries.end())
            list->SetItemText(row, entry->name);
        return;
    }
    if (entry != setup_.entries.end())
        entry->name = text;
    edited_ = true;
    editedId_ = id;
}

void ProfileDlg::Finish(std::vector<std::pair<int, int>> requests) {
    if (finished_)
        return;
    finished_ = true;
    for (const auto& [request, id] : requests)
        if (setup_.request)
            setup_.request(request, id);
    EndModal(1);
}

LRESULT ProfileDlg::OnMessage(int id, int code, WPARAM param, LPARAM /*extra*/) {
    if (finished_)
        return 0;
    if (id == kList) {
        DListBox* list = List();
        const int row = static_cast<int>(param);
        if (code == NOTIFY_KILLFOCUS) {
            RowRenamed(row);
            return 1;
        }
        if (code == NOTIFY_RCLICK) {
            Rename(row);
            return 1;
        }
        if (code == NOTIFY_CLICK && list && row >= 0 && row < list->GetCount()) {
            // Also for the current profile: the click writes it to the mouse again.
            Finish({{kSwitch, static_cast<int>(list->GetItemData(row))}});
            return 1;
        }
        return 0;
    }
    if (code == NOTIFY_CLICK && (id == kImport || id == kExport)) {
        const int selected = SelectedId();
        std::vector<std::pair<int, int>> requests;
        // A renamed profile is switched to first, so the file goes to or
        // comes from the profile the list shows as chosen.
        if (edited_)
            requests.emplace_back(kSwitch, selected);
        requests.emplace_back(id == kImport ? kImportFile : kExportFile, selected);
        Finish(std::move(requests));
        return 1;
    }
    return 0;
}

bool ProfileDlg::OnNcActivate(bool active) {
    if (active) {
        wasActive_ = true;
        return true;
    }
    if (wasActive_ && !finished_) {
        // The in-place field commits its text when it loses the focus, which
        // happens after the window's deactivation: look again once it has.
        Manager::Post([this] { Deactivated(); }, Lifeline());
    }
    return true;
}

void ProfileDlg::Deactivated() {
    if (finished_)
        return;
    std::vector<std::pair<int, int>> requests;
    if (edited_)
        requests.emplace_back(kSwitch, editedId_);
    Finish(std::move(requests));
}

void ProfileDlg::OnKeyDown(int key) {
    if (key == Qt::Key_F2) {
        if (const DListBox* list = List())
            Rename(list->GetCurSel());
    } else if (key == Qt::Key_Escape) {
        Deactivated();
    }
}

void ProfileDlg::OnClose() {
    // Closed from outside (the desktop): as a click elsewhere.
    Deactivated();
    MDialog::OnClose();
}

} // namespace korvanel
