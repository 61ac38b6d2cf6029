/*
 * Reads and writes the settings page's application options through the settings store.
 * Start-minimised counts only while the autostart entry exists, and turning autostart off also
 * clears it.
 */
#include "shell/AppOptions.h"

#include "shell/Settings.h"

namespace korvanel {

AppOptions ReadAppOptions(SettingsStore& settings) {
    AppOptions options;
    options.startWithLogin = settings.AutostartEnabled();
    // The start-minimised box follows whether the entry exists.
    options.startMinimizedEnabled = options.startWithLogin;
    // An entry removed by hand shows the option off even when the stored
    // start-minimised value is still 1.
    options.startMinimized = options.startWithLogin && settings.ReadInt(kValueAutorunMinimize) == 1;
    options.closeHides = settings.ReadInt(kValueExitMode) == 1;
    return options;
}

void SetStartWithLogin(SettingsStore& settings, bool on, const std::string& executablePath) {
    if (on) {
        settings.EnableAutostart(executablePath);
        return;
    }
    // Cleared before the entry is removed, so a later autostart does not come back minimised.
    settings.WriteText(kValueAutorunMinimize, "0");
    settings.DisableAutostart();
}

void SetStartMinimized(SettingsStore& settings, bool on) {
    settings.WriteText(kValueAutorunMinimize, on ? "1" : "0");
}

void SetCloseHides(SettingsStore& settings, bool hide) {
    settings.WriteText(kValueExitMode, hide ? "1" : "0");
}

bool CloseButtonHides(SettingsStore& settings) {
    return settings.ReadInt(kValueExitMode) == 1;
}

bool StartsHidden(std::string_view commandLine, SettingsStore& settings) {
    if (commandLine.find("-hide") != std::string_view::npos)
        return true;
    // A plain start never hides unless "-hide" is given; "-autorun" hides only while the stored
    // value is 1.
    return commandLine.find("-autorun") != std::string_view::npos &&
           settings.ReadInt(kValueAutorunMinimize) == 1;
}

} // namespace korvanel
