/*
 * Writes and reads the macro exchange files through an XmlDocument cursor. Attributes always go on
 * the element just added, and EnterElement/LeaveElement move between nesting levels. The readers
 * start at the root `macro` and search forward for children. Shared header and item helpers keep
 * the attribute names the same in both file kinds. Reading caps the number of macros and items and
 * reports any cut through an optional flag.
 */
#include "profiles/MacroFile.h"

#include "platform/NumberText.h"

namespace korvanel {

namespace {

// Set as the document text before any element is added, so it precedes the root.
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// Must follow the AddElement of the header's element. The name is passed separately because the
// single-macro file writes the shown name, not header.name.
void PutHeader(XmlDocument& doc, const MacroHeader& h, std::string_view name) {
    doc.SetAttribute("macro_name", name);
    doc.SetAttribute("macro_type", h.play_type);
    doc.SetAttribute("play_times", h.play_times);
    doc.SetAttribute("delay_type", h.delay_type);
    doc.SetAttribute("delay_time", h.delay_time);
}

// Items are added as siblings at the current level, so the caller must already have entered their
// container. delay_time is written as "timestamp".
void PutItems(XmlDocument& doc, std::span<const MacroItem> items) {
    for (const MacroItem& item : items) {
        doc.AddElement("item");
        doc.SetAttribute("desc", item.desc);
        doc.SetAttribute("index", item.record_index);
        doc.SetAttribute("type", item.type);
        doc.SetAttribute("value", item.value);
        doc.SetAttribute("timestamp", item.delay_time);
    }
}

int Number(const XmlDocument& doc, std::string_view attribute) {
    return DecimalValue(doc.GetAttribute(attribute));
}

MacroHeader ReadHeader(const XmlDocument& doc) {
    MacroHeader h;
    // The name is taken as written, which for a single-macro file is the shown name.
    h.name = doc.GetAttribute("macro_name");
    h.play_type = Number(doc, "macro_type");
    h.play_times = Number(doc, "play_times");
    h.delay_type = Number(doc, "delay_type");
    h.delay_time = Number(doc, "delay_time");
    return h;
}

// The `item` children of the element the document is inside.
std::vector<MacroItem> ReadItems(XmlDocument& doc, std::size_t limit, bool& truncated) {
    std::vector<MacroItem> items;
    // The limit is checked only after another item is found, so `truncated` is set only when more
    // items exist than the limit. It is never reset to false here.
    while (doc.FindElement("item")) {
        if (items.size() == limit) {
            truncated = true;
            break;
        }
        MacroItem item;
        item.desc = doc.GetAttribute("desc");
        item.record_index = Number(doc, "index");
        item.type = Number(doc, "type");
        item.value = Number(doc, "value");
        item.delay_time = Number(doc, "timestamp");
        items.push_back(std::move(item));
    }
    return items;
}

bool EnterRoot(XmlDocument& doc) {
    // Rewinding lets a document that was read before be searched from the start again.
    doc.ResetPos();
    return doc.IsWellFormed() && doc.FindElement("macro") && doc.EnterElement();
}

} // namespace

XmlDocument BuildMacroFile(const MacroHeader& header, std::string_view shownName,
                           std::span<const MacroItem> items) {
    XmlDocument doc;
    doc.SetText(kDeclaration);
    doc.AddElement("macro");
    doc.EnterElement();
    doc.AddElement("macroinfo");
    PutHeader(doc, header, shownName);
    doc.AddElement("macroitems");
    doc.EnterElement();
    PutItems(doc, items);
    doc.LeaveElement();
    doc.LeaveElement();
    return doc;
}

XmlDocument BuildMacroSetFile(std::span<const MacroWithItems> macros) {
    XmlDocument doc;
    doc.SetText(kDeclaration);
    doc.AddElement("macro");
    doc.EnterElement();
    for (const MacroWithItems& m : macros) {
        doc.AddElement("macro_item");
        PutHeader(doc, m.header, m.header.name);
        // A macro without items gets no record_item; the reader then finds no child and keeps the
        // item list empty.
        if (m.items.empty())
            continue;
        // Entering the macro_item just added makes record_item its child.
        doc.EnterElement();
        doc.AddElement("record_item");
        doc.EnterElement();
        PutItems(doc, m.items);
        doc.LeaveElement();
        doc.LeaveElement();
    }
    doc.LeaveElement();
    return doc;
}

std::optional<MacroWithItems> ReadMacroFile(XmlDocument& doc, const MacroImportLimits& limits,
                                            bool* truncated) {
    if (!EnterRoot(doc))
        return std::nullopt;
    MacroWithItems m;
    // A missing header reads as empty texts: every number 0.
    m.header = doc.FindElement("macroinfo") ? ReadHeader(doc) : MacroHeader{0, "", 0, 0, 0, 0};
    bool cut = false;
    // If entering fails, the items stay empty and there is nothing to leave.
    if (doc.FindElement("macroitems") && doc.EnterElement()) {
        m.items = ReadItems(doc, limits.maxItemsPerMacro, cut);
        doc.LeaveElement();
    }
    if (truncated)
        *truncated = cut;
    return m;
}

std::optional<std::vector<MacroWithItems>> ReadMacroSetFile(XmlDocument& doc, const MacroImportLimits& limits,
                                                            bool* truncated) {
    if (!EnterRoot(doc))
        return std::nullopt;
    std::vector<MacroWithItems> macros;
    bool cut = false;
    while (doc.FindElement("macro_item")) {
        // As with items, the cap applies only when another macro_item exists beyond maxMacros.
        if (macros.size() == limits.maxMacros) {
            cut = true;
            break;
        }
        MacroWithItems m;
        m.header = ReadHeader(doc);
        // A macro_item without children cannot be entered; its header is still kept, with no
        // items.
        if (doc.EnterElement()) {
            if (doc.FindElement("record_item") && doc.EnterElement()) {
                // `cut` is shared across every macro and the macro count, so a cut anywhere
                // reports true.
                m.items = ReadItems(doc, limits.maxItemsPerMacro, cut);
                doc.LeaveElement();
            }
            doc.LeaveElement();
        }
        macros.push_back(std::move(m));
    }
    if (truncated)
        *truncated = cut;
    return macros;
}

} // namespace korvanel
