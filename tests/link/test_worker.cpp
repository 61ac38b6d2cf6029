// The task table and the worker thread: order, one code per turn, unknown
// codes, the idle poll, and a prompt stop inside a long exchange.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FakeHid.h"
#include "WaitUntil.h"
#include "link/DeviceManager.h"
#include "link/Tasks.h"
#include "platform/HidWait.h"

namespace korvanel {
namespace {

using namespace std::chrono_literals;

// Each handler appends a label to a list guarded by a mutex, so the worker thread can record calls
// while the test thread reads them; Calls returns a copy taken under the lock.
class RecordingHandlers : public TaskHandlers {
public:
    std::vector<std::string> Calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::size_t Count() {
        std::lock_guard lock(mutex_);
        return calls_.size();
    }

    void InitialDiscovery() override { Note("discover"); }
    void RefreshAndReadConfiguration(bool fw) override { Note(fw ? "refresh+read+fw" : "refresh+read"); }
    void ReadCurrentDevice() override { Note("read"); }
    void ApplyProfile() override { Note("profile"); }
    void DownloadKeys() override { Note("keys"); }
    void SetLightMode() override { Note("light"); }
    void SetDpiStages() override { Note("dpi"); }
    void SetDpiColours() override { Note("dpi colours"); }
    void SetReportRate() override { Note("rate"); }
    void SetAdvancedSensor() override { Note("sensor"); }
    void SetSleepOptions() override { Note("sleep"); }
    void RestoreDpiDefaults() override { Note("dpi defaults"); }
    void FactoryReset() override { Note("factory"); }
    void CheckApplicationUpdate() override { Note("app check"); }
    void CheckFirmwareUpdate() override { Note("fw check"); }
    void DownloadApplicationSetup() override { Note("setup"); }
    void FlashFirmware() override { Note("flash"); }
    void CloseFirmwareProgress() override { Note("close progress"); }
    void HandleNotification() override { Note("idle"); }
    // Records the length of each pause, and returns false when stopInPause is set, which stands
    // for a worker that was asked to stop during the pause.
    bool Pause(uint32_t ms) override {
        Note("pause " + std::to_string(ms));
        return !stopInPause;
    }

    // A plain bool, so it has to be set before any task runs on another thread.
    bool stopInPause = false;

protected:
    void Note(std::string s) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(s));
    }

private:
    std::mutex mutex_;
    std::vector<std::string> calls_;
};

// Codes 1 and 2 differ only in the length of their pause; code 27 pauses 100 ms after flashing and
// again after closing the progress.
TEST(TaskTable, EachCodePerformsItsOperation) {
    struct Case {
        int code;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {1, {"discover", "pause 0", "refresh+read+fw"}},
        {2, {"discover", "pause 1", "refresh+read+fw"}},
        {3, {"pause 500", "refresh+read"}},
        {4, {"read"}},
        {5, {"profile"}},
        {6, {"keys"}},
        {8, {"light"}},
        {9, {"dpi"}},
        {10, {"dpi colours"}},
        {11, {"rate"}},
        {12, {"sensor"}},
        {13, {"sleep"}},
        {18, {"dpi defaults"}},
        {20, {"factory"}},
        {23, {"app check"}},
        {24, {"fw check"}},
        {26, {"setup"}},
        {27, {"flash", "pause 100", "close progress", "pause 100"}},
    };
    for (const auto& c : cases) {
        RecordingHandlers h;
        EXPECT_TRUE(PerformTask(c.code, h));
        EXPECT_EQ(h.Calls(), c.calls) << "code " << c.code;
    }
    // The codes that lie between the listed ones, together with 0 and -1, make PerformTask return
    // false without calling any handler.
    for (int unknown : {0, 7, 14, 19, 25, 28, -1}) {
        RecordingHandlers h;
        EXPECT_FALSE(PerformTask(unknown, h));
        EXPECT_TRUE(h.Calls().empty()) << "code " << unknown;
    }
}

// Each flow is cut short right after its first pause returns false: removal never reaches
// "refresh+read", and flashing never reaches "close progress".
TEST(TaskTable, AStoppingWorkerAbandonsTheFlowAtItsPause) {
    RecordingHandlers h;
    h.stopInPause = true;
    PerformTask(kTaskDeviceRemoval, h);
    PerformTask(kTaskFlashFirmware, h);
    EXPECT_EQ(h.Calls(), (std::vector<std::string>{"pause 500", "flash", "pause 100"}));
}

// A code is not queued behind the same code: rapid changes of one setting
// write once. Anything in between keeps both, in order.
TEST(TaskQueue, MergesACodeWithTheSameCodeWaitingLast) {
    struct Case {
        std::vector<int> pushed;
        std::vector<int> performed;
    };
    // Only the last waiting code is compared, so each run of the same code collapses to one entry:
    // 9,9,9,10,10,9,9 becomes 9,10,9.
    const Case cases[] = {
        {{9, 9}, {9}},
        {{9, 10, 9}, {9, 10, 9}},
        {{9, 9, 9, 10, 10, 9, 9}, {9, 10, 9}},
        {{2, 2, 2, 11}, {2, 11}},
        {{11}, {11}},
    };
    for (const Case& c : cases) {
        TaskQueue queue;
        for (int code : c.pushed)
            queue.Push(code);
        std::vector<int> out;
        // TryPop gives an empty optional when nothing waits, and that ends the drain.
        while (auto code = queue.TryPop())
            out.push_back(*code);
        EXPECT_EQ(out, c.performed) << ::testing::PrintToString(c.pushed);
    }
    // A code already taken by the worker is queued again: the values stored
    // since may not have been written yet.
    TaskQueue queue;
    queue.Push(9);
    EXPECT_EQ(queue.TryPop(), 9);
    // Push returns true when the code is queued and false when it merges with the same code
    // waiting last; after both pushes, the size of 1 confirms the merge.
    EXPECT_TRUE(queue.Push(9));
    EXPECT_FALSE(queue.Push(9));
    EXPECT_EQ(queue.Size(), 1u);
}

// The descriptor an idle worker sleeps on: readable exactly while a code
// waits or a stop asked it to wake.
TEST(TaskQueue, WakeDescriptorIsReadableWhileACodeWaitsOrAfterWake) {
    TaskQueue queue;
    ASSERT_GE(queue.WakeFd(), 0);
    // A timeout of 0 polls without blocking; a result of 0 is taken here to mean the descriptor is
    // readable.
    auto readable = [&] {
        const int fd[] = {queue.WakeFd()};
        return WaitReadable(fd, 0) == 0;
    };
    EXPECT_FALSE(readable());
    queue.Push(9);
    queue.Push(10);
    EXPECT_TRUE(readable());
    queue.TryPop();
    // One code is still waiting, so the descriptor stays readable until the queue is drained.
    EXPECT_TRUE(readable());
    queue.TryPop();
    EXPECT_FALSE(readable());
    queue.Wake();
    EXPECT_TRUE(readable());
    queue.ClearWake();
    EXPECT_FALSE(readable());
    queue.Wake();
    // WaitForTask ends at once on the wake and reports false because nothing is queued; the wake
    // is used up, and the descriptor goes quiet again.
    EXPECT_FALSE(queue.WaitForTask()); // returns at once for the wake, with nothing queued
    EXPECT_FALSE(readable());
}

using test::WaitUntil;

TEST(Worker, PerformsQueuedCodesInOrderOneAtATime) {
    TaskQueue queue;
    RecordingHandlers h;
    std::atomic<bool> present{false};
    // The last argument tells the worker whether a device is present; here it is false, so idle
    // turns never poll for notifications.
    DeviceWorker worker(queue, h, [&] { return present.load(); });
    // Queued before the start, as the window does with 1 and 23.
    for (int code : {9, 10, 14, 9})
        queue.Push(code);
    ASSERT_TRUE(worker.Start());
    // Code 14 is unknown and skipped, and the 10 and 14 between the two 9s keep them from merging,
    // so three calls are expected.
    ASSERT_TRUE(WaitUntil([&] { return h.Count() >= 3 && queue.Empty(); }));
    // No device: idle turns do nothing at all.
    std::this_thread::sleep_for(20ms);
    worker.Stop();
    EXPECT_EQ(h.Calls(), (std::vector<std::string>{"dpi", "dpi colours", "dpi"}));
    EXPECT_TRUE(worker.HasExited());
}

// With a device present, the first thing recorded is an idle poll, made before any code is queued;
// the later 11 is performed exactly once between idle turns.
TEST(Worker, PollsNotificationsOnlyWhenIdleWithADevice) {
    TaskQueue queue;
    RecordingHandlers h;
    std::atomic<bool> present{true};
    DeviceWorker worker(queue, h, [&] { return present.load(); });
    ASSERT_TRUE(worker.Start());
    ASSERT_TRUE(WaitUntil([&] { return h.Count() >= 2; }));
    queue.Push(11);
    ASSERT_TRUE(WaitUntil([&] {
        auto calls = h.Calls();
        return std::find(calls.begin(), calls.end(), "rate") != calls.end();
    }));
    worker.Stop();
    auto calls = h.Calls();
    EXPECT_EQ(calls.front(), "idle");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "rate"), 1);
}

// A silent mouse that really sleeps 30 ms per read makes one command take 50 × 30 ms = 1.5 s,
// unless the interrupt check ends the polling.
TEST(Worker, StopsPromptlyInsideALongTransaction) {
    ManualClock clock;
    test::FakeBackend bus(clock);
    DeviceManager devices(bus, clock);
    test::RegisterCatalogue(devices);
    auto cable = test::AddMouse(bus, 0x0001, "K7W1");
    devices.EnumerateDevices();
    devices.SetOpen(true);
    devices.SetCurrentDeviceType(1);
    // From now on the mouse is silent and every read takes its 30 ms for
    // real, so one command would keep the worker for 1.5 s.
    cable->respond = nullptr;
    cable->onRead = [] { std::this_thread::sleep_for(30ms); };

    // Replaces the recording DPI handler with a real exchange, so code kTaskSetDpiStages drives
    // Transact on the worker thread.
    struct Sender : RecordingHandlers {
        DeviceManager* devices = nullptr;
        void SetDpiStages() override {
            ReportBuffer b = WriteRequest(Command::SetDpiStages, 4);
            Note(devices->Transact(b, 33) ? "answered" : "no answer");
        }
    } h;
    h.devices = &devices;
    TaskQueue queue;
    DeviceWorker worker(queue, h, [] { return false; });
    // Ties the manager's check between reads to the worker's stop request; it is cleared after
    // Stop, before the lambda's captures go out of use.
    devices.SetInterruptCheck([&] { return worker.StopRequested(); });
    ASSERT_TRUE(worker.Start());
    const int writes = cable->WriteCount();
    queue.Push(kTaskSetDpiStages);
    // More than two reads after the write means the worker is inside the polling loop when Stop is
    // called.
    ASSERT_TRUE(WaitUntil([&] { return cable->WriteCount() > writes && cable->ReadCount() > 2; }));

    const auto before = std::chrono::steady_clock::now();
    worker.Stop();
    const auto took = std::chrono::steady_clock::now() - before;
    devices.SetInterruptCheck({});
    EXPECT_LT(took, 500ms); // the transaction alone would take 1.5 s
    EXPECT_LT(cable->ReadCount(), 50);
    // Transact returned false after the stop, and the handler still recorded its outcome.
    EXPECT_EQ(h.Calls(), std::vector<std::string>{"no answer"});
}

TEST(Worker, WaitForCompletedReturnsWhenTheCodesAreDoneOrOnStop) {
    TaskQueue queue;
    RecordingHandlers h;
    DeviceWorker worker(queue, h, [] { return false; });
    queue.Push(9);
    queue.Push(10);
    ASSERT_TRUE(worker.Start());
    // WaitForCompleted blocks until the given number of codes has been performed; both queued
    // codes are done by then.
    worker.WaitForCompleted(2);
    EXPECT_EQ(h.Calls(), (std::vector<std::string>{"dpi", "dpi colours"}));

    // Nothing more is queued: only the stop ends the wait.
    std::thread stopper([&] { worker.Stop(); });
    worker.WaitForCompleted(3);
    stopper.join();
    EXPECT_EQ(worker.CompletedTasks(), 2u);
}

TEST(Worker, StartTwiceAndStopTwiceAreHarmless) {
    TaskQueue queue;
    RecordingHandlers h;
    DeviceWorker worker(queue, h, [] { return false; });
    EXPECT_TRUE(worker.Start());
    // A second Start on a running worker still reports success, and a second Stop after the first
    // does nothing.
    EXPECT_TRUE(worker.Start());
    worker.Stop();
    worker.Stop();
    EXPECT_FALSE(worker.IsRunning());
}

TEST(Worker, OneShotThreadRunsASingleTurn) {
    TaskQueue queue;
    RecordingHandlers h;
    for (int code : {9, 10})
        queue.Push(code);
    DeviceWorker worker(queue, h, [] { return false; });
    // With the loop turned off, the thread takes one turn, performs one code and exits, leaving 10
    // queued.
    worker.SetLoop(false);
    ASSERT_TRUE(worker.Start());
    ASSERT_TRUE(WaitUntil([&] { return worker.HasExited(); }));
    worker.Stop();
    EXPECT_EQ(h.Calls(), std::vector<std::string>{"dpi"});
    EXPECT_EQ(queue.Size(), 1u);
}

} // namespace
} // namespace korvanel
