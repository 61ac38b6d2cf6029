/*
 * Shows a DPI value in a small window that hides itself after a while. Show may be called from any
 * thread: it stores the number and its text under the mutex, then queues ShowOnGui for the window
 * thread with the `m_alive` flag. ShowOnGui reads both values back under the lock, updates the
 * controls, moves the window to the corner, shows it and restarts the hide timer. OnTimer hides
 * the window when that timer fires, and the close button also only hides it, so the same dialog
 * serves the next Show. The destructor clears the shared flag so that work queued for a destroyed
 * dialog is skipped.
 */
#include "ui/dialogs/DPIMsgDlg.h"

#include "shell/Language.h"

namespace korvanel {

using namespace DUI;

void DPIMsgDlg::InitUI(const MRect& client) {
    int right = client.right;
    auto* close = Create<CImageButton>(30, {right - 36, 10, right - 6, 40});
    close->SetSkin("sysbtn_close.png", 4);
    close->SetToolTip(GetText(5));

    // Kept as members so ShowOnGui can update them later; they stay null until InitUI has run,
    // which is why ShowOnGui checks them.
    m_valueText = Create<MText>(31, {10, 30, 170, 80}, GetValueText());
    m_valueText->SetFont("", 36, true);
    m_valueText->SetTextColor(Manager::m_select_color);
    m_valueText->SetTextAlign(DT_CENTER | DT_VCENTER);

    auto* unit = Create<MText>(32, {170, 50, 310, 80}, "DPI");
    unit->SetFont("", 20);
    unit->SetTextColor(0xFFC8C8C8u);

    m_bar = Create<MProgress>(33, {10, 80, right - 20, 100});
    // The bar runs from 0 to 16000, so a value of 8000 fills half of it.
    m_bar->SetMax(16000);
    m_bar->SetPos(GetValue());
}

int DPIMsgDlg::OnInitDialog() {
    MDialog::OnInitDialog();
    SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    MoveToCorner();
    return 1;
}

DPIMsgDlg::~DPIMsgDlg() {
    *m_alive = false;
}

void DPIMsgDlg::MoveToCorner() {
    // Window thread only: the screen is asked where it is.
    MRect work = GetWorkArea();
    // The window is 300 by 130 pixels and sits 2 pixels in from the right and bottom edges of the
    // work area: left = right - 302, right = right - 2.
    MoveWindow(MRect{work.right - 302, work.bottom - 132, work.right - 2, work.bottom - 2});
}

void DPIMsgDlg::Show(int value) {
    // The text is built before the lock is taken, so the lock is held only for the two
    // assignments.
    const std::string text = std::to_string(value);
    {
        std::lock_guard lock(m_mutex);
        m_value = value;
        m_text = text;
    }
    // `m_alive` goes with the queued call so it can be skipped once the destructor has cleared the
    // flag.
    Manager::RunOnGui([this] { ShowOnGui(); }, m_alive);
}

void DPIMsgDlg::ShowOnGui() {
    const int value = GetValue();
    if (m_valueText)
        m_valueText->SetTitle(GetValueText());
    if (m_bar)
        m_bar->SetPos(value);
    MoveToCorner();
    ShowWindow(SW_SHOW);
    // Setting the timer again restarts the two seconds.
    SetTimer(kHideTimer, kShowTime);
    InvalidateRect();
}

int DPIMsgDlg::GetValue() const {
    std::lock_guard lock(m_mutex);
    return m_value;
}

std::string DPIMsgDlg::GetValueText() const {
    std::lock_guard lock(m_mutex);
    return m_text;
}

void DPIMsgDlg::OnTimer(UINT id) {
    if (id != kHideTimer)
        return;
    // The timer is killed before hiding so it fires only once for each Show.
    KillTimer(kHideTimer);
    ShowWindow(SW_HIDE);
}

LRESULT DPIMsgDlg::OnMessage(int id, int code, WPARAM, LPARAM) {
    if (code != NOTIFY_CLICK)
        return 0;
    // The close button only hides the window; the dialog stays alive for the next Show.
    if (id == 30)
        ShowWindow(SW_HIDE);
    return 1;
}

void DPIMsgDlg::OnClose() {
    DestroyWindow();
}

} // namespace korvanel
