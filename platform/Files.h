// Whole-file reads and crash-safe writes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvanel {

enum class FileReadStatus {
    Ok,
    CannotOpen, // missing, no permission
    NotRegular, // a folder, FIFO, socket or device node
    TooLarge,   // more than the reader's bound
    ReadFailed,
};

// Why a read failed, as a few words for a message ("is not a regular file").
const char* FileReadProblem(FileReadStatus status);

// Reads the whole file into `bytes` (emptied on failure). The file is opened
// without blocking and must be a regular file, so a FIFO or a device node put
// in place of an input file cannot hang the program; more than `maxBytes`
// is refused before anything is read.
FileReadStatus ReadRegularFile(const std::string& path, std::string& bytes, std::size_t maxBytes);

// One line for the user: "<path> is too large (more than 4 MB); it is not
// read", "<path> is not a regular file; it is not read".
std::string FileReadMessage(const std::string& path, FileReadStatus status, std::size_t maxBytes);

// The bound for the program's own text inputs (language files, settings).
inline constexpr std::size_t kMaxTextFileBytes = 4u * 1024 * 1024;

// ReadRegularFile with a bound of 64 MB. False on any failure.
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
