/*
 * Turns the result of a version fetch into an UpdateDecision, and builds the file names and server
 * addresses that the update tasks fetch. Both checks parse the answer with the Version parsers and
 * compare through a function pointer, so the application and firmware checks differ only in their
 * parser, length limit and comparison. WithServerOverride moves any of these addresses onto
 * another server and keeps its path.
 */
#include "update/UpdateCheck.h"

#include "link/SettingsFrames.h"
#include "update/HttpClient.h"
#include "update/Version.h"

namespace korvanel {

namespace {

// An answer that is no version text is treated as no answer: it is never
// offered, printed or used in a file name.
UpdateDecision Decide(int fetchResult, const std::optional<std::string>& version, std::string_view mine,
                      int (*compare)(std::string_view, std::string_view)) {
    // A fetch result other than kTransferDone, or an answer that failed parsing, gives
    // Unreachable, and offered stays empty, so nothing else can pick that text up.
    UpdateDecision d;
    if (fetchResult != kTransferDone || !version) {
        d.state = UpdateState::Unreachable;
        return d;
    }
    d.offered = *version;
    // The comparison returns 1 only when the offered version is newer, so an equal or older one
    // gives UpToDate. For example, installed "1.2" against answer "1.10" compares 2 with 10 as
    // numbers and gives Offered.
    d.state = compare(mine, *version) >= 1 ? UpdateState::Offered : UpdateState::UpToDate;
    return d;
}

} // namespace

// The ids run up from 1000 in the enum's order, and None is 0. The return after the switch gives 0
// for a value outside the enum.
int UpdateProblemText(UpdateProblem problem) {
    switch (problem) {
    case UpdateProblem::None:
        return 0;
    case UpdateProblem::NotOffered:
        return 1000;
    case UpdateProblem::Untrusted:
        return 1001;
    case UpdateProblem::Download:
        return 1002;
    case UpdateProblem::TempFolder:
        return 1003;
    case UpdateProblem::Archive:
        return 1004;
    case UpdateProblem::NoSetup:
        return 1005;
    case UpdateProblem::StartSetup:
        return 1006;
    case UpdateProblem::FirmwareImage:
        return 1007;
    case UpdateProblem::NoInterface:
        return 1008;
    case UpdateProblem::FlashStopped:
        return 1009;
    case UpdateProblem::VersionAfter:
        return 1010;
    }
    return 0;
}

// Unchecked, and any value that is not named here, falls to "unchecked".
const char* UpdateStateName(UpdateState state) {
    switch (state) {
    case UpdateState::Offered:
        return "available";
    case UpdateState::UpToDate:
        return "up-to-date";
    case UpdateState::Unreachable:
        return "unreachable";
    default:
        return "unchecked";
    }
}

UpdateDecision DecideApplicationUpdate(int fetchResult, std::string_view answer, std::string_view installed) {
    return Decide(fetchResult, ParseVersionText(answer, kMaxAppVersionText), installed, &CompareVersions);
}

UpdateDecision DecideFirmwareUpdate(int fetchResult, std::string_view answer, std::string_view mouseVersion) {
    UpdateDecision d = Decide(fetchResult, ParseFirmwareVersionText(answer, kMaxFirmwareVersionText),
                              mouseVersion, &CompareFirmwareVersions);
    // With no version read from the mouse, Decide compared the answer against an empty text, whose
    // parts all count as 0. So the state becomes Unchecked, while offered still holds the server's
    // version.
    if (d.state != UpdateState::Unreachable && mouseVersion.empty())
        d.state = UpdateState::Unchecked;
    return d;
}

std::string ShortFirmwareVersion(std::string_view v) {
    // An empty version is passed on as "0", which gives "V0.0" as described for
    // ShortFirmwareVersion.
    return "V" + ShortVersion(v.empty() ? std::string("0") : std::string(v));
}

std::string AppVersionAddress(std::string_view base) {
    return std::string(base) + "version";
}
std::string AppArchiveName(std::string_view version) {
    return "Mouse-Setup-" + std::string(version) + ".zip";
}
std::string AppSetupName(std::string_view version) {
    return "Mouse-Setup-" + std::string(version) + ".deb";
}
std::string AppArchiveAddress(std::string_view base, std::string_view name) {
    return std::string(base) + "//" + std::string(name);
}
std::string FirmwareVersionAddress(std::string_view base) {
    return std::string(base) + "/mouse/version";
}
std::string FirmwareArchiveName(std::string_view version) {
    return "firmware-" + std::string(version) + ".zip";
}
std::string FirmwareImageName(std::string_view version) {
    return "firmware-" + std::string(version) + ".bin";
}
std::string FirmwareArchiveAddress(std::string_view base, std::string_view name) {
    return std::string(base) + "//mouse//" + std::string(name);
}

std::string WithServerOverride(std::string_view address, std::string_view server) {
    // An empty server returns the address unchanged.
    if (server.empty())
        return std::string(address);
    std::string_view path = address;
    if (const auto scheme = path.find("://"); scheme != std::string_view::npos) {
        path.remove_prefix(scheme + 3);
        const auto slash = path.find('/');
        // A host with no '/' after it leaves an empty path, and the result is the server root
        // alone.
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash);
    }
    std::string_view root = server;
    // Trailing slashes of the server are dropped so that they do not double the path's leading
    // '/': a server ending in "//" followed by the path "/a" gives a single slash before "a".
    while (!root.empty() && root.back() == '/')
        root.remove_suffix(1);
    return std::string(root) + std::string(path);
}

} // namespace korvanel
