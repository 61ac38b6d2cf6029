// The flows through the korvanel-virtual socket server: a full
// configuration read, a whole-profile write, and how long a queued task
// waits for its first written frame while the worker idles on
// notification polls.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "FakeMouseWindow.h"
#include "VirtualServerProcess.h"
#include "link/MouseConnection.h"
#include "store/DeviceDatabase.h"

namespace korvanel {
namespace {

using Clock = std::chrono::steady_clock;

// Remembers when anything was last written, to time a task's first frame.
class TimedBackend final : public HidBackend {
public:
    explicit TimedBackend(std::unique_ptr<HidBackend> inner) : inner_(std::move(inner)) {}
    std::vector<HidDeviceInfo> Enumerate(uint16_t vid, uint16_t pid) override {
        return inner_->Enumerate(vid, pid);
    }
    std::unique_ptr<HidDevice> Open(const std::string& path) override {
        auto device = inner_->Open(path);
        return device ? std::make_unique<Device>(std::move(device), lastWrite) : nullptr;
    }
    std::atomic<int64_t> lastWrite{0};

private:
    class Device final : public HidDevice {
    public:
        Device(std::unique_ptr<HidDevice> inner, std::atomic<int64_t>& stamp)
            : inner_(std::move(inner)), stamp_(stamp) {}
        int Write(std::span<const uint8_t> data) override {
            stamp_.store(Clock::now().time_since_epoch().count());
            return inner_->Write(data);
        }
        int ReadTimeout(std::span<uint8_t> buf, int timeoutMs) override {
            return inner_->ReadTimeout(buf, timeoutMs);
        }

    private:
        std::unique_ptr<HidDevice> inner_;
        std::atomic<int64_t>& stamp_;
    };
    std::unique_ptr<HidBackend> inner_;
};

// The server, the link, a model database with four profiles and a window
// that shows nothing; discovered and read once.
struct Stack {
    Stack()
        : server("wired:1"), backend(server.Ready() ? sim::ConnectVirtualServer(server.Socket()) : nullptr),
          timed(std::move(backend)), devices(timed, SystemClock()), connection(devices, window, queue, db) {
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
        return connection.LastReadResult() == 1;
    }

    test::VirtualServerProcess server;
    std::unique_ptr<HidBackend> backend;
    TimedBackend timed;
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

// The worker runs with a device present and nothing queued, so it sits in
// its 100 ms notification read; the task must cut that read short.
void BM_TaskLatencyWhileIdlePolling(benchmark::State& state) {
    Stack s;
    if (!s.Ready(state))
        return;
    DeviceWorker worker(s.queue, s.connection, [&] { return s.connection.DevicePresent(); });
    s.devices.SetInterruptCheck([&] { return worker.StopRequested(); });
    s.connection.SetIdleYield([&] { return worker.TaskWaiting(); });
    worker.Start();
    int phase = 0;
    for (auto _ : state) {
        // Land at different points of the idle read.
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + 17 * (phase++ % 5)));
        const uint64_t done = worker.CompletedTasks();
        const int64_t queued = Clock::now().time_since_epoch().count();
        s.queue.Push(kTaskSetReportRate);
        while (worker.CompletedTasks() == done)
            std::this_thread::yield();
        const int64_t written = s.timed.lastWrite.load();
        state.SetIterationTime(std::chrono::duration<double>(Clock::duration(written - queued)).count());
    }
    worker.Stop();
    s.devices.SetInterruptCheck({});
}
BENCHMARK(BM_TaskLatencyWhileIdlePolling)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(40);

} // namespace
} // namespace korvanel
