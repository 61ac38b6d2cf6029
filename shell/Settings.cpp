#include "shell/Settings.h"

#include <cstdio>
#include <string>

#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/NumberText.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"

namespace korvanel {

namespace {

// The values live in one section of the key file.
constexpr std::string_view kSection = "Settings";
// A value is read into a buffer of 255 bytes: UTF-16 text and its
// terminator, so 126 characters at most. A longer value does not fit and
// reads as absent.
constexpr size_t kMaxValueUnits = 126;

std::mutex g_captionMutex;
std::string g_caption = "Korvanel Mouse Center";

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// Values that would not read back as written (surrounding blanks, enclosing
// quotes) are stored quoted.
std::string StoredForm(std::string_view value) {
    bool needsQuotes =
        !value.empty() && (value.front() == ' ' || value.front() == '\t' || value.back() == ' ' ||
                           value.back() == '\t' || value.front() == '"' || value.front() == '\'');
    if (!needsQuotes)
        return std::string(value);
    std::string quoted(1, '"');
    quoted.append(value);
    quoted.push_back('"');
    return quoted;
}

} // namespace

void SetProductCaption(std::string caption) {
    std::lock_guard lock(g_captionMutex);
    g_caption = std::move(caption);
}

std::string ProductCaption() {
    std::lock_guard lock(g_captionMutex);
    return g_caption;
}

std::string SettingsStore::KeyPath() {
    return ConfigHome() + ProductCaption() + "/settings.ini";
}

bool SettingsStore::KeyExists() {
    return FileExists(KeyPath());
}

SettingsStore::Open SettingsStore::OpenKey(std::string& text) {
    const std::string path = KeyPath();
    if (!FileExists(path))
        return Open::Missing;
    std::string bytes;
    const FileReadStatus status = ReadRegularFile(path, bytes, kMaxTextFileBytes);
    if (status != FileReadStatus::Ok) {
        // Reads fall back to their defaults and writes are refused, so the
        // file is never replaced by one that lost its values; say so once.
        if (!problemReported_) {
            problemReported_ = true;
            std::fprintf(stderr, "korvanel: %s\n", FileReadMessage(path, status, kMaxTextFileBytes).c_str());
        }
        return Open::Failed;
    }
    text = DecodeTextFile(bytes);
    return Open::Ok;
}

bool SettingsStore::CreateKey() {
    const std::string folder = ConfigHome() + ProductCaption();
    if (!CreateFolders(folder))
        return false;
    std::string header(1, '[');
    header.append(kSection);
    header.append("]\n");
    return WriteFileAtomic(KeyPath(), header);
}

int SettingsStore::ReadValue(std::string_view name, bool create, int failedResult) {
    std::lock_guard lock(mutex_);
    std::string text;
    switch (OpenKey(text)) {
    case Open::Failed:
        return failedResult;
    case Open::Missing:
        if (!create)
            return 0;
        return CreateKey() ? 0 : failedResult;
    case Open::Ok:
        break;
    }
    auto value = IniFile::Parse(text).Get(kSection, name);
    if (!value || Utf16Length(*value) > kMaxValueUnits)
        return 0;
    return DecimalValue(*value);
}

int SettingsStore::ReadInt(std::string_view name) {
    return ReadValue(name, true, 0);
}

int SettingsStore::ReadLcid() {
    return ReadValue(kValueLcid, true, 2052);
}

int SettingsStore::ReadDeviceType() {
    return ReadValue(kValueDeviceType, false, 0);
}

bool SettingsStore::WriteText(std::string_view name, std::string_view text) {
    if (name.empty() || HasLineBreak(name) || HasLineBreak(text) ||
        name.find('=') != std::string_view::npos || name.front() == '[')
        return false;
    std::lock_guard lock(mutex_);
    std::string current;
    if (OpenKey(current) != Open::Ok)
        return false;
    IniFile ini = IniFile::Parse(current);
    ini.Set(kSection, name, StoredForm(text));
    return WriteFileAtomic(KeyPath(), ini.Serialize());
}

bool SettingsStore::WriteInt(std::string_view name, int value) {
    return WriteText(name, std::to_string(value));
}

bool SettingsStore::WriteLcid(int lcid) {
    return WriteInt(kValueLcid, lcid);
}

bool SettingsStore::WriteDeviceType(int type) {
    return WriteInt(kValueDeviceType, type);
}

std::string SettingsStore::AutostartPath() {
    return ConfigHome() + "autostart/" + ProductCaption() + ".desktop";
}

bool SettingsStore::AutostartEnabled() {
    return FileExists(AutostartPath());
}

std::string AutostartExecLine(std::string_view executablePath) {
    if (executablePath.empty() || HasLineBreak(executablePath))
        return {};
    // Inside double quotes the characters " ` $ \ take a backslash; the whole
    // value is then a desktop-entry string, in which a backslash is written
    // twice, and "%" introduces field codes, so it is doubled.
    std::string exec = "\"";
    for (char c : executablePath) {
        switch (c) {
        case '"':
        case '`':
        case '$':
            exec += "\\\\";
            exec += c;
            break;
        case '\\':
            exec += "\\\\\\\\";
            break;
        case '%':
            exec += "%%";
            break;
        default:
            exec += c;
        }
    }
    return exec + "\" -autorun";
}

bool SettingsStore::EnableAutostart(const std::string& executablePath) {
    const std::string exec = AutostartExecLine(executablePath);
    if (exec.empty() || !CreateFolders(ConfigHome() + "autostart"))
        return false;
    std::string entry = "[Desktop Entry]\nType=Application\nName=" + ProductCaption() + "\nExec=" + exec +
                        "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
    return WriteFileAtomic(AutostartPath(), entry);
}

bool SettingsStore::DisableAutostart() {
    return RemoveFile(AutostartPath());
}

SettingsStore& AppSettings() {
    static SettingsStore store;
    return store;
}

} // namespace korvanel
