// What the update checks decide from a server's answer, and the names and
// addresses of what they fetch. No transfers here: the worker fetches, these
// decide, the window shows.
#pragma once

#include <string>
#include <string_view>

namespace korvanel {

// An update state: nothing checked yet, a newer version offered, up to date,
// or the server could not be asked (a failed fetch or an answer that is not
// a version).
enum class UpdateState { Unchecked, Offered, UpToDate, Unreachable };

struct UpdateDecision {
    UpdateState state = UpdateState::Unchecked;
    std::string offered; // the server's version when it gave one
};

// Why an update did not go through, as the user is told it: each has a
// language text (UpdateProblemText); the technical detail goes beside it.
enum class UpdateProblem {
    None,
    NotOffered,    // nothing to download
    Untrusted,     // plain http away from the loopback address, or redirected there
    Download,      // the server did not deliver (status, cut, too slow, too large)
    TempFolder,    // the temporary folder or a file in it cannot be used
    Archive,       // the archive cannot be unpacked or passes its limits
    NoSetup,       // the archive holds no setup package
    StartSetup,    // the package installer could not be started
    FirmwareImage, // the file is no firmware image for this mouse
    NoInterface,   // the mouse has no firmware-update interface
    FlashStopped,  // the mouse stopped taking frames
    VersionAfter,  // the mouse does not report the new version
};

// The language text of a problem (ids 1000 and up; 0 for None).
int UpdateProblemText(UpdateProblem problem);

// "available", "up-to-date", "unreachable" or "unchecked".
const char* UpdateStateName(UpdateState state);

// Longest version answers taken, once trimmed: longer answers are error
// pages.
inline constexpr std::size_t kMaxAppVersionText = 10;
inline constexpr std::size_t kMaxFirmwareVersionText = 9;

// The application check: `fetchResult` and `answer` of the version fetch
// against the installed version. Only an answer that is a version text
// (ParseVersionText) is offered; anything else counts as unreachable.
UpdateDecision DecideApplicationUpdate(int fetchResult, std::string_view answer, std::string_view installed);
// The firmware check: against the mouse's firmware version text; without
// one (the mouse was not read) nothing can be decided and the state stays.
UpdateDecision DecideFirmwareUpdate(int fetchResult, std::string_view answer, std::string_view mouseVersion);

// "V1.24" from "124": the first character and the last two. A text of fewer
// than three characters supplies overlapping characters ("0" gives V0.0).
std::string ShortFirmwareVersion(std::string_view version);

// Addresses and names of the application update.
std::string AppVersionAddress(std::string_view base);                        // base + "version"
std::string AppArchiveName(std::string_view version);                        // "Mouse-Setup-%s.zip"
std::string AppSetupName(std::string_view version);                          // "Mouse-Setup-%s.deb"
std::string AppArchiveAddress(std::string_view base, std::string_view name); // "%s//%s"

// Addresses and names of the firmware update.
std::string FirmwareVersionAddress(std::string_view base);                        // base + "/mouse/version"
std::string FirmwareArchiveName(std::string_view version);                        // "firmware-%s.zip"
std::string FirmwareImageName(std::string_view version);                          // "firmware-%s.bin"
std::string FirmwareArchiveAddress(std::string_view base, std::string_view name); // "%s//mouse//%s"

// An update server address for tests and the demo (KORVANEL_UPDATE_SERVER):
// it replaces the scheme, host and port of `address`, keeping its path.
std::string WithServerOverride(std::string_view address, std::string_view server);

} // namespace korvanel
