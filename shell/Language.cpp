/*
 * Looks up numbered texts in per-language INI files and keeps the current language, the language
 * box's entries and the start-up choice. GetText and GetTextFor go through TableFor, which parses
 * each "<folder>language/<lcid>.lan" once into a shared table, cached by full path under one
 * mutex; ReloadLanguageTexts empties that cache. The current language is an atomic, set by
 * ChooseStartupLanguage, ChangeLanguage or SetCurrentLanguage.
 */
#include "shell/Language.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"
#include "shell/Settings.h"

namespace korvanel {

namespace {

// A text is read into a buffer of 260 UTF-16 units including the terminator.
constexpr size_t kMaxTextUnits = 259;

using TextTable = std::unordered_map<std::string, std::string>; // key (lower-cased) -> text

// English (1033) until a choice is made, so texts resolve before the start-up choice runs.
std::atomic<int> g_language{1033};

// The mutex guards both members. Tables leave as shared pointers, so clearing the map keeps tables
// already returned to callers alive.
struct Cache {
    std::mutex mutex;
    std::string folder; // empty: ProgramFolder()
    std::map<std::string, std::shared_ptr<const TextTable>> files;
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

// Returns the text unchanged when it fits, otherwise cuts it in UTF-16. Example: 300 units are cut
// to 259; if unit 259 is a high surrogate it goes too, leaving 258, so no half character is
// converted back.
std::string CutToUnits(const std::string& text, size_t units) {
    std::u16string wide = Utf8ToUtf16(text);
    if (wide.size() <= units)
        return text;
    wide.resize(units);
    // Never end on the first half of a surrogate pair.
    if (!wide.empty() && wide.back() >= 0xD800 && wide.back() <= 0xDBFF)
        wide.pop_back();
    return Utf16ToUtf8(wide);
}

// A read failure gives an empty table that is cached like a parsed one, so every lookup in that
// language is empty until ReloadLanguageTexts. When a key is repeated, try_emplace keeps its first
// value.
std::shared_ptr<const TextTable> ParseLanguageFile(const std::string& path) {
    auto table = std::make_shared<TextTable>();
    std::string bytes;
    const FileReadStatus status = ReadRegularFile(path, bytes, kMaxTextFileBytes);
    if (status != FileReadStatus::Ok) {
        // A missing file is the ordinary case of a language not installed;
        // anything else is worth a word (once: the table is cached).
        if (status != FileReadStatus::CannotOpen)
            std::fprintf(stderr, "korvanel: %s\n", FileReadMessage(path, status, kMaxTextFileBytes).c_str());
        return table;
    }
    IniFile ini = IniFile::Parse(DecodeTextFile(bytes));
    if (const IniFile::Section* lan = ini.FindSection("LAN")) {
        for (const auto& e : lan->entries)
            table->try_emplace(IniNameKey(e.key), CutToUnits(e.value, kMaxTextUnits));
    }
    return table;
}

std::shared_ptr<const TextTable> TableFor(int lcid) {
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    // The folder is resolved at each call, so SetLanguageFolder needs no clearing: tables of the
    // old folder stay cached under their own paths.
    std::string folder = cache.folder.empty() ? ProgramFolder() : cache.folder;
    std::string path = folder + "language/" + std::to_string(lcid) + ".lan";
    auto it = cache.files.find(path);
    // Parsing under the lock means a language asked for by two threads at once is read only once.
    if (it == cache.files.end())
        it = cache.files.emplace(path, ParseLanguageFile(path)).first;
    return it->second;
}

bool IsOffered(const std::vector<int>& offered, int lcid) {
    return std::find(offered.begin(), offered.end(), lcid) != offered.end();
}

} // namespace

std::string GetTextFor(int lcid, int id) {
    auto table = TableFor(lcid);
    auto it = table->find(std::to_string(id));
    return it == table->end() ? std::string() : it->second;
}

std::string GetText(int id) {
    return GetTextFor(g_language.load(), id);
}

int CurrentLanguage() {
    return g_language.load();
}

void SetCurrentLanguage(int lcid) {
    g_language.store(lcid);
}

void SetLanguageFolder(std::string programFolder) {
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    // An empty folder stays empty and so means ProgramFolder(); any other gets a trailing slash
    // for the path TableFor builds.
    if (!programFolder.empty() && programFolder.back() != '/')
        programFolder += '/';
    cache.folder = std::move(programFolder);
}

void ReloadLanguageTexts() {
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    cache.files.clear();
}

const std::vector<LanguageChoice>& LanguageTable() {
    static const std::vector<LanguageChoice> table = {
        {2052, "简体中文"},  {1028, "繁體中文"}, {1025, "اللغة العربية"},   {1031, "Deutsch"},
        {1033, "English"},   {1034, "Español"},  {1036, "Français"},        {1040, "Italiano"},
        {1041, "日本語"},    {1042, "한국어"},   {1045, "Polski"},          {1049, "Русский язык"},
        {1054, "ภาษาไทย"},   {1055, "Türkçe"},   {1058, "Українська мова"}, {1066, "Tiếng Việt"},
        {2070, "Português"},
    };
    return table;
}

// Walking the table rather than the offered list keeps table order and gives a repeated identifier
// one item.
std::vector<LanguageChoice> LanguageBoxItems(const std::vector<int>& offered) {
    std::vector<LanguageChoice> items;
    for (const auto& choice : LanguageTable())
        if (IsOffered(offered, choice.lcid))
            items.push_back(choice);
    return items;
}

// Traces: "zh_Hant.UTF-8" is cut to "zh_Hant", giving language "zh" and region "HANT", so 1028;
// "C.UTF-8" becomes "C", so 1033; "fi_FI" matches nothing, so 0.
int LanguageIdFromLocale(std::string_view locale) {
    // "ll_CC.codeset@modifier": keep the language and the region.
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX")
        return 1033;
    const size_t sep = locale.find_first_of("_-");
    const std::string lang = AsciiLower(locale.substr(0, sep));
    const std::string region =
        sep == std::string_view::npos ? std::string() : AsciiUpper(locale.substr(sep + 1));
    if (lang == "zh")
        return region == "TW" || region == "HK" || region == "MO" || region == "HANT" ? 1028 : 2052;
    if (lang == "pt")
        return region == "BR" ? 1046 : 2070;
    static const std::pair<std::string_view, int> kLanguages[] = {
        {"ar", 1025}, {"de", 1031}, {"en", 1033}, {"es", 1034}, {"fr", 1036}, {"it", 1040},
        {"ja", 1041}, {"ko", 1042}, {"pl", 1045}, {"ru", 1049}, {"th", 1054}, {"tr", 1055},
        {"uk", 1058}, {"vi", 1066}, {"nl", 1043}, {"cs", 1029}, {"sv", 1053}, {"hu", 1038},
    };
    for (const auto& [code, id] : kLanguages)
        if (lang == code)
            return id;
    return 0;
}

// Example: LANG="fr_FR.UTF-8" with LANGUAGE="de:en" gives 1031; with LC_ALL="C" the same LANGUAGE
// is ignored and the result is 1033. With nothing set the locale is empty, not "C", so LANGUAGE
// still counts.
int UserInterfaceLanguage() {
    auto get = [](const char* name) -> std::string_view {
        const char* value = std::getenv(name);
        return value ? std::string_view(value) : std::string_view();
    };
    // The messages locale: the first of LC_ALL, LC_MESSAGES, LANG that is set.
    std::string_view locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (!(locale = get(name)).empty())
            break;
    }
    // LANGUAGE is a priority list ("de:en") that overrides the locale, except
    // when the locale is plain "C", which keeps every program in English.
    const std::string_view base = locale.substr(0, locale.find_first_of(".@"));
    if (base != "C" && base != "POSIX") {
        std::string_view list = get("LANGUAGE");
        std::string_view first = list.substr(0, list.find(':'));
        if (!first.empty())
            return LanguageIdFromLocale(first);
    }
    return LanguageIdFromLocale(locale);
}

// ReadLcid gives 0 on a first run, having created the key, so the write below can succeed, and
// 2052 when the key cannot be opened or created. A wanted language that is not offered, including
// 0 from an unknown locale, falls back to 1033, which is stored.
int ChooseStartupLanguage(const std::vector<int>& offered, SettingsStore& settings, int userLanguage) {
    const int stored = settings.ReadLcid();
    const int wanted = stored != 0 ? stored : userLanguage;
    if (IsOffered(offered, wanted)) {
        SetCurrentLanguage(wanted);
        if (stored == 0)
            settings.WriteLcid(wanted);
    } else {
        SetCurrentLanguage(1033);
        settings.WriteLcid(1033);
    }
    return CurrentLanguage();
}

void ChangeLanguage(int lcid, SettingsStore& settings) {
    SetCurrentLanguage(lcid);
    settings.WriteLcid(lcid);
}

// Example: 1025 & 0x3FF is 1, Arabic, so true; 2052 & 0x3FF is 4, so false.
bool IsRightToLeftLanguage(int lcid) {
    // The primary language is the low ten bits of the identifier.
    switch (lcid & 0x3FF) {
    case 0x01: // Arabic
    case 0x0D: // Hebrew
    case 0x20: // Urdu
    case 0x29: // Persian
        return true;
    default:
        return false;
    }
}

} // namespace korvanel
