/*
 * Fetches, checks and flashes a firmware image, then confirms the version the mouse reports.
 * UpdateFirmware parses the offered version and downloads its archive from a trusted address into
 * an emptied temporary folder. It then unpacks the archive and reads the image file.
 * FlashAndVerify checks the image, flashes it through the port the hooks open and asks the hooks
 * for the version afterwards. Progress runs 5, 7, 10, then the flash's percentages capped at 99,
 * and 100 only on success.
 */
#include "update/FirmwareUpdate.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "link/SettingsFrames.h"
#include "platform/Files.h"
#include "platform/SafeFiles.h"
#include "update/Unzip.h"
#include "update/UpdateCheck.h"
#include "update/Version.h"

namespace korvanel {

namespace {

constexpr int kStartPercent = 5;
constexpr int kUnpackPercent = 7;
constexpr int kImagePercent = 10;
constexpr int kDonePercent = 100;

FirmwareUpdateResult Failed(UpdateProblem problem, std::string why, FlashOutcome flash = {}) {
    FirmwareUpdateResult r;
    r.problem = problem;
    r.failure = std::move(why);
    r.flash = flash;
    return r;
}

constexpr char kTestImageMagic[] = {'K', 'V', 'F', 'W'};
// A test image begins with these four marker bytes and two version bytes, six header bytes in all.
constexpr std::size_t kTestImageHeader = sizeof kTestImageMagic + 2;

// Printable ASCII and the blanks of a text file.
bool IsTextByte(std::uint8_t b) {
    return (b >= 0x20 && b < 0x7F) || b == '\n' || b == '\r' || b == '\t';
}

} // namespace

std::optional<std::string> TestImageVersion(std::span<const std::uint8_t> image) {
    if (image.size() < kTestImageHeader ||
        !std::equal(std::begin(kTestImageMagic), std::end(kTestImageMagic), image.begin(),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }))
        return std::nullopt;
    // The two bytes after the marker form a big-endian number, so 0x01 and 0x23 give 0x0123, which
    // ReleaseHex turns into the version text.
    return ReleaseHex((image[4] << 8) | image[5]);
}

// An empty string means the image passes. The checks run in order: empty, then over
// kMaxFirmwareImage. A test image is then judged only by its version, which must equal
// expectedVersion unless that is empty. Any other image must reach kMinFirmwareImage and must be
// neither all text bytes nor one repeated byte.
std::string FirmwareImageProblem(std::span<const std::uint8_t> image, std::string_view expectedVersion) {
    if (image.empty())
        return "the firmware image is empty";
    if (image.size() > kMaxFirmwareImage)
        return "the firmware image of " + std::to_string(image.size()) + " bytes is larger than " +
               std::to_string(kMaxFirmwareImage);
    if (const auto version = TestImageVersion(image)) {
        if (!expectedVersion.empty() && CompareFirmwareVersions(*version, expectedVersion) != 0)
            return "the image holds firmware " + *version + ", not the expected " +
                   std::string(expectedVersion);
        return {};
    }
    if (image.size() < kMinFirmwareImage)
        return "the file of " + std::to_string(image.size()) +
               " bytes is too small for a firmware image (at least " + std::to_string(kMinFirmwareImage) +
               ")";
    if (std::all_of(image.begin(), image.end(), IsTextByte))
        return "the file is text, not a firmware image";
    if (std::all_of(image.begin(), image.end(), [&](std::uint8_t b) { return b == image.front(); }))
        return "the file holds no program (every byte is the same)";
    return {};
}

std::optional<std::vector<std::uint8_t>> ReadFirmwareImage(const std::string& path, std::string& failure) {
    struct stat st {};
    // stat refuses a missing path and anything that is not a regular file, such as a folder,
    // before any byte is read.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        failure = "no firmware image " + path;
        return std::nullopt;
    }
    if (st.st_size <= 0) {
        failure = "the firmware image is empty";
        return std::nullopt;
    }
    // Checked before reading: more records than the numbering holds would
    // wrap onto the start of the image.
    if (static_cast<std::uint64_t>(st.st_size) > kMaxFirmwareImage) {
        failure = "the firmware image of " + std::to_string(st.st_size) + " bytes is larger than " +
                  std::to_string(kMaxFirmwareImage);
        return std::nullopt;
    }
    std::string bytes;
    // The size is checked again on the bytes actually read, since the file can change between the
    // stat and the read.
    if (!ReadFileBytes(path, bytes) || bytes.empty() || bytes.size() > kMaxFirmwareImage) {
        failure = "the firmware image could not be read";
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

FirmwareUpdateResult FlashAndVerify(FirmwareUpdateHooks& hooks, const std::vector<std::uint8_t>& image,
                                    const std::string& expectedVersion) {
    if (std::string problem = FirmwareImageProblem(image, expectedVersion); !problem.empty())
        return Failed(UpdateProblem::FirmwareImage, std::move(problem));
    std::unique_ptr<FirmwarePort> port = hooks.OpenPort();
    if (!port)
        return Failed(UpdateProblem::NoInterface, "the mouse has no firmware-update interface");
    // The bar stops short of 100 until the mouse confirms the new version:
    // a flash the mouse did not take must not look finished.
    const FlashOutcome flash = FlashImage(*port, image, [&](int percent) {
        hooks.Progress(std::min(percent, kDonePercent - 1), kTextUpdating);
    });
    port.reset(); // the interface closes before the mouse restarts
    // A start the mouse refused gets its own text; otherwise Complete requires every data frame
    // and the end frame to have gone out.
    if (!flash.started)
        return Failed(UpdateProblem::FlashStopped, "the mouse did not accept the start of the update", flash);
    if (!flash.Complete())
        return Failed(UpdateProblem::FlashStopped,
                      "the update stopped after " + std::to_string(flash.framesSent) + " of " +
                          std::to_string(flash.framesTotal) + " frames",
                      flash);
    // With no expected version, a complete flash counts as success without asking the mouse.
    if (!expectedVersion.empty()) {
        const std::optional<std::string> now = hooks.VersionAfterFlash();
        if (!now)
            return Failed(UpdateProblem::VersionAfter,
                          "the mouse's firmware version could not be read after the update", flash);
        if (CompareFirmwareVersions(*now, expectedVersion) != 0)
            return Failed(UpdateProblem::VersionAfter,
                          "the mouse reports firmware " + *now + " instead of " + expectedVersion, flash);
    }
    FirmwareUpdateResult r;
    r.ok = true;
    r.flash = flash;
    // Only here, after every check passed, does the bar reach 100.
    hooks.Progress(kDonePercent, kTextFinished);
    return r;
}

FirmwareUpdateResult UpdateFirmware(const FirmwareUpdateRequest& request, HttpTransfer& http,
                                    FirmwareUpdateHooks& hooks) {
    // Shown before the version is parsed so the bar moves at once; the download itself reports no
    // progress.
    hooks.Progress(kStartPercent, kTextDownloading);
    // The version goes into file names: only a version text is taken.
    const std::optional<std::string> version =
        ParseFirmwareVersionText(request.offeredVersion, kMaxFirmwareVersionText);
    if (!version)
        return Failed(UpdateProblem::NotOffered, "the offered firmware version is not a version number");
    const std::string archiveName = FirmwareArchiveName(*version);
    const std::string address = FirmwareArchiveAddress(request.baseAddress, archiveName);
    // Plain http could hand us anybody's image; only the loopback address
    // (tests, the demo) is exempt.
    if (!IsTrustedSource(address))
        return Failed(UpdateProblem::Untrusted,
                      "the firmware address " + address + " is not a trusted source");

    // Emptied first; a link standing at its name goes itself (its target is
    // never followed), and what is made again must be a folder of our own.
    // The name without its trailing slash: with it, a link would resolve
    // and its target's content would be deleted.
    std::string folder = request.tempFolder;
    // For example, "/tmp/kv/" becomes "/tmp/kv"; a lone "/" is kept because the loop stops at one
    // character.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    std::error_code ec;
    // A failed removal is left to EnsureOwnFolder below, which decides whether the folder can be
    // used.
    std::filesystem::remove_all(folder, ec);
    if (std::string problem = EnsureOwnFolder(request.tempFolder); !problem.empty())
        return Failed(UpdateProblem::TempFolder, "the temporary folder cannot be used: " + problem);
    const std::string archive = request.tempFolder + archiveName;
    // Cleared so that a leftover file of this name cannot pass the IsRegularFile test after a
    // failed download.
    RemoveFile(archive);
    if (http.Download(address, archive) != kTransferDone || !IsRegularFile(archive))
        return Failed(UpdateProblem::Download, "the firmware could not be downloaded: " + http.LastError());
    // The final URL after any redirect must be trusted too, and the fetched archive is removed
    // when it is not.
    if (!IsTrustedSource(http.LastEffectiveUrl())) {
        RemoveFile(archive);
        return Failed(UpdateProblem::Untrusted,
                      "the firmware was redirected to " + http.LastEffectiveUrl() + ", not a trusted source");
    }

    hooks.Progress(kUnpackPercent, kTextPreparing);
    UnzipReport unpacked;
    // On success the archive is removed. A failure caused by the expansion limit stops here; any
    // other failed unpack goes on to look for the image, which ReadFirmwareImage refuses when it
    // is missing.
    if (Unzip(archive, request.tempFolder, &unpacked))
        RemoveFile(archive);
    else if (unpacked.limitReached)
        return Failed(UpdateProblem::Archive, "the firmware archive expands beyond its limit");

    const std::string imagePath = request.tempFolder + FirmwareImageName(*version);
    std::string failure;
    const auto image = ReadFirmwareImage(imagePath, failure);
    // The unpacked file is removed whether or not reading worked; the flash uses the bytes held in
    // memory.
    RemoveFile(imagePath);
    if (!image)
        return Failed(UpdateProblem::FirmwareImage, failure);
    hooks.Progress(kImagePercent, kTextPreparing);
    // The parsed version is passed as the expected one, so the mouse's report after the flash must
    // match it.
    return FlashAndVerify(hooks, *image, *version);
}

} // namespace korvanel
