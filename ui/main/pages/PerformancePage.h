#pragma once

#include <functional>
#include <mutex>

#include "link/DpiCodec.h"
#include "link/ProfileSnapshot.h"
#include "ui/main/pages/MainPage.h"

namespace korvanel {

// The performance page (container 52). The DPI and report-rate behaviour
// comes with those features; the optional groups follow the model.
class PerformancePage : public MainPage {
public:
    // `openDesktopMouseSettings` runs for the button that opens the desktop's
    // own mouse settings.
    PerformancePage(DUI::MWindow& host, std::function<void()> openDesktopMouseSettings)
        : MainPage(host), openDesktopMouseSettings_(std::move(openDesktopMouseSettings)) {}
    void Build() override;
    void Layout(const DUI::MRect& client, double s) override;

    // The profile's values (from the worker or the window thread): the whole
    // page, or only its DPI group or its report rates.
    void ShowSettings(const ProfileSettings& settings);
    void ShowDpiValues(const ProfileSettings& settings);
    void ShowReportRates(const ProfileSettings& settings);
    // The DPI slider's steps, mode and end texts for the mouse's sensor.
    void SetDpiRange(const SensorDpiRange& range);
    // A change made with the mouse's DPI button.
    void ShowDpiCount(int count);
    void ShowDpiStage(int index, int dpi, int sliderPosition);

    // Shows the lift-off, sensor and response-time groups as the model says.
    void SetOptionalGroups(bool liftOff, bool sensor, bool responseTime);
    bool GroupShown(int firstId) const;
    DUI::LRESULT OnNotify(int id, int code, DUI::WPARAM param, DUI::LPARAM extra) override;

private:
    void Arrange();
    std::function<void()> openDesktopMouseSettings_;
    // The rate list is rebuilt item by item, by the worker's read and a
    // language change alike.
    std::mutex rebuild_;
    int dpi_ = -1, rate_ = -1, lod_ = -1, sensor_ = -1, response_ = -1, sleep_ = -1, system_ = -1;
};

} // namespace korvanel
