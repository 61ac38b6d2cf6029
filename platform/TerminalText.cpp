/*
 * TerminalText walks the input one UTF-8 sequence at a time with DecodeUtf8 and appends either the
 * sequence unchanged or an escape. An invalid sequence escapes only its first byte, and decoding
 * resumes at the next byte, so one bad byte never hides valid text after it.
 */
#include "platform/TerminalText.h"

#include <cstdint>
#include <cstdio>

namespace korvanel {

namespace {

void AppendByteEscape(std::string& out, unsigned char b) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02X", b);
    out += buf;
}

void AppendCodeEscape(std::string& out, std::uint32_t cp) {
    char buf[12];
    std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(cp));
    out += buf;
}

bool IsFormattingControl(std::uint32_t cp) {
    // U+0080 to U+009F are the C1 controls, U+202A to U+202E the bidirectional embeddings and
    // overrides, and U+2066 to U+2069 the isolates.
    return (cp >= 0x80 && cp <= 0x9F) || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

} // namespace

std::size_t DecodeUtf8(std::string_view s, std::uint32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[0]);
    std::size_t len;
    std::uint32_t min;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (s.size() < len)
        return 0;
    for (std::size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Example: C0 80 decodes to 0, which is below min 0x80, so the overlong form of NUL is
    // rejected; ED A0 80 decodes to 0xD800, a surrogate, and is rejected too.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

std::string TerminalText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        std::uint32_t cp = 0;
        const std::size_t len = DecodeUtf8(text, cp);
        if (len == 0) {
            AppendByteEscape(out, static_cast<unsigned char>(text[0]));
            text.remove_prefix(1);
            continue;
        }
        // C0 controls and DEL are one byte each, so the byte escape shows the code itself; ESC,
        // for example, becomes \x1B.
        if (cp < 0x20 || cp == 0x7F)
            AppendByteEscape(out, static_cast<unsigned char>(cp));
        else if (IsFormattingControl(cp))
            AppendCodeEscape(out, cp);
        else
            out.append(text.substr(0, len));
        text.remove_prefix(len);
    }
    return out;
}

} // namespace korvanel
