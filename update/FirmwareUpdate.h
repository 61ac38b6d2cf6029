// The firmware update of the connected mouse: download the archive, unpack
// it, flash its image over the firmware-update interface, and check the
// version the mouse reports afterwards. The steps reach the network, the
// device and the progress dialog through FirmwareUpdateHooks, so the flow
// runs the same for the window, the command line and the tests.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "update/FirmwareImage.h"
#include "update/HttpClient.h"
#include "update/UpdateCheck.h"

namespace korvanel {

// Language texts of the progress steps and of the outcome.
inline constexpr int kTextDownloading = 590;
inline constexpr int kTextPreparing = 591;
inline constexpr int kTextUpdating = 592;
inline constexpr int kTextFinished = 593;
inline constexpr int kTextUpdateFailed = 594;

class FirmwareUpdateHooks {
public:
    virtual ~FirmwareUpdateHooks() = default;
    // The firmware-update interface of the active device; null without one.
    virtual std::unique_ptr<FirmwarePort> OpenPort() = 0;
    // The dialog's bar and label: "%s: %d%%" with text `textId`.
    virtual void Progress(int percent, int textId) = 0;
    // The firmware version the mouse reports after the flash; nullopt when
    // it could not be read.
    virtual std::optional<std::string> VersionAfterFlash() = 0;
};

struct FirmwareUpdateRequest {
    std::string baseAddress;    // the model's firmware address
    std::string offeredVersion; // the server's version text
    std::string tempFolder;     // emptied first; with a trailing '/'
};

struct FirmwareUpdateResult {
    bool ok = false;
    UpdateProblem problem = UpdateProblem::None;
    std::string failure; // why not, in detail, for the trace and the command line
    FlashOutcome flash;
};

// Reads a firmware image file whole; nullopt when it cannot be read, is
// empty, or is larger than an image can be.
std::optional<std::vector<std::uint8_t>> ReadFirmwareImage(const std::string& path, std::string& failure);

// The smallest firmware image that is not a test image: a mouse's program
// is never this small, and a short file (a version text, a host name) that
// got into the flash by mistake must not be written to the mouse.
inline constexpr std::size_t kMinFirmwareImage = 1024;

// The version a test image carries ("KVFW" and the release number in two
// bytes, high first), as the mouse will report it ("124"); nullopt for any
// other image.
std::optional<std::string> TestImageVersion(std::span<const std::uint8_t> image);

// Why `image` must not be flashed; empty when it may be. Checked before the
// mouse is touched: size bounds, a test image's header, and for other
// images that they are neither text nor a blank fill. With
// `expectedVersion`, a test image carrying another version is refused.
std::string FirmwareImageProblem(std::span<const std::uint8_t> image, std::string_view expectedVersion);

// Checks `image` (FirmwareImageProblem; nothing is written to a refused
// one), flashes it and checks the version the mouse then reports against
// `expectedVersion` (no check when empty). Progress goes from 10 to 100 over
// the data frames; a failure ends without 100.
FirmwareUpdateResult FlashAndVerify(FirmwareUpdateHooks& hooks, const std::vector<std::uint8_t>& image,
                                    const std::string& expectedVersion);

// The whole update of task 27, downloading through `http`.
FirmwareUpdateResult UpdateFirmware(const FirmwareUpdateRequest& request, HttpTransfer& http,
                                    FirmwareUpdateHooks& hooks);

} // namespace korvanel
