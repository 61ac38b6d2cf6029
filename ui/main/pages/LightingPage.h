#pragma once

#include <mutex>
#include <vector>

#include "link/ProfileSnapshot.h"
#include "ui/main/pages/MainPage.h"

namespace korvanel {

// The lighting page (container 54); behaviour comes with the lighting feature.
class LightingPage : public MainPage {
public:
    using MainPage::MainPage;
    void Build() override;
    // The profile's light rows, the active one selected with its brightness,
    // speed and colours. Any thread.
    void ShowRows(const ProfileSettings& settings);
    // The rows last shown, named again in the current language.
    void RefreshRowTexts();

private:
    void Fill(const std::vector<LightRecord>& rows);
    std::mutex rowsMutex_; // the rows are rebuilt by the worker and a language change alike
    std::vector<LightRecord> rows_;
};

} // namespace korvanel
