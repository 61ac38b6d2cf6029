// Keys as the rest of the program stores them. The desktop reports a key by
// its key symbol (what the layout makes of it) and its key code (where it
// sits on the keyboard); the program stores Windows virtual-key codes, with
// left and right modifiers and the keypad told apart. This turns the one
// into the other; the symbol decides, and the key's position decides for the
// main block when the layout's symbol is not a Latin one (a Cyrillic letter
// is the key of its US letter).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace korvanel {

// One key event as a capture hands it on.
struct RawKeyEvent {
    int kind = 0; // 2: a key; 0: nothing (mouse buttons, keys without a code)
    int up = 0;   // 0 pressed, 1 released
    int vk = 0;   // virtual-key code
    std::string name;
    // The modifiers held with the key, in the key table's bits: 0x01 Ctrl,
    // 0x02 Shift, 0x04 Alt, 0x08 Windows.
    int modifiers = 0;
};

inline constexpr int kRawKeyboard = 2;

// The virtual-key code of a key symbol (X11 numbering) at the key code
// `keycode` (X11 numbering: evdev + 8; 0 when unknown). Keypad keys give
// their keypad codes with and without Num Lock (keypad 8 gives 104 either
// way), the keypad Enter 108. Nothing for keys the program has no code for.
std::optional<int> VirtualKeyOf(std::uint32_t keysym, std::uint32_t keycode = 0);

// The fixed names some keys carry whatever the layout: Pause, Print Screen,
// the Windows and Application keys, Num Lock, the six modifiers by side,
// and the keypad Enter "Num Enter". Empty for other keys.
std::string FixedKeyName(int vk);

// Whether the key symbol is one of the keypad's.
bool IsKeypadSymbol(std::uint32_t keysym);

} // namespace korvanel
