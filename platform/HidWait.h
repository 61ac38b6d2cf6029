// Sleeping on HID input: a wake-up flag other threads can raise, and one
// wait on several descriptors at once.
//
// The idle worker waits for whichever comes first, an input report on one of
// its open interfaces or a queued task, in a single poll(): it neither wakes
// on a timer nor reads in slices.
#pragma once

#include <span>

#include "platform/FileDescriptor.h"

namespace korvanel {

// A level-triggered flag on an eventfd: its descriptor polls readable from
// Raise() until Lower(). Thread-safe; raising twice is raising once.
class WakeFlag {
public:
    WakeFlag();
    WakeFlag(const WakeFlag&) = delete;
    WakeFlag& operator=(const WakeFlag&) = delete;

    // -1 when the system gave no descriptor (the caller then cannot sleep
    // on it and falls back to waiting with time-outs).
    int Fd() const { return fd_.get(); }
    void Raise();
    void Lower();

private:
    FileDescriptor fd_;
};

// Sleeps until one of `fds` polls readable (or reports an error or hang-up)
// or `timeoutMs` passes (-1: no limit). Returns the index of the first ready
// descriptor, or -1 on time-out or error. Descriptors below 0 are skipped.
int WaitReadable(std::span<const int> fds, int timeoutMs);

} // namespace korvanel
