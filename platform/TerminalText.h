// Texts that came from outside (profile and macro names, version answers,
// file names) made safe to print on a terminal: control characters would
// otherwise move the cursor, retitle the window or hide what precedes them.
#pragma once

#include <string>
#include <string_view>

namespace korvanel {

// `text` with every control character written as an escape: C0 controls
// and DEL as "\xNN", C1 controls (U+0080 to U+009F) as "\u0080", the
// bidirectional overrides and isolates as "\u202E", and bytes that are no
// valid UTF-8 as "\xNN". Printable text, valid UTF-8 included, is kept.
std::string TerminalText(std::string_view text);

} // namespace korvanel
