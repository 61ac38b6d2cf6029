#include "platform/KeySymbols.h"

#include <utility>

namespace korvanel {

namespace {

struct SymbolKey {
    std::uint32_t keysym;
    int vk;
};

// Key symbols with a code of their own.
constexpr SymbolKey kSymbols[] = {
    {0x0020, 32},   // space
    {0x0021, 0x31}, // exclam: the 1 key shifted (US)
    {0x0022, 0xDE}, // quotedbl
    {0x0023, 0x33}, // numbersign
    {0x0024, 0x34}, // dollar
    {0x0025, 0x35}, // percent
    {0x0026, 0x37}, // ampersand
    {0x0027, 0xDE}, // apostrophe
    {0x0028, 0x39}, // parenleft
    {0x0029, 0x30}, // parenright
    {0x002A, 0x38}, // asterisk
    {0x002B, 0xBB}, // plus
    {0x002C, 0xBC}, // comma
    {0x002D, 0xBD}, // minus
    {0x002E, 0xBE}, // period
    {0x002F, 0xBF}, // slash
    {0x003A, 0xBA}, // colon
    {0x003B, 0xBA}, // semicolon
    {0x003C, 0xBC}, // less
    {0x003D, 0xBB}, // equal
    {0x003E, 0xBE}, // greater
    {0x003F, 0xBF}, // question
    {0x0040, 0x32}, // at
    {0x005B, 0xDB}, // bracketleft
    {0x005C, 0xDC}, // backslash
    {0x005D, 0xDD}, // bracketright
    {0x005E, 0x36}, // asciicircum
    {0x005F, 0xBD}, // underscore
    {0x0060, 0xC0}, // grave
    {0x007B, 0xDB}, // braceleft
    {0x007C, 0xDC}, // bar
    {0x007D, 0xDD}, // braceright
    {0x007E, 0xC0}, // asciitilde
    {0x00A5, 137},  // yen: the Japanese layout's key, named below
    {0xFE03, 165},  // ISO_Level3_Shift (AltGr): the right Alt
    {0xFE20, 9},    // ISO_Left_Tab: Tab with Shift
    {0xFF08, 8},    // BackSpace
    {0xFF09, 9},    // Tab
    {0xFF0B, 12},   // Clear
    {0xFF0D, 13},   // Return
    {0xFF13, 19},   // Pause
    {0xFF14, 145},  // Scroll_Lock
    {0xFF15, 44},   // Sys_Req: Print Screen with Alt
    {0xFF1B, 27},   // Escape
    {0xFF50, 36},   // Home
    {0xFF51, 37},   // Left
    {0xFF52, 38},   // Up
    {0xFF53, 39},   // Right
    {0xFF54, 40},   // Down
    {0xFF55, 33},   // Prior
    {0xFF56, 34},   // Next
    {0xFF57, 35},   // End
    {0xFF61, 44},   // Print
    {0xFF63, 45},   // Insert
    {0xFF67, 93},   // Menu
    {0xFF6B, 19},   // Break: Pause with Ctrl
    {0xFF7F, 144},  // Num_Lock
    {0xFF8D, 108},  // KP_Enter
    {0xFF95, 103},  // KP_Home: keypad 7 without Num Lock
    {0xFF96, 100},  // KP_Left
    {0xFF97, 104},  // KP_Up
    {0xFF98, 102},  // KP_Right
    {0xFF99, 98},   // KP_Down
    {0xFF9A, 105},  // KP_Prior
    {0xFF9B, 99},   // KP_Next
    {0xFF9C, 97},   // KP_End
    {0xFF9D, 101},  // KP_Begin
    {0xFF9E, 96},   // KP_Insert
    {0xFF9F, 110},  // KP_Delete
    {0xFFAA, 106},  // KP_Multiply
    {0xFFAB, 107},  // KP_Add
    {0xFFAC, 108},  // KP_Separator
    {0xFFAD, 109},  // KP_Subtract
    {0xFFAE, 110},  // KP_Decimal
    {0xFFAF, 111},  // KP_Divide
    {0xFFE1, 160},  // Shift_L
    {0xFFE2, 161},  // Shift_R
    {0xFFE3, 162},  // Control_L
    {0xFFE4, 163},  // Control_R
    {0xFFE5, 20},   // Caps_Lock
    {0xFFE7, 91},   // Meta_L: the Windows key on some layouts
    {0xFFE8, 92},   // Meta_R
    {0xFFE9, 164},  // Alt_L
    {0xFFEA, 165},  // Alt_R
    {0xFFEB, 91},   // Super_L
    {0xFFEC, 92},   // Super_R
    {0xFFFF, 46},   // Delete
    // Media and browser keys (XF86 symbols).
    {0x1008FF11, 174}, // AudioLowerVolume
    {0x1008FF12, 173}, // AudioMute
    {0x1008FF13, 175}, // AudioRaiseVolume
    {0x1008FF14, 179}, // AudioPlay
    {0x1008FF15, 178}, // AudioStop
    {0x1008FF16, 177}, // AudioPrev
    {0x1008FF17, 176}, // AudioNext
    {0x1008FF18, 172}, // HomePage
    {0x1008FF19, 180}, // Mail
    {0x1008FF1B, 170}, // Search
    {0x1008FF26, 166}, // Back
    {0x1008FF27, 167}, // Forward
    {0x1008FF28, 169}, // Stop
    {0x1008FF29, 168}, // Refresh
    {0x1008FF30, 171}, // Favorites
    {0x1008FF31, 179}, // AudioPause
    {0x1008FF32, 181}, // AudioMedia
    {0x1008FF5D, 182}, // Explorer: the first application key
    {0x1008FF1D, 183}, // Calculator
};

// The main block's keys by position (X11 key codes of a PC keyboard), for
// layouts whose symbols are not Latin.
constexpr std::pair<std::uint32_t, int> kPositions[] = {
    {10, 0x31}, {11, 0x32}, {12, 0x33}, {13, 0x34}, {14, 0x35}, {15, 0x36}, {16, 0x37}, {17, 0x38},
    {18, 0x39}, {19, 0x30}, {20, 0xBD}, {21, 0xBB}, {24, 'Q'},  {25, 'W'},  {26, 'E'},  {27, 'R'},
    {28, 'T'},  {29, 'Y'},  {30, 'U'},  {31, 'I'},  {32, 'O'},  {33, 'P'},  {34, 0xDB}, {35, 0xDD},
    {38, 'A'},  {39, 'S'},  {40, 'D'},  {41, 'F'},  {42, 'G'},  {43, 'H'},  {44, 'J'},  {45, 'K'},
    {46, 'L'},  {47, 0xBA}, {48, 0xDE}, {49, 0xC0}, {51, 0xDC}, {52, 'Z'},  {53, 'X'},  {54, 'C'},
    {55, 'V'},  {56, 'B'},  {57, 'N'},  {58, 'M'},  {59, 0xBC}, {60, 0xBE}, {61, 0xBF}, {94, 0xE2},
};

constexpr std::pair<int, const char*> kFixedNames[] = {
    {19, "Pause"},      {44, "Print Screen"}, {91, "Windows"}, {92, "RWindows"}, {93, "Application"},
    {108, "Num Enter"}, {144, "Num Lock"},    {160, "Shift"},  {161, "RShift"},  {162, "Ctrl"},
    {163, "RCtrl"},     {164, "Alt"},         {165, "RAlt"},   {137, "￥"},
};

} // namespace

bool IsKeypadSymbol(std::uint32_t keysym) {
    return keysym >= 0xFF80 && keysym <= 0xFFBD;
}

std::optional<int> VirtualKeyOf(std::uint32_t keysym, std::uint32_t keycode) {
    // Letters of either case and the digits are their own codes.
    if (keysym >= 'a' && keysym <= 'z')
        return static_cast<int>(keysym - 'a' + 'A');
    if ((keysym >= 'A' && keysym <= 'Z') || (keysym >= '0' && keysym <= '9'))
        return static_cast<int>(keysym);
    if (keysym >= 0xFFB0 && keysym <= 0xFFB9) // KP_0 .. KP_9 with Num Lock
        return static_cast<int>(96 + keysym - 0xFFB0);
    if (keysym >= 0xFFBE && keysym <= 0xFFD5) // F1 .. F24
        return static_cast<int>(0x70 + keysym - 0xFFBE);
    for (const SymbolKey& s : kSymbols)
        if (s.keysym == keysym)
            return s.vk;
    // A symbol the table does not know (a Cyrillic letter, a dead key): the
    // key's place on a US keyboard.
    for (const auto& [code, vk] : kPositions)
        if (code == keycode)
            return vk;
    return std::nullopt;
}

std::string FixedKeyName(int vk) {
    for (const auto& [code, name] : kFixedNames)
        if (code == vk)
            return name;
    return {};
}

} // namespace korvanel
