/*
 * Runs PrepareStartup against temporary program, configuration and data folders on a German
 * locale. The tests check the caption, offered languages and current language it settles on, and
 * what it stores and creates.
 */
#include <gtest/gtest.h>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "shell/Language.h"
#include "shell/Settings.h"
#include "shell/Startup.h"
#include "tests/platform/TestFolders.h"

using namespace korvanel;
using korvanel::testing::ScopedEnv;
using korvanel::testing::TempFolder;

namespace {

// PrepareStartup sets process-wide caption, language and offered list, so the destructor puts back
// the values other tests expect.
struct StartupEnvironment {
    TempFolder tmp;
    ScopedEnv program{"KORVANEL_PROGRAM_DIR", tmp.Path() + "bin"};
    ScopedEnv config{"XDG_CONFIG_HOME", tmp.Path() + "config"};
    ScopedEnv data{"XDG_DATA_HOME", tmp.Path() + "data"};
    // With LANGUAGE unset, LC_ALL alone gives the user's language, German.
    ScopedEnv language{"LANGUAGE", nullptr};
    ScopedEnv locale{"LC_ALL", "de_DE.UTF-8"};
    ~StartupEnvironment() {
        SetProductCaption("Korvanel Mouse Center");
        SetCurrentLanguage(1033);
        SetOfferedLanguages({});
    }
};

} // namespace

TEST(Startup, FirstRunChoosesTheUsersLanguageAndPreparesTheDataFolder) {
    StartupEnvironment env;
    env.tmp.Write("bin/config.xml", R"(<config><language.info default_lan="1033">
<lan value="1033"/><lan value="1031"/></language.info><software caption="Test Center"/></config>)");
    SettingsStore settings;
    InstallationConfig config = PrepareStartup(settings);
    EXPECT_TRUE(config.loaded);
    EXPECT_EQ(ProductCaption(), "Test Center");
    EXPECT_EQ(OfferedLanguages(), (std::vector<int>{1033, 1031}));
    // German is chosen over default_lan 1033 because the locale asks for it and the config offers
    // 1031.
    EXPECT_EQ(CurrentLanguage(), 1031);
    EXPECT_EQ(settings.ReadLcid(), 1031);
    EXPECT_EQ(settings.KeyPath(), env.tmp.Path() + "config/Test Center/settings.ini");
    // The data folder is named by the caption followed by " Files".
    EXPECT_TRUE(IsDirectory(env.tmp.Path() + "data/Test Center Files/db"));
    // A second start finds everything in place.
    EXPECT_TRUE(PrepareStartup(settings).loaded);
    EXPECT_EQ(CurrentLanguage(), 1031);
}

TEST(Startup, MissingConfigOffersNothingAndFallsBackToEnglish) {
    StartupEnvironment env;
    SettingsStore settings;
    SetProductCaption("Korvanel Mouse Center");
    InstallationConfig config = PrepareStartup(settings);
    EXPECT_FALSE(config.loaded);
    EXPECT_TRUE(OfferedLanguages().empty());
    EXPECT_EQ(ProductCaption(), "Korvanel Mouse Center");
    // Without a config nothing is offered, so English is used and stored.
    EXPECT_EQ(CurrentLanguage(), 1033);
    EXPECT_EQ(settings.ReadLcid(), 1033);
}

TEST(Startup, ShippedInstallationSpeaksGermanOnAGermanSystem) {
    StartupEnvironment env;
    ScopedEnv shipped("KORVANEL_PROGRAM_DIR", KORVANEL_SOURCE_DIR "/data");
    // Clearing the folder and reloading drops texts loaded by earlier tests.
    SetLanguageFolder("");
    ReloadLanguageTexts();
    SettingsStore settings;
    ASSERT_TRUE(PrepareStartup(settings).loaded);
    EXPECT_EQ(CurrentLanguage(), 1031);
    EXPECT_EQ(GetText(5), "Schließen");
    // ChangeLanguage swaps the texts at once and stores the new language.
    ChangeLanguage(2052, settings);
    EXPECT_EQ(GetText(5), "关闭");
    EXPECT_EQ(settings.ReadLcid(), 2052);
}
