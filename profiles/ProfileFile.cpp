/*
 * Builds and reads the profile exchange XML document and vets what a read found before it is
 * applied. BuildProfileFile writes a `profile` root holding `profileinfo`, which nests `keyitems`,
 * an optional `Lightitems`, `Mouse_DPI` and `Mouse` in that order. ReadProfileFile walks the same
 * sections forward in the same order and returns the settings as key and text pairs.
 * CheckProfileFile then drops every value out of range and reports one line per drop.
 * TakesLeftClick and ProfileNameOfFile answer questions an import asks about the checked contents
 * and the file's path.
 */
#include "profiles/ProfileFile.h"

#include <charconv>
#include <limits>

#include "platform/NumberText.h"

namespace korvanel {

namespace {

constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
constexpr const char* kColourNames[] = {"color_value1", "color_value2", "color_value3", "color_value4",
                                        "color_value5", "color_value6", "color_value7"};

// Stage numbers are zero-based while the DPI elements are one-based: n = 0 gives
// "dpi_group0_value", stored under element "DPI1".
std::string Stage(const char* what, int n) {
    return std::string("dpi_group") + std::to_string(n) + what;
}

int Number(const XmlDocument& doc, std::string_view attribute) {
    return DecimalValue(doc.GetAttribute(attribute));
}

} // namespace

XmlDocument BuildProfileFile(const ProfileFileSource& src) {
    // Without a setting callback every setting is written as an empty attribute.
    auto setting = [&](std::string_view key) { return src.setting ? src.setting(key) : std::string(); };
    XmlDocument doc;
    doc.SetText(kDeclaration);
    doc.AddElement("profile");
    // Each EnterElement opens a level that a matching LeaveElement closes; the two at the end
    // close `profileinfo` and then `profile`.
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

    // Only lighting models get a Lightitems section; ReadProfileFile skips it under the same flag.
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
            // Seven colour attributes, one per entry of color_value and of kColourNames, kept in
            // step by index.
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
    // Rewinds first, because sections are found by forward search from the current position.
    doc.ResetPos();
    if (!doc.IsWellFormed() || !doc.FindElement("profile") || !doc.EnterElement())
        return std::nullopt;
    ProfileFileContents out;
    // A root without `profileinfo` yields empty contents rather than nothing, so the import
    // changes nothing but still counts as a read file.
    if (!doc.FindElement("profileinfo") || !doc.EnterElement())
        return out;

    if (doc.FindElement("keyitems")) {
        // Set before entering, so a present but empty `keyitems` still replaces the button rows.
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
            // Steps back up to `profileinfo` so the next section's search starts at the right
            // level.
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
                // A missing stage is skipped rather than ending the loop, so DPI1 and DPI3 can be
                // read without DPI2.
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

namespace {

// A whole decimal number and nothing else ("12", "-1"); nothing for "abc",
// "", "1x" or a number beyond 32 bits.
std::optional<int> WholeNumber(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [at, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || at != end)
        return std::nullopt;
    return value;
}

// The element (and attribute) of the file a setting comes from.
std::string ElementOf(std::string_view key) {
    if (key == "dpi_flag" || key == "dpi_index" || key == "dpi_count")
        return "Mouse_DPI " + std::string(key);
    // The stage digit sits right after "dpi_group" (nine characters): "dpi_group2_rgb" gives "DPI3
    // color".
    if (key.starts_with("dpi_group") && key.size() > 10) {
        const std::string stage = "DPI" + std::to_string(key[9] - '0' + 1);
        return stage + (key.ends_with("_rgb") ? " color" : " value");
    }
    return "Mouse " + std::string(key);
}

std::string Refusal(const std::string& element, std::string_view text) {
    // Quotes at most the first 40 bytes of the text, so a long value keeps the message short.
    return element + " \"" + std::string(text.substr(0, 40)) +
           "\" is out of range; the profile keeps its value";
}

bool InByte(int v) {
    return v >= 0 && v <= 255;
}

} // namespace

std::vector<std::string> CheckProfileFile(ProfileFileContents& file, const ProfileSettingRules& rules) {
    std::vector<std::string> refused;
    std::vector<std::pair<std::string, std::string>> kept;
    std::optional<int> count, index;
    for (auto& [key, text] : file.settings) {
        const std::optional<int> v = WholeNumber(text);
        // A setting is refused when it is no whole number, or when a rule exists and rejects it;
        // with no rule every whole number passes.
        if (!v || (rules.accepts && !rules.accepts(key, *v))) {
            refused.push_back(Refusal(ElementOf(key), text));
            continue;
        }
        // Only accepted values are remembered, so an index or count that was itself refused takes
        // no part in the stage check below.
        if (key == "dpi_count")
            count = *v;
        if (key == "dpi_index")
            index = *v;
        // Stored in normalised form: "007" is kept as "7".
        kept.emplace_back(key, std::to_string(*v));
    }
    // A selected stage beyond the stages the file gives has no value to
    // select: the profile keeps its selection (moved onto the last stage by
    // the count's rule when it is beyond it).
    if (index && count && *index >= *count) {
        std::erase_if(kept, [](const auto& e) { return e.first == "dpi_index"; });
        refused.push_back(Refusal(ElementOf("dpi_index"), std::to_string(*index)));
    }
    // Every refused setting is left out of the replaced list, so applying it never touches that
    // setting.
    file.settings = std::move(kept);

    std::erase_if(file.lights, [&](const LightRecord& l) {
        // Brightness and speed range over 0 to 4; direction, colorful and colorindex are bytes;
        // each colour fits in 24 bits.
        bool ok = l.brightness >= 0 && l.brightness <= 4 && l.speed >= 0 && l.speed <= 4 &&
                  InByte(l.direction) && InByte(l.colorful) && InByte(l.colorindex);
        for (int c : l.color_value)
            ok = ok && c >= 0 && c <= 0xFFFFFF;
        if (!ok)
            refused.push_back(Refusal("Lightitems item light_mode=" + std::to_string(l.mode), "..."));
        return !ok;
    });

    std::erase_if(file.keys, [&](const KeyMacroRecord& k) {
        // Types run from Mouse to Disabled and key codes fit a byte; a macro's value only has to
        // be non-negative, while any other type's value must be a byte.
        const bool ok = k.macro_type >= static_cast<int>(KeyFunctionType::Mouse) &&
                        k.macro_type <= static_cast<int>(KeyFunctionType::Disabled) && k.key_code >= 0 &&
                        k.key_code <= 255 &&
                        (k.macro_type == static_cast<int>(KeyFunctionType::Macro) ? k.macro_value >= 0
                                                                                  : InByte(k.macro_value)) &&
                        InByte(k.macro_value2) && InByte(k.macro_value3);
        if (!ok)
            refused.push_back(Refusal("keyitems item key_code=" + std::to_string(k.key_code),
                                      std::to_string(k.macro_type) + " " + std::to_string(k.macro_value)));
        return !ok;
    });
    return refused;
}

bool TakesLeftClick(const ProfileFileContents& file) {
    for (const KeyMacroRecord& k : file.keys) {
        // A row counts only when it carries a value; an all-zero row for key code 0 does not take
        // the click away.
        const bool stored = k.macro_value != 0 || k.macro_value2 != 0;
        const bool leftClick = k.macro_type == static_cast<int>(KeyFunctionType::Mouse) && k.macro_value == 1;
        // Any stored function for key code 0 other than Mouse with value 1 answers true.
        if (k.key_code == 0 && stored && !leftClick)
            return true;
    }
    return false;
}

std::string ProfileNameOfFile(std::string_view path) {
    const auto slash = path.find_last_of('/');
    // A path without '/' is taken whole as the base name.
    std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Four characters, not bytes: a name that does not end in ".xml" must
    // not lose half a character.
    for (int n = 0; n < 4 && !base.empty(); ++n) {
        // UTF-8 continuation bytes have the form 10xxxxxx, so they are removed before each
        // character's lead byte; "Spiel配置" loses "置", then "配", then "l" and "e".
        while (!base.empty() && (static_cast<unsigned char>(base.back()) & 0xC0) == 0x80)
            base.remove_suffix(1); // continuation bytes
        if (!base.empty())
            base.remove_suffix(1); // the character's first byte
    }
    return std::string(base);
}

} // namespace korvanel
