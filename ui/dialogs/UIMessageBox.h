// The skinned message box: a title, a message and one button (mode 0) or
// two (mode 4). The modal run returns 1 for the first button, 2 for the
// second or a close.
#pragma once

#include <string>

#include "ui/skin/Controls.h"

namespace korvanel {

class CUIMessageBox : public DUI::MDialog {
public:
    static constexpr int kModeOk = 0;
    static constexpr int kModeOkCancel = 4;

    CUIMessageBox(std::string title, std::string message, int mode);

    void InitUI(const DUI::MRect& client) override;
    int OnInitDialog() override;
    DUI::LRESULT OnMessage(int id, int code, DUI::WPARAM param, DUI::LPARAM extra) override;

private:
    std::string m_title;
    std::string m_message;
    int m_mode;
};

// Creates the box owned by `owner`, centres it on the screen, runs it
// modally and returns the result (1 or 2). GUI thread.
int ShowMessageBox(const std::string& message, DUI::HWND owner, const std::string& title, int mode);

} // namespace korvanel
