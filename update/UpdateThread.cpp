/*
 * Runs posted jobs one at a time on a thread that starts at the first Post. Post, Stop, WaitIdle
 * and Loop share the queue, busy_ and stopping_ under one mutex. wake_ wakes the loop and idle_
 * wakes WaitIdle.
 */
#include "update/UpdateThread.h"

namespace korvanel {

void UpdateThread::Post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_.load())
            return;
        jobs_.push_back(std::move(job));
        if (!thread_.joinable())
            thread_ = std::thread([this] { Loop(); });
    }
    wake_.notify_one();
}

void UpdateThread::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_.store(true);
        jobs_.clear();
    }
    wake_.notify_all();
    idle_.notify_all();
    // When Stop runs on the update thread itself, the join is skipped, because a thread cannot
    // join itself, and stopping_ stays set.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
        thread_.join();
        // Stopped and joined: a later Post starts it again.
        std::lock_guard lock(mutex_);
        stopping_.store(false);
    }
}

void UpdateThread::WaitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return stopping_.load() || (jobs_.empty() && !busy_); });
}

void UpdateThread::Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_.load() || !jobs_.empty(); });
        if (stopping_.load())
            return;
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        // The lock is released while the job runs so that Post and WaitIdle are not held up. busy_
        // keeps WaitIdle waiting until the job returns.
        lock.unlock();
        job();
        lock.lock();
        busy_ = false;
        if (jobs_.empty())
            idle_.notify_all();
    }
}

} // namespace korvanel
