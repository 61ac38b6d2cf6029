/*
 * EnsureOwnFolder checks a folder before files go into it, CreateFreshFile opens a new file there,
 * WriteAll fills the descriptor, and ClearNonRegularFile clears a name where only a regular file
 * belongs. The checks use lstat or O_NOFOLLOW, so a link at the final name is examined or refused
 * itself rather than followed.
 */
#include "platform/SafeFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace korvanel {

std::string EnsureOwnFolder(const std::string& path) {
    std::string folder = path;
    // Trailing slashes are dropped so that lstat examines the name itself, because a trailing
    // slash would resolve a link to a folder; "/" is kept as it is.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const std::filesystem::path parent = std::filesystem::path(folder).parent_path();
    std::error_code ec;
    // Errors creating the parents are ignored; the mkdir and lstat checks below decide the result.
    if (!parent.empty())
        std::filesystem::create_directories(parent, ec);
    // EEXIST is accepted because an existing entry, whatever it is, is judged by the checks that
    // follow.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return folder + " could not be created: " + std::strerror(errno);
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0)
        return folder + " could not be examined: " + std::strerror(errno);
    if (S_ISLNK(st.st_mode))
        return folder + " is a link, not a folder of its own";
    if (!S_ISDIR(st.st_mode))
        return folder + " is not a folder";
    // This compares against the effective user ID, which is also the owner mkdir gives a newly
    // created folder.
    if (st.st_uid != ::geteuid())
        return folder + " belongs to another user";
    if (st.st_mode & S_IWOTH)
        return folder + " can be written by every user";
    return {};
}

FileDescriptor CreateFreshFile(const std::string& path, std::string& problem) {
    // Unlinking first removes a planted link or an old file so that O_EXCL can succeed; ENOENT
    // only means nothing was there.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        problem = path + " could not be replaced: " + std::strerror(errno);
        return FileDescriptor(-1);
    }
    FileDescriptor fd(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (!fd.valid()) {
        problem = path + " could not be created: " + std::strerror(errno);
        return fd;
    }
    // Nonblocking mattered only for the open; a regular file writes whole.
    ::fcntl(fd.get(), F_SETFL, 0);
    return fd;
}

bool WriteAll(int fd, const void* bytes, std::size_t size) {
    const char* p = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t w = ::write(fd, p, size);
        // A write interrupted by a signal is retried, and a result of 0 ends with false, so the
        // loop cannot spin without making progress.
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        size -= static_cast<std::size_t>(w);
    }
    return true;
}

bool ClearNonRegularFile(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT;
    if (S_ISREG(st.st_mode))
        return true;
    // A folder is left in place and reported as false, because unlink cannot remove it.
    if (S_ISDIR(st.st_mode))
        return false;
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

} // namespace korvanel
