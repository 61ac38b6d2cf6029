// The performance page over the korvanel-virtual socket server with the
// worker running: how long after a report-rate click is handled its frame
// is written, and what a DPI slider drag of 100 moves sends.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "link/MouseConnection.h"
#include "link/ProfileSnapshot.h"
#include "link/Tasks.h"
#include "tests/link/ServerStack.h"
#include "tests/ui/UiTest.h"
#include "ui/main/pages/ControlIds.h"
#include "ui/main/pages/PerformancePage.h"

namespace korvanel {
namespace {

using Clock = std::chrono::steady_clock;
using namespace DUI;

// The stack with its worker running, and the page in a bare window, its
// edits going to the worker's queue.
struct Stack : test::ServerStack {
    Stack() : worker(queue, connection, [this] { return connection.DevicePresent(); }) {
        devices.SetInterruptCheck([this] { return worker.StopRequested(); });
        connection.SetIdleYield([this] { return worker.TaskWaiting(); });
        worker.Start();

        uitest::App();
        host.Open(1300, 788);
        host.CreateControl(MTabLayout::kClassName, 52, MRect{0, 0, 1300, 788}, "", 1, 1);
        page.Build();
        page.services.db = &db;
        page.services.profile = [this] { return connection.CurrentProfile(); };
        page.services.queue = [this](int task) {
            ++queued;
            queuedAt.store(Clock::now().time_since_epoch().count());
            queue.Push(task);
        };
        ProfileSettings settings = ReadProfileSettings(db, connection.CurrentProfile(), false);
        const MouseState mouse = connection.State();
        settings.sensor = mouse.sensor;
        settings.rateOptions = mouse.rateOptions;
        page.ShowSettings(settings);
    }
    ~Stack() {
        worker.Stop();
        devices.SetInterruptCheck({});
    }
    // Waits until the worker has performed `count` tasks in all; false after
    // a second without.
    bool WaitForTasks(uint64_t count) {
        const auto end = Clock::now() + std::chrono::seconds(1);
        while (worker.CompletedTasks() < count && Clock::now() < end)
            std::this_thread::yield();
        return worker.CompletedTasks() >= count;
    }

    std::atomic<int> queued{0};
    std::atomic<int64_t> queuedAt{0};
    DeviceWorker worker;
    uitest::RecordingDlg host;
    PerformancePage page{host, [] {}};
};

double Percentile(std::vector<double> samples, int percent) {
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    return samples[(samples.size() * percent + 99) / 100 - 1];
}

// A click on a report rate: the handler stores both rate keys and queues
// task 11; the time runs from the task's queuing to the frame's write.
// Counters: the queued-to-written median and 95th percentile, and the
// handler's own time, in microseconds.
void BM_ReportRateClickToFrame(benchmark::State& state) {
    Stack s;
    if (!s.Ready(state))
        return;
    std::vector<double> latency, handler;
    int phase = 0;
    for (auto _ : state) {
        // Land at different points of the worker's idle wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + 7 * (phase % 5)));
        const uint64_t done = s.worker.CompletedTasks();
        const int64_t clicked = Clock::now().time_since_epoch().count();
        s.page.OnNotify(ids::kReportRates, NOTIFY_CLICK, 3 + phase++ % 2, 0); // 1000 Hz, 2000 Hz
        const int64_t handled = Clock::now().time_since_epoch().count();
        if (!s.WaitForTasks(done + 1)) {
            state.SkipWithError("the click queued nothing");
            break;
        }
        // From the moment the handler queued the task: the worker may write
        // before the handler has returned.
        const int64_t written = s.lastWrite.load();
        const double seconds =
            std::chrono::duration<double>(Clock::duration(written - s.queuedAt.load())).count();
        state.SetIterationTime(std::max(seconds, 0.0));
        latency.push_back(seconds * 1e6);
        handler.push_back(
            std::chrono::duration<double, std::micro>(Clock::duration(handled - clicked)).count());
    }
    state.counters["p50_us"] = Percentile(latency, 50);
    state.counters["p95_us"] = Percentile(latency, 95);
    state.counters["handler_p50_us"] = Percentile(handler, 50);
    state.counters["handler_p95_us"] = Percentile(handler, 95);
}
BENCHMARK(BM_ReportRateClickToFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

// A drag of the DPI slider over 100 positions, then the release: every
// move stores the stage, only the release queues a write. Counters: tasks
// queued and frames written per drag (one each expected).
void BM_DpiSliderDragOf100Moves(benchmark::State& state) {
    Stack s;
    if (!s.Ready(state))
        return;
    auto* slider = dynamic_cast<DPISlider*>(s.host.GetControl(ids::kDpiSlider));
    int drags = 0;
    s.queued = 0;
    s.writes = 0;
    for (auto _ : state) {
        const uint64_t done = s.worker.CompletedTasks();
        const int queuedBefore = s.queued.load();
        for (int p = 100; p < 200; ++p) {
            slider->SetProgress(p);
            s.page.OnNotify(ids::kDpiSlider, NOTIFY_CHANGING, WPARAM(p), 0);
        }
        s.page.OnNotify(ids::kDpiSlider, NOTIFY_CLICK, WPARAM(199), 0);
        if (!s.WaitForTasks(done + (s.queued.load() - queuedBefore))) {
            state.SkipWithError("the release's write did not happen");
            break;
        }
        ++drags;
    }
    // Each exchange is one write of the request (the reply is read).
    state.counters["queued_per_drag"] = double(s.queued.load()) / std::max(drags, 1);
    state.counters["frames_per_drag"] = double(s.writes.load()) / std::max(drags, 1);
}
BENCHMARK(BM_DpiSliderDragOf100Moves)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
} // namespace korvanel
