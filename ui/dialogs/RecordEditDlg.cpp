/*
 * Asks the user for one key. Run creates the dialog, centres it on the owner and runs it modally,
 * while capture_ stores each key pressed in the key field into key_ and shows its name there.
 * Capture starts when the dialog opens and again whenever the field regains the focus. It stops
 * when the field loses the focus, on close, and after the modal run ends. Only an OK result that
 * carries a non-zero key reaches the caller.
 */
#include "ui/dialogs/RecordEditDlg.h"

#include <QLineEdit>

#include "shell/Language.h"

namespace korvanel {

using namespace DUI;

std::optional<CapturedKey> RecordEditDlg::Run(MWindow& owner) {
    RecordEditDlg dlg;
    if (!dlg.Create(owner.GetSafeHwnd(), "RecordEditDlg", WS_POPUP, WS_EX_TOOLWINDOW, MRect{0, 0, 360, 150}))
        return std::nullopt;
    dlg.CenterWindow(owner.GetSafeHwnd());
    const int result = dlg.ShowModal(true);
    // The capture is stopped before DestroyWindow, because its callback writes into the key field
    // and must not run once the controls are gone.
    dlg.capture_.StopCapture();
    dlg.DestroyWindow();
    // A vk of 0 means no key was caught, so pressing OK before any key also yields nothing.
    if (result != 1 || dlg.key_.vk == 0)
        return std::nullopt;
    return dlg.key_;
}

void RecordEditDlg::InitUI(const MRect& client) {
    GetPaintManager().SetBackColor(0x1A1A1A, 0x969696);
    const int right = client.right, cx = client.Width() / 2;
    auto* title = Create<MText>(31, {cx - 100, 10, cx + 100, 40});
    title->SetTextAlign(DT_CENTER | DT_VCENTER);
    auto* close = Create<CImageButton>(kClose, {right - 35, 12, right - 16, 31});
    close->SetSkin("sysbtn_close.png", 4);
    close->SetToolTip(GetText(5));
    auto* label = Create<MText>(33, {20, 55, 110, 87}, GetText(103));
    label->SetTextAlign(DT_LEFT | DT_VCENTER);
    label->SetTextColor(0xFFFFFFFFu);
    auto* field = Create<MEdit>(kKeyField, {115, 55, right - 20, 87});
    field->SetSkin("img_edit.png", 4);
    field->SetMaxLength(10);
    field->SetHint(GetText(385));
    auto* ok = Create<MButton>(kOk, {cx - 60, 102, cx + 60, 136}, GetText(22));
    ok->SetSkin("img_button.png", 4);
}

int RecordEditDlg::OnInitDialog() {
    MDialog::OnInitDialog();
    // The key field has the focus from the start, so the capture runs.
    if (auto* field = dynamic_cast<MEdit*>(GetControl(kKeyField))) {
        SetFocusControl(field);
        if (QLineEdit* line = field->GetLineEdit())
            line->setFocus();
    }
    StartCapture();
    return 1;
}

void RecordEditDlg::StartCapture() {
    // Each key replaces the previous one, so the key returned is the last one pressed before OK.
    capture_.StartCapture(*this, kCaptureMacroRecording, [this](const RawKeyEvent& e) {
        key_ = {e.vk, e.name};
        if (MControl* field = GetControl(kKeyField))
            field->SetTitle(e.name);
    });
}

LRESULT RecordEditDlg::OnMessage(int id, int code, WPARAM, LPARAM) {
    if (id == kKeyField) {
        if (code == NOTIFY_SETFOCUS)
            StartCapture();
        else if (code == NOTIFY_KILLFOCUS)
            capture_.StopCapture();
        else
            return 0;
        return 1;
    }
    if (code != NOTIFY_CLICK)
        return 0;
    if (id == kOk)
        DoOK();
    else if (id == kClose)
        DoCancel();
    else
        return 0;
    return 1;
}

void RecordEditDlg::OnClose() {
    capture_.StopCapture();
    // DoCancel is called only while the modal run is active; Run then sees a result other than 1
    // and returns nothing.
    if (IsModalRunning())
        DoCancel();
}

} // namespace korvanel
