// Whole-file reads and crash-safe writes.
#pragma once

#include <string>
#include <string_view>

namespace korvanel {

// Reads the whole file into `bytes`. False when it cannot be opened or read
// (a folder is not a readable file).
bool ReadFileBytes(const std::string& path, std::string& bytes);

// Writes `bytes` to a temporary file beside `path`, flushes it to disk and
// renames it over `path`, so readers and a crash see either the old or the
// new content, never a half-written file. The folder must exist.
bool WriteFileAtomic(const std::string& path, std::string_view bytes);

// True when the file is gone afterwards (a missing file counts as removed).
bool RemoveFile(const std::string& path);

bool IsDirectory(const std::string& path);
bool IsRegularFile(const std::string& path);

} // namespace korvanel
