// Language texts: every shown text is a numbered entry of section "LAN" of
// the current language's file "<program folder>language/<lcid>.lan".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvanel {

class SettingsStore;

// Text number `id` of the current language, UTF-8, at most 259 UTF-16 units;
// empty when the file, the section or the key is missing. Files are parsed
// once and kept; thread-safe.
std::string GetText(int id);

// The same lookup in the file of a given language.
std::string GetTextFor(int lcid, int id);

// The current language (a Windows language identifier such as 1033 or 2052)
// and the folder its file is read from (default: ProgramFolder()).
int CurrentLanguage();
// Whether a language is written right to left (Arabic, Hebrew, Persian,
// Urdu): its windows are laid out mirrored.
bool IsRightToLeftLanguage(int lcid);
void SetCurrentLanguage(int lcid);
void SetLanguageFolder(std::string programFolder);

// Forgets the parsed files, so edited files are read again.
void ReloadLanguageTexts();

// One entry of the language box.
struct LanguageChoice {
    int lcid;
    std::string_view name; // the language's own name, UTF-8
};

// The languages the box can list, in the box's fixed order.
const std::vector<LanguageChoice>& LanguageTable();

// The box's items: the table entries whose identifier is offered, in table
// order. An offered identifier outside the table gets no item.
std::vector<LanguageChoice> LanguageBoxItems(const std::vector<int>& offered);

// The user's interface language from the environment, as a Windows
// language identifier: the first entry of LANGUAGE, unless the messages
// locale (LC_ALL, LC_MESSAGES, LANG, the first one set) is "C"/"POSIX";
// otherwise that locale. 1033 when nothing is set or the locale is "C", 0
// for a language the program has no identifier for.
int UserInterfaceLanguage();
// The mapping itself: "de_DE.UTF-8" -> 1031, "zh_TW" -> 1028, "pt" -> 2070.
int LanguageIdFromLocale(std::string_view locale);

// Start-up choice: the stored LCID when offered; on a first run the user's
// interface language when offered; else English (1033), which is then
// stored. Sets and returns the current language.
int ChooseStartupLanguage(const std::vector<int>& offered, SettingsStore& settings, int userLanguage);

// The language box's selection changed: `lcid` becomes current and stored.
// (The window then sets its fonts and refreshes its texts.)
void ChangeLanguage(int lcid, SettingsStore& settings);

} // namespace korvanel
