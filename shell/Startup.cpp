/*
 * Holds the installation's offered languages under a mutex and runs the start-up steps that come
 * before any window.
 */
#include "shell/Startup.h"

#include <mutex>

#include "platform/Paths.h"
#include "shell/Language.h"
#include "shell/Settings.h"

namespace korvanel {

namespace {

std::mutex g_offeredMutex;
std::vector<int> g_offered;

} // namespace

void SetOfferedLanguages(std::vector<int> languages) {
    std::lock_guard lock(g_offeredMutex);
    g_offered = std::move(languages);
}

std::vector<int> OfferedLanguages() {
    std::lock_guard lock(g_offeredMutex);
    return g_offered;
}

// The config is applied first because its caption names both the settings file that
// ChooseStartupLanguage reads and the database folder; the result of creating that folder is
// ignored.
InstallationConfig PrepareStartup(SettingsStore& settings) {
    InstallationConfig config = ApplyInstallationConfig(InstallationConfigPath());
    SetOfferedLanguages(config.offeredLanguages);
    ChooseStartupLanguage(config.offeredLanguages, settings, UserInterfaceLanguage());
    CreateFolders(DatabaseFolder(ProductCaption()));
    return config;
}

} // namespace korvanel
