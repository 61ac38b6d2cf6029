#pragma once

#include <functional>
#include <string>

#include "ui/main/pages/MainPage.h"

namespace korvanel {

class DeviceMainDlg;

// The application settings page (container 56).
class SettingsPage : public MainPage {
public:
    explicit SettingsPage(DeviceMainDlg& window);
    void Build() override;
    DUI::LRESULT OnNotify(int id, int code, DUI::WPARAM param, DUI::LPARAM extra) override;
    // Fills the options from the stored values and the language box.
    void LoadOptions();

    // What the page asks of the frame; the composition wires them.
    std::function<void()> onBack;         // the back button
    std::function<void()> onFactoryReset; // the reset button asks its question
    std::function<std::string()> versionText;

protected:
    DUI::MPoint Origin(const DUI::MRect& client) const override;

private:
    void FillLanguageBox();
    DUI::MComboBox* language_ = nullptr;
    DUI::CCheckButton* login_ = nullptr;
    DUI::CCheckButton* minimized_ = nullptr;
    DUI::CRadioButton* hide_ = nullptr;
    DUI::CRadioButton* exit_ = nullptr;
    DeviceMainDlg& win_;
};

} // namespace korvanel
