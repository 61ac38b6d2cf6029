// What the configuration read, the settings commands and the notifications
// do to the main window, beyond discovery's DeviceWindowPort. Every
// operation has a do-nothing default, so a front end without pages (the
// command line, the tests) implements only what it shows. Calls come from
// the worker thread.
#pragma once

#include <array>
#include <string>

#include "link/DeviceWindowPort.h"
#include "link/DpiCodec.h"
#include "link/ProfileSnapshot.h"

namespace korvanel {

// What the flows need to know of the selected model's description.
struct MouseModelFacts {
    bool lighting = false;
    std::array<bool, 6> lightEnable{}; // light_1 .. light_6
    int defaultLight = 0;
    std::string deviceAttr;    // the description file's key
    std::string programFolder; // where device/<attr>.xml lives
};

// The pages a flow refreshes; the flows name them in one call.
enum PageRefresh : unsigned {
    kRefreshProfiles = 1u << 0,
    kRefreshKeys = 1u << 1,
    kRefreshMacros = 1u << 2,
    kRefreshPerformance = 1u << 3, // DPI, report rate, sensor, lift-off, sleep
    kRefreshLighting = 1u << 4,    // only for models with lighting
    kRefreshVersions = 1u << 5,
    kRefreshDpiValues = 1u << 6,
    kRefreshReportRate = 1u << 7,
};

class MouseWindowPort : public DeviceWindowPort {
public:
    virtual MouseModelFacts ModelFacts() = 0;
    // A port without pages (the command line) is handed empty settings, so
    // the profile is not read for it at every refresh.
    virtual bool ShowsPages() { return true; }

    // Page refreshes (see PageRefresh). The pages that show settings get
    // them read once per refresh, lighting rows included for the lighting
    // page (called only for models with lighting).
    virtual void RefreshProfileList() {}
    // The current profile's display name, for the profile button.
    virtual void ShowProfileName(const std::string& /*name*/) {}
    virtual void RefreshKeyList() {}
    virtual void RefreshMacroPage() {}
    virtual void RefreshPerformancePage(const ProfileSettings& /*settings*/) {}
    virtual void RefreshLightingPage(const ProfileSettings& /*settings*/) {}
    virtual void RefreshVersionLabels() {}
    virtual void RefreshDpiValues(const ProfileSettings& /*settings*/) {}
    virtual void RefreshReportRatePage(const ProfileSettings& /*settings*/) {}

    // The battery indicator and the device-list entry of a model.
    virtual void SetBatteryInfo(int /*level*/, int /*charging*/) {}
    virtual void SetDeviceBattery(int /*deviceType*/, int /*charging*/, int /*level*/) {}
    // The DPI slider's steps, mode and end texts for the mouse's sensor.
    virtual void SetDpiRange(const SensorDpiRange& /*range*/) {}
    // The receiver's version as shown ("1.23"); the firmware status label
    // beside it goes back to its neutral text.
    virtual void ShowReceiverVersion(const std::string& /*shortVersion*/) {}

    // A DPI change made on the mouse: the stage-count choice (the DPI values
    // follow as a refresh), or the selected stage with its DPI and slider
    // position.
    virtual void ShowDpiCount(int /*count*/) {}
    virtual void ShowDpiStage(int /*index*/, int /*dpi*/, int /*sliderPosition*/) {}
    // The on-screen DPI indicator, when it exists and the model enables it.
    virtual void ShowDpiIndicator(int /*dpi*/) {}

    // The connected and disconnected views.
    virtual void SetWindowTitle(int /*languageText*/) {}
    virtual void SelectPageTab(int /*index*/) {}
    virtual void ShowDevicePages(bool /*shown*/) {}
    // true: the device list; false: the no-device panel.
    virtual void ShowDeviceList(bool /*deviceList*/) {}
    // A change could not reach the mouse (asleep or out of range): it is
    // stored and goes out when the mouse wakes.
    virtual void ShowSettingsPending() {}
};

} // namespace korvanel
