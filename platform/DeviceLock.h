// An advisory lock between programs on one device node, so that the
// request/reply exchanges of two programs talking to the same mouse never
// interleave: a reply read by one program is then always the reply to its
// own request. The lock is an flock() on a small file of the runtime
// folder named after the node; the kernel lets it go when the holder dies.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/FileDescriptor.h"
#include "platform/Hid.h"

namespace korvanel {

enum class DeviceLockResult {
    Taken,       // held now
    Busy,        // another holder kept it for the whole wait
    Unavailable, // no lock file could be opened (no private runtime folder, a planted file)
};

class DeviceLock {
public:
    // The lock file of a device node in `folder` (with its trailing slash):
    // the node's name reduced to letters, digits and '_', bounded, with a
    // hash of the whole name so that two names never share a file. Empty
    // when `folder` is.
    static std::string FileFor(std::string_view folder, std::string_view devicePath);

    explicit DeviceLock(std::string file) : file_(std::move(file)) {}
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;
    ~DeviceLock() { Release(); }

    // Takes the lock, trying again every few milliseconds of `clock` for at
    // most `waitMs`. Every DeviceLock has a file description of its own, so
    // two of them exclude each other in one process too.
    DeviceLockResult Acquire(Clock& clock, uint32_t waitMs);
    void Release();
    bool Held() const { return held_; }
    // After Taken: whether another process held the lock last (the file
    // keeps the holder's process id), so its exchanges may have left
    // replies in this program's queue of the device.
    bool OtherHeldItLast() const { return otherHeldLast_; }
    const std::string& File() const { return file_; }

private:
    std::string file_;
    FileDescriptor fd_;
    bool held_ = false;
    bool otherHeldLast_ = false;
};

} // namespace korvanel
