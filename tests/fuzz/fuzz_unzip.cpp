// A downloaded archive unpacked into a scratch folder: whatever the bytes,
// the unpacking ends, writes only regular files inside the folder, and
// honours its limits; and every entry name as cleaned stays inside.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzTarget.h"
#include "update/Unzip.h"

namespace {

namespace fs = std::filesystem;

// A cleaned name must be relative, free of climbs, backslashes and control
// characters.
void CheckCleanName(const std::string& name) {
    if (name.empty())
        return;
    if (name.front() == '/' || name.find('\\') != std::string::npos || name.find("//") != std::string::npos)
        std::abort();
    std::size_t start = 0;
    for (;;) {
        const auto slash = name.find('/', start);
        const std::string part = name.substr(start, slash - start);
        if (part == ".." || part == ".")
            std::abort();
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20)
            std::abort();
}

} // namespace

KORVANEL_FUZZ_TARGET(unzip) {
    static const std::string archive = korvanel::fuzz::ScratchFolder() + "fuzz.zip";
    static const std::string root = korvanel::fuzz::ScratchFolder() + "unzip";
    static const std::string target = root + "/temp";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CheckCleanName(korvanel::CleanEntryName(bytes));

    std::error_code ec;
    fs::remove_all(root, ec);
    fs::create_directories(target, ec);
    std::ofstream(archive, std::ios::binary | std::ios::trunc) << bytes;
    korvanel::UnzipLimits limits;
    limits.maxTotal = 1 << 20;
    limits.maxEntries = 64;
    korvanel::UnzipReport report;
    const bool ok = korvanel::Unzip(archive, target, &report, limits);
    for (const std::string& name : report.written)
        CheckCleanName(name);
    // Nothing outside the target folder, only files and folders inside it,
    // and nothing at all once a limit was passed.
    std::uint64_t total = 0;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path& p = it->path();
        if (p == target)
            continue;
        if (p.string().rfind(target + "/", 0) != 0)
            std::abort();
        const auto status = fs::symlink_status(p, ec);
        if (fs::is_regular_file(status))
            total += fs::file_size(p, ec);
        else if (!fs::is_directory(status))
            std::abort();
        if (report.limitReached && fs::is_regular_file(status))
            std::abort();
    }
    if (total > limits.maxTotal || (ok && report.limitReached))
        std::abort();
    return 0;
}
