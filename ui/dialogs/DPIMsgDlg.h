// The on-screen DPI indicator: a small always-on-top window in the
// bottom-right corner of the work area that shows a new DPI value for two
// seconds.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "ui/skin/Controls.h"

namespace korvanel {

class DPIMsgDlg : public DUI::MDialog {
public:
    static constexpr DUI::UINT kHideTimer = 100;
    static constexpr DUI::UINT kShowTime = 2000;

    ~DPIMsgDlg() override;
    // Shows `value` and (re)starts the two seconds. Any thread: the worker
    // calls it when the mouse reports a DPI change; the window itself is
    // moved and shown on the window thread.
    void Show(int value);
    int GetValue() const;
    std::string GetValueText() const;

    void InitUI(const DUI::MRect& client) override;
    int OnInitDialog() override;
    void OnTimer(DUI::UINT id) override;
    DUI::LRESULT OnMessage(int id, int code, DUI::WPARAM param, DUI::LPARAM extra) override;
    void OnClose() override;

private:
    void MoveToCorner();
    void ShowOnGui();
    // Queued window-thread work does nothing once the dialog is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    mutable std::mutex m_mutex;
    int m_value = 1600;
    std::string m_text = "1600";
    DUI::MText* m_valueText = nullptr;
    DUI::MProgress* m_bar = nullptr;
};

} // namespace korvanel
