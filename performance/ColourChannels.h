// Colours as the pages and the mouse hold them: red in bits 0-7, green in
// 8-15, blue in 16-23. The colour editors type each channel as a decimal
// field; these turn the fields into a colour and back.
#pragma once

#include <cstdint>
#include <string_view>

namespace korvanel {

using Colour = std::uint32_t;

constexpr Colour ComposeColour(int red, int green, int blue) {
    return Colour(red & 0xFF) | (Colour(green & 0xFF) << 8) | (Colour(blue & 0xFF) << 16);
}
constexpr int RedOf(Colour c) {
    return int(c & 0xFF);
}
constexpr int GreenOf(Colour c) {
    return int((c >> 8) & 0xFF);
}
constexpr int BlueOf(Colour c) {
    return int((c >> 16) & 0xFF);
}

// A channel field's text as its value: text that is not a number counts as
// 0, a number beyond 255 is the limit. Digits are read only as far as they
// can matter, so a pasted run of digits cannot overflow.
constexpr int ChannelFromText(std::string_view text) {
    int value = 0;
    bool any = false;
    for (char ch : text) {
        if (ch < '0' || ch > '9')
            return 0;
        any = true;
        if (value <= 255)
            value = value * 10 + (ch - '0');
    }
    if (!any)
        return 0;
    return value > 255 ? 255 : value;
}

} // namespace korvanel
