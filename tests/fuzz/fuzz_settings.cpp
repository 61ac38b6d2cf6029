// The settings file (settings.ini): read, written back and read again.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzTarget.h"
#include "platform/IniFile.h"
#include "shell/Settings.h"

KORVANEL_FUZZ_TARGET(settings) {
    // Runs once per process: XDG_CONFIG_HOME is pointed at the scratch folder, the caption is set
    // and config/Fuzz is created before the static SettingsStore is constructed, so the store is
    // built after that setup.
    static korvanel::SettingsStore& store = []() -> korvanel::SettingsStore& {
        ::setenv("XDG_CONFIG_HOME", (korvanel::fuzz::ScratchFolder() + "config").c_str(), 1);
        korvanel::SetProductCaption("Fuzz");
        std::filesystem::create_directories(korvanel::fuzz::ScratchFolder() + "config/Fuzz");
        static korvanel::SettingsStore s;
        return s;
    }();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The input replaces the whole file, because trunc drops whatever an earlier input left there,
    // before any read.
    std::ofstream(store.KeyPath(), std::ios::binary | std::ios::trunc) << bytes;
    store.ReadLcid();
    store.ReadDeviceType();
    store.ReadInt("Skin");
    // DeviceType is read again only when the write reports success, so the value just written goes
    // back through the reader.
    if (store.WriteInt("DeviceType", 3))
        store.ReadDeviceType();
    korvanel::IniFile::Parse(bytes).Serialize();
    return 0;
}
