#include "update/Unzip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>

#include "platform/FileDescriptor.h"

namespace korvanel {

namespace {

constexpr std::size_t kChunk = 64 * 1024;
constexpr unsigned kUnixHost = 3; // "made by" host of an entry with Unix attributes

struct UnzCloser {
    void operator()(void* z) const { unzClose(static_cast<unzFile>(z)); }
};
using ArchiveHandle = std::unique_ptr<void, UnzCloser>;

bool IsSlash(char c) {
    return c == '/' || c == '\\';
}

std::vector<std::string_view> Components(std::string_view name) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/') {
            if (i > start)
                parts.push_back(name.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// Opens (creating when missing) the folder `name` below the folder `dir`,
// never following a link.
FileDescriptor OpenFolderBelow(int dir, const std::string& name) {
    if (::mkdirat(dir, name.c_str(), 0755) != 0 && errno != EEXIST)
        return FileDescriptor(-1);
    return FileDescriptor(::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

} // namespace

std::string CleanEntryName(std::string_view stored) {
    std::string name(stored);
    if (name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
        name.erase(0, 2);
    std::size_t lead = 0;
    while (lead < name.size() && IsSlash(name[lead]))
        ++lead;
    name.erase(0, lead);
    // Everything up to the last "/../" (with either slash) goes.
    for (std::size_t i = name.size(); i-- > 0;) {
        if (i + 3 < name.size() && IsSlash(name[i]) && name[i + 1] == '.' && name[i + 2] == '.' &&
            IsSlash(name[i + 3])) {
            name.erase(0, i + 4);
            break;
        }
    }
    for (char& c : name)
        if (c == '\\')
            c = '/';
    std::string out;
    for (std::string_view part : Components(name)) {
        // What the cleaning above leaves of a climb ("../x", "a/..") and
        // control characters never become a file name.
        if (part == "..")
            return {};
        if (part == ".")
            continue;
        for (char c : part)
            if (static_cast<unsigned char>(c) < 0x20)
                return {};
        if (!out.empty())
            out += '/';
        out += part;
    }
    return out;
}

bool Unzip(const std::string& archive, const std::string& folder, UnzipReport* report,
           const UnzipLimits& limits) {
    UnzipReport local;
    UnzipReport& r = report ? *report : local;
    ArchiveHandle zip(unzOpen64(archive.c_str()));
    if (!zip)
        return false;
    unzFile z = static_cast<unzFile>(zip.get());
    FileDescriptor root(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!root.valid())
        return false;

    // The entries are counted, and their sizes added, before anything is
    // written: an archive over a limit leaves nothing behind.
    std::uint32_t entries = 0;
    std::uint64_t declared = 0;
    for (int rc = unzGoToFirstFile(z); rc == UNZ_OK; rc = unzGoToNextFile(z)) {
        unz_file_info64 info{};
        if (++entries > limits.maxEntries ||
            (unzGetCurrentFileInfo64(z, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK &&
             (declared += std::min<std::uint64_t>(info.uncompressed_size, limits.maxTotal + 1)) >
                 limits.maxTotal)) {
            r.limitReached = true;
            return false;
        }
    }

    // Undoes everything written so far: an entry that inflates beyond what
    // its header said must not leave the others behind.
    auto removeWritten = [&] {
        for (const std::string& name : r.written)
            ::unlinkat(root.get(), name.c_str(), 0);
        r.written.clear();
    };

    std::uint64_t total = 0;
    std::vector<char> buffer(kChunk);
    for (int rc = unzGoToFirstFile(z); rc == UNZ_OK; rc = unzGoToNextFile(z)) {
        unz_file_info64 info{};
        std::array<char, 4096> stored{};
        if (unzGetCurrentFileInfo64(z, &info, stored.data(), stored.size() - 1, nullptr, 0, nullptr, 0) !=
            UNZ_OK)
            continue;
        const std::string storedName(stored.data());
        const unsigned host = static_cast<unsigned>(info.version >> 8);
        const unsigned mode = static_cast<unsigned>(info.external_fa >> 16);
        if (host == kUnixHost && S_ISLNK(mode)) {
            r.skipped.push_back(storedName + ": a symbolic link");
            continue;
        }
        const std::string name = CleanEntryName(storedName);
        if (name.empty()) {
            r.skipped.push_back(storedName + ": not a safe name");
            continue;
        }
        const bool isFolder = IsSlash(storedName.back());
        const auto parts = Components(name);
        // Walk the folders from the target folder down, refusing links.
        FileDescriptor dir(::dup(root.get()));
        const std::size_t folders = isFolder ? parts.size() : parts.size() - 1;
        bool ok = dir.valid();
        for (std::size_t i = 0; ok && i < folders; ++i) {
            dir = OpenFolderBelow(dir.get(), std::string(parts[i]));
            ok = dir.valid();
        }
        if (!ok) {
            r.skipped.push_back(storedName + ": its folder could not be made");
            continue;
        }
        if (isFolder)
            continue;
        const std::string leaf(parts.back());
        if (unzOpenCurrentFile(z) != UNZ_OK) {
            r.skipped.push_back(storedName + ": cannot be read");
            continue;
        }
        // O_NOFOLLOW: a link already standing there is not written through;
        // O_NONBLOCK: a FIFO there fails or is refused below, never waits.
        FileDescriptor out(::openat(dir.get(), leaf.c_str(),
                                    O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                                    0644));
        bool good = out.valid();
        struct stat st {};
        const bool regular = good && ::fstat(out.get(), &st) == 0 && S_ISREG(st.st_mode);
        if (good && !regular) {
            // Not ours to remove: only a file this unpacking wrote is.
            unzCloseCurrentFile(z);
            r.skipped.push_back(storedName + ": not a regular file stands at its name");
            continue;
        }
        bool overLimit = false;
        while (good) {
            const int n = unzReadCurrentFile(z, buffer.data(), static_cast<unsigned>(buffer.size()));
            if (n < 0) {
                good = false;
                break;
            }
            if (n == 0)
                break;
            total += static_cast<std::uint64_t>(n);
            if (total > limits.maxTotal) {
                overLimit = true;
                good = false;
                break;
            }
            const char* p = buffer.data();
            std::size_t left = static_cast<std::size_t>(n);
            while (left > 0) {
                const ssize_t w = ::write(out.get(), p, left);
                if (w <= 0) {
                    good = false;
                    break;
                }
                p += w;
                left -= static_cast<std::size_t>(w);
            }
        }
        // A bad CRC shows on closing the entry.
        if (unzCloseCurrentFile(z) != UNZ_OK)
            good = false;
        if (good) {
            r.written.push_back(name);
            continue;
        }
        if (out.valid())
            ::unlinkat(dir.get(), leaf.c_str(), 0);
        if (overLimit) {
            removeWritten();
            r.limitReached = true;
            return false;
        }
        r.skipped.push_back(storedName + ": not written");
    }
    return true;
}

} // namespace korvanel
