// Conversions between the text forms the program meets: UTF-8 (files, the
// database, paths, every std::string in the code), UTF-16 (language files,
// the XML document's text, lengths counted the way the mouse's tools count
// them) and legacy code pages (declared encodings of XML files).
#pragma once

#include <string>
#include <string_view>

namespace korvanel {

// Ill-formed input never fails: invalid sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// Number of UTF-16 code units the UTF-8 text takes.
size_t Utf16Length(std::string_view utf8);

// ASCII-only case mapping (A-Z / a-z); other characters are unchanged.
std::string AsciiLower(std::string_view s);
std::string AsciiUpper(std::string_view s);

}  // namespace korvanel
