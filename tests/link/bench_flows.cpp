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

#include "link/MouseConnection.h"
#include "tests/link/ServerStack.h"

namespace korvanel {
namespace {

using Clock = std::chrono::steady_clock;
using Stack = test::ServerStack;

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
