#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "link/ProfileSnapshot.h"
#include "performance/LightingEdits.h"
#include "ui/main/pages/MainPage.h"
#include "ui/main/pages/SettingsServices.h"

namespace korvanel {

// The lighting page (container 54): the effect list, brightness and speed,
// the seven colour slots and the colour choice (presets, palette, fields).
// Each edit goes through the lighting logic, which stores the effect's row;
// the page then queues the light command.
class LightingPage : public MainPage {
public:
    using MainPage::MainPage;
    void Build() override;
    void Layout(const DUI::MRect& client, double s) override;
    // The profile's light rows, the active one selected with its brightness,
    // speed and colours. Any thread.
    void ShowRows(const ProfileSettings& settings);
    // The rows last shown, named again in the current language.
    void RefreshRowTexts();
    DUI::LRESULT OnNotify(int id, int code, DUI::WPARAM param, DUI::LPARAM extra) override;

    SettingsServices services;

private:
    void Fill(const std::vector<LightRecord>& rows);
    // Shows the groups the effect offers and places the page again, so a
    // group shown now gets its place (any thread).
    void ShowGroups(const LightGroups& groups);
    // Shows the row of `mode` from `rows` (under rowsMutex_).
    void ShowEffect(const std::vector<LightRecord>& rows, int mode);
    void ShowBrightness(int value);
    void ShowSpeed(int value);
    void ShowColourFields(Colour colour);
    // Reads the profile's rows again and shows the current effect.
    void Reload();
    void Apply(Colour colour);
    int SelectedSlot() const;
    DUI::LRESULT OnChannel(int id);

    std::mutex rowsMutex_; // the rows are rebuilt by the worker and a language change alike
    std::vector<LightRecord> rows_;
    std::atomic<int> mode_{-1}; // the effect shown
    std::mutex layoutMutex_;    // the groups' visibility and places: worker refreshes and layouts
    DUI::MRect client_{};
    double scale_ = 0; // 0: not laid out yet
    int settingsGroup_ = -1, brightnessGroup_ = -1, speedGroup_ = -1, slotGroup_ = -1, presetGroup_ = -1,
        colourGroup_ = -1;
};

} // namespace korvanel
