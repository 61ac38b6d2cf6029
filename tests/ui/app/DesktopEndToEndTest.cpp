// The program as a desktop user meets it: the language switched while it
// runs leaves no English text behind, the window fits a small screen and
// fills a large one, and the pages are pictured at both sizes.
#ifdef KORVANEL_HAVE_PROGRAM

#include <gtest/gtest.h>

#include <QImage>

#include <map>
#include <set>
#include <string>

#include "AppTest.h"
#include "DriverTest.h"
#include "shell/Language.h"
#include "ui/main/Automation.h"

namespace korvanel {
namespace {

using State = apptest::DriverState;

class DesktopEndToEndTest : public apptest::DriverTest {
protected:
    void SetUp() override { SetLanguageFolder(std::string(KORVANEL_BIN_DIR) + "/"); }
    void TearDown() override {
        DriverTest::TearDown();
        SetLanguageFolder("");
    }
    void StartConnected() {
        StartWith("wired");
        const State s = WaitFor({{"model_present", "1"}, {"state_text_id", "51"}});
        ASSERT_EQ(s.at("model_present"), "1");
    }
    // Every control's title, by state key.
    static std::map<std::string, std::string> Titles(const State& state) {
        std::map<std::string, std::string> titles;
        for (const auto& [key, value] : state)
            if (key.rfind("ctl.", 0) == 0)
                titles[key] = ControlOf(state, key).title;
        return titles;
    }
    QImage Shot(const std::string& name) {
        Screenshot(name);
        return QImage(QStringLiteral(KORVANEL_SCREENS_OUT "/") + QString::fromStdString(name) + ".png");
    }
};

TEST_F(DesktopEndToEndTest, LanguageSwitchLeavesNoTextOfTheOldLanguage) {
    StartConnected();
    Click(48, 2, "3"); // the performance page
    const auto english = Titles(Read());
    // The English texts whose Chinese differs: none of them may stay.
    std::map<std::string, int> englishTexts;
    for (int n = 1; n < 1000; ++n) {
        const std::string en = GetTextFor(1033, n);
        if (!en.empty() && en != GetTextFor(2052, n))
            englishTexts.emplace(en, n);
    }
    std::set<std::string> shownInEnglish;
    for (const auto& [key, title] : english)
        if (englishTexts.count(title))
            shownInEnglish.insert(key);
    ASSERT_GT(shownInEnglish.size(), 50u) << "the English window shows too few language texts";
    const std::string profileBefore = ControlNow(45).title;

    // The language box on the settings page: 简体中文 is its first item.
    Click(40, 0, "settings");
    Press(279, 0);
    ASSERT_TRUE(WaitForTitle(35, GetTextFor(2052, 1))) << ControlNow(35).title;
    // The profile name comes back from the worker in the new language.
    EXPECT_TRUE(uitest::WaitFor([&] { return ControlNow(45).title != profileBefore; }, kWaitMs))
        << profileBefore;
    // The pages follow one after the other as the worker hands them their
    // texts: wait for the last one before looking.
    auto chinese = Titles(Read());
    uitest::WaitFor(
        [&] {
            chinese = Titles(Read());
            for (const auto& [key, title] : chinese)
                if (englishTexts.count(title))
                    return false;
            return true;
        },
        kWaitMs);
    for (const auto& key : shownInEnglish) {
        const auto it = chinese.find(key);
        ASSERT_NE(it, chinese.end()) << key;
        EXPECT_NE(it->second, english.at(key))
            << key << " still shows text " << englishTexts[english.at(key)];
    }
    // No control shows any English text of the language file at all.
    for (const auto& [key, title] : chinese)
        EXPECT_EQ(englishTexts.count(title), 0u) << key << ": " << title;
    Screenshot("desktop-language-2052");
}

TEST_F(DesktopEndToEndTest, WindowFitsASmallScreenAndFillsALargeOne) {
    session_.UseScreen(1366, 768);
    StartConnected();
    // Home and performance page on a 1366 x 768 screen: the window opens on
    // the screen, whole.
    // (The device pages first: their tab strip is hidden on the home page.)
    Click(48, 2, "3");
    Shot("desktop-1366x768-performance");
    Click(48, 0, "1");
    const QImage home = Shot("desktop-1366x768-home");
    EXPECT_LE(home.width(), 1366);
    EXPECT_LE(home.height(), 768);
    EXPECT_GE(home.height(), 606);
    StopProgram();

    // Maximised on a 1920 x 1080 screen: the whole window scales.
    session_.UseScreen(1920, 1080);
    StartProgram();
    ASSERT_EQ(WaitFor({{"model_present", "1"}})["model_present"], "1");
    Press(41); // maximise
    Click(48, 2, "3");
    EXPECT_TRUE(uitest::WaitFor(
        [&] { return Shot("desktop-1920x1080-maximised-performance").width() == 1920; }, kWaitMs));
    Click(48, 0, "1");
    Shot("desktop-1920x1080-maximised-home");
}

} // namespace
} // namespace korvanel

#endif
