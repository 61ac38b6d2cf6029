// Macro files as the import meets them: a single macro or a set, stored as
// new macros, encoded into the event records and the frames that carry them,
// exported again and read back; the stored macros go again afterwards.
#include <string>
#include <string_view>

#include "FuzzTarget.h"
#include "ImportScratch.h"
#include "profiles/ExchangeStore.h"
#include "profiles/MacroFile.h"
#include "xml/XmlDocument.h"

KORVANEL_FUZZ_TARGET(macro_file) {
    using namespace korvanel;
    if (size < 1)
        return 0;
    const bool set = data[0] & 1;
    XmlDocument doc;
    doc.SetText(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    std::vector<MacroWithItems> macros;
    if (set) {
        if (auto read = ReadMacroSetFile(doc, {64, 400}))
            macros = std::move(*read);
    } else if (auto read = ReadMacroFile(doc, {1, 1000})) {
        macros.push_back(std::move(*read));
    }
    if (macros.empty())
        return 0;
    DeviceDatabase& db = fuzz::ImportDatabase();
    const std::vector<int> ids = StoreImportedMacros(db, macros);
    unsigned sum = 0;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        std::vector<MacroItem> items;
        if (ids[i] != 0)
            db.SelectMacroItems(ids[i], items);
        std::vector<uint8_t> events;
        const int count = EncodeMacroEvents(items, events);
        for (const ReportBuffer& b : MacroFrames(static_cast<int>(i % 16), events, count))
            for (uint8_t v : b)
                sum += v;
    }
    XmlDocument again(BuildMacroSetFile(macros).GetText());
    if (!again.IsWellFormed())
        __builtin_trap(); // what the program writes must read back
    auto back = ReadMacroSetFile(again, {64, 1000});
    if (!back || back->size() != macros.size())
        __builtin_trap();
    for (int id : ids)
        if (id != 0)
            db.DeleteMacroAndItems(id);
    volatile unsigned sink = sum;
    (void)sink;
    return 0;
}
