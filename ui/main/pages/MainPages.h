// Every page of the main window, built in order and laid out together.
#pragma once

#include <vector>

#include "ui/main/pages/DeviceInfoPage.h"
#include "ui/main/pages/FramePage.h"
#include "ui/main/pages/KeyPage.h"
#include "ui/main/pages/LightingPage.h"
#include "ui/main/pages/MacroPage.h"
#include "ui/main/pages/PerformancePage.h"
#include "ui/main/pages/SettingsPage.h"

namespace korvanel {

class MainPages {
public:
    explicit MainPages(DeviceMainDlg& window);
    void Build();
    void Layout(const DUI::MRect& client, double s);
    void RefreshTexts();
    // Every page drops the calls queued into it (the window closes).
    void Retire();

    FramePage frame;
    SettingsPage settings;
    DeviceInfoPage info;
    KeyPage keys;
    PerformancePage performance;
    MacroPage macros;
    LightingPage lighting;

private:
    std::vector<MainPage*> all_;
};

} // namespace korvanel
