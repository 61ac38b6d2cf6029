// Texts from outside printed on a terminal: control characters escaped,
// printable text (any script) kept.
#include <gtest/gtest.h>

#include "platform/TerminalText.h"

namespace korvanel {
namespace {

TEST(TerminalText, ControlCharactersAreEscapedAndTextKept) {
    struct Case {
        std::string raw;
        const char* shown;
    };
    const Case cases[] = {
        {"Profile 1", "Profile 1"},
        {"Профиль ✓ 日本語", "Профиль ✓ 日本語"},
        {"\x1b[2J\x1b]0;owned\x07", "\\x1B[2J\\x1B]0;owned\\x07"},
        {"a\nb\rc\td", "a\\x0Ab\\x0Dc\\x09d"},
        {"del\x7f", "del\\x7F"},
        {"\xc2\x9b"
         "31m",
         "\\u009B31m"}, // C1 CSI
        {"\xe2\x80\xae"
         "evil",
         "\\u202Eevil"},                  // right-to-left override
        {"bad\xff\xc3", "bad\\xFF\\xC3"}, // no valid UTF-8
        {"\xc0\x9b", "\\xC0\\x9B"},       // an overlong form
        {std::string("nul\0x", 5), "nul\\x00x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TerminalText(c.raw), c.shown) << c.shown;
}

} // namespace
} // namespace korvanel
