#include "platform/DeviceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace korvanel {

namespace {

constexpr uint32_t kRetryMs = 2;
constexpr size_t kMaxReadableName = 48;

uint64_t Fnv1a(std::string_view text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

} // namespace

std::string DeviceLock::FileFor(std::string_view folder, std::string_view devicePath) {
    if (folder.empty())
        return {};
    std::string readable;
    for (char c : devicePath) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        readable.push_back(plain ? c : '_');
    }
    // The end of a node's name is what tells nodes apart (hidraw3, the
    // virtual device number).
    if (readable.size() > kMaxReadableName)
        readable.erase(0, readable.size() - kMaxReadableName);
    char hash[24];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a(devicePath)));
    return std::string(folder) + "korvanel-device-" + readable + "-" + hash + ".lock";
}

DeviceLockResult DeviceLock::Acquire(Clock& clock, uint32_t waitMs) {
    if (held_)
        return DeviceLockResult::Taken;
    if (!fd_.valid()) {
        if (file_.empty())
            return DeviceLockResult::Unavailable;
        // O_NOFOLLOW and O_NONBLOCK: a link or a FIFO planted under the name
        // is neither followed nor waited on; only a plain file serves.
        FileDescriptor fd(
            ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
        struct stat st {};
        if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
            return DeviceLockResult::Unavailable;
        fd_ = std::move(fd);
    }
    const uint32_t start = clock.TickCount();
    for (;;) {
        if (::flock(fd_.get(), LOCK_EX | LOCK_NB) == 0) {
            held_ = true;
            int32_t last = 0;
            const int32_t self = static_cast<int32_t>(::getpid());
            otherHeldLast_ = ::pread(fd_.get(), &last, sizeof last, 0) == sizeof last && last != self;
            if (last != self) {
                // Without the mark the lock still excludes; only the next
                // holder's drain of stale replies would be skipped.
                const ssize_t n = ::pwrite(fd_.get(), &self, sizeof self, 0);
                static_cast<void>(n);
            }
            return DeviceLockResult::Taken;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            return DeviceLockResult::Unavailable;
        const uint32_t waited = clock.TickCount() - start;
        if (waited >= waitMs)
            return DeviceLockResult::Busy;
        clock.SleepMs(std::min(kRetryMs, waitMs - waited));
    }
}

void DeviceLock::Release() {
    if (held_) {
        ::flock(fd_.get(), LOCK_UN);
        held_ = false;
    }
}

} // namespace korvanel
