// Another program holding the database file for a moment, for the tests of
// what the store and the profiles do when the file is briefly locked: a
// connection of its own begins a transaction (IMMEDIATE or EXCLUSIVE), keeps
// it for the given time on a thread, then lets go.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "store/SQLite.h"

namespace korvanel::test {

class ForeignLock {
public:
    // Returns once the lock is held (or taking it failed: Held() false).
    ForeignLock(const std::string& file, const char* begin, std::chrono::milliseconds hold) {
        thread_ = std::thread([this, file, begin, hold] {
            SQLiteDB other;
            const bool held = other.Open(file, "", kOpenExisting, 0) && other.Execute(begin) == kSqliteOk;
            {
                std::lock_guard lock(mutex_);
                held_ = held;
                taken_ = true;
            }
            changed_.notify_all();
            if (!held)
                return;
            std::unique_lock lock(mutex_);
            changed_.wait_for(lock, hold, [this] { return release_; });
            lock.unlock();
            other.Execute("COMMIT");
        });
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return taken_; });
    }
    ~ForeignLock() { Release(); }
    ForeignLock(const ForeignLock&) = delete;
    ForeignLock& operator=(const ForeignLock&) = delete;

    bool Held() const { return held_; }
    // Lets go now and waits until the lock is gone.
    void Release() {
        {
            std::lock_guard lock(mutex_);
            release_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool taken_ = false;
    bool held_ = false;
    bool release_ = false;
    std::thread thread_;
};

// Rounds of a repeated race test: a few in the suite, KORVANEL_SOAK_ROUNDS
// for a soak run (a few hundred).
inline int SoakRounds(int quick) {
    const char* soak = std::getenv("KORVANEL_SOAK_ROUNDS");
    const int n = soak ? std::atoi(soak) : 0;
    return n > 0 ? n : quick;
}

} // namespace korvanel::test
