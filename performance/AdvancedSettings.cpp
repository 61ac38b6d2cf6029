/*
 * Turns edits of the performance page into stored config values plus the task code that sends
 * them. Each Store function writes its keys through the device database. It returns
 * EditOutcome::Queue with the task only when every write succeeded, and a default outcome
 * otherwise. The read helpers map stored values back to what the controls show. The response-time
 * commit normalises the typed text before anything is stored.
 */
#include "performance/AdvancedSettings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "link/Tasks.h"
#include "performance/SettingEdits.h"
#include "platform/NumberText.h"
#include "store/DeviceDatabase.h"

namespace korvanel {

namespace {

constexpr RateChoice kRates[] = {{"125Hz", 8, 67825},     {"250Hz", 4, 15559424},   {"500Hz", 2, 5109248},
                                 {"1000Hz", 1, 2139135},  {"2000Hz", 16, 13173035}, {"4000Hz", 32, 16776960},
                                 {"8000Hz", 64, 16777215}};
constexpr int kAllRates = 7;
constexpr int kBasicRates = 4;
constexpr int kFastestResponse = 4;
constexpr int kSlowestResponse = 20;

} // namespace

std::span<const RateChoice> OfferedRates(int optionCount) {
    // Any count other than 7, including 0 or 8, offers only the first four rates, 125Hz to 1000Hz.
    return std::span<const RateChoice>(kRates, optionCount == kAllRates ? kAllRates : kBasicRates);
}

EditOutcome StoreReportRate(DeviceDatabase& db, int profile, int code) {
    // The wireless key is written only if the first write succeeded. A failure of either write
    // queues no task.
    if (!StoreConfigInt(db, profile, "report_rate", code) ||
        !StoreConfigInt(db, profile, "report_rate_wireless", code))
        return {};
    return EditOutcome::Queue(kTaskSetReportRate);
}

bool LiftOffHigh(std::string_view stored) {
    return stored == "2";
}

EditOutcome StoreLiftOff(DeviceDatabase& db, int profile, bool high) {
    if (!StoreConfigInt(db, profile, "liftoff_height", high ? 2 : 1))
        return {};
    return EditOutcome::Queue(kTaskSetAdvancedSensor);
}

std::array<bool, 3> SensorBoxesOf(int flag) {
    std::array<bool, 3> boxes{};
    // The third box (16) is not storable, so a flag of 28 shows as ticked, ticked, unticked.
    for (std::size_t i = 0; i < boxes.size(); ++i)
        boxes[i] = SensorBoxStorable(i) && (flag & kSensorBits[i]) != 0;
    return boxes;
}

int SensorFlagOf(const std::array<bool, 3>& boxes) {
    int flag = 0;
    // Boxes that cannot be stored add nothing, so all three ticked give 4 + 8 = 12.
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i] && SensorBoxStorable(i))
            flag += kSensorBits[i];
    return flag;
}

EditOutcome StoreSensorOptions(DeviceDatabase& db, int profile, const std::array<bool, 3>& boxes) {
    if (!StoreConfigInt(db, profile, "sensor_flag", SensorFlagOf(boxes)))
        return {};
    return EditOutcome::Queue(kTaskSetAdvancedSensor);
}

ResponseCommit CommitResponseTime(std::string_view typed) {
    const int n = DecimalValue(typed);
    const int v = std::clamp(n, kFastestResponse, kSlowestResponse);
    // The text is kept as typed only when the value is already in range and the text is exactly
    // that value's decimal form. So "12" stays as it is, while a value of 25 is shown and stored
    // as "20".
    if (v == n && !typed.empty() && typed == std::to_string(n))
        return {std::string(typed), false};
    // Anything else (clamped, or not a plain number) is shown as the value
    // it counts as, so what the edit shows is what is stored.
    return {std::to_string(v), true};
}

bool StoreResponseTime(DeviceDatabase& db, int profile, std::string_view text) {
    return db.UpdateConfigValue(profile, "button_respondtime", text);
}

EditOutcome SendResponseTime(DeviceDatabase& db, int profile, std::string_view text) {
    if (!StoreResponseTime(db, profile, text))
        return {};
    return EditOutcome::Queue(kTaskSetSleepOptions);
}

EditOutcome EnterResponseTime(DeviceDatabase& db, int profile, std::string_view text) {
    std::string stored;
    // A failed read counts as a change, so the text is stored and sent to the mouse.
    if (db.SelectConfigValue(profile, "button_respondtime", stored) && stored == text)
        return {};
    return SendResponseTime(db, profile, text);
}

std::optional<int> SleepItemOf(int stored) {
    // Compares the stored value against six times each listed minute count. A stored 30 matches 5
    // minutes, which is item 2.
    for (std::size_t i = 0; i < kSleepMinutes.size(); ++i)
        if (SleepDataOf(kSleepMinutes[i]) == stored)
            return int(i);
    return std::nullopt;
}

std::string UnlistedSleepText(int stored, std::string_view unit) {
    // Six steps make a minute: whole minutes, else to the nearest tenth.
    const int tenths = (std::abs(stored) * 10 + 3) / 6;
    // The sign is taken off before rounding and put back as text, so -45 shows as "-7.5".
    std::string text = (stored < 0 ? "-" : "") + std::to_string(tenths / 10);
    if (tenths % 10 != 0)
        text += "." + std::to_string(tenths % 10);
    return text + " " + std::string(unit);
}

EditOutcome StoreSleepTime(DeviceDatabase& db, int profile, int data) {
    if (!StoreConfigInt(db, profile, "sleep_light", data))
        return {};
    return EditOutcome::Queue(kTaskSetSleepOptions);
}

EditOutcome StoreMoveOption(DeviceDatabase& db, int profile, std::string_view key, bool ticked) {
    if (!StoreConfigInt(db, profile, key, ticked ? 1 : 0))
        return {};
    return EditOutcome::Queue(kTaskSetSleepOptions);
}

} // namespace korvanel
