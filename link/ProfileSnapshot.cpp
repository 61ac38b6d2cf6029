#include "link/ProfileSnapshot.h"

#include <cstdlib>

#include "store/DeviceDatabase.h"

namespace korvanel {

namespace {

std::optional<int> StoredInt(DeviceDatabase& db, int profile, const std::string& key) {
    std::string text;
    if (!db.SelectConfigValue(profile, key, text))
        return std::nullopt;
    return std::atoi(text.c_str());
}

} // namespace

ProfileSettings ReadProfileSettings(DeviceDatabase& db, int profile, bool withLighting) {
    ProfileSettings s;
    if (profile <= 0)
        return s;
    s.profile = profile;
    s.reportRate = StoredInt(db, profile, "report_rate").value_or(0);
    s.dpiCount = StoredInt(db, profile, "dpi_count").value_or(kProfileDpiStages);
    s.dpiIndex = StoredInt(db, profile, "dpi_index").value_or(0);
    for (int n = 0; n < kProfileDpiStages; ++n) {
        const std::string stage = "dpi_group" + std::to_string(n);
        s.dpi[n] = StoredInt(db, profile, stage + "_value").value_or(0);
        s.dpiColour[n] = StoredInt(db, profile, stage + "_rgb").value_or(-1);
    }
    s.liftOff = StoredInt(db, profile, "liftoff_height").value_or(0);
    db.SelectConfigValue(profile, "liftoff_height", s.liftOffText);
    s.sensorFlag = StoredInt(db, profile, "sensor_flag").value_or(0);
    s.sleepLight = StoredInt(db, profile, "sleep_light");
    if (std::string respond; db.SelectConfigValue(profile, "button_respondtime", respond))
        s.respondTime = respond;
    s.moveWakeup = StoredInt(db, profile, "move_wakeup").value_or(0);
    s.moveCloseLight = StoredInt(db, profile, "move_closelight").value_or(0);
    if (withLighting)
        db.SelectLightRows(profile, s.lightRows);
    return s;
}

} // namespace korvanel
