// Pieces of the XML document layer that are useful on their own and are
// tested directly: encoding names and code pages, the byte conversions,
// and reference decoding.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace korvanel::xmltext {

// Code page numbers with a meaning of their own.
constexpr int kAnsiCodePage = 0; // the system's legacy code page
constexpr int kUtf8CodePage = 65001;
constexpr int kUtf32Internal = 65005;
// The legacy code page stands for windows-1252 on this system.
constexpr int kAnsiStandIn = 1252;

// The code page of an encoding name: 0 for an empty name, 65005 for names
// beginning with "UTF-32", otherwise the table entry of the lower-cased
// name; nullopt when the name is not in the table.
std::optional<int> CodePageOfEncoding(std::u16string_view name);

// The converter's name for a code page, nullptr when there is none.
const char* ConverterName(int codePage);

// Bytes in the given code page to UTF-16. Undecodable bytes become U+FFFD.
// False when the code page has no converter (out is then untouched).
bool DecodeBytes(int codePage, std::span<const uint8_t> bytes, std::u16string& out);

// UTF-16 to bytes in the given code page. Characters without a mapping are
// written as '?' and set lossy (never for the code pages that cannot lose,
// such as UTF-8). False when the code page has no converter.
bool EncodeText(int codePage, std::u16string_view text, std::string& out, bool& lossy);

// The byte walk that decides whether undeclared data is UTF-8: lead bytes
// must be followed by enough bytes with the high bit set. Stops at a zero.
bool LooksLikeUtf8(std::span<const uint8_t> bytes);

// A-Z to a-z; names in documents compare without regard to ASCII case only.
inline char16_t FoldAscii(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

// The code point of a named reference ("amp", "eacute"); 0 when unknown.
// An exact name is preferred; otherwise the lower-cased name is looked up.
char32_t EntityCodePoint(std::u16string_view name);

// Replaces character and entity references in an attribute value. A
// reference that is unknown, has no ';' within nine characters, or whose
// value is zero, a surrogate or above 0x10FFFF stays literal text.
std::u16string DecodeReferences(std::u16string_view value);

// Escapes < & > ' " for an attribute value in double quotes.
std::u16string EscapeAttribute(std::u16string_view value);

} // namespace korvanel::xmltext
