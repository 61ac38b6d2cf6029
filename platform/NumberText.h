// Number texts as the installation files and the settings store write them.
// Both readers are forgiving in the way hand-edited files need: leading white
// space and a sign are accepted, reading stops at the first character that is
// not a digit, and text without digits reads as 0. Values beyond the 32-bit
// range are clamped rather than wrapped.
#pragma once

#include <cstdint>
#include <string_view>

namespace korvanel {

// "  42", "+7", "-3", "12abc" (12), "" (0), "x1" (0).
int32_t DecimalValue(std::string_view text);

// Hexadecimal with or without "0x"/"0X": "1209", "0x1209", "12G4" (0x12), "" (0).
int32_t HexValue(std::string_view text);

} // namespace korvanel
