#include "profiles/ProfileFile.h"

#include "platform/NumberText.h"

namespace korvanel {

namespace {

constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
constexpr const char* kColourNames[] = {"color_value1", "color_value2", "color_value3", "color_value4",
                                        "color_value5", "color_value6", "color_value7"};

std::string Stage(const char* what, int n) {
    return std::string("dpi_group") + std::to_string(n) + what;
}

int Number(const XmlDocument& doc, std::string_view attribute) {
    return DecimalValue(doc.GetAttribute(attribute));
}

} // namespace

XmlDocument BuildProfileFile(const ProfileFileSource& src) {
    auto setting = [&](std::string_view key) { return src.setting ? src.setting(key) : std::string(); };
    XmlDocument doc;
    doc.SetText(kDeclaration);
    doc.AddElement("profile");
    doc.EnterElement();
    doc.AddElement("profileinfo");
    doc.SetAttribute("name", src.name);
    doc.EnterElement();

    doc.AddElement("keyitems");
    doc.EnterElement();
    for (const KeyMacroRecord& k : src.keys) {
        doc.AddElement("item");
        doc.SetAttribute("key_code", k.key_code);
        doc.SetAttribute("macro_type", k.macro_type);
        doc.SetAttribute("macro_value", k.macro_value);
        doc.SetAttribute("macro_value2", k.macro_value2);
        doc.SetAttribute("macro_value3", k.macro_value3);
        doc.SetAttribute("macro_desc", k.macro_desc);
    }
    doc.LeaveElement();

    if (src.lighting) {
        doc.AddElement("Lightitems");
        doc.SetAttribute("lightmode", src.activeLightMode);
        doc.EnterElement();
        for (const LightRecord& l : src.lights) {
            doc.AddElement("item");
            doc.SetAttribute("light_mode", l.mode);
            doc.SetAttribute("brightness", l.brightness);
            doc.SetAttribute("speed", l.speed);
            doc.SetAttribute("direction", l.direction);
            doc.SetAttribute("colorful", l.colorful);
            doc.SetAttribute("colorindex", l.colorindex);
            for (int c = 0; c < 7; ++c)
                doc.SetAttribute(kColourNames[c], l.color_value[c]);
        }
        doc.LeaveElement();
    }

    doc.AddElement("Mouse_DPI");
    for (const char* key : {"dpi_flag", "dpi_index", "dpi_count"})
        doc.SetAttribute(key, setting(key));
    doc.EnterElement();
    for (int n = 0; n < kProfileFileDpiStages; ++n) {
        doc.AddElement("DPI" + std::to_string(n + 1));
        doc.SetAttribute("value", setting(Stage("_value", n)));
        doc.SetAttribute("color", setting(Stage("_rgb", n)));
    }
    doc.LeaveElement();

    doc.AddElement("Mouse");
    doc.EnterElement();
    for (const char* key : kProfileFileMouseKeys) {
        doc.AddElement(key);
        doc.SetAttribute("value", setting(key));
    }
    doc.LeaveElement();

    doc.LeaveElement();
    doc.LeaveElement();
    return doc;
}

std::optional<ProfileFileContents> ReadProfileFile(XmlDocument& doc, bool lighting) {
    doc.ResetPos();
    if (!doc.IsWellFormed() || !doc.FindElement("profile") || !doc.EnterElement())
        return std::nullopt;
    ProfileFileContents out;
    if (!doc.FindElement("profileinfo") || !doc.EnterElement())
        return out;

    if (doc.FindElement("keyitems")) {
        out.keyItems = true;
        if (doc.EnterElement()) {
            while (doc.FindElement("item")) {
                KeyMacroRecord k;
                k.key_code = Number(doc, "key_code");
                k.macro_type = Number(doc, "macro_type");
                k.macro_value = Number(doc, "macro_value");
                k.macro_value2 = Number(doc, "macro_value2");
                k.macro_value3 = Number(doc, "macro_value3");
                k.macro_desc = doc.GetAttribute("macro_desc");
                out.keys.push_back(std::move(k));
            }
            doc.LeaveElement();
        }
    }

    if (lighting && doc.FindElement("Lightitems")) {
        out.activeLightMode = Number(doc, "lightmode");
        if (doc.EnterElement()) {
            while (doc.FindElement("item")) {
                LightRecord l;
                l.mode = Number(doc, "light_mode");
                l.brightness = Number(doc, "brightness");
                l.speed = Number(doc, "speed");
                l.direction = Number(doc, "direction");
                l.colorful = Number(doc, "colorful");
                l.colorindex = Number(doc, "colorindex");
                for (int c = 0; c < 7; ++c)
                    l.color_value[c] = Number(doc, kColourNames[c]);
                out.lights.push_back(l);
            }
            doc.LeaveElement();
        }
    }

    if (doc.FindElement("Mouse_DPI")) {
        for (const char* key : {"dpi_flag", "dpi_index", "dpi_count"})
            out.settings.emplace_back(key, doc.GetAttribute(key));
        if (doc.EnterElement()) {
            for (int n = 0; n < kProfileFileDpiStages; ++n) {
                if (!doc.FindElement("DPI" + std::to_string(n + 1)))
                    continue;
                out.settings.emplace_back(Stage("_value", n), doc.GetAttribute("value"));
                out.settings.emplace_back(Stage("_rgb", n), doc.GetAttribute("color"));
            }
            doc.LeaveElement();
        }
    }

    if (doc.FindElement("Mouse") && doc.EnterElement()) {
        for (const char* key : kProfileFileMouseKeys) {
            if (doc.FindElement(key))
                out.settings.emplace_back(key, doc.GetAttribute("value"));
        }
        doc.LeaveElement();
    }
    return out;
}

std::string ProfileNameOfFile(std::string_view path) {
    const auto slash = path.find_last_of('/');
    std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Four characters, not bytes: a name that does not end in ".xml" must
    // not lose half a character.
    for (int n = 0; n < 4 && !base.empty(); ++n) {
        while (!base.empty() && (static_cast<unsigned char>(base.back()) & 0xC0) == 0x80)
            base.remove_suffix(1); // continuation bytes
        if (!base.empty())
            base.remove_suffix(1); // the character's first byte
    }
    return std::string(base);
}

} // namespace korvanel
