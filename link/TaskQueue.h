// The worker's first-in-first-out queue of task codes. The window thread
// appends, the worker removes one code per turn; the lock is held only while
// a code goes in or out. A code equal to the one waiting last is not added
// again: that turn writes the newest stored values anyway, so rapid clicks
// cost one write (9, 9 is one turn; 9, 10, 9 stays three, in order).
//
// Waiting: WaitForTask() sleeps on a condition variable; a worker that also
// waits for device input polls WakeFd(), which is readable while a code waits
// or after Wake().
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/HidWait.h"

namespace korvanel {

class TaskQueue {
public:
    // False when the code merged with the same code waiting last.
    bool Push(int code);
    std::optional<int> TryPop();
    bool Empty() const;
    std::size_t Size() const;

    // Returns when a code is waiting, Wake() was called, or `limit` passed;
    // true when a code is waiting. Without a limit it waits as long as it takes.
    bool WaitForTask(std::chrono::milliseconds limit);
    bool WaitForTask();
    // Ends a current wait early (the worker is asked to stop).
    void Wake();
    // Readable while a code waits or since Wake(); -1 when there is none.
    int WakeFd() const { return ready_.Fd(); }
    // Forgets a Wake() that nobody consumed, so a later wait sleeps again.
    void ClearWake();

private:
    template <class Wait>
    bool WaitLocked(std::unique_lock<std::mutex>& lock, Wait wait);
    void UpdateFlagLocked();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<int> codes_;
    bool woken_ = false;
    WakeFlag ready_;
};

} // namespace korvanel
