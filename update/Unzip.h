// Unpacking the downloaded zip archives into the temporary folder. Entry
// names are cleaned so that nothing lands outside the target folder, and
// only regular files and folders are written: an archive is outside input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvanel {

struct UnzipLimits {
    std::uint64_t maxTotal = 512ull << 20; // bytes written over all entries
    std::uint32_t maxEntries = 4096;
};

struct UnzipReport {
    std::vector<std::string> written; // cleaned names of the files written
    std::vector<std::string> skipped; // stored names left out, with the reason
    bool limitReached = false;
};

// The name an entry is written under, relative to the target folder, with
// '/' separators: a leading drive and leading slashes are dropped, and so is
// everything up to the last "/../" (either slash). Empty when nothing safe
// is left (a name still climbing out with "..").
std::string CleanEntryName(std::string_view stored);

// Extracts every entry of `archive` into `folder` (which must exist), in
// archive order, creating the folders it needs. Entries that are links,
// whose names are unsafe, or whose write fails are skipped; nothing is
// written through a link or into a FIFO already in the folder. False when
// the archive cannot be opened, or when it passes the entry limit or the
// size limit; then nothing of it is left in the folder (the limits are
// checked against the archive's directory before anything is written, and
// an entry inflating beyond its stated size removes what was written).
bool Unzip(const std::string& archive, const std::string& folder, UnzipReport* report = nullptr,
           const UnzipLimits& limits = {});

} // namespace korvanel
