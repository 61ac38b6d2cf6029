// The thread the update checks and the setup download run on, apart from
// the device worker: a server that answers slowly must never keep the mouse
// waiting (its reports, the user's edits). Jobs run one at a time in the
// order posted; with none the thread sleeps.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace korvanel {

class UpdateThread {
public:
    UpdateThread() = default;
    ~UpdateThread() { Stop(); }
    UpdateThread(const UpdateThread&) = delete;
    UpdateThread& operator=(const UpdateThread&) = delete;

    // Queues `job` (any thread); the thread starts with the first job after
    // construction or a Stop(). Ignored while a Stop() is under way.
    void Post(std::function<void()> job);
    // Ends the thread: jobs not begun are dropped, and Stopping() turns true
    // so a running transfer ends at its next block. Joins; afterwards the
    // thread can be started again.
    void Stop();
    // For the transfers' cancel check (any thread).
    bool Stopping() const { return stopping_.load(); }
    // Sleeps until every job posted so far has run, or the thread stopped.
    void WaitIdle();

private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace korvanel
