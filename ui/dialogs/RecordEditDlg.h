// The key dialog of the macro page's insert menu: one edit that catches the
// next key pressed while it has the focus (modifiers and the Windows keys
// included), OK and a close button.
#pragma once

#include <optional>
#include <string>

#include "ui/skin/Controls.h"
#include "ui/skin/KeyCapture.h"

namespace korvanel {

struct CapturedKey {
    int vk = 0;
    std::string name;
};

class RecordEditDlg : public DUI::MDialog {
public:
    static constexpr int kKeyField = 34;
    static constexpr int kOk = 35;
    static constexpr int kClose = 32;

    // Runs the dialog modally, centred on `owner`; the key caught when it
    // closed with OK, nothing when it was closed otherwise or caught none.
    // GUI thread.
    static std::optional<CapturedKey> Run(DUI::MWindow& owner);

    void InitUI(const DUI::MRect& client) override;
    int OnInitDialog() override;
    DUI::LRESULT OnMessage(int id, int code, DUI::WPARAM param, DUI::LPARAM extra) override;
    void OnClose() override;

private:
    void StartCapture();
    CapturedKey key_;
    DUI::KeyCapture capture_;
};

} // namespace korvanel
