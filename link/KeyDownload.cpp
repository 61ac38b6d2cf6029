#include "link/KeyDownload.h"

#include <algorithm>

#include "link/KeyCodes.h"

namespace korvanel {

namespace {

using Entry = std::array<uint8_t, 3>;

void Set(KeyTable& t, std::size_t at, const Entry& e) {
    std::copy(e.begin(), e.end(), t.begin() + static_cast<std::ptrdiff_t>(at));
}

constexpr Entry Consumer(uint16_t usage) {
    return {0x80, static_cast<uint8_t>(usage & 0xFF), static_cast<uint8_t>(usage >> 8)};
}

// The entry for value v (1-based) of a function's table, or the fallback.
template <std::size_t N>
Entry ByValue(const std::array<Entry, N>& table, int v, const Entry& fallback) {
    return v >= 1 && static_cast<std::size_t>(v) <= N ? table[static_cast<std::size_t>(v) - 1] : fallback;
}

// Mouse functions: left, middle, right, left repeated, forward, back, and
// the firmware's own wheel and tilt codes.
constexpr std::array<Entry, 10> kMouse{{{0x10, 0x01, 0x00},
                                        {0x10, 0x04, 0x00},
                                        {0x10, 0x02, 0x00},
                                        {0x30, 0x32, 0x03},
                                        {0x10, 0x10, 0x00},
                                        {0x10, 0x08, 0x00},
                                        {0x20, 0x01, 0x00},
                                        {0x20, 0xFF, 0x00},
                                        {0x10, 0x00, 0xF5},
                                        {0x10, 0x00, 0xF6}}};

// Consumer-page usages: media player, play/pause, stop, previous, next,
// volume up, volume down, mute.
constexpr std::array<uint16_t, 8> kMedia{0x0183, 0x00CD, 0x00B7, 0x00B6, 0x00B5, 0x00E9, 0x00EA, 0x00E2};

// DPI functions: up, down, cycle.
constexpr std::array<Entry, 3> kDpi{{{0x40, 0x02, 0x00}, {0x40, 0x03, 0x00}, {0x40, 0x01, 0x00}}};

// Shortcuts: brightness up and down, calculator, file browser, browser
// home, mail (consumer page); Windows+D, Windows+Tab, Ctrl+C, Ctrl+V,
// Ctrl+X (keyboard).
constexpr std::array<Entry, 11> kShortcut{{Consumer(0x006F),
                                           Consumer(0x0070),
                                           Consumer(0x0192),
                                           Consumer(0x0194),
                                           Consumer(0x0223),
                                           Consumer(0x018A),
                                           {0x70, 0x08, 0x07},
                                           {0x70, 0x08, 0x2B},
                                           {0x70, 0x01, 0x06},
                                           {0x70, 0x01, 0x19},
                                           {0x70, 0x01, 0x1B}}};

enum MacroPlay { kPlayOnce = 1, kPlayWhileHeld = 2, kPlayToggle = 3 };

Entry MacroEntry(const MacroHeader& macro, int slot) {
    const auto s = static_cast<uint8_t>(slot);
    if (macro.play_type == kPlayOnce || macro.play_type == kPlayToggle)
        return {0x90, static_cast<uint8_t>(s | 0x10), 0};
    if (macro.play_type == kPlayWhileHeld)
        return {0x90, static_cast<uint8_t>(s | 0x40), 0};
    if (macro.play_times >= 1)
        return {0x90, static_cast<uint8_t>(s | 0x20), static_cast<uint8_t>(macro.play_times)};
    return {0x90, s, 0};
}

} // namespace

KeyTable DefaultKeyTable() {
    KeyTable t{};
    const std::array<Entry, 6> defaults{{kMouse[0], kMouse[2], kMouse[1], kMouse[5], kMouse[4], kDpi[2]}};
    for (std::size_t slot = 0; slot < defaults.size(); ++slot)
        Set(t, 3 * slot, defaults[slot]);
    return t;
}

void ApplyKeyEntry(KeyTable& t, const KeyMacroRecord& row, const MacroLookup& macros) {
    if (row.key_code < 0 || row.key_code >= kKeySlots)
        return;
    const std::size_t at = 3 * static_cast<std::size_t>(row.key_code);
    const int v = row.macro_value;
    const int v2 = row.macro_value2;
    switch (static_cast<KeyFunctionType>(row.macro_type)) {
    case KeyFunctionType::Mouse:
        return Set(t, at, ByValue(kMouse, v, {0x10, 0x00, 0x00}));
    case KeyFunctionType::Keyboard:
        // A modifier usage goes into the modifier byte, with the other
        // modifiers held, rather than into the usage byte.
        if (v >= 0xE0 && v <= 0xE7)
            return Set(t, at, {0x70, static_cast<uint8_t>(v2 | ModifierBit(v)), 0x00});
        return Set(t, at, {0x70, static_cast<uint8_t>(v2), static_cast<uint8_t>(v)});
    case KeyFunctionType::Media:
        return Set(t, at, Consumer(v >= 1 && v <= static_cast<int>(kMedia.size()) ? kMedia[v - 1] : 0));
    case KeyFunctionType::Macro:
        // A deleted macro leaves the slot as it was.
        if (const std::optional<MacroHeader> macro = macros ? macros(v) : std::nullopt)
            Set(t, at, MacroEntry(*macro, row.key_code));
        return;
    case KeyFunctionType::Dpi:
        return Set(t, at, ByValue(kDpi, v, {0x40, 0x00, 0x00}));
    case KeyFunctionType::Special:
        t[at] = 0x60;
        if (v == 1)
            t[at + 1] = 0x04;
        else if (v == 2)
            t[at + 1] = 0x01;
        return;
    case KeyFunctionType::Repeat:
        return Set(t, at, {0x30, static_cast<uint8_t>(v), static_cast<uint8_t>(v2)});
    case KeyFunctionType::Shortcut:
        return Set(t, at, ByValue(kShortcut, v, Consumer(0)));
    case KeyFunctionType::Disabled:
        return Set(t, at, {0x60, 0x00, 0x00});
    }
}

ReportBuffer KeyTableFrame(const KeyTable& table) {
    // The length byte has always said 15 although nine slots are carried;
    // the firmware takes the whole payload.
    ReportBuffer b = WriteRequest(Command::KeyFunctions, 15);
    std::copy_n(table.begin(), frame::kPayloadSize, b.begin() + frame::kPayload);
    return b;
}

int EncodeMacroEvents(std::span<const MacroItem> items, std::vector<uint8_t>& out) {
    out.clear();
    int events = 0;
    int pending = 0;      // delay accumulated since the last event
    bool delayed = false; // a delay record stands after the last event
    auto setDelay = [&](int delay) {
        const std::size_t at = out.size() - 4;
        out[at + 1] = static_cast<uint8_t>(delay & 0xFF);
        out[at + 2] = static_cast<uint8_t>((delay >> 8) & 0xFF);
    };
    for (const MacroItem& item : items) {
        if (item.type == static_cast<int>(MacroItemType::Delay)) {
            pending += item.value;
            delayed = true;
            continue;
        }
        if (item.type < static_cast<int>(MacroItemType::KeyDown) ||
            item.type > static_cast<int>(MacroItemType::ButtonUp))
            continue; // not an event: writes nothing and keeps the delay running
        // Two events never follow each other without a pause.
        if (events > 0)
            setDelay(std::max(pending, 1));
        pending = 0;
        uint8_t code = 0;
        uint8_t key = 0;
        switch (static_cast<MacroItemType>(item.type)) {
        case MacroItemType::KeyDown:
        case MacroItemType::KeyUp: {
            const bool down = item.type == static_cast<int>(MacroItemType::KeyDown);
            if (IsModifierKey(item.value)) {
                code = down ? 0x20 : 0xA0;
                key = ModifierBit(item.value);
            } else {
                code = down ? 0x30 : 0xB0;
                key = KeyUsage(item.value);
            }
            break;
        }
        case MacroItemType::ButtonDown:
            code = 0x10;
            key = static_cast<uint8_t>(item.value & 0xFF);
            break;
        case MacroItemType::ButtonUp:
            code = 0x90;
            key = static_cast<uint8_t>(item.value & 0xFF);
            break;
        default:
            break;
        }
        out.insert(out.end(), {code, 0x01, 0x00, key});
        ++events;
        delayed = false;
    }
    // The delays after the last event belong to it, also when records that
    // are no events follow them.
    if (delayed && events > 0)
        setDelay(pending);
    return events;
}

std::vector<ReportBuffer> MacroFrames(int slot, std::span<const uint8_t> events, int eventCount) {
    eventCount = std::clamp(eventCount, 0, kMaxPagedMacroEvents);
    std::vector<uint8_t> block;
    block.push_back(static_cast<uint8_t>(slot));
    block.insert(block.end(), events.begin(),
                 events.begin() +
                     std::min<std::size_t>(events.size(), 4 * static_cast<std::size_t>(eventCount)));
    const std::size_t length = block.size();
    std::vector<ReportBuffer> frames;
    if (eventCount <= 6) {
        ReportBuffer b = WriteRequest(Command::MacroData, static_cast<uint8_t>(length));
        std::copy(block.begin(), block.end(), b.begin() + frame::kPayload);
        frames.push_back(b);
        return frames;
    }
    const std::size_t page = frame::kPayloadSize;
    const std::size_t pages = (length + page - 1) / page;
    for (std::size_t i = 0; i < pages; ++i) {
        const std::size_t n = i + 1 < pages ? page : length - page * (pages - 1);
        ReportBuffer b = WriteRequest(Command::MacroData, static_cast<uint8_t>(n));
        b[frame::kPage] = static_cast<uint8_t>((i << 4) | pages);
        std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(page * i), n, b.begin() + frame::kPayload);
        frames.push_back(b);
    }
    return frames;
}

} // namespace korvanel
