// Version texts: what a server's answer must look like to be taken as a
// version at all, and how two versions compare. An answer that fails the
// check is never stored, compared, printed or put into a file name.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace korvanel {

// An application version: DIGITS(.DIGITS)*, at most `maxLength` characters
// once blanks and line ends around it are trimmed ("1.0.1\n" gives
// "1.0.1"). nullopt for anything else: letters, empty parts, signs, a
// leading or trailing dot, an HTML page.
std::optional<std::string> ParseVersionText(std::string_view text, std::size_t maxLength);

// A mouse firmware version as the mouse writes it: the release number in
// hexadecimal ("124", "1A05"), trimmed, at most `maxLength` characters.
std::optional<std::string> ParseFirmwareVersionText(std::string_view text, std::size_t maxLength);

// -1 when the installed version is newer, 0 when both are the same, 1 when
// the offered one is newer. Parts compare as decimal numbers, a missing
// part counts as 0 ("1.2" equals "1.2.0"); a part's leading digits are its
// value (none: 0) and absurdly long parts saturate.
int CompareVersions(std::string_view installed, std::string_view offered);

// The same for firmware versions, which are hexadecimal release numbers
// ("12A" is older than "12B"); decimal-looking texts order as they read.
int CompareFirmwareVersions(std::string_view mouse, std::string_view offered);

} // namespace korvanel
