/*
 * Tests reading the installation's config.xml: its default language, the offered languages and the
 * product caption. It also covers how missing, ill-formed, oversized and non-regular files are
 * reported, and that applying the file changes the process-wide language and caption.
 */
#include <gtest/gtest.h>

#include "shell/InstallationConfig.h"
#include "shell/Language.h"
#include "shell/Settings.h"
#include "tests/platform/TestFolders.h"
#include "xml/XmlDocument.h"

using namespace korvanel;
using korvanel::testing::TempFolder;

// The shipped file lists seventeen offered languages in this exact order; the test fails if an
// entry is added, removed or moved.
TEST(InstallationConfig, ShippedFileOffersItsLanguages) {
    InstallationConfig c = ReadInstallationConfig(KORVANEL_SOURCE_DIR "/data/config.xml");
    EXPECT_TRUE(c.loaded);
    EXPECT_EQ(c.defaultLanguage, 1033);
    EXPECT_EQ(c.offeredLanguages, (std::vector<int>{2052, 1028, 1025, 1031, 1033, 1034, 1036, 1040, 1041,
                                                    1042, 1045, 1049, 1054, 1055, 1058, 1066, 2070}));
    EXPECT_EQ(c.caption, "Korvanel Mouse Center");
}

// The cases show how outcomes are reached. A caption is taken when there is no language.info, or
// when it comes after language.info with other elements between. default_lan " 1031x" still gives
// 1031, and a lan value of "abc" becomes 0 but stays in the list. An empty caption, or one
// containing ".." or "/", leaves the caption unset, so the built-in one is used.
TEST(InstallationConfig, ReadsLanguagesAndCaptionInFileOrder) {
    struct Case {
        const char* what;
        const char* xml;
        bool loaded;
        std::optional<int> defaultLanguage;
        std::vector<int> offered;
        std::optional<std::string> caption;
    } cases[] = {
        {"no language.info still gives the caption",
         R"(<config><software caption="Mice"/></config>)",
         true,
         std::nullopt,
         {},
         "Mice"},
        {"software before language.info is not seen",
         R"(<config><software caption="Mice"/><language.info default_lan="2052"><lan value="2052"/></language.info></config>)",
         true,
         2052,
         {2052},
         std::nullopt},
        {"device between them does not matter",
         R"(<config><language.info default_lan=" 1031x"><lan value="1031"/><lan value="abc"/></language.info><device/><software caption="M"/></config>)",
         true,
         1031,
         {1031, 0},
         "M"},
        {"empty caption keeps the built-in one",
         R"(<config><software caption=""/></config>)",
         true,
         std::nullopt,
         {},
         std::nullopt},
        {"a caption that would name a folder elsewhere keeps the built-in one",
         R"(<config><software caption="../../x"/></config>)",
         true,
         std::nullopt,
         {},
         std::nullopt},
        {"a caption with a separator keeps the built-in one",
         R"(<config><software caption="Mice/Other"/></config>)",
         true,
         std::nullopt,
         {},
         std::nullopt},
        {"ill-formed",
         R"(<config><language.info default_lan="2052">)",
         false,
         std::nullopt,
         {},
         std::nullopt},
    };
    for (const auto& c : cases) {
        // Each case gets its own temporary folder, so no case can read a file left by the one
        // before.
        TempFolder tmp;
        InstallationConfig got = ReadInstallationConfig(tmp.Write("config.xml", c.xml));
        EXPECT_EQ(got.loaded, c.loaded) << c.what;
        EXPECT_EQ(got.defaultLanguage, c.defaultLanguage) << c.what;
        EXPECT_EQ(got.offeredLanguages, c.offered) << c.what;
        EXPECT_EQ(got.caption, c.caption) << c.what;
    }
    // A path that does not exist only gives loaded false, with nothing thrown.
    EXPECT_FALSE(ReadInstallationConfig("/nonexistent/config.xml").loaded);
}

// ApplyInstallationConfig puts the reason into problem and prints the path to standard error. The
// huge file is one byte past kMaxXmlFileBytes, so it is refused on size alone. /dev/zero is a
// device, not a regular file, and is refused before any read of its endless content.
TEST(InstallationConfig, AnUnreadableFileIsReportedWithItsReason) {
    TempFolder tmp;
    std::string huge = "<config/>";
    huge.resize(kMaxXmlFileBytes + 1, ' ');
    struct Case {
        std::string path;
        const char* reason;
    } cases[] = {
        {"/nonexistent/config.xml", "is missing"},
        {tmp.Write("ill.xml", "<config>"), "is not well-formed"},
        {tmp.Write("huge.xml", huge), "is too large"},
        {"/dev/zero", "is not a regular file"},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        const InstallationConfig got = ApplyInstallationConfig(c.path);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(got.loaded) << c.path;
        EXPECT_NE(got.problem.find(c.reason), std::string::npos) << got.problem;
        EXPECT_NE(said.find(c.path), std::string::npos) << said;
    }
}

// The caption and the current language are process-wide, so the test sets a known caption before
// applying the file and restores both afterwards for the tests that follow.
TEST(InstallationConfig, ApplyingSetsTheDefaultLanguageAndTheCaption) {
    TempFolder tmp;
    const std::string path = tmp.Write(
        "config.xml",
        R"(<config><language.info default_lan="2052"/><software caption="Test Caption"/></config>)");
    SetProductCaption("Korvanel Mouse Center");
    ApplyInstallationConfig(path);
    EXPECT_EQ(CurrentLanguage(), 2052);
    EXPECT_EQ(ProductCaption(), "Test Caption");
    SetProductCaption("Korvanel Mouse Center");
    SetCurrentLanguage(1033);
}
