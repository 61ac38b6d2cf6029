/*
 * Checks that a server's answer is a version text, and compares two dotted versions part by part:
 * as decimal numbers for the application and as hexadecimal for firmware. Compare takes each text
 * apart with NextPart and values each part with PartValue, until both texts are used up.
 */
#include "update/Version.h"

#include <cstdint>

namespace korvanel {

namespace {

constexpr std::uint64_t kSaturated = UINT64_MAX;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexValue(char c) {
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The value of a part's leading digits in `base`; no digits count as 0.
std::uint64_t PartValue(std::string_view part, unsigned base) {
    std::uint64_t v = 0;
    for (char c : part) {
        const int d = base == 16 ? HexValue(c) : (IsDigit(c) ? c - '0' : -1);
        if (d < 0)
            break;
        // The value stops at UINT64_MAX once v*base+d would pass it. In base 10 that happens as
        // soon as v exceeds (UINT64_MAX-d)/10, so two very long parts compare as equal.
        v = v > (kSaturated - static_cast<unsigned>(d)) / base ? kSaturated
                                                               : v * base + static_cast<unsigned>(d);
    }
    return v;
}

// The next dotted part of `text` (consumed); empty once nothing is left.
std::string_view NextPart(std::string_view& text) {
    const auto dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    text = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    return part;
}

int Compare(std::string_view a, std::string_view b, unsigned base) {
    // A text that has run out gives empty parts worth 0. For example, "1.2" against "1.2.0"
    // compares 1 with 1, then 2 with 2, then 0 with 0, and returns 0.
    while (!a.empty() || !b.empty()) {
        const std::uint64_t x = PartValue(NextPart(a), base);
        const std::uint64_t y = PartValue(NextPart(b), base);
        // A larger part in a, the installed or mouse side, gives -1, and a larger part in b gives
        // 1.
        if (x != y)
            return x > y ? -1 : 1;
    }
    return 0;
}

} // namespace

std::optional<std::string> ParseVersionText(std::string_view text, std::size_t maxLength) {
    const std::string_view v = Trimmed(text);
    if (v.empty() || v.size() > maxLength)
        return std::nullopt;
    bool partStarted = false;
    // A dot is accepted only right after a digit, so a leading dot, "1..2" and "1.-2" are all
    // refused.
    for (char c : v) {
        if (IsDigit(c)) {
            partStarted = true;
        } else if (c == '.' && partStarted) {
            partStarted = false;
        } else {
            return std::nullopt;
        }
    }
    if (!partStarted) // a trailing dot
        return std::nullopt;
    return std::string(v);
}

std::optional<std::string> ParseFirmwareVersionText(std::string_view text, std::size_t maxLength) {
    const std::string_view v = Trimmed(text);
    if (v.empty() || v.size() > maxLength)
        return std::nullopt;
    // Every character must be a hex digit, so dotted texts are refused as firmware versions.
    for (char c : v)
        if (HexValue(c) < 0)
            return std::nullopt;
    return std::string(v);
}

int CompareVersions(std::string_view installed, std::string_view offered) {
    return Compare(installed, offered, 10);
}

int CompareFirmwareVersions(std::string_view mouse, std::string_view offered) {
    // Both texts are trimmed here because the mouse's version does not pass through a parser
    // first.
    return Compare(Trimmed(mouse), Trimmed(offered), 16);
}

} // namespace korvanel
