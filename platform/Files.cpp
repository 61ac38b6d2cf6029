/*
 * Reads whole files under a size bound and replaces files through a temporary sibling and a
 * rename. ReadRegularFile does the bounded read and returns a FileReadStatus that FileReadProblem
 * and FileReadMessage turn into words, and ReadFileBytes is that read with a fixed 64 MB bound.
 * Each descriptor is held by FileDescriptor, so every early return closes it.
 */
#include "platform/Files.h"
#include "platform/FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace korvanel {

namespace {

using Fd = FileDescriptor;

} // namespace

const char* FileReadProblem(FileReadStatus status) {
    switch (status) {
    case FileReadStatus::Ok:
        return "was read";
    case FileReadStatus::CannotOpen:
        return "cannot be opened";
    case FileReadStatus::NotRegular:
        return "is not a regular file";
    case FileReadStatus::TooLarge:
        return "is too large";
    case FileReadStatus::ReadFailed:
        return "cannot be read";
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer.
    return "cannot be read";
}

std::string FileReadMessage(const std::string& path, FileReadStatus status, std::size_t maxBytes) {
    std::string line = path + " " + FileReadProblem(status);
    if (status == FileReadStatus::TooLarge)
        line += " (more than " + std::to_string(maxBytes / (1024 * 1024)) + " MB)";
    return line + "; it is not read";
}

FileReadStatus ReadRegularFile(const std::string& path, std::string& bytes, std::size_t maxBytes) {
    bytes.clear();
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a
    // writer forever. It changes nothing for the regular file read below.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0)
        return FileReadStatus::CannotOpen;
    struct stat st {};
    // fstat on the open descriptor checks the object actually opened; a failing fstat is reported
    // as NotRegular too.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return FileReadStatus::NotRegular;
    if (st.st_size < 0 || static_cast<std::size_t>(st.st_size) > maxBytes)
        return FileReadStatus::TooLarge;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            bytes.clear();
            return FileReadStatus::ReadFailed;
        }
        // End of file; a file that shrank after fstat simply ends earlier.
        if (n == 0)
            return FileReadStatus::Ok;
        // The file may grow while it is read.
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
            // The file grew past the bound, so the partial content is dropped.
            bytes.clear();
            return FileReadStatus::TooLarge;
        }
        bytes.append(buf, static_cast<size_t>(n));
    }
}

bool ReadFileBytes(const std::string& path, std::string& bytes) {
    return ReadRegularFile(path, bytes, 64u * 1024 * 1024) == FileReadStatus::Ok;
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes) {
    // The temporary sits in the target's folder, so the rename stays on one file system and
    // replaces the target in one step.
    std::string temp = path + ".tmp-XXXXXX";
    Fd fd(::mkstemp(temp.data()));
    if (fd.get() < 0)
        return false;
    bool ok = true;
    for (size_t done = 0; ok && done < bytes.size();) {
        ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as failure, so the loop cannot spin; empty content skips the
        // loop and leaves an empty file.
        ok = n > 0;
        if (ok)
            done += static_cast<size_t>(n);
    }
    // mkstemp creates the file owner-only; settings files are ordinary files.
    ok = ok && ::fchmod(fd.get(), 0644) == 0 && ::fsync(fd.get()) == 0;
    // Close runs even after a failure, and its result counts, because it can report a write error
    // that the writes did not.
    ok = fd.Close() && ok;
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

bool RemoveFile(const std::string& path) {
    // ENOENT counts as success, so removing a file twice succeeds.
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace korvanel
