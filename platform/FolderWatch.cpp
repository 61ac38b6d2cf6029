/*
 * Collects the names inotify reports for one folder. The constructor sets up a non-blocking
 * inotify descriptor with one watch on the folder. TakeChangedNames drains every queued event and
 * returns each name once, in order of first appearance, with "" standing for a queue overflow.
 */
#include "platform/FolderWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace korvanel {

FolderWatch::FolderWatch(const std::string& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_.valid())
        watch_ = ::inotify_add_watch(fd_.get(), folder.c_str(),
                                     IN_CLOSE_WRITE | IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_TO |
                                         IN_MOVED_FROM | IN_ONLYDIR);
}

std::vector<std::string> FolderWatch::TakeChangedNames() {
    std::vector<std::string> names;
    if (!Valid())
        return names;
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        // The descriptor is non-blocking, so the loop ends on EAGAIN once the queue is empty
        // instead of waiting.
        const ssize_t n = ::read(fd_.get(), buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            std::string name;
            if (event.mask & IN_Q_OVERFLOW) {
                name.clear();
            } else if (event.len > 0 && at + static_cast<ssize_t>(sizeof event + event.len) <= n) {
                const char* text = buffer + at + sizeof event;
                // The name follows the fixed header and is padded with zero bytes up to event.len,
                // so strnlen finds its real length.
                name.assign(text, strnlen(text, event.len));
            }
            if ((event.mask & IN_Q_OVERFLOW) || !name.empty()) {
                if (std::find(names.begin(), names.end(), name) == names.end())
                    names.push_back(std::move(name));
            }
            // len includes the padding, so this lands on the next event's header.
            at += static_cast<ssize_t>(sizeof event + event.len);
        }
    }
    return names;
}

} // namespace korvanel
