// Recording keys into a macro: the rows of the macro page's item list, the
// delays put between them (none, measured, or one fixed delay), the event
// limit, and the items a recording is saved as. Time comes from the Clock,
// so a 40 s pause costs a test nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Hid.h"
#include "platform/KeySymbols.h"
#include "records/Records.h"

namespace korvanel {

// One row of the item list: its text, item type, value and timestamp.
struct MacroRow {
    std::string text;
    int type = 0;
    int value = 0;
    int timestamp = 0;
    bool operator==(const MacroRow&) const = default;
};

inline constexpr int kMacroEventLimit = 30;
inline constexpr int kMaxMeasuredDelay = 31000;

// "%d ms" for a delay; "↓  name" / "↑  name" for a press / release.
std::string DelayRowText(int ms);
std::string KeyRowText(bool up, std::string_view keyName);
// A mouse button's row text: "↓  LB" ... "↑  Forward"; the button bits are
// 1 left, 2 right, 4 middle, 8 back, 16 forward.
std::string ButtonRowText(bool up, int buttonBit);

// Rows that are not delays.
int CountEvents(const std::vector<MacroRow>& rows);

// The items a macro's rows are saved as: record_index in row order, the
// timestamp in delay_time.
std::vector<MacroItem> ItemsFromRows(int macroId, const std::vector<MacroRow>& rows);
std::vector<MacroRow> RowsFromItems(const std::vector<MacroItem>& items);

enum class DelayMode : int { None = 0, Measured = 1, Fixed = 2 };

class MacroRecorder {
public:
    enum class Outcome {
        Recorded,     // rows appended
        LimitReached, // the event limit stopped the recording (rows final)
        Ignored,      // not recording, or no key
    };

    explicit MacroRecorder(Clock& clock) : clock_(clock) {}

    // Starts appending to `rows` (the macro's current rows). `fixedDelay` is
    // used in DelayMode::Fixed.
    void Start(std::vector<MacroRow> rows, DelayMode mode, int fixedDelay);
    Outcome Record(const RawKeyEvent& event);
    // Ends the recording with its trailing delay; the final rows.
    const std::vector<MacroRow>& Stop();

    bool Recording() const { return recording_; }
    const std::vector<MacroRow>& Rows() const { return rows_; }

private:
    void AppendDelay(int ms);
    bool AtLimit() const { return CountEvents(rows_) >= kMacroEventLimit; }
    int MeasuredDelay();

    Clock& clock_;
    bool recording_ = false;
    std::vector<MacroRow> rows_;
    DelayMode mode_ = DelayMode::Measured;
    int fixedDelay_ = 0;
    std::uint32_t lastTime_ = 0;
    bool haveLast_ = false;
    std::uint32_t counter_ = 0;
};

} // namespace korvanel
