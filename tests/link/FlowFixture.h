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

#include "FakeMouseWindow.h"
#include "link/MouseConnection.h"
#include "sim/VirtualBus.h"
#include "store/DeviceDatabase.h"

namespace korvanel::test {

class FlowTest : public ::testing::Test {
protected:
    FlowTest() : bus(clock), devices(bus, clock), connection(devices, window, queue, db) {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvanel-flows-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        CreateDatabase();
        window.ChooseK7(std::string(KORVANEL_BIN_DIR) + "/");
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
