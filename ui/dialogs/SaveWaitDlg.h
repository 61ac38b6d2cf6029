// The saving notice: a centred window with the logo, "saving" text and a
// running bar that hides two seconds after the last save.
#pragma once

#include "ui/skin/Controls.h"

namespace korvanel {

class SaveWaitDlg : public DUI::MDialog {
public:
    static constexpr DUI::UINT kHideTimer = 200;
    static constexpr DUI::UINT kShowTime = 2000;

    // Shows the notice owned by `owner`, creating the window on first use,
    // and restarts its two seconds. Nothing happens when `enabled` (the
    // model's saving-notice option) is false. Any thread.
    void Show(DUI::HWND owner, bool enabled = true);
    int GetCounter() const;

    void InitUI(const DUI::MRect& client) override;
    int OnInitDialog() override;
    void OnTimer(DUI::UINT id) override;
    DUI::LRESULT OnMessage(int id, int code, DUI::WPARAM param, DUI::LPARAM extra) override;

private:
    void Restart();
    int m_counter = 0; // GUI thread
    DUI::MProgress2* m_bar = nullptr;
};

} // namespace korvanel
