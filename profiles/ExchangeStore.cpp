/*
 * Moves macros and profiles between the database and exchange files. Every store runs inside a
 * DeviceDatabase::Transaction, and any return before Commit leaves the database as it was. An
 * import loads an XmlDocument, reads it into MacroWithItems, hands them to StoreImportedMacros and
 * reports the ids that were kept. An export selects headers and items, builds a document, and
 * passes it to Saved, which turns refusals and save errors into a MacroFileStatus.
 * ProfileFileSourceOf gathers what a profile export reads, and ApplyProfileFile writes an imported
 * profile back.
 */
#include "profiles/ExchangeStore.h"

#include "platform/NumberText.h"
#include "store/DeviceDatabase.h"

namespace korvanel {

bool SaveMacroItems(DeviceDatabase& db, int macroId, const std::vector<MacroRow>& rows) {
    // The old items are deleted inside the same transaction, so a failed insert later brings the
    // old list back instead of leaving part of the new one.
    DeviceDatabase::Transaction transaction(db);
    if (!transaction.Ok() || !db.DeleteMacroItems(macroId))
        return false;
    for (const MacroItem& item : ItemsFromRows(macroId, rows))
        if (db.InsertMacroItem(item) == 0)
            return false; // the scope rolls back
    return transaction.Commit();
}

// Each macro has its own transaction, so one failure costs only that macro. For three macros whose
// second fails on an item insert, the result is {id, 0, id}, and the first and third stay stored.
std::vector<int> StoreImportedMacros(DeviceDatabase& db, const std::vector<MacroWithItems>& macros) {
    std::vector<int> ids;
    ids.reserve(macros.size());
    for (const MacroWithItems& m : macros) {
        DeviceDatabase::Transaction transaction(db);
        // A transaction that is not Ok, or a refused header, gives id 0, so the item loop never
        // runs and nothing is committed.
        int id = transaction.Ok() ? db.InsertMacroHeader(m.header) : 0;
        for (std::size_t i = 0; id != 0 && i < m.items.size(); ++i) {
            MacroItem item = m.items[i];
            // The macro_id read from the file is replaced by the newly stored header's id.
            item.macro_id = id;
            if (db.InsertMacroItem(item) == 0)
                id = 0;
        }
        // Commit is called only when every insert succeeded, because && short-circuits; a Commit
        // that fails also yields 0.
        ids.push_back(id != 0 && transaction.Commit() ? id : 0);
    }
    return ids;
}

MacroImportResult ImportMacrosFromFile(DeviceDatabase& db, const std::string& path, bool set) {
    MacroImportResult result;
    XmlDocument doc;
    if (!doc.LoadFile(path)) {
        result.status = MacroFileStatus::Unreadable;
        return result;
    }
    std::vector<MacroWithItems> macros;
    // On NotMacroFile, macros stays empty, so StoreImportedMacros returns no ids and stored stays
    // empty. The truncated flag is still whatever the reader wrote.
    if (set) {
        auto read = ReadMacroSetFile(doc, {}, &result.truncated);
        if (read)
            macros = std::move(*read);
        else
            result.status = MacroFileStatus::NotMacroFile;
    } else {
        auto read = ReadMacroFile(doc, {}, &result.truncated);
        if (read)
            macros.push_back(std::move(*read));
        else
            result.status = MacroFileStatus::NotMacroFile;
    }
    const std::vector<int> ids = StoreImportedMacros(db, macros);
    // ids and macros have the same length and order, so i indexes both; a 0 entry is left out of
    // stored.
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (ids[i] != 0)
            result.stored.push_back({ids[i], macros[i].header.name});
    return result;
}

namespace {

// An export is the whole set or no file: a document that refused an element
// as too large would otherwise be written without the macros after it.
MacroFileStatus Saved(XmlDocument doc, const std::string& path) {
    // A refused edit is checked before saving, so a partial document is never written.
    if (doc.EditRefused())
        return MacroFileStatus::TooLarge;
    if (doc.SaveFile(path))
        return MacroFileStatus::Ok;
    // A failed save is classed by the result log text: "too large" means TooLarge, anything else
    // means Unwritable.
    return doc.GetResultLog().find("too large") != std::string::npos ? MacroFileStatus::TooLarge
                                                                     : MacroFileStatus::Unwritable;
}

MacroWithItems StoredMacro(DeviceDatabase& db, const MacroHeader& header) {
    MacroWithItems m{header, {}};
    db.SelectMacroItems(header.macro_id, m.items);
    return m;
}

} // namespace

MacroFileStatus ExportMacroToFile(DeviceDatabase& db, int macroId, std::string_view shownName,
                                  const std::string& path) {
    MacroHeader header;
    // A missing header ends the export before any document is built or file touched.
    if (!db.SelectMacroHeader(macroId, header))
        return MacroFileStatus::NoMacro;
    const MacroWithItems m = StoredMacro(db, header);
    return Saved(BuildMacroFile(m.header, shownName, m.items), path);
}

MacroFileStatus ExportAllMacrosToFile(DeviceDatabase& db, const std::string& path) {
    std::vector<MacroHeader> headers;
    // With no headers the loop adds nothing, and a set file holding no macros is still built and
    // saved.
    db.SelectMacroHeaders(headers);
    std::vector<MacroWithItems> macros;
    macros.reserve(headers.size());
    for (const MacroHeader& h : headers)
        macros.push_back(StoredMacro(db, h));
    return Saved(BuildMacroSetFile(macros), path);
}

ProfileFileSource ProfileFileSourceOf(DeviceDatabase& db, int profile, std::string shownName, bool lighting) {
    ProfileFileSource s;
    s.name = std::move(shownName);
    db.SelectKeyMacroRecords(profile, s.keys);
    s.lighting = lighting;
    // Light rows and the active mode are read only for a lighting export; otherwise s.lights stays
    // empty.
    if (lighting) {
        db.SelectLightRows(profile, s.lights);
        s.activeLightMode = db.SelectActiveLightMode(profile);
    }
    // The lambda holds db by reference, so it reads settings only when the export asks for a key,
    // and s must not outlive db. value starts empty for each call.
    s.setting = [&db, profile](std::string_view key) {
        std::string value;
        db.SelectConfigValue(profile, key, value);
        return value;
    };
    return s;
}

bool ApplyProfileFile(DeviceDatabase& db, int profile, const ProfileFileContents& file, std::string_view name,
                      const ProfileSettingRules& rules) {
    DeviceDatabase::Transaction transaction(db);
    // Steps run in a fixed order: rename, clear buttons, insert buttons, update lights, update
    // settings. The first false returns before Commit.
    if (!transaction.Ok() || !db.RenameProfile(profile, name) || !db.DeleteKeyMacroRecords(profile))
        return false;
    for (KeyMacroRecord key : file.keys) {
        key.profile = profile;
        // Every imported row goes to the profile given here and to layer 0, whatever the file
        // holds.
        key.fn_layer = 0;
        // A row with both values 0 stays the button's default.
        if ((key.macro_value != 0 || key.macro_value2 != 0) && db.SaveKeyMacroRecord(key) == 0)
            return false;
    }
    // Light rows are touched only when the file names an active mode.
    if (file.activeLightMode) {
        for (const LightRecord& light : file.lights) {
            LightRecord row;
            // Only the six copied fields come from the file; the stored row keeps everything else.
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
        // A mode the profile has no row for is not activated, and that does not fail the import.
        if (db.SelectLightRow(profile, *file.activeLightMode, active) &&
            !db.ActivateLightMode(profile, *file.activeLightMode))
            return false;
    }
    for (const auto& [key, value] : file.settings) {
        std::string stored;
        // Settings are updated, never inserted: a key the profile lacks stays absent.
        if (!db.SelectConfigValue(profile, key, stored))
            continue;
        // When rules.store is set, it receives the value converted by DecimalValue in place of the
        // direct text update.
        const bool written =
            rules.store ? rules.store(key, DecimalValue(value)) : db.UpdateConfigValue(profile, key, value);
        if (!written)
            return false;
    }
    return transaction.Commit();
}

} // namespace korvanel
