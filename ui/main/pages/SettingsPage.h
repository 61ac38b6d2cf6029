#pragma once

#include <functional>
#include <string>

#include "ui/main/pages/MainPage.h"

namespace korvanel {

class SettingsStore;
struct SoftwareInfo;

// The application settings page (container 56).
class SettingsPage : public MainPage {
public:
    SettingsPage(DUI::MWindow& host, SettingsStore& settings) : MainPage(host), settings_(settings) {}
    void Build() override;
    DUI::LRESULT OnNotify(int id, int code, DUI::WPARAM param, DUI::LPARAM extra) override;
    // Fills the options from the stored values and the language box.
    void LoadOptions();

    // What the page asks of the frame; the composition wires them.
    std::function<void()> onBack;         // the back button
    std::function<void()> onFactoryReset; // the reset button asks its question
    std::function<std::string()> versionText;
    std::function<void()> onCheckUpdates;            // the update button
    std::function<void(int lcid)> onLanguage;        // a language chosen in the box
    std::function<std::string()> executablePath;     // for the login start entry
    std::function<void(const std::string&)> openUrl; // the site, feedback and help links
    std::function<SoftwareInfo()> links;             // where those links go

protected:
    DUI::MPoint Origin(const DUI::MRect& client) const override;

private:
    void FillLanguageBox();
    DUI::MComboBox* language_ = nullptr;
    DUI::CCheckButton* login_ = nullptr;
    DUI::CCheckButton* minimized_ = nullptr;
    DUI::CRadioButton* hide_ = nullptr;
    DUI::CRadioButton* exit_ = nullptr;
    SettingsStore& settings_;
};

} // namespace korvanel
