/*
 * Parses INI text into ordered sections of ordered entries, looks values up and sets them, and
 * writes the sections back out. Every name comparison puts IniNameKey of the wanted name against
 * AsciiLower of the stored name, while stored names keep their trimmed original case. Lookups scan
 * in order and return the first match, so later duplicates that Parse keeps are never found.
 */
#include "platform/IniFile.h"

#include "platform/TextCodec.h"

namespace korvanel {

namespace {

std::string_view Trim(std::string_view s) {
    auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string_view Unquote(std::string_view s) {
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return s.substr(1, s.size() - 2);
    return s;
}

} // namespace

std::string IniNameKey(std::string_view name) {
    return AsciiLower(Trim(name));
}

IniFile IniFile::Parse(std::string_view text) {
    IniFile ini;
    Section* current = nullptr; // entries before the first header belong to no section
    size_t pos = 0;
    // Using <= lets a last line without a newline be read; text ending in "\n" adds one empty
    // line, which is skipped.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            size_t close = line.find(']');
            std::string_view name =
                Trim(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1));
            ini.sections_.push_back(Section{std::string(name), {}});
            // sections_ only grows at header lines, and current is reset right after each one, so
            // it never points into storage the vector has moved.
            current = &ini.sections_.back();
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string_view::npos || current == nullptr)
            continue;
        // Only the first "=" splits the line, so "a=b=c" gives key "a" and value "b=c".
        current->entries.push_back(
            Entry{std::string(Trim(line.substr(0, eq))), std::string(Unquote(Trim(line.substr(eq + 1))))});
    }
    return ini;
}

const IniFile::Section* IniFile::FindSection(std::string_view section) const {
    const std::string wanted = IniNameKey(section);
    for (const auto& s : sections_)
        if (AsciiLower(s.name) == wanted)
            return &s;
    return nullptr;
}

IniFile::Section* IniFile::FindSectionMutable(std::string_view section) {
    // Reuses the const lookup; the object is non-const here, so the returned pointer may be
    // written through.
    return const_cast<Section*>(static_cast<const IniFile*>(this)->FindSection(section));
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
    const Section* s = FindSection(section);
    if (!s)
        return std::nullopt;
    const std::string wanted = IniNameKey(key);
    for (const auto& e : s->entries)
        if (AsciiLower(e.key) == wanted)
            return e.value;
    return std::nullopt;
}

void IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    Section* s = FindSectionMutable(section);
    if (!s) {
        sections_.push_back(Section{std::string(Trim(section)), {}});
        s = &sections_.back();
    }
    const std::string wanted = IniNameKey(key);
    for (auto& e : s->entries) {
        if (AsciiLower(e.key) == wanted) {
            // Set stores the value as given, without trimming or unquoting.
            e.value = std::string(value);
            return;
        }
    }
    s->entries.push_back(Entry{std::string(Trim(key)), std::string(value)});
}

std::string IniFile::Serialize() const {
    std::string out;
    for (const auto& s : sections_) {
        // Values are written as stored, with no quotes added.
        out += '[' + s.name + "]\n";
        for (const auto& e : s.entries)
            out += e.key + '=' + e.value + '\n';
    }
    return out;
}

} // namespace korvanel
