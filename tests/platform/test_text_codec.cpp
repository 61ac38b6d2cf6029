/*
 * Checks the conversions between UTF-8 and UTF-16, and the decoding of text files by their byte
 * order mark. Valid text must round-trip unchanged. Malformed, overlong or surrogate input becomes
 * U+FFFD, and files in UTF-16 of either byte order or in UTF-8 all come out as UTF-8.
 */
#include <gtest/gtest.h>

#include "platform/TextCodec.h"

using namespace korvanel;

TEST(TextCodec, RoundTripsBmpAndAstralText) {
    const std::string samples[] = {"", "Profile", "配置文件 1", "Größe", "\xF0\x9F\x96\xB1 mouse"};
    for (const auto& s : samples)
        EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(s)), s) << s;
    // A four-byte UTF-8 sequence becomes two UTF-16 units.
    EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x96\xB1").size(), 2u); // surrogate pair
    // Utf16Length counts UTF-16 units: two CJK characters, a space and a surrogate pair give 2 + 1
    // + 2 = 5.
    EXPECT_EQ(Utf16Length("配置 \xF0\x9F\x96\xB1"), 5u);
}

TEST(TextCodec, InvalidInputBecomesReplacementCharacter) {
    struct Case {
        std::string in;
        std::u16string out;
    } cases[] = {
        {"\xFF", u"\uFFFD"},
        {"a\xC3", u"a\uFFFD"},       // truncated sequence
        {"\xC0\xAF", u"\uFFFD"},     // overlong slash
        {"\xED\xA0\x80", u"\uFFFD"}, // encoded surrogate
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToUtf16(c.in), c.out);
    // A surrogate without its partner is written as EF BF BD, the UTF-8 form of U+FFFD, and the
    // text after it is kept.
    EXPECT_EQ(Utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx"); // lone surrogate
}

TEST(TextCodec, DecodesTextFilesByTheirByteOrderMark) {
    const std::u16string wide = u"[LAN]\n17=版本 \U0001F5B1";
    std::string le = "\xFF\xFE", be = "\xFE\xFF";
    for (char16_t u : wide) {
        // Each UTF-16 unit is split into its low and high bytes, in the order the mark at the
        // front announces.
        le += static_cast<char>(u & 0xFF), le += static_cast<char>(u >> 8);
        be += static_cast<char>(u >> 8), be += static_cast<char>(u & 0xFF);
    }
    const std::string utf8 = "[LAN]\n17=版本 \xF0\x9F\x96\xB1";
    struct Case {
        const char* what;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"UTF-16 LE", le, utf8},
        {"UTF-16 BE", be, utf8},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + utf8, utf8},
        {"UTF-8 without mark", utf8, utf8},
        {"odd trailing byte", le + "\x41", utf8},
        {"invalid UTF-8", "a\xFFz", "a\xEF\xBF\xBDz"},
        {"empty", "", ""},
    };
    // A stray odd byte after UTF-16 text is dropped. Text with no mark is read as UTF-8, with
    // invalid bytes replaced.
    for (const auto& c : cases)
        EXPECT_EQ(DecodeTextFile(c.bytes), c.text) << c.what;
}
