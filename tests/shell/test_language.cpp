/*
 * Tests the text lookup from per-language .lan files under a program folder chosen with
 * SetLanguageFolder: the encodings it accepts, how sections and keys are matched, refusal of
 * oversized files and FIFOs, the 259-unit cut and reads while other threads switch language. Texts
 * are cached until ReloadLanguageTexts, which is why the fixture reloads on both set-up and
 * tear-down. The file also covers the language box order, mapping locale variables to language
 * ids, and choosing and storing the start-up language.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "platform/Files.h"
#include "platform/TextCodec.h"
#include "shell/Language.h"
#include "shell/Settings.h"
#include "tests/platform/Fifo.h"
#include "tests/platform/TestFolders.h"

using namespace korvanel;
using korvanel::testing::ScopedEnv;
using korvanel::testing::TempFolder;

namespace {

// Builds UTF-16LE bytes after the FF FE mark, each code unit low byte first; for example "A"
// (0x0041) becomes 41 00, and a character outside the basic plane arrives from Utf8ToUtf16 as two
// units.
std::string Utf16LeWithMark(std::string_view utf8) {
    std::string bytes = "\xFF\xFE";
    for (char16_t u : Utf8ToUtf16(utf8)) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    return bytes;
}

// A program folder of its own with language files written by the test.
class LanguageTest : public ::testing::Test {
protected:
    TempFolder program;
    // Points the lookup at this test's empty folder and drops the cache, so texts read by an
    // earlier test are not served here.
    void SetUp() override {
        SetLanguageFolder(program.Path());
        ReloadLanguageTexts();
    }
    // Folder, cache and current language are process-wide, so they are put back to the empty
    // folder and 1033 for the tests that follow.
    void TearDown() override {
        SetLanguageFolder("");
        ReloadLanguageTexts();
        SetCurrentLanguage(1033);
    }
    // Files go to language/<lcid>.lan in the program folder; 2052, for example, is written as
    // language/2052.lan.
    void WriteLanguage(int lcid, std::string_view bytes) {
        program.Write("language/" + std::to_string(lcid) + ".lan", bytes);
    }
};

} // namespace

// The same CRLF body is stored as UTF-16LE with a mark, as UTF-8 with a mark and as plain UTF-8.
// Each case uses its own id, so a text cached from an earlier case cannot answer for the next one.
TEST_F(LanguageTest, ReadsEveryFileEncodingTheFilesComeIn) {
    const std::string body = "[LAN]\r\n17=Versión 版本\r\n";
    struct Case {
        int lcid;
        std::string bytes;
    } cases[] = {
        {1, Utf16LeWithMark(body)},
        {2, "\xEF\xBB\xBF" + body},
        {3, body},
    };
    for (const auto& c : cases) {
        WriteLanguage(c.lcid, c.bytes);
        EXPECT_EQ(GetTextFor(c.lcid, 17), "Versión 版本") << c.lcid;
    }
}

// " 61 = Profile " shows that spaces around both the key and the value are trimmed. A file without
// a [LAN] section, an empty file and a missing file all give empty text rather than an error.
TEST_F(LanguageTest, MissingFileSectionOrKeyGiveEmptyText) {
    WriteLanguage(1033, "[LAN]\n17=Version\n 61 = Profile \n");
    WriteLanguage(1031, "[Other]\n17=Version\n");
    WriteLanguage(1049, "");
    struct Case {
        int lcid;
        int id;
        std::string text;
    } cases[] = {
        {1033, 17, "Version"}, {1033, 61, "Profile"}, {1033, 18, ""}, {1031, 17, ""}, // no LAN section
        {1049, 17, ""},                                                               // empty file
        {9999, 17, ""},                                                               // no file
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetTextFor(c.lcid, c.id), c.text) << c.lcid << "/" << c.id;
}

// The second lookup in 1031.lan prints no second "too large": the refusal is cached per file, so
// it is reported once. A FIFO is refused as well, so the lookup returns at once with empty text
// instead of waiting for a writer.
TEST_F(LanguageTest, OversizedFilesAndFifosAreNotRead) {
    // Past the bound the file is refused before it is read: no texts, no
    // half a gigabyte of memory before the first paint.
    std::string huge = "[LAN]\n17=Huge\n";
    huge.resize(kMaxTextFileBytes + 1, ';');
    WriteLanguage(1031, huge);
    WriteLanguage(1033, "[LAN]\n17=Version\n");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(GetTextFor(1031, 17), "");
    EXPECT_EQ(GetTextFor(1031, 18), ""); // cached: reported once
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("1031.lan is too large"), std::string::npos) << said;
    EXPECT_EQ(said.find("too large", said.find("too large") + 1), std::string::npos) << said;
    EXPECT_EQ(GetTextFor(1033, 17), "Version");

    std::filesystem::create_directories(program.Path() + "language");
    korvanel::testing::FifoInPlace fifo(program.Path() + "language/1049.lan");
    ASSERT_TRUE(fifo.Made());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(GetTextFor(1049, 17), "");
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(fifo.Rescued());
}

// The section name matches without regard to case, so "[Lan]" serves for LAN, and the first of two
// equal keys wins. Surrounding quotes are removed while the spaces inside them are kept, and lines
// starting with ";" are comments. "022" is not key 22, and a later section of the same name is
// never read.
TEST_F(LanguageTest, SectionAndKeysMatchLikeTheInitializationFileReader) {
    WriteLanguage(1033, "[Lan]\n"
                        "17=first\n"
                        "17=second\n"
                        "20=\"  OK  \"\n"
                        "; 21=commented out\n"
                        "022=leading zero is another key\n"
                        "[LAN]\n"
                        "23=later section of the same name\n");
    SetCurrentLanguage(1033);
    EXPECT_EQ(GetText(17), "first");
    EXPECT_EQ(GetText(20), "  OK  ");
    EXPECT_EQ(GetText(21), "");
    EXPECT_EQ(GetText(22), "");
    EXPECT_EQ(GetText(23), "");
}

// Texts are cut to 259 UTF-16 units. 300 'a' become 259, and 300 CJK characters of one unit each
// become 259 units. 258 'b' plus an emoji that needs two units would end half-way through the pair
// at 259, so the emoji is dropped and 258 remain. Exactly 259 'c' are kept whole.
TEST_F(LanguageTest, LongTextsAreCutTo259Units) {
    const std::string ascii(300, 'a');
    const std::string cjk = [] {
        std::string s;
        for (int i = 0; i < 300; ++i)
            s += "字";
        return s;
    }();
    // 258 units, then an emoji that needs two: cutting at 259 would split it.
    const std::string astral = std::string(258, 'b') + "\xF0\x9F\x96\xB1";
    WriteLanguage(1033, "[LAN]\n1=" + ascii + "\n2=" + cjk + "\n3=" + astral +
                            "\n4=" + std::string(259, 'c') + "\n");
    EXPECT_EQ(GetTextFor(1033, 1), std::string(259, 'a'));
    EXPECT_EQ(Utf16Length(GetTextFor(1033, 2)), 259u);
    EXPECT_EQ(GetTextFor(1033, 3), std::string(258, 'b'));
    EXPECT_EQ(GetTextFor(1033, 4), std::string(259, 'c'));
}

TEST_F(LanguageTest, GetTextFollowsTheCurrentLanguage) {
    WriteLanguage(1033, "[LAN]\n61=Profile\n");
    WriteLanguage(2052, Utf16LeWithMark("[LAN]\r\n61=配置\r\n"));
    SetCurrentLanguage(2052);
    EXPECT_EQ(GetText(61), "配置");
    SetCurrentLanguage(1033);
    EXPECT_EQ(GetText(61), "Profile");
}

// Thread 0 reloads every 50 of its 500 reads and thread 1 switches language on every read. Every
// result must be one of the two complete texts, never empty or mixed.
TEST_F(LanguageTest, ConcurrentLookupsWhileTheLanguageChanges) {
    WriteLanguage(1033, "[LAN]\n61=Profile\n");
    WriteLanguage(2052, "[LAN]\n61=配置\n");
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                if (t == 0 && i % 50 == 0)
                    ReloadLanguageTexts();
                if (t == 1)
                    SetCurrentLanguage(i % 2 ? 2052 : 1033);
                std::string s = GetText(61);
                if (s != "Profile" && s != "配置")
                    ++wrong;
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
}

// Ids missing from the fixed table, such as 9999, are dropped, and the box follows table order
// rather than input order: 2052, then 1031, then 1033. The table has seventeen entries ending with
// 2070, the same order the shipped config.xml offers.
TEST(LanguageTable, BoxListsOfferedLanguagesInTheFixedOrder) {
    auto items = LanguageBoxItems({1033, 9999, 2052, 1031});
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].lcid, 2052);
    EXPECT_EQ(items[0].name, "简体中文");
    EXPECT_EQ(items[1].lcid, 1031);
    EXPECT_EQ(items[1].name, "Deutsch");
    EXPECT_EQ(items[2].lcid, 1033);
    EXPECT_TRUE(LanguageBoxItems({}).empty());
    EXPECT_EQ(LanguageTable().size(), 17u);
    EXPECT_EQ(LanguageTable().back().lcid, 2070);
}

// Encoding suffixes and "@" modifiers are ignored. The region matters only for zh (CN, SG and bare
// zh give 2052; TW and HK give 1028) and pt (BR gives 1046, otherwise 2070). C, POSIX and C.UTF-8
// give 1033, and an unknown language gives 0.
TEST(LanguageFromEnvironment, LocaleNamesMapToWindowsLanguageIds) {
    struct Case {
        const char* locale;
        int lcid;
    } cases[] = {
        {"de_DE.UTF-8", 1031}, {"de", 1031},          {"zh_CN.UTF-8", 2052}, {"zh_SG", 2052},
        {"zh_TW.Big5", 1028},  {"zh_HK", 1028},       {"zh", 2052},          {"pt", 2070},
        {"pt_PT", 2070},       {"pt_BR", 1046},       {"en_GB.UTF-8", 1033}, {"en_US", 1033},
        {"fr_CA@euro", 1036},  {"ja_JP.eucJP", 1041}, {"ko_KR", 1042},       {"ru_RU", 1049},
        {"uk_UA", 1058},       {"vi_VN", 1066},       {"ar_EG", 1025},       {"es_MX", 1034},
        {"C", 1033},           {"POSIX", 1033},       {"C.UTF-8", 1033},     {"xx_YY", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageIdFromLocale(c.locale), c.lcid) << c.locale;
}

// The variables are tried in the order LANGUAGE, LC_ALL, LC_MESSAGES, LANG, and an empty one
// counts as unset. Of a LANGUAGE list such as "de:en" the first entry is used, while ":fr" falls
// through to LANG. LANGUAGE is passed over when LANG is a C locale, and with nothing set the
// result is 1033.
TEST(LanguageFromEnvironment, FirstSetVariableWins) {
    struct Case {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        int lcid;
    } cases[] = {
        {"de:en", "fr_FR", "it_IT", "ja_JP", 1031}, {"", "fr_FR", "it_IT", "ja_JP", 1036},
        {nullptr, nullptr, "it_IT", "ja_JP", 1040}, {nullptr, nullptr, nullptr, "zh_TW.UTF-8", 1028},
        {nullptr, nullptr, nullptr, nullptr, 1033}, {"de", nullptr, nullptr, "C.UTF-8", 1033},
        {"de", nullptr, nullptr, nullptr, 1031},    {":fr", nullptr, nullptr, "it_IT", 1040},
    };
    for (const auto& c : cases) {
        ScopedEnv a("LANGUAGE", c.language), b("LC_ALL", c.lcAll), d("LC_MESSAGES", c.lcMessages),
            e("LANG", c.lang);
        EXPECT_EQ(UserInterfaceLanguage(), c.lcid) << (c.lang ? c.lang : "-");
    }
}

// A stored id is used when it is still offered, otherwise the user's language when offered,
// otherwise 1033, and the chosen id is written back. An offered id missing from the box table,
// such as 1043, is still accepted.
TEST(StartupLanguage, ChoosesStoredThenUserLanguageThenEnglish) {
    struct Case {
        const char* what;
        int stored; // 0: nothing stored yet
        std::vector<int> offered;
        int user;
        int current;
        int storedAfter;
    } cases[] = {
        {"first start on a German system", 0, {1033, 2052, 1031}, 1031, 1031, 1031},
        {"first start, language not offered", 0, {1033, 2052}, 1041, 1033, 1033},
        {"stored and offered", 2052, {1033, 2052}, 1031, 2052, 2052},
        {"stored but no longer offered", 1031, {1033, 2052}, 1031, 1033, 1033},
        {"nothing offered", 0, {}, 2052, 1033, 1033},
        {"offered id outside the box table", 0, {1033, 1043}, 1043, 1043, 1043},
    };
    for (const auto& c : cases) {
        TempFolder tmp;
        ScopedEnv config("XDG_CONFIG_HOME", tmp.Path());
        SetProductCaption("Korvanel Mouse Center");
        SettingsStore settings;
        // A stored value of 0 leaves the settings untouched, so the key does not exist yet, as on
        // a first start.
        if (c.stored) {
            settings.ReadLcid(); // creates the key
            settings.WriteLcid(c.stored);
        }
        EXPECT_EQ(ChooseStartupLanguage(c.offered, settings, c.user), c.current) << c.what;
        EXPECT_EQ(CurrentLanguage(), c.current) << c.what;
        EXPECT_EQ(settings.ReadLcid(), c.storedAfter) << c.what;
    }
    SetCurrentLanguage(1033);
}

// A file stands where the configuration folder should be, so the settings cannot be read. The
// choice then falls to 2052 when it is offered and to 1033 when it is not, ignoring the user's
// 1031.
TEST(StartupLanguage, UnreadableSettingsFallBackToChineseWhenOffered) {
    TempFolder tmp;
    tmp.Write("blocked", "a file where the configuration folder should be");
    ScopedEnv config("XDG_CONFIG_HOME", tmp.Path() + "blocked");
    SettingsStore settings;
    EXPECT_EQ(ChooseStartupLanguage({1033, 2052}, settings, 1031), 2052);
    EXPECT_EQ(ChooseStartupLanguage({1033}, settings, 1031), 1033);
    SetCurrentLanguage(1033);
}

// ChangeLanguage both switches the current language and writes it to the settings, so the next
// start picks it up.
TEST(StartupLanguage, LanguageBoxChangeStoresTheChoice) {
    TempFolder tmp;
    ScopedEnv config("XDG_CONFIG_HOME", tmp.Path());
    SettingsStore settings;
    settings.ReadLcid();
    ChangeLanguage(2052, settings);
    EXPECT_EQ(CurrentLanguage(), 2052);
    EXPECT_EQ(settings.ReadLcid(), 2052);
    SetCurrentLanguage(1033);
}
