/*
 * Builds and runs the skinned box. The constructor keeps the title, message and mode. InitUI lays
 * out the texts and the buttons for the mode, and OnInitDialog keeps the box topmost and binds
 * Enter and Escape. A click on button 33 ends the modal run through DoOK, and a click on 34
 * through DoCancel. ShowMessageBox folds the run's result to 1 or 2.
 */
#include "ui/dialogs/UIMessageBox.h"

#include "shell/Language.h"

namespace korvanel {

using namespace DUI;

CUIMessageBox::CUIMessageBox(std::string title, std::string message, int mode)
    : m_title(std::move(title)), m_message(std::move(message)), m_mode(mode) {}

void CUIMessageBox::InitUI(const MRect& client) {
    int right = client.right, bottom = client.bottom, c = client.Width() / 2;
    auto* title = Create<MText>(31, {20, 15, right - 20, 45}, m_title);
    title->SetFont("", 16);
    title->SetTextAlign(DT_CENTER | DT_VCENTER);
    title->SetTextColor(0xFFFFFFFFu);

    auto* message = Create<MText>(32, {20, 50, right - 20, bottom - 50}, m_message);
    message->SetFont("", 16);
    message->SetTextAlign(DT_CENTER | DT_VCENTER | DT_WORDBREAK);
    message->SetTextColor(0xFFFFFFFFu);

    auto button = [&](int id, const MRect& rect, int text) {
        auto* b = Create<MButton>(id, rect, GetText(text));
        b->SetSkin("img_button.png", 4);
        b->SetFont("", 16);
    };
    // For example, with a client 430 wide, mode 0 gets one button from 60 to 370. Mode 4 gets two
    // 100-wide buttons 20 units either side of the centre 215, at 95 to 195 and 235 to 335.
    if (m_mode == kModeOk) {
        button(33, {60, bottom - 50, right - 60, bottom - 14}, 20);
    } else if (m_mode == kModeOkCancel) {
        button(33, {c - 120, bottom - 50, c - 20, bottom - 14}, 23);
        button(34, {c + 20, bottom - 50, c + 120, bottom - 14}, 25);
    }
}

int CUIMessageBox::OnInitDialog() {
    MDialog::OnInitDialog();
    // Topmost, so the box stays above every normal window, including its owner.
    SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // Enter is the first button; Escape the second, or the only one.
    if (m_mode == kModeOkCancel)
        SetDialogKeys(33, 34);
    else if (m_mode == kModeOk)
        SetDialogKeys(33, 33);
    return 1;
}

LRESULT CUIMessageBox::OnMessage(int id, int code, WPARAM, LPARAM) {
    if (code != NOTIFY_CLICK)
        return 0;
    if (id == 33)
        DoOK();
    else if (id == 34)
        DoCancel();
    else
        return 0;
    return 1;
}

int ShowMessageBox(const std::string& message, HWND owner, const std::string& title, int mode) {
    CUIMessageBox box(title, message, mode);
    box.LoadBKImage("bk_prompt.png");
    box.SetBackMode(1, 30);
    if (!box.Create(owner, "MessageBox", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_LAYERED, MRect{0, 0, 430, 230}))
        return 2;
    box.CenterWindow();
    int result = box.ShowModal(true);
    box.DestroyWindow();
    // A box closed any other way than its first button did not confirm.
    return result == 1 ? 1 : 2;
}

} // namespace korvanel
