// The program in the languages whose scripts differ most from Latin: Arabic
// (joined, right to left), Thai (stacked marks, no spaces between words),
// Japanese and Russian. Each run starts korvanel with the stored language
// against a virtual mouse, checks the window shows that language's texts,
// and leaves the home and performance pages in build/screens/ for a look at
// glyphs and text that does not fit.
#ifdef KORVANEL_HAVE_PROGRAM

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGlyphRun>
#include <QImage>
#include <QTextLayout>

#include <string>

#include "AppTest.h"
#include "ProgramSession.h"
#include "shell/Language.h"
#include "shell/Settings.h"
#include "ui/main/Automation.h"
#include "ui/skin/Manager.h"

namespace korvanel {
namespace {

using apptest::Session;

constexpr int kWaitMs = 8000;

class LanguageScreensTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        SetLanguageFolder(std::string(KORVANEL_BIN_DIR) + "/");
        QDir().mkpath(session_.Path("auto"));
        QDir().mkpath(KORVANEL_SCREENS_OUT);
        session_.StoreSetting(kValueLcid, std::to_string(GetParam()));
        ASSERT_TRUE(session_.ServeVirtualMice("wired"));
        session_.SetEnv("KORVANEL_AUTOMATION", session_.Path("auto"));
        program_ = session_.Start({});
        ASSERT_NE(program_, nullptr);
        ASSERT_TRUE(session_.WaitListening());
    }
    void TearDown() override {
        if (program_ && program_->state() != QProcess::NotRunning) {
            session_.Run({"--send", "1691", "0", "610"});
            program_->waitForFinished(5000);
        }
        SetLanguageFolder("");
    }

    // Waits until the state file shows `key` as `value`; the value last seen.
    std::string WaitForState(const std::string& key, const std::string& value) {
        std::string seen;
        uitest::WaitFor(
            [&] {
                seen = ParseDriverState(ReadTextFile(session_.Path("auto/state.txt").toStdString()))[key];
                return seen == value;
            },
            kWaitMs);
        return seen;
    }
    int Send(int message, int id, int param) {
        return session_.Run(
            {"--send", QString::number(message), QString::number(id), QString::number(param)});
    }
    // Saves the window as <build>/screens/<name>.png and gives the image.
    QImage Screenshot(const std::string& name) {
        const int n = ++shots_;
        EXPECT_EQ(session_.Run({"--send", QString::number(kAutomationShot), QString::number(n)}), 0);
        EXPECT_EQ(WaitForState("shot", std::to_string(n)), std::to_string(n)) << name;
        const QString target =
            QStringLiteral(KORVANEL_SCREENS_OUT "/") + QString::fromStdString(name) + ".png";
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(session_.Path("auto/shot-%1.png").arg(n), target)) << name;
        return QImage(target);
    }

    Session session_;
    QProcess* program_ = nullptr;
    int shots_ = 0;
};

TEST_P(LanguageScreensTest, HomeAndPerformancePagesSpeakTheStoredLanguage) {
    const int lcid = GetParam();
    const std::string wired = GetTextFor(lcid, 51);
    ASSERT_FALSE(wired.empty());
    ASSERT_NE(wired, GetTextFor(1033, 51)) << "the connection state must be translated";

    // The stored language is taken at start-up: the connection state and the
    // window title are that language's texts.
    EXPECT_EQ(WaitForState("state_text_id", "51"), "51") << "no connected mouse";
    EXPECT_EQ(WaitForState("state_text", wired), wired);
    EXPECT_EQ(WaitForState("title", GetTextFor(lcid, 1)), GetTextFor(lcid, 1));

    // A connected mouse opens on its key page; the performance page first,
    // then home (the device pages' tabs are hidden there).
    const std::string prefix = "language-" + std::to_string(lcid) + "-";
    EXPECT_EQ(WaitForState("page", "2"), "2");
    ASSERT_EQ(Send(int(kAutomationClick), 48, 2), 0);
    ASSERT_EQ(WaitForState("page", "3"), "3") << "the performance page did not open";
    const QImage performance = Screenshot(prefix + "performance");
    EXPECT_GE(performance.width(), 900);
    ASSERT_EQ(Send(int(kAutomationClick), 48, 0), 0);
    ASSERT_EQ(WaitForState("page", "1"), "1");
    const QImage home = Screenshot(prefix + "home");
    EXPECT_EQ(home.size(), performance.size());
    EXPECT_NE(performance, home);
}

// How many characters of `text` come out as the missing-glyph box: no face
// of the font's families nor of the system's fallback for the script has
// them.
int MissingGlyphs(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int missing = 0;
    for (const QGlyphRun& run : layout.glyphRuns())
        for (quint32 glyph : run.glyphIndexes())
            missing += glyph == 0 ? 1 : 0;
    return missing;
}

TEST(LanguageFonts, EveryTextOfEveryLanguageHasItsGlyphs) {
    // The installed fonts (the package's font dependencies) must draw every
    // script of the language box, in the working font the controls use and
    // in the title's CJK face.
    uitest::App();
    SetLanguageFolder(std::string(KORVANEL_BIN_DIR) + "/");
    const QFont fonts[] = {DUI::Manager::MakeFont("", 14, false, false),
                           DUI::Manager::MakeFont("黑体", 18, true, false)};
    for (const auto& choice : LanguageTable()) {
        int texts = 0;
        for (int id = 1; id < 1000; ++id) {
            const std::string text = GetTextFor(choice.lcid, id);
            if (text.empty())
                continue;
            ++texts;
            for (const QFont& font : fonts)
                EXPECT_EQ(MissingGlyphs(QString::fromStdString(text), font), 0)
                    << choice.lcid << " text " << id << " in " << font.families().join(',').toStdString()
                    << ": " << text;
        }
        EXPECT_GT(texts, 200) << choice.lcid;
        // The language box shows every language by its own name.
        EXPECT_EQ(
            MissingGlyphs(QString::fromUtf8(choice.name.data(), qsizetype(choice.name.size())), fonts[0]), 0)
            << choice.name;
    }
    SetLanguageFolder("");
}

INSTANTIATE_TEST_SUITE_P(Scripts, LanguageScreensTest, ::testing::Values(1025, 1054, 1041, 1049),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Lcid" + std::to_string(info.param);
                         });

} // namespace
} // namespace korvanel

#endif
