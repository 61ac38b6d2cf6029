// The exchange files and recorded rows against the database: what an export
// reads, and what an import or a recording stores. Every store is one
// transaction, so a file or a row that fails halfway leaves the database as
// it was.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "profiles/MacroFile.h"
#include "profiles/MacroRecorder.h"
#include "profiles/ProfileFile.h"

namespace korvanel {

class DeviceDatabase;

// A macro's items become `rows` in list order (record_index from 0).
bool SaveMacroItems(DeviceDatabase& db, int macroId, const std::vector<MacroRow>& rows);

// Each imported macro becomes a new macro with its items; the new ids in
// file order, 0 for a macro that could not be stored (it leaves nothing).
std::vector<int> StoreImportedMacros(DeviceDatabase& db, const std::vector<MacroWithItems>& macros);

// Macro exchange files between the database and a path. Reading failures
// are told apart, so the user hears why nothing was imported.
enum class MacroFileStatus {
    Ok,
    Unreadable,   // missing, unreadable, too large or not well-formed
    NotMacroFile, // well-formed, but the root is no `macro`
    Unwritable,   // the export could not be saved
    TooLarge,     // the export would exceed the largest file a read takes; nothing written
    NoMacro,      // the macro to export does not exist
};
struct ImportedMacro {
    int id = 0;
    std::string name; // as stored
};
struct MacroImportResult {
    MacroFileStatus status = MacroFileStatus::Ok;
    std::vector<ImportedMacro> stored; // in file order; macros the database refused are left out
    bool truncated = false;            // the file held more than an import takes
};
// A single-macro file (`set` false) or a set file; every macro becomes a
// new one.
MacroImportResult ImportMacrosFromFile(DeviceDatabase& db, const std::string& path, bool set);
// The single-macro file of `macroId`, its name written as `shownName`.
MacroFileStatus ExportMacroToFile(DeviceDatabase& db, int macroId, std::string_view shownName,
                                  const std::string& path);
// The set file of every macro in database order, with their stored names.
MacroFileStatus ExportAllMacrosToFile(DeviceDatabase& db, const std::string& path);

// What an export of `profile` writes; `shownName` is the profile button's.
ProfileFileSource ProfileFileSourceOf(DeviceDatabase& db, int profile, std::string shownName, bool lighting);

// Applies an imported file to `profile`: its name, its button rows replaced,
// its light rows updated by mode (the active one as the file says), its
// settings updated (never inserted), each through `rules.store` when given.
// False, and nothing changed, when any part fails. The file is expected to
// have passed CheckProfileFile.
bool ApplyProfileFile(DeviceDatabase& db, int profile, const ProfileFileContents& file, std::string_view name,
                      const ProfileSettingRules& rules = {});

} // namespace korvanel
