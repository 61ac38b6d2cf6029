// Texts that came from outside (profile and macro names, version answers,
// file names) made safe to print on a terminal: control characters would
// otherwise move the cursor, retitle the window or hide what precedes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvanel {

// `text` with every control character written as an escape: C0 controls
// and DEL as "\xNN", C1 controls (U+0080 to U+009F) as "\u0080", the
// bidirectional overrides and isolates as "\u202E", and bytes that are no
// valid UTF-8 as "\xNN". Printable text, valid UTF-8 included, is kept.
std::string TerminalText(std::string_view text);

// The length of the valid UTF-8 sequence at the start of `s` (not empty) and
// its code point in `cp`; 0 when it is none (overlong forms, surrogates and
// values past U+10FFFF included).
std::size_t DecodeUtf8(std::string_view s, std::uint32_t& cp);

} // namespace korvanel
