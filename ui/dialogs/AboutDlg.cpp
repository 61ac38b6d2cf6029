#include "ui/dialogs/AboutDlg.h"

#include "shell/Language.h"

namespace korvanel {

using namespace DUI;

std::string AboutDlg::FirmwareText(const std::string& label, int release) {
    // "%s: v%s.%s" with the first and the last two hexadecimal digits. The
    // digits between them of a four-digit number are not shown; numbers of
    // fewer than three digits are padded (0x5 reads 0.05) instead of taking
    // characters from before the text.
    std::string digits = ReleaseText(release);
    return label + ": v" + digits.substr(0, 1) + digits.substr(digits.size() - 3);
}

int AboutDlg::Run(HWND owner) {
    if (!Create(owner, "About Window", WS_POPUP, 0, MRect{0, 0, 500, 300}))
        return 0;
    CenterWindow();
    return ShowModal(true);
}

void AboutDlg::InitUI(const MRect& client) {
    GetPaintManager().SetBackColor(0x1A1A1A, 0x969696);
    int right = client.right, bottom = client.bottom, cx = client.Width() / 2;

    auto* close = Create<CImageButton>(30, {right - 40, 15, right - 21, 34});
    close->SetSkin("sysbtn_close.png", 4);
    close->SetToolTip(GetText(5));

    auto* logo = Create<MPicture>(32, {cx - 130, 80, cx + 130, 120});
    logo->SetSkin("logo.png", 1);

    std::string version = FirmwareText(GetText(16), m_release);
    for (auto [id, top, bottomY] : {std::tuple{34, 150, 185}, std::tuple{33, 185, 220}}) {
        auto* text = Create<MText>(id, {cx - 100, top, cx + 100, bottomY}, version);
        text->SetTextAlign(DT_CENTER | DT_VCENTER);
        text->SetTextColor(0xFF969696u);
    }

    auto* site = Create<MText>(35, {10, bottom - 40, right - 10, bottom - 5}, GetText(2));
    site->SetTextAlign(DT_CENTER | DT_VCENTER);
    site->SetTextColor(0xFF969696u);
}

int AboutDlg::OnInitDialog() {
    MDialog::OnInitDialog();
    // Enter and Escape both close the box, as its one button does.
    SetDialogKeys(30, 30);
    return 1;
}

LRESULT AboutDlg::OnMessage(int id, int code, WPARAM, LPARAM) {
    if (code != NOTIFY_CLICK)
        return 0;
    if (id == 30)
        DoOK();
    return 1;
}

void AboutDlg::OnClose() {
    if (IsModalRunning())
        DoCancel();
    DestroyWindow();
}

} // namespace korvanel
