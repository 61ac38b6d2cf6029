#include "link/KeyDownload.h"

#include <algorithm>

#include "link/KeyCodes.h"

namespace korvanel {

namespace {

void Set(KeyTable& t, std::size_t at, uint8_t b0, uint8_t b1, uint8_t b2) {
    t[at] = b0;
    t[at + 1] = b1;
    t[at + 2] = b2;
}

void Consumer(KeyTable& t, std::size_t at, uint16_t usage) {
    Set(t, at, 0x80, static_cast<uint8_t>(usage & 0xFF), static_cast<uint8_t>(usage >> 8));
}

uint16_t MediaUsage(int v) {
    switch (v) {
    case 1:
        return 0x0183; // media player
    case 2:
        return 0x00CD; // play / pause
    case 3:
        return 0x00B7; // stop
    case 4:
        return 0x00B6; // previous track
    case 5:
        return 0x00B5; // next track
    case 6:
        return 0x00E9; // volume up
    case 7:
        return 0x00EA; // volume down
    case 8:
        return 0x00E2; // mute
    default:
        return 0;
    }
}

enum MacroPlay { kPlayOnce = 1, kPlayWhileHeld = 2, kPlayToggle = 3 };

} // namespace

KeyTable DefaultKeyTable() {
    KeyTable t{};
    Set(t, 0, 0x10, 0x01, 0x00);
    Set(t, 3, 0x10, 0x02, 0x00);
    Set(t, 6, 0x10, 0x04, 0x00);
    Set(t, 9, 0x10, 0x08, 0x00);
    Set(t, 12, 0x10, 0x10, 0x00);
    Set(t, 15, 0x40, 0x01, 0x00);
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
        switch (v) {
        case 1:
            return Set(t, at, 0x10, 0x01, 0x00); // left
        case 2:
            return Set(t, at, 0x10, 0x04, 0x00); // middle
        case 3:
            return Set(t, at, 0x10, 0x02, 0x00); // right
        case 4:
            return Set(t, at, 0x30, 0x32, 0x03); // left click repeated
        case 5:
            return Set(t, at, 0x10, 0x10, 0x00); // forward
        case 6:
            return Set(t, at, 0x10, 0x08, 0x00); // back
        case 7:
            return Set(t, at, 0x20, 0x01, 0x00);
        case 8:
            return Set(t, at, 0x20, 0xFF, 0x00);
        case 9:
            return Set(t, at, 0x10, 0x00, 0xF5);
        case 10:
            return Set(t, at, 0x10, 0x00, 0xF6);
        default:
            return Set(t, at, 0x10, 0x00, 0x00);
        }
    case KeyFunctionType::Keyboard:
        // A modifier usage goes into the modifier byte, with the other
        // modifiers held, rather than into the usage byte.
        if (v >= 0xE0 && v <= 0xE7)
            return Set(t, at, 0x70, static_cast<uint8_t>(v2 | ModifierBit(v)), 0x00);
        return Set(t, at, 0x70, static_cast<uint8_t>(v2), static_cast<uint8_t>(v));
    case KeyFunctionType::Media:
        return Consumer(t, at, MediaUsage(v));
    case KeyFunctionType::Macro: {
        const std::optional<MacroHeader> macro = macros ? macros(v) : std::nullopt;
        if (!macro)
            return; // a deleted macro leaves the slot as it was
        const auto slot = static_cast<uint8_t>(row.key_code);
        if (macro->play_type == kPlayOnce || macro->play_type == kPlayToggle)
            return Set(t, at, 0x90, slot | 0x10, 0);
        if (macro->play_type == kPlayWhileHeld)
            return Set(t, at, 0x90, slot | 0x40, 0);
        if (macro->play_times >= 1)
            return Set(t, at, 0x90, slot | 0x20, static_cast<uint8_t>(macro->play_times));
        return Set(t, at, 0x90, slot, 0);
    }
    case KeyFunctionType::Dpi:
        switch (v) {
        case 1:
            return Set(t, at, 0x40, 0x02, 0x00);
        case 2:
            return Set(t, at, 0x40, 0x03, 0x00);
        case 3:
            return Set(t, at, 0x40, 0x01, 0x00);
        default:
            return Set(t, at, 0x40, 0x00, 0x00);
        }
    case KeyFunctionType::Special:
        t[at] = 0x60;
        if (v == 1)
            t[at + 1] = 0x04;
        else if (v == 2)
            t[at + 1] = 0x01;
        return;
    case KeyFunctionType::Repeat:
        return Set(t, at, 0x30, static_cast<uint8_t>(v), static_cast<uint8_t>(v2));
    case KeyFunctionType::Shortcut:
        switch (v) {
        case 1:
            return Consumer(t, at, 0x006F); // brightness up
        case 2:
            return Consumer(t, at, 0x0070); // brightness down
        case 3:
            return Consumer(t, at, 0x0192); // calculator
        case 4:
            return Consumer(t, at, 0x0194); // file browser
        case 5:
            return Consumer(t, at, 0x0223); // browser home
        case 6:
            return Consumer(t, at, 0x018A); // mail
        case 7:
            return Set(t, at, 0x70, 0x08, 0x07); // Windows+D
        case 8:
            return Set(t, at, 0x70, 0x08, 0x2B); // Windows+Tab
        case 9:
            return Set(t, at, 0x70, 0x01, 0x06); // Ctrl+C
        case 10:
            return Set(t, at, 0x70, 0x01, 0x19); // Ctrl+V
        case 11:
            return Set(t, at, 0x70, 0x01, 0x1B); // Ctrl+X
        default:
            return Consumer(t, at, 0);
        }
    case KeyFunctionType::Disabled:
        return Set(t, at, 0x60, 0x00, 0x00);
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
    int pending = 0; // delay accumulated since the last event
    auto setDelay = [&](int delay) {
        const std::size_t at = out.size() - 4;
        out[at + 1] = static_cast<uint8_t>(delay & 0xFF);
        out[at + 2] = static_cast<uint8_t>((delay >> 8) & 0xFF);
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MacroItem& item = items[i];
        if (item.type == static_cast<int>(MacroItemType::Delay)) {
            pending += item.value;
            if (i + 1 == items.size() && events > 0)
                setDelay(pending);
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
    }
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
