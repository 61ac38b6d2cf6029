/*
 * Checks how the start-up and close options are written to and read back from a settings store in
 * its own scratch folder. The options covered are the login autostart entry, the start-minimized
 * flag that depends on it, and the choice that the close button hides the window. It also checks
 * when the command line together with the stored minimized flag makes the program start hidden.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "shell/AppOptions.h"
#include "shell/Settings.h"
#include "tests/shell/ScratchSettings.h"

using namespace korvanel;

namespace {

// The fixture takes its store from ScratchSettings, so each test writes into a fresh configuration
// folder of its own and never into the user's settings.
class AppOptionsTest : public ::testing::Test, protected korvanel::testing::ScratchSettings {
protected:
    SettingsStore& settings = store;
    void SetUp() override { settings.ReadLcid(); } // the start-up read creates the key
};

} // namespace

TEST_F(AppOptionsTest, CleanAccountEndsOnCloseAndStartsNormally) {
    AppOptions o = ReadAppOptions(settings);
    EXPECT_FALSE(o.startWithLogin);
    EXPECT_FALSE(o.startMinimizedEnabled);
    EXPECT_FALSE(o.startMinimized);
    EXPECT_FALSE(o.closeHides);
    EXPECT_FALSE(CloseButtonHides(settings));
}

// Turning login start off also writes 0 to the stored autorun-minimize value, so a later login
// start does not come back minimized without being asked.
TEST_F(AppOptionsTest, SwitchingStartWithLoginOffAlsoSwitchesStartMinimizedOff) {
    SetStartWithLogin(settings, true, "/opt/k/korvanel");
    SetStartMinimized(settings, true);
    AppOptions on = ReadAppOptions(settings);
    EXPECT_TRUE(on.startWithLogin);
    EXPECT_TRUE(on.startMinimizedEnabled);
    EXPECT_TRUE(on.startMinimized);
    SetStartWithLogin(settings, false, "/opt/k/korvanel");
    AppOptions off = ReadAppOptions(settings);
    EXPECT_FALSE(off.startWithLogin);
    EXPECT_FALSE(off.startMinimized);
    EXPECT_EQ(settings.ReadInt(kValueAutorunMinimize), 0);
}

// ReadAppOptions looks at the autostart entry itself: once that file is gone, all three start
// options read as off, even though the stored minimize flag is still 1.
TEST_F(AppOptionsTest, EntryRemovedByHandShowsUnticked) {
    SetStartWithLogin(settings, true, "/opt/k/korvanel");
    SetStartMinimized(settings, true);
    std::filesystem::remove(settings.AutostartPath());
    AppOptions o = ReadAppOptions(settings);
    EXPECT_FALSE(o.startWithLogin);
    EXPECT_FALSE(o.startMinimizedEnabled);
    EXPECT_FALSE(o.startMinimized);
    EXPECT_EQ(settings.ReadInt(kValueAutorunMinimize), 1); // the stored value itself stays
}

TEST_F(AppOptionsTest, CloseBehaviourIsStored) {
    SetCloseHides(settings, true);
    EXPECT_TRUE(CloseButtonHides(settings));
    EXPECT_TRUE(ReadAppOptions(settings).closeHides);
    SetCloseHides(settings, false);
    EXPECT_FALSE(CloseButtonHides(settings));
}

// "-hide" is matched anywhere in the command line and case matters. "-autorun" hides the window
// only when start-minimized is stored as on, and a stored flag alone with an empty command line
// does not hide it.
TEST_F(AppOptionsTest, StartsHiddenWithHideOrMinimizedLoginStart) {
    struct Case {
        const char* commandLine;
        bool minimized;
        bool hidden;
    } cases[] = {
        {"", false, false},       {"-hide", false, true},     {"--nohidesuffix", false, false},
        {"x-hidey", false, true}, // found inside a longer word
        {"-HIDE", false, false},  {"-autorun", false, false}, {"-autorun", true, true},
        {"", true, false},
    };
    for (const auto& c : cases) {
        SetStartMinimized(settings, c.minimized);
        EXPECT_EQ(StartsHidden(c.commandLine, settings), c.hidden) << c.commandLine << " " << c.minimized;
    }
}
