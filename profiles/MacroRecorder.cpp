/*
 * Turns raw keyboard events into item-list rows and converts rows to and from stored items. A
 * MacroRecorder is started with existing rows and a delay mode, then fed events through Record
 * until Stop or the event limit. Every appended row takes the next value of a counter seeded from
 * the clock's tick count as its timestamp. Measured mode reads the gaps from the clock; fixed mode
 * puts the one delay before each key once the rows hold an event, and at Stop.
 */
#include "profiles/MacroRecorder.h"

#include <algorithm>

namespace korvanel {

namespace {

constexpr const char* kDown = "↓  ";
constexpr const char* kUp = "↑  ";

} // namespace

std::string DelayRowText(int ms) {
    return std::to_string(ms) + " ms";
}

std::string KeyRowText(bool up, std::string_view keyName) {
    return std::string(up ? kUp : kDown) + std::string(keyName);
}

std::string ButtonRowText(bool up, int buttonBit) {
    const char* name = "";
    switch (buttonBit) {
    case 1:
        name = "LB";
        break;
    case 2:
        name = "RB";
        break;
    case 4:
        name = "MB";
        break;
    case 8:
        name = "Backward";
        break;
    case 16:
        name = "Forward";
        break;
    default:
        break;
    }
    // A bit other than 1, 2, 4, 8 or 16 gives an empty name, leaving only the arrow.
    return std::string(up ? kUp : kDown) + name;
}

int CountEvents(const std::vector<MacroRow>& rows) {
    return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const MacroRow& r) {
        return r.type != static_cast<int>(MacroItemType::Delay);
    }));
}

// record_index is the row's position, so saving after a move stores the new order. The row
// timestamp goes into delay_time and RowsFromItems returns it as timestamp.
std::vector<MacroItem> ItemsFromRows(int macroId, const std::vector<MacroRow>& rows) {
    std::vector<MacroItem> items;
    items.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        MacroItem item;
        item.macro_id = macroId;
        item.type = rows[i].type;
        item.record_index = static_cast<int>(i);
        item.value = rows[i].value;
        item.delay_time = rows[i].timestamp;
        item.desc = rows[i].text;
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<MacroRow> RowsFromItems(const std::vector<MacroItem>& items) {
    std::vector<MacroRow> rows;
    rows.reserve(items.size());
    for (const MacroItem& item : items)
        rows.push_back({item.desc, item.type, item.value, item.delay_time});
    return rows;
}

void MacroRecorder::Start(std::vector<MacroRow> rows, DelayMode mode, int fixedDelay) {
    rows_ = std::move(rows);
    mode_ = mode;
    // The fixed delay is kept only in Fixed mode. Clearing haveLast_ means the first measured key
    // gets no delay before it.
    fixedDelay_ = mode == DelayMode::Fixed ? fixedDelay : 0;
    haveLast_ = false;
    lastTime_ = 0;
    counter_ = clock_.TickCount();
    recording_ = true;
}

void MacroRecorder::AppendDelay(int ms) {
    rows_.push_back(
        {DelayRowText(ms), static_cast<int>(MacroItemType::Delay), ms, static_cast<int>(++counter_)});
}

int MacroRecorder::MeasuredDelay() {
    const std::uint32_t now = clock_.TickCount();
    // Unsigned subtraction stays correct across the wrap: last 4294967290 and now 10 give 16.
    // Pauses longer than 31000 ms are stored as 31000.
    const std::uint32_t elapsed = now - lastTime_; // the tick count wraps
    lastTime_ = now;
    return static_cast<int>(std::min<std::uint32_t>(elapsed, kMaxMeasuredDelay));
}

MacroRecorder::Outcome MacroRecorder::Record(const RawKeyEvent& event) {
    // Other events return before touching the clock or the rows.
    if (!recording_ || event.kind != kRawKeyboard || event.name.empty())
        return Outcome::Ignored;
    bool delayAdded = false;
    if (mode_ == DelayMode::Measured) {
        if (haveLast_) {
            const int delay = MeasuredDelay();
            // A zero gap adds no delay row.
            if (delay != 0) {
                AppendDelay(delay);
                delayAdded = true;
            }
        } else {
            lastTime_ = clock_.TickCount();
            haveLast_ = true;
        }
    } else if (mode_ == DelayMode::Fixed && fixedDelay_ != 0 && CountEvents(rows_) > 0) {
        AppendDelay(fixedDelay_);
        delayAdded = true;
    }
    // A delay is not an event, so this catches rows that already held the limit before this key,
    // for example rows passed to Start; Stop may still append its trailing delay.
    if (delayAdded && AtLimit()) {
        // A macro already at the limit takes no further key.
        Stop();
        return Outcome::LimitReached;
    }
    rows_.push_back({KeyRowText(event.up != 0, event.name),
                     static_cast<int>(event.up ? MacroItemType::KeyUp : MacroItemType::KeyDown), event.vk,
                     static_cast<int>(++counter_)});
    // With 29 events, this key makes 30, kMacroEventLimit; the key is kept and the recording
    // stops.
    if (AtLimit()) {
        Stop();
        return Outcome::LimitReached;
    }
    return Outcome::Recorded;
}

const std::vector<MacroRow>& MacroRecorder::Stop() {
    // recording_ is cleared on the first Stop, so a second call returns the rows without another
    // trailing delay.
    if (!recording_)
        return rows_;
    recording_ = false;
    if (mode_ == DelayMode::Measured && haveLast_) {
        const int delay = MeasuredDelay();
        if (delay != 0)
            AppendDelay(delay);
    } else if (mode_ == DelayMode::Fixed && fixedDelay_ != 0 && CountEvents(rows_) > 0) {
        AppendDelay(fixedDelay_);
    }
    return rows_;
}

} // namespace korvanel
