// The application options of the settings page: start with login, start
// minimised, and what the close button does. The page shows them with
// ReadAppOptions and changes them with the setters; all of them go through
// the settings store, so failures are silent.
#pragma once

#include <string>
#include <string_view>

namespace korvanel {

class SettingsStore;

struct AppOptions {
    bool startWithLogin = false;        // the autostart entry exists
    bool startMinimizedEnabled = false; // the start-minimised box is usable only with autostart on
    bool startMinimized = false;        // ticked only with autostart on and autorun_minimize 1
    bool closeHides = false;            // exit_mode 1: the close button hides the window
};

AppOptions ReadAppOptions(SettingsStore& settings);

// On: writes the autostart entry for `executablePath`. Off: removes it and
// stores autorun_minimize "0", so start-minimised is off as well.
void SetStartWithLogin(SettingsStore& settings, bool on, const std::string& executablePath);
void SetStartMinimized(SettingsStore& settings, bool on);
void SetCloseHides(SettingsStore& settings, bool hide);
// What the close button does now (exit_mode read; absent means end).
bool CloseButtonHides(SettingsStore& settings);

// Whether the window starts hidden: "-hide" anywhere in the command line
// (also inside a longer word), or a start through the autostart entry
// ("-autorun") while start-minimised is on.
bool StartsHidden(std::string_view commandLine, SettingsStore& settings);

} // namespace korvanel
