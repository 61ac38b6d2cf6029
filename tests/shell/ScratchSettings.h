// A settings store in a scratch configuration folder of its own, with the
// product caption the shipped catalogue gives.
#pragma once

#include <string>

#include "shell/Settings.h"
#include "tests/platform/TestFolders.h"

namespace korvanel::testing {

struct ScratchSettings {
    TempFolder tmp;
    ScopedEnv config{"XDG_CONFIG_HOME", tmp.Path() + "config"};
    SettingsStore store;

    ScratchSettings() { SetProductCaption("Korvanel Mouse Center"); }
    std::string KeyFile() const { return tmp.Path() + "config/Korvanel Mouse Center/settings.ini"; }
};

} // namespace korvanel::testing
