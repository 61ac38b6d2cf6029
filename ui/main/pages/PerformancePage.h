#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

#include "link/DpiCodec.h"
#include "link/ProfileSnapshot.h"
#include "performance/DpiStages.h"
#include "ui/main/pages/MainPage.h"
#include "ui/main/pages/SettingsServices.h"

namespace korvanel {

// The performance page (container 52): the DPI stages, the report rate,
// lift-off, sensor, response-time and sleep options. The page shows values
// and hands each edit to the page logic, which stores it and says what to
// queue; the optional groups follow the model.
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

    SettingsServices services;

    // The sensor code of the shown settings (any thread): its step rules what
    // a DPI value snaps to.
    int Sensor() const { return sensorCode_.load(); }

private:
    void Arrange();
    void ShowDpiGroup(const DpiGroupView& view);
    void ShowDpiEdit(const DpiEdit& edit, bool editText);
    void ShowSleep(std::optional<int> stored);
    void FillSleepItems();
    DUI::LRESULT OnStageControl(int code);
    DUI::LRESULT OnSlider(int code);
    DUI::LRESULT OnStageCount();
    DUI::LRESULT OnResetDpi();
    DUI::LRESULT OnReportRateReset();
    DUI::LRESULT OnReportRate();
    DUI::LRESULT OnResponseTime(int code);

    std::function<void()> openDesktopMouseSettings_;
    // The rate list is rebuilt item by item, by the worker's read and a
    // language change alike.
    std::mutex rebuild_;
    std::mutex dpiMutex_; // the stage list and its state: worker refreshes and handlers
    DpiGroupState dpiState_;
    std::atomic<int> sensorCode_{0};
    std::atomic<int> unlistedSleep_{-1}; // a stored sleep value no item carries
    std::array<DUI::MControl*, 3> sensorBoxes_{};
    int dpi_ = -1, rate_ = -1, lod_ = -1, sensor_ = -1, response_ = -1, sleep_ = -1, system_ = -1;
};

} // namespace korvanel
