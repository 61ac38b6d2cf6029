// The pieces together, as the main window wires them: the worker performs
// the start-up code, discovery shows the found model, a plugged cable comes
// back through the monitor as an arrival, and stopping joins everything.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "FakeWindow.h"
#include "WaitUntil.h"
#include "link/DeviceConnection.h"
#include "sim/VirtualBus.h"

namespace korvanel {
namespace {

using namespace std::chrono_literals;

using test::WaitUntil;

TEST(LinkSession, StartupDiscoveryAndArrivalThroughTheWorker) {
    ManualClock clock;
    sim::VirtualBus bus(clock);
    ASSERT_TRUE(bus.Plug(1, sim::Connection::Receiver));
    DeviceManager devices(bus, clock);
    test::FakeWindow window;
    window.saved = 1;
    TaskQueue queue;
    DeviceConnection connection(devices, window, queue);
    DeviceWorker worker(
        queue, connection, [&] { return connection.DevicePresent(); }, clock);
    devices.SetInterruptCheck([&] { return worker.StopRequested(); });

    queue.Push(kTaskStartupDiscovery);
    ASSERT_TRUE(connection.StartDeviceNotifications());
    ASSERT_TRUE(worker.Start());
    ASSERT_TRUE(WaitUntil([&] { return window.Has("show 1"); }));
    EXPECT_TRUE(connection.DevicePresent());
    EXPECT_EQ(devices.CurrentConnectionKind(), kConnectionWireless);

    // The cable arrives: its command interface queues a new discovery, and
    // the cable wins over the receiver.
    ASSERT_TRUE(bus.Plug(1, sim::Connection::Wired));
    ASSERT_TRUE(WaitUntil([&] { return window.Has("show 0"); }));
    ASSERT_TRUE(WaitUntil([&] { return devices.ActiveDeviceIds().has_value(); }));
    EXPECT_EQ(devices.ActiveDeviceIds()->second, 0x0001);

    connection.StopDeviceNotifications();
    worker.Stop();
    devices.SetInterruptCheck({});
    EXPECT_TRUE(worker.HasExited());
}

} // namespace
} // namespace korvanel
