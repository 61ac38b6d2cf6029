// The start-up steps that come before any window: read config.xml beside the
// executable (offered languages, product caption), choose the language, and
// prepare the user data folder.
#pragma once

#include <vector>

#include "shell/InstallationConfig.h"

namespace korvanel {

class SettingsStore;

// In order: the offered languages and the caption from config.xml (a
// missing or broken file offers nothing and keeps the built-in caption);
// the start-up language choice with the user's interface language from the
// environment; the database folder in the user data folder (failures are
// ignored, the store reports them when it opens its file).
InstallationConfig PrepareStartup(SettingsStore& settings);

// The offered languages of the installation, for the language box.
void SetOfferedLanguages(std::vector<int> languages);
std::vector<int> OfferedLanguages();

} // namespace korvanel
