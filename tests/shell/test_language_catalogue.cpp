// Every language of the language box ships a complete text file: the same
// text numbers as the English file, the same printf conversions in the same
// order (a translation that drops or swaps one would read the wrong argument
// when the text is formatted), and a file the program's reader takes whole.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/TextCodec.h"
#include "shell/InstallationConfig.h"
#include "shell/Language.h"

using namespace korvanel;

namespace {

const std::string kDataFolder = std::string(KORVANEL_SOURCE_DIR) + "/data/";

std::string FileOf(int lcid) {
    return kDataFolder + "language/" + std::to_string(lcid) + ".lan";
}

// The "LAN" section of a language file as number -> text, in file order of
// the numbers; empty when the file or the section is missing.
std::map<int, std::string> ReadTexts(int lcid) {
    std::map<int, std::string> texts;
    std::string bytes;
    if (!ReadFileBytes(FileOf(lcid), bytes))
        return texts;
    const IniFile ini = IniFile::Parse(DecodeTextFile(bytes));
    if (const IniFile::Section* lan = ini.FindSection("LAN"))
        for (const auto& e : lan->entries)
            texts[std::stoi(e.key)] = e.value;
    return texts;
}

// The printf conversions of a text in order ("%s", "%d", "%%", "%02d", ...).
std::vector<std::string> Conversions(const std::string& text) {
    static const std::regex conversion(R"(%[-+ #0]*[0-9]*(\.[0-9]+)?(hh|h|ll|l|z)?[diouxXcsfgeEp%])");
    std::vector<std::string> found;
    for (std::sregex_iterator m(text.begin(), text.end(), conversion), end; m != end; ++m)
        found.push_back(m->str());
    return found;
}

std::vector<int> TableIds() {
    std::vector<int> ids;
    for (const auto& choice : LanguageTable())
        ids.push_back(choice.lcid);
    return ids;
}

class LanguageCatalogue : public ::testing::Test {
protected:
    void SetUp() override {
        SetLanguageFolder(kDataFolder);
        ReloadLanguageTexts();
        english_ = ReadTexts(1033);
        ASSERT_GT(english_.size(), 200u);
    }
    void TearDown() override {
        SetLanguageFolder("");
        ReloadLanguageTexts();
    }
    std::map<int, std::string> english_;
};

TEST_F(LanguageCatalogue, EveryLanguageHoldsEveryEnglishTextWithItsConversions) {
    ASSERT_EQ(LanguageTable().size(), 17u);
    for (int lcid : TableIds()) {
        const std::map<int, std::string> texts = ReadTexts(lcid);
        ASSERT_FALSE(texts.empty()) << FileOf(lcid) << " is missing or has no LAN section";
        for (const auto& [id, english] : english_) {
            const auto it = texts.find(id);
            if (it == texts.end() || it->second.empty()) {
                ADD_FAILURE() << lcid << " lacks text " << id << " (\"" << english << "\")";
                continue;
            }
            EXPECT_EQ(Conversions(it->second), Conversions(english))
                << lcid << " text " << id << ": \"" << it->second << "\" against \"" << english << "\"";
        }
        // A number English does not have is a mistyped one: its text would
        // never show, and the intended number would be missing.
        for (const auto& [id, text] : texts)
            EXPECT_TRUE(english_.count(id)) << lcid << " has text " << id << " that English lacks: " << text;
    }
}

TEST_F(LanguageCatalogue, EveryFileLoadsWholeThroughTheReader) {
    for (int lcid : TableIds()) {
        std::string bytes;
        ASSERT_TRUE(ReadFileBytes(FileOf(lcid), bytes)) << lcid;
        // UTF-8 files must be valid UTF-8: the decoder would silently
        // replace a broken sequence.
        if (bytes.substr(0, 2) != "\xFF\xFE") {
            const std::string body = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? bytes.substr(3) : bytes;
            EXPECT_EQ(DecodeTextFile(bytes), body) << lcid << " is not valid UTF-8";
        }
        for (const auto& [id, text] : ReadTexts(lcid)) {
            // The reader cuts at 259 UTF-16 units; no shipped text may be cut.
            EXPECT_LE(Utf8ToUtf16(text).size(), 259u) << lcid << " text " << id;
            EXPECT_EQ(GetTextFor(lcid, id), text) << lcid << " text " << id;
        }
    }
}

TEST_F(LanguageCatalogue, ShippedConfigurationOffersTheSeventeenInBoxOrder) {
    const InstallationConfig config = ReadInstallationConfig(kDataFolder + "config.xml");
    ASSERT_TRUE(config.loaded);
    EXPECT_EQ(config.offeredLanguages, TableIds());
    EXPECT_EQ(LanguageBoxItems(config.offeredLanguages).size(), 17u);
}

TEST_F(LanguageCatalogue, ProfileWordIsOneThatDefaultNamesAreRecognisedBy) {
    // Default profile names are stored as "<text 61> <n>" and shown in a
    // later language by recognising the word, so a language's text 61 must
    // be its word of the recognised list. Polish has no word there; its
    // names stay as stored.
    const std::map<int, std::string> words = {
        {2052, "配置"},    {1028, "配置"},          {1025, "لتكوين"},        {1031, "Konfiguration"},
        {1033, "Profile"}, {1034, "Configuración"}, {1036, "Configuration"}, {1040, "Configurazione"},
        {1041, "構成"},    {1042, "설정"},          {1049, "Конфигурация"},  {1054, "การตั้งค่า"},
        {1055, "ayarlar"}, {1058, "Конфігурація"},  {1066, "Cấu hình"},      {2070, "Configuração"},
    };
    for (const auto& [lcid, word] : words)
        EXPECT_EQ(ReadTexts(lcid)[61], word) << lcid;
    // The macro names' words: a new macro is "<text 351> <n>" and a copy
    // ends in text 31; the key list recognises these per language.
    const struct {
        int lcid;
        const char* custom;
        const char* copy;
    } macroWords[] = {
        {1028, "自定義", "複製"},
        {1041, "カスタム", "複製"},
    };
    for (const auto& c : macroWords) {
        EXPECT_EQ(ReadTexts(c.lcid)[351], c.custom) << c.lcid;
        EXPECT_EQ(ReadTexts(c.lcid)[31], c.copy) << c.lcid;
    }
    EXPECT_EQ(ReadTexts(1049)[351].rfind("Пользоват", 0), 0u) << "Russian text 351";
    EXPECT_EQ(ReadTexts(1049)[31], "Копировать");
}

} // namespace
