#include "update/FirmwareUpdate.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "platform/Files.h"
#include "update/Unzip.h"
#include "update/UpdateCheck.h"

namespace korvanel {

namespace {

constexpr int kStartPercent = 5;
constexpr int kUnpackPercent = 7;
constexpr int kImagePercent = 10;
constexpr int kDonePercent = 100;

FirmwareUpdateResult Failed(std::string why, FlashOutcome flash = {}) {
    FirmwareUpdateResult r;
    r.failure = std::move(why);
    r.flash = flash;
    return r;
}

} // namespace

std::optional<std::vector<std::uint8_t>> ReadFirmwareImage(const std::string& path, std::string& failure) {
    struct stat st {};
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
    if (!ReadFileBytes(path, bytes) || bytes.empty() || bytes.size() > kMaxFirmwareImage) {
        failure = "the firmware image could not be read";
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

FirmwareUpdateResult FlashAndVerify(FirmwareUpdateHooks& hooks, const std::vector<std::uint8_t>& image,
                                    const std::string& expectedVersion) {
    std::unique_ptr<FirmwarePort> port = hooks.OpenPort();
    if (!port)
        return Failed("the mouse has no firmware-update interface");
    // The bar stops short of 100 until the mouse confirms the new version:
    // a flash the mouse did not take must not look finished.
    const FlashOutcome flash = FlashImage(*port, image, [&](int percent) {
        hooks.Progress(std::min(percent, kDonePercent - 1), kTextUpdating);
    });
    port.reset(); // the interface closes before the mouse restarts
    if (!flash.started)
        return Failed("the mouse did not accept the start of the update", flash);
    if (!flash.Complete())
        return Failed("the update stopped after " + std::to_string(flash.framesSent) + " of " +
                          std::to_string(flash.framesTotal) + " frames",
                      flash);
    if (!expectedVersion.empty()) {
        const std::optional<std::string> now = hooks.VersionAfterFlash();
        if (!now)
            return Failed("the mouse's firmware version could not be read after the update", flash);
        if (CompareVersions(*now, expectedVersion) != 0)
            return Failed("the mouse reports firmware " + *now + " instead of " + expectedVersion, flash);
    }
    FirmwareUpdateResult r;
    r.ok = true;
    r.flash = flash;
    hooks.Progress(kDonePercent, kTextFinished);
    return r;
}

FirmwareUpdateResult UpdateFirmware(const FirmwareUpdateRequest& request, HttpTransfer& http,
                                    FirmwareUpdateHooks& hooks) {
    hooks.Progress(kStartPercent, kTextDownloading);
    const std::string archiveName = FirmwareArchiveName(request.offeredVersion);
    const std::string address = FirmwareArchiveAddress(request.baseAddress, archiveName);
    // Plain http could hand us anybody's image; only the loopback address
    // (tests, the demo) is exempt.
    if (!IsTrustedSource(address))
        return Failed("the firmware address " + address + " is not a trusted source");

    std::error_code ec;
    std::filesystem::remove_all(request.tempFolder, ec);
    std::filesystem::create_directories(request.tempFolder, ec);
    const std::string archive = request.tempFolder + archiveName;
    RemoveFile(archive);
    if (http.Download(address, archive) != kTransferDone || !IsRegularFile(archive))
        return Failed("the firmware could not be downloaded: " + http.LastError());
    if (!IsTrustedSource(http.LastEffectiveUrl())) {
        RemoveFile(archive);
        return Failed("the firmware was redirected to " + http.LastEffectiveUrl() + ", not a trusted source");
    }

    hooks.Progress(kUnpackPercent, kTextPreparing);
    UnzipReport unpacked;
    if (Unzip(archive, request.tempFolder, &unpacked))
        RemoveFile(archive);
    else if (unpacked.limitReached)
        return Failed("the firmware archive expands beyond its limit");

    const std::string imagePath = request.tempFolder + FirmwareImageName(request.offeredVersion);
    std::string failure;
    const auto image = ReadFirmwareImage(imagePath, failure);
    RemoveFile(imagePath);
    if (!image)
        return Failed(failure);
    hooks.Progress(kImagePercent, kTextPreparing);
    return FlashAndVerify(hooks, *image, request.offeredVersion);
}

} // namespace korvanel
