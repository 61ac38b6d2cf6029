// Button functions and macros in the mouse's wire formats: the table of
// three-byte key entries (command 0x09) and the four-byte event records of
// one macro (command 0x08, paged when long). Pure: the rows come in as the
// store's records, the frames go out unsealed.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "link/Frame.h"
#include "records/Records.h"

namespace korvanel {

inline constexpr std::size_t kKeyTableSize = 65;
inline constexpr int kKeySlots = 21; // 65 bytes hold 21 whole entries
using KeyTable = std::array<uint8_t, kKeyTableSize>;

// Five mouse buttons and the DPI button.
KeyTable DefaultKeyTable();

// Looks a macro up by id; nullopt when it does not exist.
using MacroLookup = std::function<std::optional<MacroHeader>(int macroId)>;

// Applies one row's function to its slot. Rows for slots beyond the table
// are skipped; unknown types leave the slot as it was.
void ApplyKeyEntry(KeyTable& table, const KeyMacroRecord& row, const MacroLookup& macros);

// The 0x09 frame: slots 0 to 8 (the frame has room for no more).
ReportBuffer KeyTableFrame(const KeyTable& table);

// Event records of a macro, four bytes each, from its items in record
// order. Delays fold into the event before them. Returns the event count.
int EncodeMacroEvents(std::span<const MacroItem> items, std::vector<uint8_t>& out);

// The page byte holds the page count in four bits: fifteen pages of 27
// bytes carry the slot and 101 events.
inline constexpr int kMaxPagedMacroEvents = 101;

// The frames that carry a macro block (slot, then the events): one frame
// for up to six events, otherwise 27-byte pages. More than 101 events are
// cut to 101 (see the trace of SendMacro).
std::vector<ReportBuffer> MacroFrames(int slot, std::span<const uint8_t> events, int eventCount);

} // namespace korvanel
