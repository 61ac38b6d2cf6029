// The XML document from a file (marks, declared encodings, detection) and
// from text buffers, then walked, searched, edited and written out.
#include <fstream>
#include <string>
#include <string_view>

#include "FuzzTarget.h"
#include "xml/XmlDocument.h"

namespace {

using korvanel::XmlDocument;

void Walk(XmlDocument& doc, int depth) {
    int steps = 0;
    while (steps++ < 64 && doc.FindElement(std::string_view())) {
        doc.GetTagName();
        doc.GetAttribute("value");
        doc.GetAttribute("name");
        if (depth < 8 && doc.EnterElement()) {
            Walk(doc, depth + 1);
            doc.LeaveElement();
        }
    }
}

} // namespace

KORVANEL_FUZZ_TARGET(xml) {
    if (size == 0)
        return 0;
    const uint8_t mode = data[0] % 4;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    XmlDocument doc;
    switch (mode) {
    case 0: { // a file, as the catalogue and descriptions are read
        const std::string path = korvanel::fuzz::ScratchFolder() + "doc.xml";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        doc.LoadFile(path);
        break;
    }
    case 1:
        doc.SetText(std::string_view(text));
        break;
    case 2: { // raw UTF-16 units
        std::u16string units;
        for (size_t i = 0; i + 1 < text.size(); i += 2)
            units.push_back(static_cast<char16_t>(uint8_t(text[i]) | (uint8_t(text[i + 1]) << 8)));
        doc.SetText(std::u16string_view(units));
        break;
    }
    default: // with a declaration of the encoding the data claims
        doc.SetText("<?xml version=\"1.0\" encoding=\"GBK\"?>" + text);
        break;
    }
    doc.ResetPos();
    Walk(doc, 0);
    doc.ResetPos();
    if (doc.FindElement("config") && doc.EnterElement() && doc.FindElement("device")) {
        doc.SetAttribute("value", 42);
        doc.AddElement("added");
        doc.SetAttribute("name", text.substr(0, 16));
    }
    doc.GetText();
    doc.GetResultLog();
    for (int32_t i = 0; i < doc.RecordCount(); ++i)
        doc.Record(i);
    return 0;
}
