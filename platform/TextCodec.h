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

// Appends one code point, as a surrogate pair above U+FFFF. The caller has
// checked it is a scalar value (not a surrogate, at most U+10FFFF).
void AppendUtf16(std::u16string& out, char32_t cp);
std::string Utf16ToUtf8(std::u16string_view utf16);

// Number of UTF-16 code units the UTF-8 text takes.
size_t Utf16Length(std::string_view utf8);

// The text of a file as UTF-8: a UTF-16 file (little- or big-endian, told by
// its byte-order mark) is converted, a UTF-8 mark is dropped, anything else
// is taken as UTF-8 with invalid sequences replaced by U+FFFD.
std::string DecodeTextFile(std::string_view bytes);

// ASCII-only case mapping (A-Z / a-z); other characters are unchanged.
std::string AsciiLower(std::string_view s);
std::string AsciiUpper(std::string_view s);

} // namespace korvanel
