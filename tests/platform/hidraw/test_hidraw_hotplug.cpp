// Arrival and removal through udev: the real monitor hears the fixture's
// uevents, and the link turns them into the right worker tasks.
#include <gtest/gtest.h>

#include <mutex>

#include "link/DeviceConnection.h"
#include "platform/HidApi.h"
#include "platform/UdevMonitor.h"
#include "tests/link/FakeHid.h"
#include "tests/link/FakeWindow.h"
#include "tests/link/WaitUntil.h"
#include "tests/platform/hidraw/HidrawFixture.h"

namespace korvanel {
namespace {

using sim::Connection;
using testing::HidrawFixture;

// Collects monitor callbacks as "add <name>" or "remove <name>" strings under a mutex, so the test
// thread can read them in the order they were added while the callback may run on another thread.
class Changes {
public:
    void Add(const DeviceChange& c) {
        std::lock_guard lock(mutex_);
        seen_.push_back((c.arrival ? "add " : "remove ") + c.interfaceName);
    }
    // Waits until at least count changes are recorded, waits 50 ms more, then returns everything
    // seen so far. A stray extra event makes the returned vector longer than expected, so the
    // caller's equality check fails.
    std::vector<std::string> Take(size_t count) {
        test::WaitUntil([&] {
            std::lock_guard lock(mutex_);
            return seen_.size() >= count;
        });
        // Anything beyond the expected events would come at once with them.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        // Swapping empties seen_, so each Take returns only changes recorded since the previous
        // one.
        out.swap(seen_);
        return out;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> seen_;
};

class HidrawHotplug : public ::testing::Test {
protected:
    // The fixture is built only after the preload check passes.
    void SetUp() override {
        if (!HidrawFixture::Available())
            GTEST_SKIP() << "not under umockdev's preload (run through ctest or umockdev-wrapper)";
        fixture = std::make_unique<HidrawFixture>();
    }
    std::unique_ptr<HidrawFixture> fixture;
};

TEST_F(HidrawHotplug, TheMonitorNamesEachHidrawInterfaceOnArrivalAndRemoval) {
    UdevMonitor monitor;
    Changes changes;
    // The callback only records; the assertions below compare what it recorded.
    ASSERT_TRUE(monitor.Start([&](const DeviceChange& c) { changes.Add(c); }));

    // Wired preset 1 has three interfaces, so three nodes and three arrivals are expected.
    const auto nodes = fixture->Plug(1, Connection::Wired);
    ASSERT_EQ(nodes.size(), 3u);
    // Each expected name carries the interface number after MI_ and the node path in upper case,
    // in node order hidraw0 to hidraw2.
    const std::vector<std::string> names = {
        "HID#VID_1209&PID_0001&MI_00#/DEV/HIDRAW0",
        "HID#VID_1209&PID_0001&MI_01#/DEV/HIDRAW1",
        "HID#VID_1209&PID_0001&MI_02#/DEV/HIDRAW2",
    };
    EXPECT_EQ(changes.Take(3),
              (std::vector<std::string>{"add " + names[0], "add " + names[1], "add " + names[2]}));

    // Removal must name the same three interfaces, in the same order, as the arrival did.
    ASSERT_TRUE(fixture->Unplug(1, Connection::Wired));
    EXPECT_EQ(changes.Take(3),
              (std::vector<std::string>{"remove " + names[0], "remove " + names[1], "remove " + names[2]}));
    monitor.Stop();
}

TEST_F(HidrawHotplug, ArrivalAndRemovalQueueTheDeviceTasks) {
    HidApiBackend backend;
    DeviceManager devices(backend, SystemClock());
    test::RegisterCatalogue(devices);
    test::FakeWindow window;
    TaskQueue queue;
    DeviceConnection connection(devices, window, queue);
    ASSERT_TRUE(connection.StartDeviceNotifications());
    connection.SetDevicePresent(true);

    // Waits for at least the expected number of tasks, then 100 ms longer so that late extra tasks
    // are caught, then pops every queued code. With expected 0, the wait ends at once and only the
    // 100 ms window applies.
    auto drain = [&](size_t expected) {
        test::WaitUntil([&] { return queue.Size() >= expected; });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::vector<int> codes;
        while (auto c = queue.TryPop())
            codes.push_back(*c);
        return codes;
    };

    // A receiver: its command interface's arrival asks for a discovery pass.
    fixture->Plug(2, Connection::Receiver);
    // The receiver brings three interfaces, yet exactly one task must be queued.
    EXPECT_EQ(drain(1), std::vector<int>{kTaskDeviceArrival});
    // Its firmware interface going stands for the whole device going.
    fixture->Unplug(2, Connection::Receiver);
    EXPECT_EQ(drain(1), std::vector<int>{kTaskDeviceRemoval});

    // An identity outside the catalogue queues nothing either way.
    testing::HidrawIdentity stranger{0x1209, 0x0099, 0x0100, "Other", sim::Preset(1)->interfaces};
    fixture->PlugIdentity(stranger);
    fixture->UnplugIdentity(0x1209, 0x0099);
    EXPECT_EQ(drain(0), std::vector<int>{});
    connection.StopDeviceNotifications();
}

} // namespace
} // namespace korvanel
