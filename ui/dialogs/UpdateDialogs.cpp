/*
 * Drives the two update progress dialogs. Called off the GUI thread, each public call re-posts
 * itself there first. It then writes the label and bar through SetProgress, or shows a reason
 * through ShowFailure. UpdateProcessDlg sets failed_, which makes later progress a no-op, and
 * turns into a taller error panel with a Close button. Closing either dialog cancels a running
 * modal loop before destroying the window.
 */
#include "ui/dialogs/UpdateDialogs.h"

#include "shell/Language.h"

namespace korvanel {

using namespace DUI;

namespace {

constexpr int kTextClose = 5;
constexpr int kTextDownloading = 590;
constexpr int kTextWarning = 596;
constexpr ARGB kFailureColour = 0xFFFF6A5Au;

// Either control may be null or of another type; each is then skipped on its own, so the label
// still updates without a bar.
void SetProgress(MControl* label, MControl* bar, int percent, const std::string& text) {
    if (label)
        label->SetTitle(ProgressText(text, percent));
    if (auto* progress = dynamic_cast<MProgress*>(bar))
        progress->SetPos(percent);
}

void ShowFailure(MControl* label, const std::string& why) {
    // Only a text control takes the failure colour and message; any other control leaves the label
    // as it was.
    if (auto* text = dynamic_cast<MText*>(label)) {
        text->SetTextColor(kFailureColour);
        text->SetTitle(why);
    }
}

} // namespace

std::string ProgressText(const std::string& text, int percent) {
    // For example, text "x" and percent 40 give "x: 40%".
    return text + ": " + std::to_string(percent) + "%";
}

// ---------------------------------------------------------- UpdateProcessDlg

void UpdateProcessDlg::InitUI(const MRect& client) {
    LoadBKImage("img_area_content.png");
    SetBackMode(1, 16);
    auto* label = Create<MText>(kLabel, {10, 30, client.right - 20, 50});
    label->SetTextColor(0xFFFFFFFFu);
    auto* bar = Create<MProgress>(kBar, {10, 60, client.right - 20, 80});
    bar->SetMax(100);
    // The button is placed for the failed height, 140 to 174 when kFailedHeight is 190. It stays
    // hidden until Fail grows the window and shows it.
    auto* close = Create<MButton>(
        kClose, {client.right / 2 - 60, kFailedHeight - 50, client.right / 2 + 60, kFailedHeight - 16},
        GetText(kTextClose));
    close->SetSkin("img_button.png", 4);
    close->SetVisible(false);
}

int UpdateProcessDlg::OnInitDialog() {
    MDialog::OnInitDialog();
    SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    return 1;
}

void UpdateProcessDlg::Progress(int percent) {
    if (!Manager::IsGuiThread()) {
        Manager::RunOnGui([this, percent] { Progress(percent); }, Lifeline());
        return;
    }
    if (failed_)
        return;
    SetProgress(GetControl(kLabel), GetControl(kBar), percent, GetText(kTextDownloading));
}

void UpdateProcessDlg::Fail(const std::string& message, const std::string& detail) {
    if (!Manager::IsGuiThread()) {
        Manager::RunOnGui([this, message, detail] { Fail(message, detail); }, Lifeline());
        return;
    }
    // Set first, so any Progress call queued after this one returns without touching the label.
    failed_ = true;
    // Taller, so the whole message fits wrapped above the button.
    SetWindowPos(HWND_TOP, 0, 0, kWidth, kFailedHeight, SWP_NOMOVE | SWP_NOZORDER);
    // SWP_NOMOVE keeps the old top-left corner, so the window is centred again at its new size.
    CenterWindow();
    if (MControl* bar = GetControl(kBar))
        bar->SetVisible(false);
    if (auto* label = dynamic_cast<MText*>(GetControl(kLabel))) {
        // With kWidth 360 and kFailedHeight 190, the label spans 10 to 340 across and 16 to 130
        // down, ending above the Close button at 140.
        label->SetRect(10, 16, kWidth - 20, kFailedHeight - 60);
        label->SetTextAlign(DT_LEFT | DT_VCENTER | DT_WORDBREAK);
        label->SetToolTip(detail);
    }
    ShowFailure(GetControl(kLabel), message);
    if (MControl* close = GetControl(kClose))
        close->SetVisible(true);
    SetDialogKeys(kClose, kClose);
}

LRESULT UpdateProcessDlg::OnMessage(int id, int code, WPARAM, LPARAM) {
    if (id != kClose || code != NOTIFY_CLICK)
        return 0;
    // A click on Close takes the same path as a close request, so a modal run ends cancelled
    // before the window is destroyed.
    OnClose();
    return 1;
}

void UpdateProcessDlg::OnClose() {
    if (IsModalRunning())
        DoCancel();
    DestroyWindow();
}

// -------------------------------------------------------------- UpdateTipDlg

void UpdateTipDlg::InitUI(const MRect& client) {
    // The flash must run to its end: no key leaves this window.
    SetEscapeCloses(false);
    LoadBKImage("img_upgrade_bkg.png");
    SetBackMode(1, 16);
    auto* heading = Create<MText>(kHeading, {20, 10, client.right - 20, 60}, GetText(kTextWarning));
    heading->SetTextColor(0xFFC80A0Au);
    heading->SetTextAlign(DT_LEFT | DT_VCENTER | DT_WORDBREAK);
    auto* label = Create<MText>(kLabel, {20, 60, client.right - 20, 80}, "升级中");
    label->SetTextColor(0xFFFFFFFFu);
    auto* bar = Create<MProgress>(kBar, {20, 80, client.right - 20, 116});
    bar->SetMax(100);
}

void UpdateTipDlg::Progress(int percent, const std::string& text) {
    if (!Manager::IsGuiThread()) {
        Manager::RunOnGui([this, percent, text] { Progress(percent, text); }, Lifeline());
        return;
    }
    SetProgress(GetControl(kLabel), GetControl(kBar), percent, text);
}

void UpdateTipDlg::Fail(const std::string& why) {
    if (!Manager::IsGuiThread()) {
        Manager::RunOnGui([this, why] { Fail(why); }, Lifeline());
        return;
    }
    ShowFailure(GetControl(kLabel), why);
}

void UpdateTipDlg::Finish() {
    if (!Manager::IsGuiThread()) {
        Manager::RunOnGui([this] { Finish(); }, Lifeline());
        return;
    }
    // A modally run dialog ends with OK so its caller sees success; otherwise the window is simply
    // destroyed.
    if (IsModalRunning())
        DoOK();
    else
        DestroyWindow();
}

void UpdateTipDlg::OnClose() {
    if (IsModalRunning())
        DoCancel();
    DestroyWindow();
}

} // namespace korvanel
