// The shipped language files: every text number the program shows is present
// in every language, and the Chinese file matches its UTF-8 source.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/TextCodec.h"
#include "shell/Language.h"

using namespace korvanel;

namespace {

const std::string kLanguageFolder = std::string(KORVANEL_SOURCE_DIR) + "/data/language/";

// Every text number used by the windows, dialogs, menus, message boxes and
// composed texts, grouped by where it appears.
constexpr int kTextNumbers[] = {
    // frame, tray, common buttons, connection state, tabs
    1,
    2,
    3,
    5,
    6,
    7,
    11,
    12,
    15,
    16,
    17,
    20,
    22,
    23,
    25,
    26,
    27,
    30,
    31,
    32,
    36,
    38,
    39,
    50,
    51,
    52,
    56,
    57,
    61,
    71,
    72,
    73,
    74,
    75,
    76,
    85,
    86,
    // button page and its functions
    100,
    101,
    102,
    103,
    104,
    105,
    106,
    107,
    108,
    109,
    110,
    112,
    113,
    114,
    115,
    116,
    117,
    118,
    119,
    120,
    121,
    122,
    123,
    124,
    125,
    126,
    127,
    128,
    129,
    130,
    131,
    132,
    133,
    134,
    139,
    140,
    142,
    150,
    151,
    152,
    153,
    154,
    155,
    160,
    161,
    162,
    170,
    171,
    176,
    177,
    180,
    181,
    182,
    183,
    185,
    186,
    187,
    // performance page
    250,
    251,
    252,
    253,
    254,
    255,
    256,
    257,
    258,
    260,
    501,
    502,
    503,
    505,
    506,
    507,
    508,
    509,
    511,
    512,
    515,
    516,
    517,
    525,
    531,
    532,
    533,
    534,
    535,
    536,
    537,
    538, // no desktop mouse settings program found
    // lighting page
    265,
    266,
    267,
    268,
    269,
    270,
    271,
    272,
    275,
    276,
    278,
    279,
    280,
    281,
    282,
    283,
    284,
    285,
    // macro page, recording, menus
    350,
    351,
    352,
    353,
    355,
    357,
    358,
    359,
    360,
    361,
    362,
    363,
    364,
    365,
    366,
    367,
    368,
    385,
    386,
    387,
    388,
    389,
    390,
    391,
    392,
    393,
    394,
    395,
    397,
    398,
    400,
    401,
    402,
    403,
    404,
    410,
    411,
    415,
    416,
    417,
    // device information, updates, application settings, saving notice
    551,
    552,
    558,
    570,
    571,
    576,
    578,
    580,
    581,
    582,
    583,
    590,
    591,
    592,
    593,
    596,
    600,
    603,
    604,
    605,
    607,
    608,
    609,
    611,
    612,
    615,
    616,
    630,
};

IniFile ReadLanguage(const std::string& file) {
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(kLanguageFolder + file, bytes)) << file;
    return IniFile::Parse(DecodeTextFile(bytes));
}

} // namespace

TEST(LanguageFiles, EveryLanguageHasEveryText) {
    for (const char* file : {"1033.lan", "2052.lan", "1031.lan"}) {
        const IniFile ini = ReadLanguage(file);
        for (int id : kTextNumbers) {
            auto text = ini.Get("LAN", std::to_string(id));
            EXPECT_TRUE(text && !text->empty()) << file << " lacks text " << id;
        }
    }
}

TEST(LanguageFiles, ChineseFileIsUtf16AndMatchesItsSource) {
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(kLanguageFolder + "2052.lan", bytes));
    ASSERT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    const IniFile built = IniFile::Parse(DecodeTextFile(bytes));
    const IniFile source = ReadLanguage("2052.src");
    ASSERT_NE(source.FindSection("LAN"), nullptr);
    ASSERT_NE(built.FindSection("LAN"), nullptr);
    EXPECT_EQ(built.Serialize(), source.Serialize()) << "run data/language/make-2052.py";
}

TEST(LanguageFiles, WordsOfStoredNamesSurviveALanguageChange) {
    // Profile names are stored as "<text 61> <n>", new macros as
    // "<text 351> <n>", copies end in text 31; the names are recognised by
    // these exact words later and shown in the current language, so each
    // language's text must be its recognised word.
    struct Case {
        const char* file;
        int id;
        const char* word;
    } cases[] = {
        {"1033.lan", 61, "Profile"},       {"2052.lan", 61, "配置"}, {"1033.lan", 351, "Custom"},
        {"2052.lan", 351, "自定义"},       {"1033.lan", 31, "Copy"}, {"2052.lan", 31, "复制"},
        {"1031.lan", 61, "Konfiguration"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadLanguage(c.file).Get("LAN", std::to_string(c.id)), c.word) << c.file << " " << c.id;
}

TEST(LanguageFiles, ModelDescriptionsNameOnlyExistingTexts) {
    // Button names and default-function descriptions of the description
    // files are text numbers too.
    const std::regex numbered(R"re(\b(name|func_desc)="([0-9]+)")re");
    const IniFile english = ReadLanguage("1033.lan");
    const IniFile chinese = ReadLanguage("2052.lan");
    const IniFile german = ReadLanguage("1031.lan");
    size_t seen = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(KORVANEL_SOURCE_DIR) + "/data/device")) {
        std::string xml;
        ASSERT_TRUE(ReadFileBytes(entry.path().string(), xml));
        for (std::sregex_iterator m(xml.begin(), xml.end(), numbered), end; m != end; ++m, ++seen) {
            const std::string id = (*m)[2];
            EXPECT_TRUE(english.Get("LAN", id)) << entry.path().filename() << " uses text " << id;
            EXPECT_TRUE(chinese.Get("LAN", id)) << entry.path().filename() << " uses text " << id;
            EXPECT_TRUE(german.Get("LAN", id)) << entry.path().filename() << " uses text " << id;
        }
    }
    EXPECT_GT(seen, 0u);
}
