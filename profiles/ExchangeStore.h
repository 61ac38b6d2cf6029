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

// What an export of `profile` writes; `shownName` is the profile button's.
ProfileFileSource ProfileFileSourceOf(DeviceDatabase& db, int profile, std::string shownName, bool lighting);

// Applies an imported file to `profile`: its name, its button rows replaced,
// its light rows updated by mode (the active one as the file says), its
// settings updated (never inserted). False, and nothing changed, when any
// part fails.
bool ApplyProfileFile(DeviceDatabase& db, int profile, const ProfileFileContents& file,
                      std::string_view name);

} // namespace korvanel
