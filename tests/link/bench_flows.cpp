// The flows through the korvanel-virtual socket server: a full
// configuration read, a whole-profile write, and how long a queued task
// waits for its first written frame while the worker idles on
// notification polls.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "FakeMouseWindow.h"
#include "ObservedBackend.h"
#include "VirtualServerProcess.h"
#include "link/MouseConnection.h"
#include "store/DeviceDatabase.h"

namespace korvanel {
namespace {

using Clock = std::chrono::steady_clock;

// The server, the link, a model database with four profiles and a window
// that shows nothing; discovered and read once.
struct Stack {
    Stack()
        : server("wired:1"), backend(server.Ready() ? sim::ConnectVirtualServer(server.Socket()) : nullptr),
          timed(std::move(backend)), devices(timed, SystemClock()), connection(devices, window, queue, db) {
        // Remembers when anything was last written, to time a task's first frame.
        timed.onWrite = [this] { lastWrite.store(Clock::now().time_since_epoch().count()); };
        std::string pattern = (std::filesystem::temp_directory_path() / "korvanel-bench-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        std::filesystem::create_directories(root + "/db");
        db.OpenForModel(root + "/", "k7w");
        for (int p = 1; p <= 4; ++p)
            db.InsertProfile("Profile", "");
        window.saved = 1;
        window.facts.lighting = true;
        window.facts.lightEnable = {true, true, true, true, true, true};
        window.facts.defaultLight = 3;
        // Without the model's key the connection opens no profile, and every
        // frame built from the profile is refused unsent.
        window.facts.deviceAttr = "k7w";
        window.facts.programFolder = std::string(KORVANEL_BIN_DIR) + "/";
        connection.InitialDiscovery();
        connection.RefreshAndReadConfiguration(false);
    }
    ~Stack() {
        db.Close();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    bool Ready(benchmark::State& state) {
        if (connection.LastReadResult() != 1)
            state.SkipWithError("the virtual mouse did not answer");
        else if (connection.CurrentProfile() <= 0)
            state.SkipWithError("no profile is open: nothing would be written");
        return connection.LastReadResult() == 1 && connection.CurrentProfile() > 0;
    }

    test::VirtualServerProcess server;
    std::unique_ptr<HidBackend> backend;
    test::ObservedBackend timed;
    std::atomic<int64_t> lastWrite{0};
    DeviceManager devices;
    test::FakeMouseWindow window;
    TaskQueue queue;
    DeviceDatabase db;
    MouseConnection connection;
    std::string root;
};

void BM_FullConfigurationRead(benchmark::State& state) {
    Stack s;
    if (!s.Ready(state))
        return;
    for (auto _ : state) {
        s.connection.ForgetReadModels();
        if (!s.connection.ReadMouseConfiguration()) {
            state.SkipWithError("read failed");
            break;
        }
    }
}
BENCHMARK(BM_FullConfigurationRead)->Unit(benchmark::kMillisecond);

void BM_WholeProfileWrite(benchmark::State& state) {
    Stack s;
    if (!s.Ready(state))
        return;
    for (auto _ : state) {
        const int before = s.connection.UnansweredCount();
        s.connection.ApplyProfile();
        if (s.connection.UnansweredCount() != before) {
            state.SkipWithError("a command was not answered");
            break;
        }
    }
}
BENCHMARK(BM_WholeProfileWrite)->Unit(benchmark::kMillisecond);

// The worker runs with a device present and nothing queued, so it sleeps
// on the device and the queue; the task must wake it at once. The counters
// give the median and the 95th percentile of the samples, in microseconds.
void BM_TaskLatencyWhileIdle(benchmark::State& state) {
    Stack s;
    if (!s.Ready(state))
        return;
    DeviceWorker worker(s.queue, s.connection, [&] { return s.connection.DevicePresent(); });
    s.devices.SetInterruptCheck([&] { return worker.StopRequested(); });
    s.connection.SetIdleYield([&] { return worker.TaskWaiting(); });
    worker.Start();
    std::vector<double> samples;
    int phase = 0;
    for (auto _ : state) {
        // Land at different points of the idle read.
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + 17 * (phase++ % 5)));
        const uint64_t done = worker.CompletedTasks();
        const int64_t queued = Clock::now().time_since_epoch().count();
        s.queue.Push(kTaskSetReportRate);
        while (worker.CompletedTasks() == done)
            std::this_thread::yield();
        const int64_t written = s.lastWrite.load();
        const double seconds = std::chrono::duration<double>(Clock::duration(written - queued)).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1e6);
    }
    std::sort(samples.begin(), samples.end());
    if (!samples.empty()) {
        state.counters["median_us"] = samples[samples.size() / 2];
        state.counters["p95_us"] = samples[(samples.size() * 95 + 99) / 100 - 1];
    }
    worker.Stop();
    s.devices.SetInterruptCheck({});
}
BENCHMARK(BM_TaskLatencyWhileIdle)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace
} // namespace korvanel
