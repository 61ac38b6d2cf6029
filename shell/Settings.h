// Application-wide settings values (language, current model, close
// behaviour, start minimised) and the start-with-login entry.
//
// The application key "SOFTWARE\<caption>" is an INI-style file in the
// user's configuration folder ($XDG_CONFIG_HOME/<caption>/settings.ini); the
// key exists when the file exists. Values are decimal texts. Failures are
// silent: reads give the defaults, writes are skipped.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace korvanel {

// The product caption (the `caption` of `software` in config.xml). It names
// the settings key, the user data folder, the single-instance lock and the
// window title. Set once at start-up; "Korvanel Mouse Center" until then.
void SetProductCaption(std::string caption);
std::string ProductCaption();

// Names of the values kept in the application key.
inline constexpr std::string_view kValueLcid = "LCID";
inline constexpr std::string_view kValueDeviceType = "DeviceType";
inline constexpr std::string_view kValueExitMode = "exit_mode";
inline constexpr std::string_view kValueAutorunMinimize = "autorun_minimize";

class SettingsStore {
public:
    // Uses ProductCaption() and $XDG_CONFIG_HOME at each call, so tests can
    // point the environment elsewhere.
    SettingsStore() = default;

    // Integer value (exit_mode, autorun_minimize). A missing key is created
    // here, and the read then gives 0; a value without leading digits, or one
    // too long for the value buffer, also reads as 0.
    int ReadInt(std::string_view name);
    // Writers never create the key: without it nothing is written (false).
    bool WriteText(std::string_view name, std::string_view text);
    bool WriteInt(std::string_view name, int value);

    // As ReadInt, but 2052 when the key exists and cannot be opened or when
    // it is missing and cannot be created; 0 right after creating it.
    int ReadLcid();
    bool WriteLcid(int lcid);
    // As ReadInt, but a missing key is not created.
    int ReadDeviceType();
    bool WriteDeviceType(int type);

    bool KeyExists();
    std::string KeyPath(); // the file standing in for the key

    // Start with login: $XDG_CONFIG_HOME/autostart/<caption>.desktop whose
    // Exec line is the quoted executable path followed by " -autorun". Its
    // presence means start-with-login is on.
    bool AutostartEnabled();
    bool EnableAutostart(const std::string& executablePath);
    bool DisableAutostart();
    std::string AutostartPath();

private:
    enum class Open { Ok, Missing, Failed };
    Open OpenKey(std::string& text);
    bool CreateKey();
    int ReadValue(std::string_view name, bool create, int failedResult);

    std::mutex mutex_;             // one read-modify-write of the key file at a time
    bool problemReported_ = false; // the unreadable-file message is printed once
};

// The Exec value of the autostart entry for `executablePath`: the path quoted
// and escaped as desktop entries require, then " -autorun". Empty when the
// path cannot be written on one line.
std::string AutostartExecLine(std::string_view executablePath);

SettingsStore& AppSettings();

} // namespace korvanel
