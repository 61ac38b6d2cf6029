// Writes zip archives for the tests, hostile ones included (names that climb
// out, absolute names, symbolic links, large expansions).
#pragma once

#include <zip.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace korvanel::test {

struct ZipEntry {
    std::string name;
    std::string content;
    bool symlink = false;     // stored with Unix attributes of a link to `content`
    std::uint64_t repeat = 1; // the content written this many times
};

// A firmware test image of `size` bytes: "KVFW", the version high byte
// first, then filler.
inline std::string FirmwareTestImage(std::size_t size, std::uint16_t version) {
    std::string image(size, '\x5A');
    const char head[] = {
        'K', 'V', 'F', 'W', static_cast<char>(version >> 8), static_cast<char>(version & 0xFF)};
    image.replace(0, sizeof head, head, sizeof head);
    return image;
}

inline bool WriteZip(const std::string& path, const std::vector<ZipEntry>& entries) {
    zipFile z = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!z)
        return false;
    bool ok = true;
    for (const auto& e : entries) {
        zip_fileinfo info{};
        const unsigned long unixHost = 3ul << 8;
        info.external_fa = (e.symlink ? 0120777ul : 0100644ul) << 16;
        if (zipOpenNewFileInZip4_64(z, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 1,
                                    0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, unixHost | 20, 0,
                                    e.repeat > 1 ? 1 : 0) != ZIP_OK) {
            ok = false;
            break;
        }
        for (std::uint64_t i = 0; i < e.repeat && ok; ++i)
            ok = zipWriteInFileInZip(z, e.content.data(), static_cast<unsigned>(e.content.size())) == ZIP_OK;
        ok = zipCloseFileInZip(z) == ZIP_OK && ok;
    }
    return zipClose(z, nullptr) == ZIP_OK && ok;
}

// The bytes of an archive of `entries` (built in a scratch file beside
// `scratchBase`).
inline std::string ZipBytes(const std::vector<ZipEntry>& entries, const std::string& scratchBase) {
    const std::string path = scratchBase + "-build.zip";
    if (!WriteZip(path, entries))
        return {};
    std::ifstream in(path, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    std::remove(path.c_str());
    return bytes;
}

} // namespace korvanel::test
