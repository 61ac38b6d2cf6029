// A FIFO standing where a program expects an input file. Opening it to read
// blocks until a writer comes, so a reader that does not guard against it
// hangs: the watchdog opens the writing end after a few seconds, which
// unblocks such a reader and lets the test fail instead of hanging.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace korvanel::testing {

class FifoInPlace {
public:
    explicit FifoInPlace(std::string path) : path_(std::move(path)) {
        made_ = ::mkfifo(path_.c_str(), 0600) == 0;
        watchdog_ = std::thread([this] {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!stop_.load() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (stop_.load())
                return;
            rescued_.store(true);
            // O_NONBLOCK: fails at once when nobody waits to read.
            int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        });
    }
    ~FifoInPlace() {
        stop_.store(true);
        watchdog_.join();
        ::unlink(path_.c_str());
    }
    FifoInPlace(const FifoInPlace&) = delete;
    FifoInPlace& operator=(const FifoInPlace&) = delete;

    bool Made() const { return made_; }
    // True when a reader blocked so long that the watchdog had to free it.
    bool Rescued() const { return rescued_.load(); }

private:
    std::string path_;
    bool made_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<bool> rescued_{false};
    std::thread watchdog_;
};

} // namespace korvanel::testing
