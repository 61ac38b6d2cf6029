// A scratch configuration database with four profiles for the fuzz targets
// that import files, and the frames a whole profile produces, as the worker
// would send them after an import.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "link/KeyDownload.h"
#include "link/ProfileSnapshot.h"
#include "link/SettingsFrames.h"
#include "store/DeviceDatabase.h"

namespace korvanel::fuzz {

inline DeviceDatabase& ImportDatabase() {
    static DeviceDatabase& db = []() -> DeviceDatabase& {
        static DeviceDatabase d;
        std::filesystem::create_directories(ScratchFolder() + "db");
        d.OpenForModel(ScratchFolder(), "import");
        std::vector<ProfileRecord> rows;
        if (d.SelectProfiles(rows) == 0) {
            for (int p = 1; p <= 4; ++p)
                d.InsertProfile("Profile " + std::to_string(p), "");
            d.ActivateProfile(1);
        }
        return d;
    }();
    return db;
}

// Every frame the profile's settings, lights, buttons and their macros make;
// the bytes are summed so nothing is optimised away.
inline unsigned ProfileFrames(DeviceDatabase& db, int profile, int sensor) {
    unsigned sum = 0;
    auto add = [&sum](const ReportBuffer& b) {
        for (uint8_t v : b)
            sum += v;
    };
    const ProfileSettings s = ReadProfileSettings(db, profile, true);
    add(ReportRateFrame(s.reportRate));
    DpiStagesSettings stages;
    stages.index = s.dpiIndex;
    stages.count = s.dpiCount;
    for (int n = 0; n < kDpiStages; ++n)
        stages.dpi[n] = s.dpi[n];
    add(DpiStagesFrame(sensor, stages));
    std::array<int, kDpiStages> colours{};
    for (int n = 0; n < kDpiStages; ++n)
        colours[n] = s.dpiColour[n];
    add(DpiColoursFrame(colours));
    add(AdvancedFrame({s.liftOff, s.sensorFlag}));
    add(SleepFrame({s.sleepLight.value_or(0), s.moveWakeup, s.moveCloseLight,
                    s.respondTime ? std::atoi(s.respondTime->c_str()) : 0}));
    for (const LightRecord& l : s.lightRows)
        add(LightModeFrame(l));
    std::vector<KeyMacroRecord> rows;
    db.SelectKeyMacroRecords(profile, rows);
    KeyTable table = DefaultKeyTable();
    const MacroLookup lookup = [&db](int id) -> std::optional<MacroHeader> {
        MacroHeader h;
        if (!db.SelectMacroHeader(id, h))
            return std::nullopt;
        return h;
    };
    for (const KeyMacroRecord& r : rows) {
        ApplyKeyEntry(table, r, lookup);
        if (r.macro_type == static_cast<int>(KeyFunctionType::Macro)) {
            std::vector<MacroItem> items;
            db.SelectMacroItems(r.macro_value, items);
            std::vector<uint8_t> events;
            const int count = EncodeMacroEvents(items, events);
            for (const ReportBuffer& b : MacroFrames(r.key_code, events, count))
                add(b);
        }
    }
    add(KeyTableFrame(table));
    return sum;
}

} // namespace korvanel::fuzz
