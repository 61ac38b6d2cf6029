// A recording main window with the flows' operations (page refreshes,
// battery, DPI, title and views), each call logged as a short text line.
#pragma once

#include <string>

#include "FakeWindow.h"
#include "link/MouseWindowPort.h"

namespace korvanel::test {

// Every override except ModelFacts does nothing but write one line through Log, so a test can
// check the calls a flow made by the text they left.
class FakeMouseWindow final : public FakeWindowT<MouseWindowPort> {
public:
    // ModelFacts returns this by value on each call, so a test can change a field between calls
    // and the next call sees it.
    MouseModelFacts facts;

    // Shows the K7 Wireless as the chosen model: its description file in
    // `programFolder` (so the connection opens its profiles) and its six
    // light effects.
    void ChooseK7(const std::string& programFolder) {
        saved = 1;
        facts.lighting = true;
        // Six flags, all true, so each of the six light effects is enabled.
        facts.lightEnable = {true, true, true, true, true, true};
        facts.defaultLight = 3;
        facts.deviceAttr = "k7w";
        facts.programFolder = programFolder;
    }

    // This is the only override that returns data rather than logging.
    MouseModelFacts ModelFacts() override { return facts; }
    void RefreshProfileList() override { Log("refresh profiles"); }
    void ShowProfileName(const std::string& name) override { Log("profile name " + name); }
    void RefreshKeyList() override { Log("refresh keys"); }
    void RefreshMacroPage() override { Log("refresh macros"); }
    // Only the profile number is logged, so a test can tell which profile was shown but not its
    // values.
    void RefreshPerformancePage(const ProfileSettings& s) override {
        Log("refresh performance " + std::to_string(s.profile));
    }
    // Only the number of light rows is logged, not what the rows hold.
    void RefreshLightingPage(const ProfileSettings& s) override {
        Log("refresh lighting " + std::to_string(s.lightRows.size()));
    }
    void RefreshVersionLabels() override { Log("refresh versions"); }
    // Logs the count and then the index; for example, dpiCount 4 and dpiIndex 1 give "refresh dpi
    // 4 1".
    void RefreshDpiValues(const ProfileSettings& s) override {
        Log("refresh dpi " + std::to_string(s.dpiCount) + " " + std::to_string(s.dpiIndex));
    }
    void RefreshReportRatePage(const ProfileSettings& s) override {
        Log("refresh rate " + std::to_string(s.reportRate));
    }
    // The two battery lines order their numbers differently: this one logs level and then
    // charging, while SetDeviceBattery logs type, charging and then level.
    void SetBatteryInfo(int level, int charging) override {
        Log("battery " + std::to_string(level) + " " + std::to_string(charging));
    }
    void SetDeviceBattery(int type, int charging, int level) override {
        Log("entry battery " + std::to_string(type) + " " + std::to_string(charging) + " " +
            std::to_string(level));
    }
    void SetDpiRange(const SensorDpiRange& r) override { Log("dpi range " + r.minText + " " + r.maxText); }
    void ShowReceiverVersion(const std::string& v) override { Log("receiver version " + v); }
    void ShowDpiCount(int count) override { Log("dpi count " + std::to_string(count)); }
    // For example, ShowDpiStage(2, 1600, 40) logs "dpi stage 2 1600 at 40".
    void ShowDpiStage(int index, int dpi, int position) override {
        Log("dpi stage " + std::to_string(index) + " " + std::to_string(dpi) + " at " +
            std::to_string(position));
    }
    void ShowDpiIndicator(int dpi) override { Log("indicator " + std::to_string(dpi)); }
    // The title arrives as an int, so the line holds that number, not any text.
    void SetWindowTitle(int text) override { Log("title " + std::to_string(text)); }
    void SelectPageTab(int index) override { Log("tab " + std::to_string(index)); }
    void ShowDevicePages(bool shown) override { Log(shown ? "pages shown" : "pages hidden"); }
    void ShowDeviceList(bool list) override { Log(list ? "device list" : "no-device panel"); }
    void ShowSettingsPending() override { Log("settings pending"); }
};

} // namespace korvanel::test
