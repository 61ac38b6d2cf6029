// Language texts: every shown text is a numbered entry of section "LAN" of
// the current language's file "<program folder>language/<lcid>.lan".
#pragma once

#include <string>
#include <vector>

namespace korvanel {

// Text number `id` of the current language, UTF-8; empty when the file,
// the section or the key is missing. Thread-safe.
std::string GetText(int id);

// The current language (a Windows language identifier such as 1033 or 2052)
// and the folder its file is read from (default: ProgramFolder()).
int CurrentLanguage();
void SetCurrentLanguage(int lcid);
void SetLanguageFolder(std::string programFolder);

}  // namespace korvanel
