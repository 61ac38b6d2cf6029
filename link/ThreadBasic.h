// The worker thread base: Start() runs Run() turn after turn until Stop().
//
// Stop() does not give up on a slow turn: it clears the running flag, wakes
// the thread and joins it. Reply polling and pauses check the flag in short
// slices and the idle waits are woken (WakeForStop), so a stopping worker
// leaves within about one read time-out, and the owner can tear down what
// the worker touches once Stop() has returned.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "platform/Hid.h"

namespace korvanel {

class CThreadBasic {
public:
    explicit CThreadBasic(Clock& clock = SystemClock()) : clock_(clock) {}
    // Joins a thread still running; derived classes must Stop() in their own
    // destructor, before the members that Run() uses are gone.
    virtual ~CThreadBasic();
    CThreadBasic(const CThreadBasic&) = delete;
    CThreadBasic& operator=(const CThreadBasic&) = delete;

    // Starts the thread unless it runs already. False when it could not start.
    bool Start();
    // Clears the running flag and waits for the thread to leave. From the
    // worker itself it only clears the flag.
    void Stop();

    bool IsRunning() const { return running_.load(); }
    // Whether the thread procedure has returned (the exit event).
    bool HasExited() const { return exited_.load(); }
    // The clock tick at Start(); the thread's exit code.
    uint32_t StartTick() const { return startTick_; }
    // Called before Start(): false makes the thread run one turn only.
    void SetLoop(bool loop) { loop_ = loop; }
    uint32_t PeriodMs() const { return periodMs_; }

protected:
    // One turn of work.
    virtual void Run() = 0;
    // The pause after a turn; the default sleeps one period in real time.
    virtual void BetweenTurns();
    // Stop() calls it so that a thread waiting between turns wakes at once.
    virtual void WakeForStop() {}
    Clock& GetClock() { return clock_; }

private:
    void ThreadProc();

    Clock& clock_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> exited_{false};
    bool loop_ = true;
    uint32_t periodMs_ = 2;
    uint32_t startTick_ = 0;
};

} // namespace korvanel
