// The two macro exchange files: a single macro (root `macro` with one
// `macroinfo` and one `macroitems`) and a set (one `macro_item` per macro,
// its events in a nested `record_item`). Building and reading the documents
// is separate from storing, so the window, the command line and the tests
// share both halves.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/Records.h"
#include "xml/XmlDocument.h"

namespace korvanel {

struct MacroWithItems {
    MacroHeader header;
    std::vector<MacroItem> items;
};

// What an import takes at most from one file: files are outside input, and
// a macro longer than this could neither be edited nor sent whole.
struct MacroImportLimits {
    std::size_t maxMacros = 1000;
    std::size_t maxItemsPerMacro = 1000;
};

// The single-macro file of `header` and its `items` (in record_index
// order); `shownName` is the name as the macro list shows it.
XmlDocument BuildMacroFile(const MacroHeader& header, std::string_view shownName,
                           std::span<const MacroItem> items);
// The set file of `macros` in the order given, each with its stored name.
XmlDocument BuildMacroSetFile(std::span<const MacroWithItems> macros);

// The macro of a single-macro file; nothing when the document has no root
// `macro`. Missing elements and attributes read as empty texts, numbers
// from their leading digits (0 without). Elements are found forward only,
// so `macroitems` before `macroinfo` gives a macro without events.
std::optional<MacroWithItems> ReadMacroFile(XmlDocument& doc, const MacroImportLimits& limits = {},
                                            bool* truncated = nullptr);
// The macros of a set file in file order; nothing without a root `macro`.
std::optional<std::vector<MacroWithItems>>
ReadMacroSetFile(XmlDocument& doc, const MacroImportLimits& limits = {}, bool* truncated = nullptr);

} // namespace korvanel
