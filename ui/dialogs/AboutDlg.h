// The about box: logo, the mouse firmware version and the web-site text.
#pragma once

#include <string>

#include "ui/skin/Controls.h"

namespace korvanel {

class AboutDlg : public DUI::MDialog {
public:
    // `release` is the release number of the first wired interface (0 when
    // none is present).
    explicit AboutDlg(int release) : m_release(release) {}

    // "<label>: v<first hex digit>.<last two hex digits>"; 0x105 gives
    // "<label>: v1.05".
    static std::string FirmwareText(const std::string& label, int release);

    // Creates the box owned by `owner`, centred, and runs it modally. GUI
    // thread.
    int Run(DUI::HWND owner);

    void InitUI(const DUI::MRect& client) override;
    int OnInitDialog() override;
    DUI::LRESULT OnMessage(int id, int code, DUI::WPARAM param, DUI::LPARAM extra) override;
    void OnClose() override;

private:
    int m_release;
};

} // namespace korvanel
