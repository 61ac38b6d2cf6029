/*
 * Builds a ProfileSettings snapshot from one profile's stored configuration. A single
 * SelectConfigValues call fills a key-to-text map, and each field is then parsed from that map,
 * with a default for any absent key. Lighting rows come from a second query, made only when asked
 * for.
 */
#include "link/ProfileSnapshot.h"

#include <cstdlib>

#include "store/DeviceDatabase.h"

namespace korvanel {

namespace {

using StoredValues = std::map<std::string, std::string, std::less<>>;

// An absent key gives nullopt, so the caller's default applies; text that is present but not
// numeric reads as 0 through atoi.
std::optional<int> StoredInt(const StoredValues& values, std::string_view key) {
    const auto it = values.find(key);
    if (it == values.end())
        return std::nullopt;
    return std::atoi(it->second.c_str());
}

std::optional<std::string> StoredText(const StoredValues& values, std::string_view key) {
    const auto it = values.find(key);
    if (it == values.end())
        return std::nullopt;
    return it->second;
}

} // namespace

ProfileSettings ReadProfileSettings(DeviceDatabase& db, int profile, bool withLighting) {
    ProfileSettings s;
    // Leaves profile at 0, the marker that the snapshot holds nothing.
    if (profile <= 0)
        return s;
    s.profile = profile;
    // All keys in one statement: a refresh runs on every switch, read and
    // reset, and a statement a key would lock the file thirty times.
    StoredValues values;
    db.SelectConfigValues(profile, values);
    s.reportRate = StoredInt(values, "report_rate").value_or(0);
    // Without a stored count, all six stages count as in use.
    s.dpiCount = StoredInt(values, "dpi_count").value_or(kProfileDpiStages);
    s.dpiIndex = StoredInt(values, "dpi_index").value_or(0);
    for (int n = 0; n < kProfileDpiStages; ++n) {
        const std::string stage = "dpi_group" + std::to_string(n);
        s.dpi[n] = StoredInt(values, stage + "_value").value_or(0);
        // -1 marks a stage with no stored colour: a missing dpi_group3_rgb gives dpiColour[3] =
        // -1.
        s.dpiColour[n] = StoredInt(values, stage + "_rgb").value_or(-1);
    }
    s.liftOff = StoredInt(values, "liftoff_height").value_or(0);
    // The same key is read twice, as a number and as its stored text, so the page can tell a
    // stored 2 apart from other texts.
    s.liftOffText = StoredText(values, "liftoff_height").value_or("");
    s.sensorFlag = StoredInt(values, "sensor_flag").value_or(0);
    // Stays empty when there is no row, unlike the fields above, which fall back to a number.
    s.sleepLight = StoredInt(values, "sleep_light");
    if (auto respond = StoredText(values, "button_respondtime"))
        s.respondTime = *respond;
    s.moveWakeup = StoredInt(values, "move_wakeup").value_or(0);
    s.moveCloseLight = StoredInt(values, "move_closelight").value_or(0);
    if (withLighting)
        db.SelectLightRows(profile, s.lightRows);
    // sensor and rateOptions keep their defaults; this function fills only stored values.
    return s;
}

} // namespace korvanel
