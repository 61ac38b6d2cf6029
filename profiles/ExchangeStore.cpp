#include "profiles/ExchangeStore.h"

#include "store/DeviceDatabase.h"

namespace korvanel {

bool SaveMacroItems(DeviceDatabase& db, int macroId, const std::vector<MacroRow>& rows) {
    DeviceDatabase::Transaction transaction(db);
    if (!transaction.Ok() || !db.DeleteMacroItems(macroId))
        return false;
    for (const MacroItem& item : ItemsFromRows(macroId, rows))
        if (db.InsertMacroItem(item) == 0)
            return false; // the scope rolls back
    return transaction.Commit();
}

std::vector<int> StoreImportedMacros(DeviceDatabase& db, const std::vector<MacroWithItems>& macros) {
    std::vector<int> ids;
    ids.reserve(macros.size());
    for (const MacroWithItems& m : macros) {
        DeviceDatabase::Transaction transaction(db);
        int id = transaction.Ok() ? db.InsertMacroHeader(m.header) : 0;
        for (std::size_t i = 0; id != 0 && i < m.items.size(); ++i) {
            MacroItem item = m.items[i];
            item.macro_id = id;
            if (db.InsertMacroItem(item) == 0)
                id = 0;
        }
        ids.push_back(id != 0 && transaction.Commit() ? id : 0);
    }
    return ids;
}

ProfileFileSource ProfileFileSourceOf(DeviceDatabase& db, int profile, std::string shownName, bool lighting) {
    ProfileFileSource s;
    s.name = std::move(shownName);
    db.SelectKeyMacroRecords(profile, s.keys);
    s.lighting = lighting;
    if (lighting) {
        db.SelectLightRows(profile, s.lights);
        s.activeLightMode = db.SelectActiveLightMode(profile);
    }
    s.setting = [&db, profile](std::string_view key) {
        std::string value;
        db.SelectConfigValue(profile, key, value);
        return value;
    };
    return s;
}

bool ApplyProfileFile(DeviceDatabase& db, int profile, const ProfileFileContents& file,
                      std::string_view name) {
    DeviceDatabase::Transaction transaction(db);
    if (!transaction.Ok() || !db.RenameProfile(profile, name) || !db.DeleteKeyMacroRecords(profile))
        return false;
    for (KeyMacroRecord key : file.keys) {
        key.profile = profile;
        key.fn_layer = 0;
        // A row with both values 0 stays the button's default.
        if ((key.macro_value != 0 || key.macro_value2 != 0) && db.SaveKeyMacroRecord(key) == 0)
            return false;
    }
    if (file.activeLightMode) {
        for (const LightRecord& light : file.lights) {
            LightRecord row;
            if (!db.SelectLightRow(profile, light.mode, row))
                continue; // modes the profile has no row for are skipped
            row.brightness = light.brightness;
            row.speed = light.speed;
            row.direction = light.direction;
            row.colorful = light.colorful;
            row.colorindex = light.colorindex;
            row.color_value = light.color_value;
            if (!db.UpdateLightRow(light.mode, row))
                return false;
        }
        LightRecord active;
        if (db.SelectLightRow(profile, *file.activeLightMode, active) &&
            !db.ActivateLightMode(profile, *file.activeLightMode))
            return false;
    }
    for (const auto& [key, value] : file.settings) {
        std::string stored;
        // Settings are updated, never inserted: a key the profile lacks stays absent.
        if (db.SelectConfigValue(profile, key, stored) && !db.UpdateConfigValue(profile, key, value))
            return false;
    }
    return transaction.Commit();
}

} // namespace korvanel
