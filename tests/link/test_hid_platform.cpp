// The Linux side of the HID seam: interface names built from udev paths,
// and the monitor and hidapi backend starting and stopping cleanly on a
// machine that may have neither devices nor a udev daemon.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "platform/HidApi.h"
#include "platform/UdevMonitor.h"

namespace korvanel {
namespace {

TEST(HidrawNames, CarryIdsInterfaceAndNode) {
    struct Case {
        const char* devpath;
        const char* devnode;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {"/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.1/0003:1209:0002.0007/hidraw/hidraw3",
         "/dev/hidraw3", "HID#VID_1209&PID_0002&MI_01#/DEV/HIDRAW3"},
        // Behind a hub, interface 2, lower-case hex ids.
        {"/devices/pci0000:00/0000:00:14.0/usb3/3-1/3-1.4/3-1.4:1.2/0003:abcd:00ef.000A/hidraw/hidraw12",
         "/dev/hidraw12", "HID#VID_ABCD&PID_00EF&MI_02#/DEV/HIDRAW12"},
        // Interface numbers are decimal in the path and hex in the name.
        {"/devices/usb1/1-1/1-1:1.12/0003:1209:0004.0001/hidraw/hidraw0", "/dev/hidraw0",
         "HID#VID_1209&PID_0004&MI_0C#/DEV/HIDRAW0"},
        // Not on USB: no interface number.
        {"/devices/virtual/misc/uhid/0003:1209:0004.0002/hidraw/hidraw1", "/dev/hidraw1",
         "HID#VID_1209&PID_0004#/DEV/HIDRAW1"},
        // A removal may come without its node.
        {"/devices/usb1/1-1/1-1:1.2/0003:1209:0004.0001/hidraw/hidraw0", "", "HID#VID_1209&PID_0004&MI_02#"},
        {"/devices/virtual/misc/hidraw0", "/dev/hidraw0", std::nullopt},
        {"/devices/usb1/1-1/1-1:1.2/0003:12G9:0004.0001/hidraw/hidraw0", "/dev/hidraw0", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HidrawInterfaceName(c.devpath, c.devnode), c.name) << c.devpath;
}

TEST(UdevMonitor, StopReturnsAtOnceAndSilencesTheSink) {
    UdevMonitor monitor;
    std::atomic<int> calls{0};
    const bool started = monitor.Start([&](const DeviceChange&) { ++calls; });
    const auto before = std::chrono::steady_clock::now();
    monitor.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
    const int after = calls.load();
    monitor.Stop(); // twice is harmless
    EXPECT_EQ(calls.load(), after);
    (void)started; // containers often have no udev netlink socket
}

TEST(HidApiBackend, EnumeratesAndRefusesBadPaths) {
    HidApiBackend backend;
    for (const auto& info : backend.Enumerate())
        EXPECT_FALSE(info.path.empty());
    EXPECT_EQ(backend.Open("/nonexistent/hidraw99"), nullptr);
    EXPECT_NE(backend.CreateMonitor(), nullptr);
}

} // namespace
} // namespace korvanel
