// What an update server answers and what the addresses are made of: the
// version texts and their comparison, the update decisions, the trusted
// source check, the server override and the names built from a version, and
// the terminal escaping they are printed through.
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzTarget.h"
#include "platform/TerminalText.h"
#include "update/HttpClient.h"
#include "update/UpdateCheck.h"
#include "update/Version.h"

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

bool IsVersionText(const std::string& v, bool hex) {
    if (v.empty() || v.front() == '.' || v.back() == '.' || v.find("..") != std::string::npos)
        return false;
    for (char c : v) {
        const bool digit = c >= '0' && c <= '9';
        const bool hexLetter = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!(digit || (hex && hexLetter) || (!hex && c == '.')))
            return false;
    }
    return true;
}

} // namespace

KORVANEL_FUZZ_TARGET(update_text) {
    using namespace korvanel;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t half = size / 2;
    const std::string_view a = text.substr(0, half), b = text.substr(half);

    // Version texts: only dotted numbers of bounded length are taken.
    if (const auto v = ParseVersionText(text, kMaxAppVersionText)) {
        Require(v->size() <= kMaxAppVersionText && IsVersionText(*v, false));
        Require(CompareVersions(*v, *v) == 0);
        Require(ParseVersionText(*v, kMaxAppVersionText) == v);
    }
    if (const auto v = ParseFirmwareVersionText(text, kMaxFirmwareVersionText))
        Require(v->size() <= kMaxFirmwareVersionText && IsVersionText(*v, true));
    // The comparison is an order: antisymmetric, and missing parts are 0.
    const int ab = CompareVersions(a, b);
    Require(ab >= -1 && ab <= 1 && ab == -CompareVersions(b, a));
    Require(CompareFirmwareVersions(a, b) == -CompareFirmwareVersions(b, a));
    Require(CompareVersions(std::string(a) + ".0", a) == 0 || a.empty() || a.back() == '.');

    // A decision never carries an answer that is no version text.
    for (int fetch : {kTransferDone, kTransferFailed}) {
        const UpdateDecision app = DecideApplicationUpdate(fetch, text, "1.0.0");
        Require(app.offered.empty() || IsVersionText(app.offered, false));
        Require(app.offered.empty() == (app.state == UpdateState::Unreachable));
        const UpdateDecision fw = DecideFirmwareUpdate(fetch, text, "124");
        Require(fw.offered.empty() || IsVersionText(fw.offered, true));
        ShortFirmwareVersion(fw.offered);
    }
    ShortFirmwareVersion(text);

    // Addresses: a trusted one is https, or plain http; the override keeps
    // the address's path behind the server given.
    if (IsTrustedSource(text)) {
        std::string lower(text.substr(0, 8));
        for (char& c : lower)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        Require(lower.starts_with("https://") || lower.starts_with("http://"));
    }
    IsTrustedSource(a);
    const std::string over = WithServerOverride(a, "http://127.0.0.1:8123/");
    Require(over.starts_with("http://127.0.0.1:8123"));
    WithServerOverride(a, b);
    AppArchiveAddress(a, AppArchiveName(b));
    FirmwareArchiveAddress(a, FirmwareArchiveName(b));
    FirmwareVersionAddress(a);

    // What reaches a terminal holds no control character.
    for (unsigned char c : TerminalText(text))
        Require(c >= 0x20 && c != 0x7F);
    return 0;
}
