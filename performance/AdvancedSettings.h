// The report-rate, lift-off, sensor, response-time and sleep groups of the
// performance page without widgets: what each control shows for the stored
// values and what an edit of it stores and queues; and the firmware version
// texts of the information page.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "performance/EditOutcome.h"

namespace korvanel {

class DeviceDatabase;

struct RateChoice {
    const char* text;
    int code; // stored in report_rate and report_rate_wireless
    std::uint32_t colour;
};
// The report rates the page offers for the mouse's option count: all seven
// for a count of 7, else the first four.
std::span<const RateChoice> OfferedRates(int optionCount);

// Report rate `code` chosen: both rate keys, then task 11.
EditOutcome StoreReportRate(DeviceDatabase& db, int profile, int code);

// Lift-off: the high radio exactly for the stored text "2".
bool LiftOffHigh(std::string_view stored);
EditOutcome StoreLiftOff(DeviceDatabase& db, int profile, bool high);

// The three sensor boxes and their bit values (4, 8, 16); bits no box shows
// are dropped at the next change.
inline constexpr std::array<int, 3> kSensorBits = {4, 8, 16};
// The mouse's sensor frame carries the first two options only: motion sync
// (16) cannot be stored in any of the models, so its box rests unticked.
inline constexpr int kStorableSensorBits = 4 | 8;
constexpr bool SensorBoxStorable(std::size_t box) {
    return box < kSensorBits.size() && (kSensorBits[box] & kStorableSensorBits) != 0;
}
// The boxes as the mouse keeps them: an option it cannot store shows unticked.
std::array<bool, 3> SensorBoxesOf(int flag);
int SensorFlagOf(const std::array<bool, 3>& boxes);
EditOutcome StoreSensorOptions(DeviceDatabase& db, int profile, const std::array<bool, 3>& boxes);

// The response-time edit when editing ended: the text the edit should show
// (4..20; text that is not a number gives 4) and whether it was rewritten.
// It is stored as shown; the mouse gets it with the sleep options.
struct ResponseCommit {
    std::string text;
    bool rewritten = false;
};
ResponseCommit CommitResponseTime(std::string_view typed);
bool StoreResponseTime(DeviceDatabase& db, int profile, std::string_view text);
// The edit activated: its text goes to the mouse.
EditOutcome SendResponseTime(DeviceDatabase& db, int profile, std::string_view text);
// The entry ended (Enter, Tab, the focus left): a value other than the
// stored one is stored and goes to the mouse; the same value does nothing.
EditOutcome EnterResponseTime(DeviceDatabase& db, int profile, std::string_view text);

// The sleep-time items: minutes shown, six times that stored.
inline constexpr std::array<int, 8> kSleepMinutes = {1, 2, 5, 6, 10, 15, 20, 30};
constexpr int SleepDataOf(int minutes) {
    return minutes * 6;
}
// The item index of a stored value; nothing when no item carries it.
std::optional<int> SleepItemOf(int stored);
// A stored value no item carries, as the time it stands for ("7 min",
// "7.5 min"), so the box is not blank; `unit` is the word for minutes.
std::string UnlistedSleepText(int stored, std::string_view unit);
EditOutcome StoreSleepTime(DeviceDatabase& db, int profile, int data);

// Wake on movement and lighting off on movement: ticked exactly for 1.
constexpr bool TickedFor(int stored) {
    return stored == 1;
}
EditOutcome StoreMoveOption(DeviceDatabase& db, int profile, std::string_view key, bool ticked);

} // namespace korvanel
