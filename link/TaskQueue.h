// The worker's first-in-first-out queue of task codes. The window thread
// appends, the worker removes one code per turn; the lock is held only while
// a code goes in or out. Pushing wakes a worker that waits between turns.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

namespace korvanel {

class TaskQueue {
public:
    void Push(int code);
    std::optional<int> TryPop();
    bool Empty() const;
    std::size_t Size() const;

    // Returns when a code is waiting, Wake() was called, or `limit` passed;
    // true when a code is waiting.
    bool WaitForTask(std::chrono::milliseconds limit);
    // Ends a current WaitForTask early (the worker is asked to stop).
    void Wake();

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<int> codes_;
    bool woken_ = false;
};

} // namespace korvanel
