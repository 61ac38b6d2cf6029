/*
 * Checks that DecimalValue and HexValue read the number at the start of a text into an int32_t.
 * Leading whitespace and a sign are taken. Reading stops at the first character that does not fit.
 * A text without digits gives 0, and decimal values beyond the int32_t range stop at its ends.
 */
#include <gtest/gtest.h>

#include "platform/NumberText.h"

using namespace korvanel;

TEST(NumberText, DecimalReadsLeadingNumber) {
    struct Case {
        const char* text;
        // The expected result. The lowest value is written -2147483647 - 1 because the literal
        // 2147483648 does not fit an int on its own.
        int32_t value;
    } cases[] = {
        {"101", 101},
        {"  42", 42},
        {"\t+7", 7},
        {"-3", -3},
        {"12abc", 12},
        {"", 0},
        {"abc", 0},
        {"x1", 0},
        {"- 5", 0},
        {"0x10", 0},
        {"2147483647", 2147483647},
        {"99999999999999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    // Each failure message shows the input in quotes, so an empty or blank case can still be told
    // apart.
    for (const auto& c : cases)
        EXPECT_EQ(DecimalValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(NumberText, HexReadsWithOrWithoutPrefix) {
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {
        {"1209", 0x1209},
        {"0x1209", 0x1209},
        {"0X1209", 0x1209},
        {"  0x00ff", 0xFF},
        {"abCD", 0xABCD},
        {"12G4", 0x12},
        {"", 0},
        {"0x", 0},
        {"0xg", 0},
        {"zz", 0},
        {"-0x10", -16},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HexValue(c.text), c.value) << '"' << c.text << '"';
}
