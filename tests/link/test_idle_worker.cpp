// The idle worker against the korvanel-virtual server, in real time: it
// sleeps until a report or a task arrives and reads nothing in between.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "FakeMouseWindow.h"
#include "ObservedBackend.h"
#include "VirtualServerProcess.h"
#include "WaitUntil.h"
#include "devices/Catalogue.h"
#include "link/MouseConnection.h"
#include "store/DeviceDatabase.h"

namespace korvanel {
namespace {

using namespace std::chrono_literals;

TEST(IdleWorker, SleepsUntilAReportOrATaskComes) {
    test::VirtualServerProcess server("wired:1");
    ASSERT_TRUE(server.Ready());
    auto socket = sim::ConnectVirtualServer(server.Socket());
    ASSERT_TRUE(socket);
    test::ObservedBackend backend(std::move(socket));
    std::atomic<int> reads{0};
    backend.onRead = [&] { ++reads; }; // every read the link makes, whatever its outcome
    DeviceManager devices(backend, SystemClock());
    DeviceCatalogue catalogue;
    ASSERT_TRUE(catalogue.Load(std::string(KORVANEL_BIN_DIR) + "/config.xml", "", &devices, nullptr));

    std::string pattern = (std::filesystem::temp_directory_path() / "korvanel-idle-XXXXXX").string();
    const std::string root = ::mkdtemp(pattern.data());
    std::filesystem::create_directories(root + "/db");
    DeviceDatabase db;
    ASSERT_TRUE(db.OpenForModel(root + "/", "k7w"));
    for (int p = 1; p <= 4; ++p)
        db.InsertProfile("Profile", "");
    test::FakeMouseWindow window;
    window.saved = 1;
    TaskQueue queue;
    MouseConnection connection(devices, window, queue, db);
    DeviceWorker worker(queue, connection, [&] { return connection.DevicePresent(); });
    devices.SetInterruptCheck([&] { return worker.StopRequested(); });
    connection.SetIdleYield([&] { return worker.TaskWaiting(); });
    queue.Push(kTaskStartupDiscovery);
    ASSERT_TRUE(worker.Start());
    ASSERT_TRUE(test::WaitUntil([&] { return worker.CompletedTasks() == 1; }));
    ASSERT_EQ(connection.LastReadResult(), 1);

    // Idle with the mouse connected: not a single read while nothing happens
    // (reading in time slices would make a few dozen here).
    std::this_thread::sleep_for(50ms);
    const int before = reads.load();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(reads.load(), before);

    // A report wakes it and is handled; a queued task wakes it and runs.
    const int stage = connection.State().dpiIndex;
    ASSERT_TRUE(server.Control({"dpi-button"}));
    EXPECT_TRUE(test::WaitUntil([&] { return connection.State().dpiIndex != stage; }));
    queue.Push(kTaskSetReportRate);
    EXPECT_TRUE(test::WaitUntil([&] { return worker.CompletedTasks() == 2; }));

    worker.Stop();
    devices.SetInterruptCheck({});
    connection.SetIdleYield({});
    db.Close();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

} // namespace
} // namespace korvanel
