// The flows over the in-process virtual mouse in virtual time: a model
// database with its four profiles in a temporary folder, a recording window
// with the flows' operations, and the connection in between. Tests call the
// flows directly on their own thread; waits advance the manual clock.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FakeWindow.h"
#include "link/MouseConnection.h"
#include "sim/VirtualBus.h"
#include "store/DeviceDatabase.h"

namespace korvanel::test {

class FakeMouseWindow final : public FakeWindowT<MouseWindowPort> {
public:
    int profile = 1;
    MouseModelFacts facts;

    int CurrentProfile() override { return profile; }
    void SetCurrentProfile(int p) override {
        profile = p;
        Log("profile " + std::to_string(p));
    }
    MouseModelFacts ModelFacts() override { return facts; }
    void RefreshProfileList() override { Log("refresh profiles"); }
    void RefreshKeyList() override { Log("refresh keys"); }
    void RefreshMacroPage() override { Log("refresh macros"); }
    void RefreshPerformancePage() override { Log("refresh performance"); }
    void RefreshLightingPage() override { Log("refresh lighting"); }
    void RefreshVersionLabels() override { Log("refresh versions"); }
    void RefreshDpiValues() override { Log("refresh dpi"); }
    void RefreshReportRatePage() override { Log("refresh rate"); }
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
    void ShowDpiStage(int index, int dpi, int position) override {
        Log("dpi stage " + std::to_string(index) + " " + std::to_string(dpi) + " at " +
            std::to_string(position));
    }
    void ShowDpiIndicator(int dpi) override { Log("indicator " + std::to_string(dpi)); }
    void SetWindowTitle(int text) override { Log("title " + std::to_string(text)); }
    void SelectPageTab(int index) override { Log("tab " + std::to_string(index)); }
    void ShowDevicePages(bool shown) override { Log(shown ? "pages shown" : "pages hidden"); }
    void ShowDeviceList(bool list) override { Log(list ? "device list" : "no-device panel"); }
};

class FlowTest : public ::testing::Test {
protected:
    FlowTest() : bus(clock), devices(bus, clock), connection(devices, window, queue, db) {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvanel-flows-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        CreateDatabase();
        window.saved = 1;
        window.facts.lighting = true;
        window.facts.lightEnable = {true, true, true, true, true, true};
        window.facts.defaultLight = 3;
        window.facts.deviceAttr = "k7w";
        window.facts.programFolder = std::string(KORVANEL_BIN_DIR) + "/";
    }
    ~FlowTest() override {
        db.Close();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    void CreateDatabase() {
        std::filesystem::create_directories(root + "/db");
        ASSERT_TRUE(db.OpenForModel(root + "/", "k7w"));
        for (int p = 1; p <= 4; ++p)
            ASSERT_EQ(db.InsertProfile("Profile " + std::to_string(p), ""), p);
    }

    // Discovery and the read of task code 1, on the test thread.
    void Connect(sim::Connection via) {
        ASSERT_TRUE(bus.Plug(1, via));
        connection.InitialDiscovery();
        connection.RefreshAndReadConfiguration(true);
    }

    std::string Value(const std::string& key, int profile = 1) {
        std::string v;
        db.SelectConfigValue(profile, key, v);
        return v;
    }
    void Set(const std::string& key, int value, int profile = 1) {
        db.UpdateConfigValue(profile, key, std::to_string(value));
    }

    // Command codes the mouse received since the last call.
    std::vector<int> Commands() {
        std::vector<int> codes;
        for (const auto& f : bus.ReceivedFrames(1))
            codes.push_back(f.data.size() > 1 ? f.data[1] : -1);
        bus.ClearReceivedFrames(1);
        return codes;
    }
    sim::FirmwareState Firmware() { return bus.GetFirmwareState(1).value_or(sim::FirmwareState{}); }

    std::string root;
    ManualClock clock;
    sim::VirtualBus bus;
    DeviceManager devices;
    FakeMouseWindow window;
    TaskQueue queue;
    DeviceDatabase db;
    MouseConnection connection;
};

} // namespace korvanel::test
