#include "link/TaskQueue.h"

namespace korvanel {

void TaskQueue::Push(int code) {
    {
        std::lock_guard lock(mutex_);
        codes_.push_back(code);
    }
    changed_.notify_one();
}

std::optional<int> TaskQueue::TryPop() {
    std::lock_guard lock(mutex_);
    if (codes_.empty())
        return std::nullopt;
    int code = codes_.front();
    codes_.pop_front();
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

bool TaskQueue::WaitForTask(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, limit, [&] { return !codes_.empty() || woken_; });
    woken_ = false;
    return !codes_.empty();
}

void TaskQueue::Wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    changed_.notify_all();
}

} // namespace korvanel
