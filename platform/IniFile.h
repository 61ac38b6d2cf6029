// INI-style text files: "[section]" headers and "key=value" lines.
//
// Reading follows the rules of the classic initialization-file reader that
// the language files were written for: section and key names match without
// regard to ASCII case and with surrounding white space ignored; a value is
// trimmed and loses one pair of enclosing quotes; the first occurrence of a
// section, and of a key within it, wins; lines without "=" and comment lines
// (";" or "#") are skipped.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvanel {

class IniFile {
public:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };

    IniFile() = default;
    // `text` is UTF-8 (see DecodeTextFile for the bytes of a file).
    static IniFile Parse(std::string_view text);

    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    const Section* FindSection(std::string_view section) const;

    // Replaces the first matching key's value, or appends the key to the
    // section (created at the end when missing).
    void Set(std::string_view section, std::string_view key, std::string_view value);

    // "[name]\n" and "key=value\n" lines, sections in order.
    std::string Serialize() const;

    const std::vector<Section>& Sections() const { return sections_; }

private:
    Section* FindSectionMutable(std::string_view section);
    std::vector<Section> sections_;
};

// Lower-cased, trimmed key form used for every name comparison.
std::string IniNameKey(std::string_view name);

} // namespace korvanel
