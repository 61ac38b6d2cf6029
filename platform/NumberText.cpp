/*
 * Both readers share one parser: it skips leading white space, takes an optional sign, skips a
 * "0x" prefix in base 16, then adds up digits of the base until the first other character and
 * clamps the result to the 32-bit range.
 */
#include "platform/NumberText.h"

#include <limits>

namespace korvanel {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

int DigitValue(char c, int base) {
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    return v >= 0 && v < base ? v : -1;
}

int32_t ParseNumber(std::string_view s, int base) {
    size_t i = 0;
    while (i < s.size() && IsSpace(s[i]))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    // The prefix is skipped only when a hex digit follows it, so "0x" alone reads its leading 0,
    // stops at the x and gives 0.
    if (base == 16 && i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X') &&
        i + 2 < s.size() && DigitValue(s[i + 2], 16) >= 0)
        i += 2;
    // Accumulate in 64 bits and stop growing once past the 32-bit range, so
    // a long run of digits clamps instead of overflowing.
    const int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t value = 0;
    for (; i < s.size(); ++i) {
        int d = DigitValue(s[i], base);
        if (d < 0)
            break;
        // Growth stops after the first digit that carries the value past limit, so the value stays
        // well inside 64 bits; "-2147483648" reaches exactly limit and negates to INT32_MIN.
        if (value <= limit)
            value = value * base + d;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

} // namespace

int32_t DecimalValue(std::string_view text) {
    return ParseNumber(text, 10);
}

int32_t HexValue(std::string_view text) {
    return ParseNumber(text, 16);
}

} // namespace korvanel
