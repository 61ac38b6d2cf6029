/*
 * A pop-up with the logo, the saving text and a running bar. Show moves itself to the GUI thread
 * and creates the 500 by 200 window on first use; later calls only restart it. Restart rewinds the
 * bar and re-arms the animation and hide timers. When the hide timer fires, the window hides and
 * the animation stops until the next Show.
 */
#include "ui/dialogs/SaveWaitDlg.h"

#include "shell/Language.h"

namespace korvanel {

using namespace DUI;

namespace {
// The bar moves every animation tick; a frame is the finest step worth
// drawing.
constexpr UINT kAnimationPeriod = 16;
} // namespace

void SaveWaitDlg::InitUI(const MRect& client) {
    // The logo is created at zero size and then resized to the loaded image's size.
    auto* logo = Create<MPicture>(31, {10, 10, 10, 10});
    logo->SetSkin("logo.png", 1);
    MSize size = logo->GetImageSize();
    logo->SetRect(10, 10, 10 + size.cx, 10 + size.cy);

    auto* text = Create<MText>(32, {10, 100, client.right - 10, 130}, GetText(630));
    text->SetFont("", 20);
    text->SetTextAlign(DT_CENTER | DT_VCENTER);

    m_bar = Create<MProgress2>(33, {10, 130, client.right - 20, 150});
}

int SaveWaitDlg::OnInitDialog() {
    MDialog::OnInitDialog();
    SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    SetTimer(kHideTimer, kShowTime);
    SetMTimer(kAnimationPeriod);
    return 1;
}

void SaveWaitDlg::Show(HWND owner, bool enabled) {
    if (!enabled)
        return;
    if (!Manager::IsGuiThread()) {
        // The call is queued with enabled already checked, so the GUI-thread call passes true.
        Manager::RunOnGui([this, owner] { Show(owner, true); }, Lifeline());
        return;
    }
    if (!IsCreated()) {
        Create(owner, "SaveWaitDlg", WS_POPUP, WS_EX_TOOLWINDOW, MRect{0, 0, 500, 200});
        CenterWindow();
        ShowWindow(SW_SHOW);
    }
    Restart();
}

void SaveWaitDlg::Restart() {
    m_counter = 0;
    if (m_bar) {
        m_bar->SetPos(0);
        m_bar->SetRun(true, -1);
    }
    SetMTimer(kAnimationPeriod);
    // Re-arming restarts the full two seconds, so saves in a row keep the window up.
    SetTimer(kHideTimer, kShowTime);
    ShowWindow(SW_SHOW);
}

int SaveWaitDlg::GetCounter() const {
    return m_counter;
}

void SaveWaitDlg::OnTimer(UINT id) {
    if (id != kHideTimer)
        return;
    KillTimer(kHideTimer);
    ShowWindow(SW_HIDE);
    // Nothing to animate while hidden.
    SetMTimer(0);
    if (m_bar)
        m_bar->SetRun(false, -1);
}

LRESULT SaveWaitDlg::OnMessage(int, int code, WPARAM, LPARAM) {
    // Clicks are swallowed and nothing else is handled, so no control click acts on this window.
    return code == NOTIFY_CLICK ? 1 : 0;
}

} // namespace korvanel
