/*
 * Exercises the program's disk helpers. These cover atomic replacement and bounded reads of
 * regular files, the file-name check for installation data, and the private runtime folder with
 * its mode, owner and symlink checks. The rest covers folder paths built from XDG and HOME
 * variables, folder creation, and the INI reader and writer. TempFolder's Path() ends in a
 * separator, which every concatenation here relies on, and ScopedEnv sets or clears one variable
 * for the scope of a test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "tests/platform/Fifo.h"
#include "tests/platform/TestFolders.h"

using namespace korvanel;
using korvanel::testing::ScopedEnv;
using korvanel::testing::TempFolder;

// The second text is shorter than the first, so leftover bytes from the first would show if the
// file were overwritten in place. A single directory entry shows that no temporary file remains.
TEST(Files, AtomicWriteReplacesContentAndLeavesNoTemporaryFile) {
    TempFolder tmp;
    const std::string path = tmp.Path() + "settings.ini";
    ASSERT_TRUE(WriteFileAtomic(path, "first version, rather long\n"));
    ASSERT_TRUE(WriteFileAtomic(path, "second\n"));
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    EXPECT_EQ(bytes, "second\n");
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(tmp.Path()))
        ++files;
    EXPECT_EQ(files, 1u);
}

TEST(Files, WritingIntoAMissingFolderFailsAndReadingAFolderFails) {
    TempFolder tmp;
    EXPECT_FALSE(WriteFileAtomic(tmp.Path() + "no/such/folder/file", "x"));
    // Starting from "stale" shows that a failed read empties the output.
    std::string bytes = "stale";
    EXPECT_FALSE(ReadFileBytes(tmp.Path(), bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(ReadFileBytes(tmp.Path() + "missing", bytes));
}

// A read is Ok only when the size is within the bound: the 10-byte file passes at bound 10 and is
// TooLarge at bound 9. FIFOs, devices and folders are NotRegular, a missing file is CannotOpen,
// and every failure leaves bytes empty.
TEST(Files, OnlyRegularFilesWithinTheBoundAreRead) {
    TempFolder tmp;
    const std::string fifo = tmp.Path() + "fifo";
    korvanel::testing::FifoInPlace inPlace(fifo);
    ASSERT_TRUE(inPlace.Made());
    std::string small = tmp.Write("small", "0123456789");
    struct Case {
        std::string path;
        std::size_t bound;
        FileReadStatus status;
    } cases[] = {
        {small, 10, FileReadStatus::Ok},
        {small, 9, FileReadStatus::TooLarge},
        {fifo, 100, FileReadStatus::NotRegular}, // would block without O_NONBLOCK
        {"/dev/null", 100, FileReadStatus::NotRegular},
        {"/dev/zero", 100, FileReadStatus::NotRegular}, // would never end
        {tmp.Path(), 100, FileReadStatus::NotRegular},
        {tmp.Path() + "missing", 100, FileReadStatus::CannotOpen},
    };
    for (const auto& c : cases) {
        std::string bytes = "stale";
        EXPECT_EQ(ReadRegularFile(c.path, bytes, c.bound), c.status) << c.path;
        EXPECT_EQ(bytes, c.status == FileReadStatus::Ok ? "0123456789" : "") << c.path;
    }
    EXPECT_FALSE(inPlace.Rescued());
    // The message gives the path and shows kMaxTextFileBytes as "4 MB".
    EXPECT_EQ(FileReadMessage("/x/a.lan", FileReadStatus::TooLarge, kMaxTextFileBytes),
              "/x/a.lan is too large (more than 4 MB); it is not read");
}

// Spaces, dots, dashes, underscores and non-ASCII letters are accepted. Empty names, either slash,
// any "..", even inside "x..y", and tab, newline or DEL are rejected.
TEST(Paths, NamesFromInstallationDataMustBePlainFileNames) {
    const std::pair<const char*, bool> cases[] = {
        {"k7w", true},        {"Korvanel Mouse Center", true},
        {"k7.w-2_x", true},   {"", false},
        {"..", false},        {"../../x", false},
        {"a/b", false},       {"/etc/passwd", false},
        {"a\\b", false},      {"x..y", false},
        {"tab\there", false}, {"new\nline", false},
        {"del\x7f", false},   {"配置", true},
    };
    for (const auto& [name, safe] : cases)
        EXPECT_EQ(IsSafeFileName(name), safe) << name;
}

// Without XDG_RUNTIME_DIR, the folder is "korvanel-<uid>" under TMPDIR. RuntimeFolder returns ""
// when that folder is open to others, owned by another user, or a symlink, and works again once
// the entry is removed and recreated.
TEST(Paths, WithoutXdgRuntimeDirOnlyAPrivateFolderOfOurOwnIsUsed) {
    TempFolder tmp;
    ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    ScopedEnv temp("TMPDIR", tmp.Path());
    const std::string own = tmp.Path() + "korvanel-" + std::to_string(::getuid());
    // Made on first use, mode 0700.
    EXPECT_EQ(RuntimeFolder(), own + "/");
    struct stat st {};
    ASSERT_EQ(::stat(own.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Planted by someone else, or left open to others: not used at all.
    ASSERT_EQ(::chmod(own.c_str(), 0777), 0);
    EXPECT_EQ(RuntimeFolder(), "");
    ASSERT_EQ(::chmod(own.c_str(), 0700), 0);
    // Only root can chown to another uid, so the ownership check runs only then.
    if (::getuid() == 0) {
        ASSERT_EQ(::chown(own.c_str(), 12345, 12345), 0);
        EXPECT_EQ(RuntimeFolder(), "");
        ASSERT_EQ(::chown(own.c_str(), 0, 0), 0);
    }
    std::filesystem::remove(own);
    const std::string elsewhere = tmp.Path() + "elsewhere";
    ASSERT_TRUE(CreateFolders(elsewhere));
    ::chmod(elsewhere.c_str(), 0700);
    std::filesystem::create_symlink(elsewhere, own);
    EXPECT_EQ(RuntimeFolder(), ""); // a link is not followed
    std::filesystem::remove(own);
    EXPECT_EQ(RuntimeFolder(), own + "/");

    // A set XDG_RUNTIME_DIR takes precedence and gains a trailing slash.
    ScopedEnv set("XDG_RUNTIME_DIR", "/run/user/7");
    EXPECT_EQ(RuntimeFolder(), "/run/user/7/");
}

TEST(Paths, CreateFoldersMakesParentsAndAcceptsExistingFolders) {
    TempFolder tmp;
    const std::string deep = tmp.Path() + "a/b/c";
    EXPECT_TRUE(CreateFolders(deep));
    EXPECT_TRUE(IsDirectory(deep));
    // Success is also required for an existing folder and for a trailing separator. A path through
    // a file, the file itself, or an empty path fails.
    EXPECT_TRUE(CreateFolders(deep));       // existing is success
    EXPECT_TRUE(CreateFolders(deep + "/")); // trailing separator
    tmp.Write("file", "x");
    EXPECT_FALSE(CreateFolders(tmp.Path() + "file/sub")); // a file stands in the way
    EXPECT_FALSE(CreateFolders(tmp.Path() + "file"));
    EXPECT_FALSE(CreateFolders(""));
}

// XDG_DATA_HOME without a trailing slash and XDG_CONFIG_HOME with one both yield single
// separators. User data lives in "<name> Files/", with db and temp inside it, and program-folder
// paths have backslashes turned into slashes.
TEST(Paths, FoldersFollowTheEnvironment) {
    TempFolder tmp;
    ScopedEnv data("XDG_DATA_HOME", tmp.Path() + "data");
    ScopedEnv config("XDG_CONFIG_HOME", tmp.Path() + "config/");
    ScopedEnv program("KORVANEL_PROGRAM_DIR", tmp.Path() + "bin");
    EXPECT_EQ(UserDataFolder("Korvanel Mouse Center"), tmp.Path() + "data/Korvanel Mouse Center Files/");
    EXPECT_EQ(DatabaseFolder("K"), tmp.Path() + "data/K Files/db/");
    EXPECT_EQ(DownloadFolder("K"), tmp.Path() + "data/K Files/temp/");
    EXPECT_EQ(ConfigHome(), tmp.Path() + "config/");
    EXPECT_EQ(ProgramFolder(), tmp.Path() + "bin/");
    EXPECT_EQ(SkinFolder("default\\"), tmp.Path() + "bin/skins/default/");
    EXPECT_EQ(InstallationConfigPath(), tmp.Path() + "bin/config.xml");
    EXPECT_EQ(LanguageFilePath(2052), tmp.Path() + "bin/language/2052.lan");
    EXPECT_EQ(NativeSeparators("icon\\tab_home.png"), "icon/tab_home.png");
}

// The HOME defaults apply whether the XDG variable is unset or empty.
TEST(Paths, HomeDefaultsApplyWhenXdgIsUnset) {
    ScopedEnv home("HOME", "/home/user");
    ScopedEnv data("XDG_DATA_HOME", nullptr);
    ScopedEnv config("XDG_CONFIG_HOME", "");
    EXPECT_EQ(UserDataFolder("K"), "/home/user/.local/share/K Files/");
    EXPECT_EQ(ConfigHome(), "/home/user/.config/");
}

// Section and key names match without regard to case or surrounding spaces ("[ lan ]" is LAN, " 17
// " is 17), and the first copy of a key wins. Lines before any section, lines starting with ';'
// and a repeated [LAN] section are not searched. Matching quotes are stripped, an unbalanced quote
// is kept, '=' may appear in a value, and an empty value gives "" rather than nullopt.
TEST(IniFile, LooksUpLikeTheClassicReader) {
    const IniFile ini = IniFile::Parse("top=ignored\n"
                                       "[Other]\n17=wrong section\n"
                                       "[ lan ]\r\n"
                                       "  17  =  Version  \r\n"
                                       "17=second copy\n"
                                       "; 18=comment\n"
                                       "no equals sign\n"
                                       "20=\"  quoted  \"\n"
                                       "21='single'\n"
                                       "22=\"unbalanced\n"
                                       "23=a=b\n"
                                       "24=\n"
                                       "[LAN]\n25=second section with the same name\n");
    struct Case {
        const char* key;
        std::optional<std::string> value;
    } cases[] = {
        {"17", "Version"},    {" 17 ", "Version"},    {"18", std::nullopt}, {"20", "  quoted  "},
        {"21", "single"},     {"22", "\"unbalanced"}, {"23", "a=b"},        {"24", ""},
        {"25", std::nullopt}, {"top", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.Get("LAN", c.key), c.value) << c.key;
    EXPECT_EQ(ini.Get("other", "17"), "wrong section");
    EXPECT_EQ(ini.Get("missing", "17"), std::nullopt);
}

// Set matches "settings" and "lcid" to the existing entries and replaces LCID. New keys join their
// section, and a new section is appended, so two sections survive the round trip through
// Serialize.
TEST(IniFile, SetReplacesOrAppendsAndSerializesBack) {
    IniFile ini = IniFile::Parse("[Settings]\nLCID=1033\nexit_mode=1\n");
    ini.Set("settings", "lcid", "2052");
    ini.Set("Settings", "DeviceType", "101");
    ini.Set("New", "k", "v");
    const IniFile again = IniFile::Parse(ini.Serialize());
    EXPECT_EQ(again.Get("Settings", "LCID"), "2052");
    EXPECT_EQ(again.Get("Settings", "exit_mode"), "1");
    EXPECT_EQ(again.Get("Settings", "DeviceType"), "101");
    EXPECT_EQ(again.Get("New", "k"), "v");
    EXPECT_EQ(again.Sections().size(), 2u);
}
