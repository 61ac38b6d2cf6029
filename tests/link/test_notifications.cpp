// Arrival and removal notifications turned into task codes.
#include <gtest/gtest.h>

#include "FakeHid.h"
#include "FakeWindow.h"
#include "link/DeviceConnection.h"

namespace korvanel {
namespace {

std::vector<int> Drain(TaskQueue& q) {
    std::vector<int> codes;
    while (auto c = q.TryPop())
        codes.push_back(*c);
    return codes;
}

class Notifications : public ::testing::Test {
protected:
    Notifications() : bus(clock), devices(bus, clock), connection(devices, window, queue) {
        test::RegisterCatalogue(devices);
        test::AddMouse(bus, 0x0001, "K7W1"); // paths /dev/hidraw0 to 2
        test::AddMouse(bus, 0x0004, "K3C1"); // paths /dev/hidraw3 to 5
    }

    ManualClock clock;
    test::FakeBackend bus;
    DeviceManager devices;
    test::FakeWindow window;
    TaskQueue queue;
    DeviceConnection connection;
};

TEST_F(Notifications, ArrivalOfACommandInterfaceQueuesDiscovery) {
    struct Case {
        const char* name;
        std::vector<int> codes;
    };
    const Case cases[] = {
        // Named by interface number, as the virtual server does.
        {R"(\\?\HID#VID_1209&PID_0004&MI_01#7&1)", {kTaskDeviceArrival}},
        {R"(\\?\hid#vid_1209&pid_0004&mi_01#7&1)", {kTaskDeviceArrival}}, // case does not matter
        {R"(\\?\HID#VID_1209&PID_0004&MI_00#7&1)", {}}, // mouse input: not a command collection
        {R"(\\?\HID#VID_1209&PID_0004&MI_02#7&1)", {}}, // firmware interface
        // Product id below 0x1000: the pattern always carries four digits.
        {R"(\\?\HID#VID_1209&PID_0001&MI_01#7&1)", {kTaskDeviceArrival}},
        {R"(\\?\HID#VID_1209&PID_1&MI_01#7&1)", {}},
        // Named by device node, as the udev monitor does: the path decides
        // even when the interface number would say otherwise.
        {"HID#VID_1209&PID_0004&MI_00#/DEV/HIDRAW4", {kTaskDeviceArrival}},
        {"HID#VID_1209&PID_0004&MI_01#/DEV/HIDRAW3", {}},
        {R"(\\?\HID#VID_1209&PID_0099&MI_01#7&1)", {}}, // not in the catalogue
        {"", {}},
    };
    for (const auto& c : cases) {
        connection.OnDeviceChange({true, c.name});
        EXPECT_EQ(Drain(queue), c.codes) << c.name;
    }
}

TEST_F(Notifications, RemovalOfTheFirmwareInterfaceQueuesARefresh) {
    const std::pair<const char*, bool> cases[] = {
        {R"(\\?\HID#VID_1209&PID_0004&MI_02#7&1)", true},  {R"(\\?\hid#vid_1209&pid_0001&mi_02#7&1)", true},
        {R"(\\?\HID#VID_1209&PID_0004&MI_00#7&1)", false}, {R"(\\?\HID#VID_1209&PID_0004&MI_01#7&1)", false},
        {R"(\\?\HID#VID_1209&PID_0099&MI_02#7&1)", false},
    };
    connection.SetDevicePresent(true);
    for (auto [name, queued] : cases) {
        connection.OnDeviceChange({false, name});
        EXPECT_EQ(Drain(queue), queued ? std::vector<int>{kTaskDeviceRemoval} : std::vector<int>{}) << name;
    }
    // Without a device shown there is nothing to refresh.
    connection.SetDevicePresent(false);
    connection.OnDeviceChange({false, R"(\\?\HID#VID_1209&PID_0004&MI_02#7&1)"});
    EXPECT_TRUE(queue.Empty());
}

TEST_F(Notifications, OnlyTheFirstMatchingIdentityIsTried) {
    // A catalogue whose first identity matching the name has no command
    // interface on the bus: the second, which would, is not looked at.
    devices.ClearSupportedModels();
    devices.AddSupportedModel(0x1209, 0x0099, "", 9, 0, "XXXX");
    devices.AddSupportedModel(0x1209, 0x0004, "", 3, 0, "K3C1");
    connection.OnDeviceChange({true, R"(\\?\HID#VID_1209&PID_0099&VID_1209&PID_0004&MI_01#x)"});
    EXPECT_TRUE(queue.Empty());
}

} // namespace
} // namespace korvanel
