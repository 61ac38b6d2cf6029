// Translation of the key codes of the key-assignment and macro model
// (virtual-key codes plus a few of our own above 0xFF) into what the mouse
// firmware expects. Pure functions.
#pragma once

#include <cstdint>

namespace korvanel {

// HID keyboard usage of a key code; 0 for a code the firmware has no usage for.
uint8_t KeyUsage(int code);

// The modifier bit (0x01 to 0x80) of a modifier key code or of a modifier
// usage (0xE0 to 0xE7); 0 for anything else.
uint8_t ModifierBit(int code);

// True exactly for the eight modifier key codes (0xA0 to 0xA5, 0x5B, 0x5C).
bool IsModifierKey(int code);

} // namespace korvanel
