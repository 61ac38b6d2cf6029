/*
 * Owns one std::thread that alternates Run() and BetweenTurns() while running_ holds, or runs
 * Run() once when looping is off. Stop() clears the flag, calls WakeForStop() and joins.
 */
#include "link/ThreadBasic.h"

#include <chrono>
#include <system_error>

namespace korvanel {

CThreadBasic::~CThreadBasic() {
    Stop();
}

bool CThreadBasic::Start() {
    // A thread that has finished but was never joined still counts as joinable, so Start() will
    // not start another one over it.
    if (running_.load() || thread_.joinable())
        return running_.load();
    periodMs_ = 2;
    startTick_ = clock_.TickCount();
    exited_.store(false);
    running_.store(true);
    try {
        thread_ = std::thread([this] { ThreadProc(); });
    } catch (const std::system_error&) {
        running_.store(false);
        return false;
    }
    return true;
}

void CThreadBasic::Stop() {
    running_.store(false);
    if (!thread_.joinable())
        return;
    // A thread cannot join itself, so Stop() called from the worker only clears the flag. The loop
    // then ends after the current turn.
    if (thread_.get_id() == std::this_thread::get_id())
        return;
    WakeForStop();
    thread_.join();
}

void CThreadBasic::BetweenTurns() {
    std::this_thread::sleep_for(std::chrono::milliseconds(periodMs_));
}

void CThreadBasic::ThreadProc() {
    if (loop_) {
        while (running_.load()) {
            Run();
            if (running_.load())
                BetweenTurns();
        }
    } else {
        Run();
    }
    exited_.store(true);
}

} // namespace korvanel
