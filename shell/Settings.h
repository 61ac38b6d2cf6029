// Application-wide settings values (language, current model, close
// behaviour, start minimised) and the start-with-login entry.
//
// The application key "SOFTWARE\<caption>" is an INI-style file in the
// user's configuration folder; the key exists when the file exists. Values
// are decimal texts. Failures are silent: reads give the defaults, writes
// are skipped.
#pragma once

#include <string>
#include <string_view>

namespace korvanel {

// The product caption (the `caption` of `software` in config.xml). It names
// the settings key, the user data folder, the single-instance lock and the
// window title. Set once at start-up.
void SetProductCaption(std::string caption);
const std::string& ProductCaption();

class SettingsStore {
public:
    // Uses ProductCaption() and $XDG_CONFIG_HOME at each call, so tests can
    // point the environment elsewhere.
    SettingsStore() = default;

    // Reads create the key when it does not exist (and then give 0).
    int ReadInt(std::string_view name);
    // Writers never create the key.
    bool WriteText(std::string_view name, std::string_view text);
    bool WriteInt(std::string_view name, int value);

    int ReadLcid();              // 2052 when the key can be neither opened nor created
    bool WriteLcid(int lcid);
    int ReadDeviceType();        // never creates the key
    bool WriteDeviceType(int type);

    bool KeyExists();
    std::string KeyPath();       // the file standing in for the key

    // Start with login: $XDG_CONFIG_HOME/autostart/<caption>.desktop whose
    // Exec line is the quoted executable path followed by " -autorun".
    bool AutostartEnabled();
    bool EnableAutostart(const std::string& executablePath);
    bool DisableAutostart();
};

SettingsStore& AppSettings();

}  // namespace korvanel
