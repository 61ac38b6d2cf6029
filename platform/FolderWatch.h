// Changes to the files of one folder, from the kernel (inotify): a reader
// sleeps on Fd() and learns which names were written, created, replaced or
// removed. Nothing polls; a folder nobody touches costs nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/FileDescriptor.h"

namespace korvanel {

class FolderWatch {
public:
    // Watches `folder` (not its subfolders). Valid() is false when the
    // folder cannot be watched (it does not exist, or no watch is left).
    explicit FolderWatch(const std::string& folder);
    bool Valid() const { return fd_.valid() && watch_ >= 0; }
    // Readable while changes wait; non-blocking.
    int Fd() const { return fd_.get(); }
    // The names changed since the last call (each once, in order of first
    // change); empty when nothing waits. A name of "" means events were
    // lost (the kernel's queue overflowed): treat every file as changed.
    std::vector<std::string> TakeChangedNames();

private:
    FileDescriptor fd_;
    int watch_ = -1;
};

} // namespace korvanel
