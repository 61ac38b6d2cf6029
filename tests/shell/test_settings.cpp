/*
 * Checks the settings store, which keeps named values as decimal text in an ini key file under a
 * configuration folder named by the product caption, and the autostart desktop entry it writes.
 * Each test works inside the scratch fixture's temporary folder, reached through tmp, store and
 * KeyFile(). Only ReadLcid and ReadInt create the key file, and writers fail while it is absent,
 * so most tests call a reader first. When the file cannot be used, reads give defaults (2052 for
 * the language, 0 for integers) and writes return false without replacing the file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "platform/Files.h"
#include "shell/Settings.h"
#include "tests/platform/Fifo.h"
#include "tests/platform/TestFolders.h"
#include "tests/shell/ScratchSettings.h"

using namespace korvanel;
using korvanel::testing::ReadWholeFile;
using korvanel::testing::ScopedEnv;
using korvanel::testing::TempFolder;

namespace {

// The fixture adds nothing; tmp, store and KeyFile() come from ScratchSettings.
class SettingsTest : public ::testing::Test, protected korvanel::testing::ScratchSettings {};

} // namespace

TEST_F(SettingsTest, AnUnreadableKeyFileNeitherHangsNorIsOverwritten) {
    // The folder must exist for the FIFO to be made at the key path.
    std::filesystem::create_directories(tmp.Path() + "config/Korvanel Mouse Center");
    {
        // A FIFO in its place: every read gives the defaults at once.
        korvanel::testing::FifoInPlace fifo(KeyFile());
        ASSERT_TRUE(fifo.Made());
        ::testing::internal::CaptureStderr();
        // A read must not block waiting for a writer to open the FIFO.
        EXPECT_EQ(store.ReadInt("Anything"), 0);
        EXPECT_EQ(store.ReadLcid(), 2052);
        // The failed write leaves the FIFO in place rather than swapping in a regular file.
        EXPECT_FALSE(store.WriteInt("Anything", 3));
        const std::string said = ::testing::internal::GetCapturedStderr();
        // The refusal is reported on stderr, so the test captures it to check the reason.
        EXPECT_NE(said.find("is not a regular file"), std::string::npos) << said;
        EXPECT_FALSE(fifo.Rescued());
    }
    // Too large: not read, and not replaced by a file that lost its values.
    std::string big = "[Settings]\nLcid=1031\n";
    // The file starts with a valid Lcid=1031 line, and names ignore case, so reading 2052 proves
    // an oversized file is not parsed at all.
    big.resize(kMaxTextFileBytes + 10, '\n');
    tmp.Write("config/Korvanel Mouse Center/settings.ini", big);
    EXPECT_EQ(store.ReadLcid(), 2052);
    EXPECT_FALSE(store.WriteInt("DeviceType", 3));
    // An unchanged size shows the refused write did not rewrite the file with only its own value.
    EXPECT_EQ(std::filesystem::file_size(KeyFile()), big.size());
}

// The caption is read on each call, so changing it moves both the key file and the autostart
// entry.
TEST_F(SettingsTest, KeyLivesInTheConfigFolderNamedByTheCaption) {
    EXPECT_EQ(store.KeyPath(), KeyFile());
    SetProductCaption("Other Product");
    EXPECT_EQ(store.KeyPath(), tmp.Path() + "config/Other Product/settings.ini");
    EXPECT_EQ(store.AutostartPath(), tmp.Path() + "config/autostart/Other Product.desktop");
}

// Writers and ReadDeviceType need an existing key; only the integer readers create it and then
// return 0.
TEST_F(SettingsTest, OnlyTheIntegerReadsCreateTheKey) {
    struct Case {
        const char* operation;
        std::function<int(SettingsStore&)> run;
        int result;
        bool creates;
    } cases[] = {
        {"ReadLcid", [](SettingsStore& s) { return s.ReadLcid(); }, 0, true},
        {"ReadInt", [](SettingsStore& s) { return s.ReadInt(kValueExitMode); }, 0, true},
        {"ReadDeviceType", [](SettingsStore& s) { return s.ReadDeviceType(); }, 0, false},
        {"WriteLcid", [](SettingsStore& s) { return int(s.WriteLcid(1033)); }, 0, false},
        {"WriteDeviceType", [](SettingsStore& s) { return int(s.WriteDeviceType(101)); }, 0, false},
        {"WriteText", [](SettingsStore& s) { return int(s.WriteText(kValueExitMode, "1")); }, 0, false},
        {"WriteInt", [](SettingsStore& s) { return int(s.WriteInt(kValueAutorunMinimize, 1)); }, 0, false},
    };
    for (const auto& c : cases) {
        // Removing the whole config folder makes each case start with no key.
        std::filesystem::remove_all(tmp.Path() + "config");
        EXPECT_EQ(c.run(store), c.result) << c.operation;
        EXPECT_EQ(store.KeyExists(), c.creates) << c.operation;
    }
}

TEST_F(SettingsTest, FirstRunCreatesTheKeyThenValuesRoundTripAsDecimalText) {
    // The first read gives 0, not 2052, because the key could be created; 2052 is only the
    // fallback when it cannot.
    EXPECT_EQ(store.ReadLcid(), 0);
    ASSERT_TRUE(store.KeyExists());
    EXPECT_EQ(store.ReadInt(kValueExitMode), 0); // the close button then ends the program
    EXPECT_TRUE(store.WriteLcid(2052));
    EXPECT_TRUE(store.WriteDeviceType(101));
    EXPECT_TRUE(store.WriteText(kValueExitMode, "1"));
    EXPECT_EQ(store.ReadLcid(), 2052);
    EXPECT_EQ(store.ReadDeviceType(), 101);
    EXPECT_EQ(store.ReadInt(kValueExitMode), 1);
    // Values are stored under upper-case names as plain decimal text.
    const std::string file = ReadWholeFile(KeyFile());
    EXPECT_NE(file.find("LCID=2052\n"), std::string::npos) << file;
    EXPECT_NE(file.find("DeviceType=101\n"), std::string::npos) << file;
    // Writing one value keeps the others, and no temporary file is left.
    EXPECT_TRUE(store.WriteDeviceType(2));
    EXPECT_EQ(store.ReadLcid(), 2052);
    size_t files = 0;
    for ([[maybe_unused]] const auto& e :
         std::filesystem::directory_iterator(tmp.Path() + "config/Korvanel Mouse Center"))
        ++files;
    EXPECT_EQ(files, 1u);
}

// Parsing is like atoi: leading blanks are skipped, digits are read up to the first non-digit, and
// no digits gives 0, so "12abc" is 12 and "yes" is 0. A text of 125 zeros and a 1 (126 characters)
// reads as 1; one more zero makes 127 characters, which overflows the value buffer and reads as 0.
TEST_F(SettingsTest, StoredTextsReadAsTheirLeadingDecimalNumber) {
    ASSERT_EQ(store.ReadInt("anything"), 0); // creates the key
    struct Case {
        std::string text;
        int value;
    } cases[] = {
        {"1", 1},
        {"0", 0},
        {"1033", 1033},
        {"yes", 0},
        {"12abc", 12},
        {"-1", -1},
        {"", 0},
        {"  7  ", 7},
        {std::string(125, '0') + "1", 1}, // 126 characters just fit
        {std::string(126, '0') + "1", 0}, // 127 do not fit the value buffer
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(store.WriteText(kValueAutorunMinimize, c.text));
        EXPECT_EQ(store.ReadInt(kValueAutorunMinimize), c.value) << '"' << c.text << '"';
    }
    EXPECT_EQ(store.ReadInt("never_written"), 0);
}

// Writing "exit_mode" after "EXIT_MODE" replaces the same entry instead of adding a second line.
TEST_F(SettingsTest, ValueNamesIgnoreCaseAsTheRegistryDoes) {
    store.ReadLcid();
    ASSERT_TRUE(store.WriteText("EXIT_MODE", "1"));
    EXPECT_EQ(store.ReadInt("exit_mode"), 1);
    ASSERT_TRUE(store.WriteText("exit_mode", "0"));
    EXPECT_EQ(store.ReadInt("Exit_Mode"), 0);
}

// A newline in the value, an '=' in the name and an empty name would each change the file's
// structure.
TEST_F(SettingsTest, TextsThatWouldBreakTheFileAreRefused) {
    store.ReadLcid();
    EXPECT_FALSE(store.WriteText("exit_mode", "1\n[Settings]\nLCID=7"));
    EXPECT_FALSE(store.WriteText("bad=name", "1"));
    EXPECT_FALSE(store.WriteText("", "1"));
    // LCID still reads 0, so the LCID=7 smuggled in by the newline never reached the file.
    EXPECT_EQ(store.ReadLcid(), 0);
}

TEST_F(SettingsTest, LanguageReadGives2052WhenTheKeyCannotBeOpenedOrCreated) {
    // The configuration folder cannot be created: a file stands in its place.
    tmp.Write("blocked", "not a folder");
    {
        // With XDG_CONFIG_HOME pointing at a plain file, the configuration folder cannot be
        // created.
        ScopedEnv blocked("XDG_CONFIG_HOME", tmp.Path() + "blocked");
        EXPECT_EQ(store.ReadLcid(), 2052);
        EXPECT_EQ(store.ReadInt(kValueExitMode), 0);
        EXPECT_EQ(store.ReadDeviceType(), 0);
        EXPECT_FALSE(store.WriteLcid(1033));
    }
    // The key exists but cannot be opened: a folder stands in its place.
    std::filesystem::create_directories(KeyFile());
    // A folder at the key path exists but cannot be read or replaced.
    EXPECT_EQ(store.ReadLcid(), 2052);
    EXPECT_EQ(store.ReadInt(kValueExitMode), 0);
    EXPECT_FALSE(store.WriteLcid(1033));
}

TEST_F(SettingsTest, WritersSkipAKeyRemovedWhileRunning) {
    store.ReadLcid();
    ASSERT_TRUE(store.WriteText(kValueExitMode, "1"));
    // The writer does not recreate a key deleted behind its back.
    std::filesystem::remove(KeyFile());
    EXPECT_FALSE(store.WriteText(kValueExitMode, "0"));
    EXPECT_FALSE(store.KeyExists());
}

// The Exec line quotes the executable so spaces stay in one argument, and always passes -autorun.
TEST_F(SettingsTest, AutostartEntryStartsTheQuotedExecutable) {
    EXPECT_FALSE(store.AutostartEnabled());
    ASSERT_TRUE(store.EnableAutostart("/opt/Korvanel Mouse Center/korvanel"));
    EXPECT_TRUE(store.AutostartEnabled());
    const std::string entry = ReadWholeFile(store.AutostartPath());
    EXPECT_NE(entry.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(entry.find("\nExec=\"/opt/Korvanel Mouse Center/korvanel\" -autorun\n"), std::string::npos)
        << entry;
    EXPECT_TRUE(store.DisableAutostart());
    EXPECT_FALSE(store.AutostartEnabled());
    EXPECT_TRUE(store.DisableAutostart()); // already off
    // A newline would split the Exec line, so the entry is refused and nothing is left enabled.
    EXPECT_FALSE(store.EnableAutostart("/opt/two\nlines"));
    EXPECT_FALSE(store.AutostartEnabled());
}

TEST(AutostartExecLine, QuotesAndEscapesThePath) {
    struct Case {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/usr/bin/korvanel", R"("/usr/bin/korvanel" -autorun)"},
        {"/opt/My Apps/korvanel", R"("/opt/My Apps/korvanel" -autorun)"},
        {"/opt/a\"b/k", R"("/opt/a\\"b/k" -autorun)"},
        {"/opt/$HOME/k", R"("/opt/\\$HOME/k" -autorun)"},
        {"/opt/a`b/k", R"("/opt/a\\`b/k" -autorun)"},
        {"/opt/a\\b/k", R"("/opt/a\\\\b/k" -autorun)"},
        {"/opt/100%/k", R"("/opt/100%%/k" -autorun)"},
        {"/opt/a\nb", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AutostartExecLine(c.path), c.exec) << c.path;
}

// Each writer rewrites the whole file, so an unguarded write could bring back a stale copy that
// lacks the other thread's latest value.
TEST_F(SettingsTest, WritersOnTwoThreadsLoseNoValue) {
    // The worker stores the selected model while the window stores options.
    ASSERT_EQ(store.ReadLcid(), 0);
    std::thread worker([&] {
        for (int i = 1; i <= 50; ++i)
            store.WriteDeviceType(i);
    });
    for (int i = 1; i <= 50; ++i)
        store.WriteInt(kValueAutorunMinimize, i);
    worker.join();
    EXPECT_EQ(store.ReadDeviceType(), 50);
    EXPECT_EQ(store.ReadInt(kValueAutorunMinimize), 50);
}
