// Key symbols to the virtual-key codes the program stores, and the fixed
// key names.
#include <gtest/gtest.h>

#include "platform/KeySymbols.h"

namespace korvanel {
namespace {

// Shift state does not matter, and a shifted symbol maps to its key ('&' on keycode 16 gives '7').
// A Cyrillic symbol maps to the key at its position, and a keypad key gives one code with or
// without Num Lock. AltGr gives right Alt's code, F24 resolves from the symbol alone with keycode
// 0, and an unknown symbol off the main block gives nullopt.
TEST(KeySymbols, SymbolsAndPositionsGiveTheStoredCodes) {
    struct Case {
        const char* what;
        std::uint32_t keysym;
        std::uint32_t keycode;
        std::optional<int> vk;
    };
    const Case cases[] = {
        {"a", 'a', 38, 'A'},
        {"A with Shift", 'A', 38, 'A'},
        {"7", '7', 16, '7'},
        {"ampersand: the 7 key shifted", '&', 16, '7'},
        {"F1", 0xFFBE, 67, 0x70},
        {"F24", 0xFFD5, 0, 0x87},
        {"Return", 0xFF0D, 36, 13},
        {"keypad Enter", 0xFF8D, 104, 108},
        {"keypad 8 with Num Lock", 0xFFB8, 80, 104},
        {"keypad 8 without Num Lock", 0xFF97, 80, 104},
        {"keypad 5 without Num Lock", 0xFF9D, 84, 101},
        {"keypad decimal without Num Lock", 0xFF9F, 91, 110},
        {"arrow Up", 0xFF52, 111, 38},
        {"Delete", 0xFFFF, 119, 46},
        {"left Shift", 0xFFE1, 50, 160},
        {"right Shift", 0xFFE2, 62, 161},
        {"left Ctrl", 0xFFE3, 37, 162},
        {"right Ctrl", 0xFFE4, 105, 163},
        {"left Alt", 0xFFE9, 64, 164},
        {"right Alt", 0xFFEA, 108, 165},
        {"AltGr", 0xFE03, 108, 165},
        {"left Windows", 0xFFEB, 133, 91},
        {"right Windows", 0xFFEC, 134, 92},
        {"Menu", 0xFF67, 135, 93},
        {"Print", 0xFF61, 107, 44},
        {"semicolon", ';', 47, 0xBA},
        {"question", '?', 61, 0xBF},
        {"grave", '`', 49, 0xC0},
        {"Cyrillic ef: the A key", 0x6C6, 38, 'A'},
        {"Cyrillic ha: the [ key", 0x6C8, 34, 0xDB},
        {"volume up", 0x1008FF13, 123, 175},
        {"play", 0x1008FF14, 172, 179},
        {"yen", 0xA5, 132, 137},
        {"no symbol and no known place", 0, 0, std::nullopt},
        {"an unknown symbol away from the main block", 0x1234, 200, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VirtualKeyOf(c.keysym, c.keycode), c.vk) << c.what;
}

// FixedKeyName names only fixed keys and returns "" for a letter. IsKeypadSymbol accepts keypad 8
// without Num Lock but rejects the arrow Up symbol.
TEST(KeySymbols, FixedNames) {
    EXPECT_EQ(FixedKeyName(161), "RShift");
    EXPECT_EQ(FixedKeyName(91), "Windows");
    EXPECT_EQ(FixedKeyName(108), "Num Enter");
    EXPECT_EQ(FixedKeyName(44), "Print Screen");
    EXPECT_EQ(FixedKeyName(137), "￥");
    EXPECT_EQ(FixedKeyName('A'), "");
    EXPECT_TRUE(IsKeypadSymbol(0xFF97));
    EXPECT_FALSE(IsKeypadSymbol(0xFF52));
}

} // namespace
} // namespace korvanel
