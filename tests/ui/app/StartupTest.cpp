// The drawing-scale decision and the status-area icon's messages.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "../UiTest.h"
#include "shell/Language.h"
#include "ui/main/StartupDpi.h"
#include "ui/main/TrayIcon.h"

namespace korvanel {
namespace {

TEST(ScaleDecisionTest, EffectiveDpiToScale) {
    const std::pair<int, int> cases[] = {{0, 100},   {72, 100},  {96, 100},  {97, 100},  {120, 125},
                                         {121, 100}, {144, 144}, {168, 168}, {192, 192}, {240, 100}};
    for (auto [dpi, scale] : cases)
        EXPECT_EQ(MonitorScaleFromDpi(dpi), scale) << dpi;
}

TEST(ScaleDecisionTest, SmallOrCrowdedScreensDrawUnscaled) {
    struct Case {
        int width, height, dpi;
        bool unscaled;
    };
    const Case cases[] = {
        {1920, 1080, 144, true},  // full HD at 150 %: the scaled window would not fit
        {1920, 1080, 120, false}, // at 125 % it does
        {1920, 1080, 96, false},  {1600, 900, 144, false}, // only full HD looks at the scale
        {1600, 900, 96, false},   {1366, 768, 96, true},   // narrower than 1400: always
        {1400, 799, 96, true},                             // lower than 800: always
        {1400, 800, 96, false},   {2560, 1440, 192, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "@" + std::to_string(c.dpi));
        EXPECT_EQ(WantsUnscaledDrawing(PrimaryScreen{true, c.width, c.height, c.dpi, 1.0}), c.unscaled);
    }
    // No screen at all: scale 100, and nothing to decide.
    EXPECT_FALSE(WantsUnscaledDrawing(PrimaryScreen{}));
}

TEST(ScaleDecisionTest, PrimaryScreenIsReadInDevicePixels) {
    uitest::App();
    const PrimaryScreen screen = QueryPrimaryScreen();
    ASSERT_TRUE(screen.present);
    EXPECT_GT(screen.width, 0);
    EXPECT_GT(screen.height, 0);
    EXPECT_GE(screen.dpi, 72);
}

class TrayIconTest : public ::testing::Test {
protected:
    void SetUp() override {
        uitest::App();
        ASSERT_TRUE(window_.Open(300, 200, false));
    }
    // The menu's items, separators left out.
    static std::vector<QAction*> Items(const TrayIcon& tray) {
        std::vector<QAction*> items;
        for (QAction* a : tray.Menu()->actions())
            if (!a->isSeparator())
                items.push_back(a);
        return items;
    }
    uitest::RecordingDlg window_;
};

TEST_F(TrayIconTest, ClicksAndTheMenuReachTheWindowAsMessages) {
    TrayIcon tray(window_.GetSafeHwnd());
    tray.Activate(QSystemTrayIcon::Trigger);
    tray.Activate(QSystemTrayIcon::DoubleClick);
    tray.Activate(QSystemTrayIcon::Context);
    tray.Activate(QSystemTrayIcon::MiddleClick); // not one the window knows
    uitest::WaitFor([&] { return window_.messages.size() >= 3; });
    uitest::Pump();
    using M = std::tuple<DUI::UINT, DUI::WPARAM, DUI::LPARAM>;
    const std::vector<M> want = {M{1690, 109, 0x201}, M{1690, 109, 0x203}, M{1690, 109, 0x205}};
    EXPECT_EQ(window_.messages, want);
}

TEST_F(TrayIconTest, ExitItemPostsCommand100) {
    // The recording dialog keeps only private messages; look at the command
    // through a dialog of our own.
    struct CommandDlg : uitest::RecordingDlg {
        std::vector<DUI::WPARAM> commands;
        DUI::LRESULT OnWindowMessage(DUI::UINT msg, DUI::WPARAM w, DUI::LPARAM l) override {
            if (msg == DUI::WM_COMMAND)
                commands.push_back(w);
            return RecordingDlg::OnWindowMessage(msg, w, l);
        }
    } dlg;
    ASSERT_TRUE(dlg.Open(300, 200, false));
    TrayIcon tray(dlg.GetSafeHwnd());
    ASSERT_NE(tray.Menu(), nullptr);
    // Without a mouse the menu holds "Open" and "Exit".
    const auto items = Items(tray);
    ASSERT_EQ(items.size(), 2u);
    items.back()->trigger();
    uitest::WaitFor([&] { return !dlg.commands.empty(); });
    EXPECT_EQ(dlg.commands, std::vector<DUI::WPARAM>{100});
    // "Open" brings the window forward as a click on the icon does.
    items.front()->trigger();
    uitest::WaitFor([&] { return !dlg.messages.empty(); });
    using M = std::tuple<DUI::UINT, DUI::WPARAM, DUI::LPARAM>;
    EXPECT_EQ(dlg.messages, (std::vector<M>{M{1690, 109, 0x201}}));
}

TEST_F(TrayIconTest, ShownUntilRemovedAndTheTipFitsItsField) {
    TrayIcon tray(window_.GetSafeHwnd());
    EXPECT_FALSE(tray.IsShown());
    // 126 letters and a character outside the basic plane: cutting at 127
    // units would split it, so it goes as a whole.
    const std::string tip = std::string(126, 'K') + "\xF0\x9F\x96\xB1";
    EXPECT_TRUE(tray.Add(tip, nullptr));
    EXPECT_TRUE(tray.IsShown());
    EXPECT_EQ(tray.Tip(), std::string(126, 'K'));
    EXPECT_TRUE(tray.Add(
        "Korvanel Mouse Center",
        DUI::MRender::LoadIconFromFile(std::string(KORVANEL_BIN_DIR) + "/skins/default/Korvanel.ico")));
    EXPECT_EQ(tray.Tip(), "Korvanel Mouse Center");
    tray.Remove();
    EXPECT_FALSE(tray.IsShown());
    tray.Remove(); // twice is harmless
}

TEST_F(TrayIconTest, ExitItemSpeaksTheCurrentLanguage) {
    SetLanguageFolder(std::string(KORVANEL_BIN_DIR) + "/");
    SetCurrentLanguage(1033);
    TrayIcon tray(window_.GetSafeHwnd());
    const std::string english = GetText(12);
    ASSERT_FALSE(english.empty());
    EXPECT_EQ(Items(tray).back()->text().toStdString(), english);
    SetCurrentLanguage(1031);
    // The items are made again, in the current language, each time the
    // menu opens.
    emit tray.Menu()->aboutToShow();
    EXPECT_EQ(Items(tray).back()->text().toStdString(), GetText(12));
    EXPECT_NE(Items(tray).back()->text().toStdString(), english);
    EXPECT_EQ(Items(tray).front()->text().toStdString(), GetText(903));
    SetCurrentLanguage(1033);
}

} // namespace
} // namespace korvanel
