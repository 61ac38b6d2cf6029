#include "platform/HidWait.h"

#include <poll.h>
#include <sys/eventfd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

namespace korvanel {

WakeFlag::WakeFlag() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void WakeFlag::Raise() {
    if (fd_.get() < 0)
        return;
    const uint64_t one = 1;
    // A full counter (never reached: it would take 2^64 raises) fails with
    // EAGAIN and leaves the flag raised, which is all that is asked.
    [[maybe_unused]] const ssize_t n = ::write(fd_.get(), &one, sizeof one);
}

void WakeFlag::Lower() {
    if (fd_.get() < 0)
        return;
    uint64_t count = 0;
    // Reading resets the counter; EAGAIN means it was lowered already.
    [[maybe_unused]] const ssize_t n = ::read(fd_.get(), &count, sizeof count);
}

int WaitReadable(std::span<const int> fds, int timeoutMs) {
    std::vector<pollfd> set;
    std::vector<int> index;
    set.reserve(fds.size());
    for (std::size_t i = 0; i < fds.size(); ++i) {
        if (fds[i] < 0)
            continue;
        set.push_back(pollfd{fds[i], POLLIN, 0});
        index.push_back(static_cast<int>(i));
    }
    for (;;) {
        const int n = ::poll(set.data(), set.size(), timeoutMs < 0 ? -1 : timeoutMs);
        if (n < 0 && errno == EINTR)
            continue; // a signal is no reason to stop waiting (the limit restarts, it is only a bound)
        if (n <= 0)
            return -1;
        for (std::size_t i = 0; i < set.size(); ++i) {
            if (set[i].revents != 0)
                return index[i];
        }
        return -1;
    }
}

} // namespace korvanel
