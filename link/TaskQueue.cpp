/*
 * Keeps the task codes in a deque behind one mutex and wakes sleepers through a condition
 * variable. The WakeFlag mirrors the state "a code waits or Wake() is pending", so a thread
 * polling WakeFd() sees the same condition that WaitForTask() waits for. Every change to codes_ or
 * woken_ calls UpdateFlagLocked() while the lock is held.
 */
#include "link/TaskQueue.h"

namespace korvanel {

bool TaskQueue::Push(int code) {
    {
        std::lock_guard lock(mutex_);
        if (!codes_.empty() && codes_.back() == code)
            return false;
        codes_.push_back(code);
        UpdateFlagLocked();
    }
    // The notify comes after the lock is released, so the woken waiter does not block on the mutex
    // straight away.
    changed_.notify_one();
    return true;
}

std::optional<int> TaskQueue::TryPop() {
    std::lock_guard lock(mutex_);
    if (codes_.empty())
        return std::nullopt;
    int code = codes_.front();
    codes_.pop_front();
    UpdateFlagLocked();
    return code;
}

bool TaskQueue::Empty() const {
    std::lock_guard lock(mutex_);
    return codes_.empty();
}

std::size_t TaskQueue::Size() const {
    std::lock_guard lock(mutex_);
    return codes_.size();
}

template <class Wait>
bool TaskQueue::WaitLocked(std::unique_lock<std::mutex>& lock, Wait wait) {
    wait(lock, [&] { return !codes_.empty() || woken_; });
    // The wait consumes the wake here, so one Wake() ends one wait. After that the flag stays
    // raised only while codes are waiting.
    woken_ = false;
    UpdateFlagLocked();
    return !codes_.empty();
}

bool TaskQueue::WaitForTask(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return WaitLocked(lock, [&](auto& l, auto ready) { changed_.wait_for(l, limit, ready); });
}

bool TaskQueue::WaitForTask() {
    std::unique_lock lock(mutex_);
    return WaitLocked(lock, [&](auto& l, auto ready) { changed_.wait(l, ready); });
}

void TaskQueue::Wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
        UpdateFlagLocked();
    }
    changed_.notify_all();
}

void TaskQueue::ClearWake() {
    std::lock_guard lock(mutex_);
    woken_ = false;
    UpdateFlagLocked();
}

void TaskQueue::UpdateFlagLocked() {
    if (!codes_.empty() || woken_)
        ready_.Raise();
    else
        ready_.Lower();
}

} // namespace korvanel
