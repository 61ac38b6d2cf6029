/*
 * Parses a model's description XML into a ModelDescription and applies it to the window state and
 * view. The XML cursor only moves forward, so reading takes three walks from the mouse root: the
 * window parts, the defaults, and report_rate alone. Parts missing from the file stay empty
 * optionals, and ApplyModelDescription changes only what is present. Helpers build the file path,
 * split a button's rect text and size the key list.
 */
#include "devices/ModelDescription.h"

#include "platform/Paths.h"

#include "platform/NumberText.h"
#include "xml/XmlDocument.h"

namespace korvanel {

namespace {

// Only a value that reads as exactly 1 counts as set.
bool IsOne(const XmlDocument& doc, std::string_view attribute) {
    return DecimalValue(doc.GetAttribute(attribute)) == 1;
}

// Positions the cursor inside the `mouse` root, from the document level.
bool EnterMouse(XmlDocument& doc) {
    // Returns to the document level, so that a later walk can find the root again.
    doc.ResetPos();
    return doc.FindElement("mouse") && doc.EnterElement();
}

// The name and func_desc are kept both as text and as numbers; DefaultButtonFunction reuses the
// texts.
ModelButton ReadButton(const XmlDocument& doc) {
    ModelButton b;
    b.name_text = doc.GetAttribute("name");
    b.name = DecimalValue(b.name_text);
    b.key_value = DecimalValue(doc.GetAttribute("key_value"));
    b.direction = DecimalValue(doc.GetAttribute("direction"));
    ParseButtonRect(doc.GetAttribute("rect"), b.x1, b.x2, b.y);
    b.func_desc_text = doc.GetAttribute("func_desc");
    b.func_desc = DecimalValue(b.func_desc_text);
    b.dashed = IsOne(doc, "dashed");
    b.func_type = DecimalValue(doc.GetAttribute("func_type"));
    b.func_value = DecimalValue(doc.GetAttribute("func_value"));
    return b;
}

// The window loader's walk: the children of `mouse` in their fixed order,
// each looked up forward from the previous one found.
void ReadWindowParts(XmlDocument& doc, ModelDescription& d) {
    if (doc.FindElement("image_file"))
        d.mouse_img = doc.GetAttribute("mouse_img");
    if (doc.FindElement("menu"))
        d.lighting = IsOne(doc, "light");
    if (doc.FindElement("custom")) {
        ModelCustomFlags f;
        f.show_dpitips = IsOne(doc, "show_dpitips");
        f.show_savetips = IsOne(doc, "show_savetips");
        f.show_lod = IsOne(doc, "show_lod");
        f.show_sensor = IsOne(doc, "show_sensor");
        f.show_respondtime = IsOne(doc, "show_respondtime");
        d.custom = f;
    }
    if (doc.FindElement("firmware"))
        d.firmware_url = doc.GetAttribute("url");
    if (doc.FindElement("mouse_key")) {
        // Emplaced even when mouse_key has no key children, so an empty mouse_key still clears the
        // view's buttons.
        d.buttons.emplace();
        if (doc.EnterElement()) {
            while (doc.FindElement("key"))
                d.buttons->push_back(ReadButton(doc));
            doc.LeaveElement();
        }
    }
    if (doc.FindElement("mouse_info") && doc.EnterElement()) {
        // light_info may stand anywhere among the defaults.
        if (doc.FindElement("light_info")) {
            d.default_light = DecimalValue(doc.GetAttribute("default_light"));
            if (doc.EnterElement()) {
                // light_1 to light_6 are looked up forward in turn; one that stands before a
                // lower-numbered one is not found and stays unset.
                for (int n = 1; n <= 6; ++n) {
                    if (doc.FindElement("light_" + std::to_string(n)))
                        d.light_enable[static_cast<size_t>(n - 1)] = IsOne(doc, "enable");
                }
                doc.LeaveElement();
            }
        }
        doc.LeaveElement();
    }
}

std::optional<std::string> FindValue(XmlDocument& doc, std::string_view element, std::string_view attribute) {
    if (!doc.FindElement(element))
        return std::nullopt;
    return doc.GetAttribute(attribute);
}

// The defaults walk: `mouse_info` from the first child of `mouse`, then
// dpi_info and the other defaults in order, each forward from the last found.
void ReadDefaults(XmlDocument& doc, ModelDefaults& m) {
    // has_mouse_info is set once mouse_info is entered, even if none of its children are found.
    if (!doc.FindElement("mouse_info") || !doc.EnterElement())
        return;
    m.has_mouse_info = true;
    if (doc.FindElement("dpi_info")) {
        DpiDefaults dpi;
        dpi.default_dpi = doc.GetAttribute("default_dpi");
        dpi.dpi_count = doc.GetAttribute("dpi_count");
        if (doc.EnterElement()) {
            for (int n = 1; n <= 6; ++n) {
                if (doc.FindElement("dpi_" + std::to_string(n)))
                    dpi.stages[static_cast<size_t>(n - 1)] =
                        DpiStageDefault{doc.GetAttribute("value"), doc.GetAttribute("color")};
            }
            doc.LeaveElement();
        }
        m.dpi = std::move(dpi);
    }
    // These are searched forward from dpi_info, so a report_rate placed before dpi_info is missed
    // here; the third walk in ReadDescription reads it on its own.
    m.report_rate = FindValue(doc, "report_rate", "default_value");
    m.sleep_light = FindValue(doc, "sleep_light", "value");
    m.move_wakeup = FindValue(doc, "move_wakeup", "value");
    m.move_closelight = FindValue(doc, "move_closelight", "value");
    if (doc.FindElement("lod")) {
        m.lod_value = doc.GetAttribute("value");
        m.lod_count = doc.GetAttribute("lod");
    }
    m.button_respondtime = FindValue(doc, "button_respondtime", "value");
}

// The navigation only moves forward, so each walk starts again from the
// root of the one parsed document.
bool ReadDescription(XmlDocument& doc, ModelDescription& out) {
    // Returns false only when there is no mouse root, and out is then left untouched; on success
    // out is replaced as a whole.
    if (!EnterMouse(doc))
        return false;
    ModelDescription d;
    ReadWindowParts(doc, d);
    if (EnterMouse(doc))
        ReadDefaults(doc, d.defaults);
    if (EnterMouse(doc) && doc.FindElement("mouse_info") && doc.EnterElement())
        d.defaults.report_rate_alone = FindValue(doc, "report_rate", "default_value");
    out = std::move(d);
    return true;
}

} // namespace

// A key that is not a plain file name yields an empty path. '/opt/k' and 'm1' give
// '/opt/k/device/m1.xml'.
std::string ModelDescriptionPath(const std::string& programFolder, std::string_view deviceAttr) {
    if (!IsSafeFileName(deviceAttr))
        return {};
    std::string folder = programFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + "device/" + std::string(deviceAttr) + ".xml";
}

// The text has the form 'x1#x2#y': '10#40#25' gives 10, 40, 25; '10#25' gives x1 10, x2 0, y 25;
// '25' gives only y 25. y is always written.
void ParseButtonRect(std::string_view text, int& x1, int& x2, int& y) {
    x1 = x2 = 0;
    auto first = text.find('#');
    if (first == std::string_view::npos) {
        y = DecimalValue(text);
        return;
    }
    x1 = DecimalValue(text.substr(0, first));
    auto rest = text.substr(first + 1);
    auto second = rest.find('#');
    if (second == std::string_view::npos) {
        y = DecimalValue(rest);
        return;
    }
    x2 = DecimalValue(rest.substr(0, second));
    y = DecimalValue(rest.substr(second + 1));
}

// The key value serves as both the key code and the layout value.
KeyMacroRecord DefaultButtonFunction(const ModelButton& b) {
    KeyMacroRecord r;
    r.key_code = b.key_value;
    r.layout_value = b.key_value;
    r.layout_desc = b.name_text;
    r.macro_type = b.func_type;
    r.macro_value = b.func_value;
    r.macro_desc = b.func_desc_text;
    return r;
}

bool ParseModelDescription(std::string_view xmlText, ModelDescription& out) {
    XmlDocument doc;
    return doc.SetText(xmlText) && ReadDescription(doc, out);
}

bool LoadModelDescriptionFile(const std::string& path, ModelDescription& out) {
    XmlDocument doc;
    return doc.LoadFile(path) && ReadDescription(doc, out);
}

// A file that cannot be read or parsed gives default-constructed defaults.
ModelDefaults LoadModelDefaults(const std::string& path) {
    ModelDescription d;
    if (!LoadModelDescriptionFile(path, d))
        return {};
    return d.defaults;
}

// Scaled values are truncated toward zero. With s = 1 and 4 buttons: h = (15+30)*4+200 = 380, x =
// 245 and y = 170, giving {255, 170, 465, 560}.
ModelRect KeyListRect(int buttons, double s) {
    auto scaled = [s](int v) { return static_cast<int>(v * s); };
    int h = (15 + scaled(30)) * buttons + 200;
    int x = 230 + scaled(15);
    int y = 80 + scaled(50) + scaled(40);
    return ModelRect{x + scaled(10), y, x + scaled(220), y + scaled(10) + h};
}

void ApplyModelDescription(const ModelDescription& d, ModelWindowState& state, ModelDescriptionView& view,
                           const TextLookup& text) {
    if (d.mouse_img) {
        int w = 0, h = 0;
        // The view fills w and h with the picture's size.
        view.SetMousePicture("device\\" + *d.mouse_img, w, h);
        // A missing picture reports a size of 0 or 1: keep the old place.
        if (w > 1) {
            // The picture is placed 150 from the client's right edge, with its top at 120:
            // ClientRight 1000 and w 300 give {550, 120, 850, 120 + h}.
            int x = view.ClientRight() - w - 150;
            view.SetMousePictureRect(ModelRect{x, 120, x + w, 120 + h});
        }
    }
    if (d.lighting) {
        state.lighting = *d.lighting;
        view.SetLightingTabVisible(state.lighting);
        view.RelayoutTabs();
    }
    if (d.custom) {
        state.custom = *d.custom;
        view.RelayoutPerformancePage();
    }
    if (d.firmware_url)
        state.firmware_url = *d.firmware_url;
    // The buttons replace the old list entirely; the key list is then sized from the view's marker
    // count, not from d.buttons.
    if (d.buttons) {
        view.ClearButtons();
        state.default_functions.clear();
        for (const auto& b : *d.buttons) {
            std::string name = text(b.name);
            view.AddButtonMarker(name, b.key_value, b.direction, ModelPoint{b.x1, b.y}, ModelPoint{b.x2, b.y},
                                 b.dashed);
            view.AddKeyRow(name, text(b.func_desc), b.key_value);
            state.default_functions.push_back(DefaultButtonFunction(b));
        }
        view.SelectFirstButton();
        view.SetKeyListRect(KeyListRect(view.ButtonMarkerCount(), view.Scale()));
    }
    if (d.default_light)
        state.default_light = *d.default_light;
    // Only the lights named in the file change; the others keep their state.
    for (size_t i = 0; i < d.light_enable.size(); ++i) {
        if (d.light_enable[i])
            state.light_enable[i] = *d.light_enable[i];
    }
}

} // namespace korvanel
