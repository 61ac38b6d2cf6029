// Files and folders the program creates in the user's data folder, made so
// that something planted there beforehand (a link to elsewhere, a FIFO, a
// device node) is refused instead of being followed, written through or
// blocked on.
#pragma once

#include <string>

#include "platform/FileDescriptor.h"

namespace korvanel {

// Makes `path` a folder of this user's (created, with its parents, when
// missing). Empty when it is one: a real folder, not a link, owned by this
// user and not writable by others. Otherwise why not; nothing is removed.
std::string EnsureOwnFolder(const std::string& path);

// Creates `path` anew for writing: whatever stands at the name is removed
// first (a link itself, never its target), and the file is then created
// exclusively, never through a link and without blocking. An invalid
// descriptor with `problem` set when that fails.
FileDescriptor CreateFreshFile(const std::string& path, std::string& problem);

// Writes all of `bytes`; false on a write error.
bool WriteAll(int fd, const void* bytes, std::size_t size);

// Removes a FIFO, socket, device node or link standing at `path`, where
// only a regular file of ours (a database's journal) belongs: opening it
// would block or reach another file. True when nothing but a regular file
// or nothing at all is there afterwards.
bool ClearNonRegularFile(const std::string& path);

} // namespace korvanel
