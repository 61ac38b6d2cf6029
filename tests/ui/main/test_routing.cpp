// The two dispatch tables, first as data and then through a live window:
// which notifications and messages reach a handler, and what the window's
// own handlers do.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "MainWindowFixture.h"
#include "ui/main/MainRouting.h"
#include "ui/main/TrayIcon.h"

namespace korvanel::test {
namespace {

using namespace DUI;

TEST(MainRoutingTable, ButtonsActOnActivationOnly) {
    // Every table row is reached by code 2 and by no other code, unless its
    // id is one of those that see every code.
    for (const ControlRoute& r : ControlRoutes()) {
        for (int id = r.first; id <= r.last; ++id) {
            EXPECT_TRUE(RouteNotification(id, NOTIFY_CLICK).has_value()) << id;
            if (PassesEveryCode(id))
                continue;
            for (int code : {NOTIFY_CHANGING, NOTIFY_HOVER, NOTIFY_RCLICK, NOTIFY_KILLFOCUS, NOTIFY_SETFOCUS})
                EXPECT_FALSE(RouteNotification(id, code).has_value()) << id << " code " << code;
        }
    }
}

TEST(MainRoutingTable, EveryCodeIdsAndUnknownIds) {
    struct Case {
        int id;
        int code;
        bool routed;
    };
    const Case cases[] = {
        {48, NOTIFY_HOVER, true},      // the tab strip decides itself
        {93, NOTIFY_SETFOCUS, true},   // capture box starts on focus
        {102, NOTIFY_KILLFOCUS, true}, // repeat value checked on focus loss
        {117, NOTIFY_CHANGING, true},  // DPI slider while dragged
        {156, NOTIFY_RCLICK, true},    // macro list context menu
        {166, NOTIFY_ITEM_MENU, true}, // macro item context menu
        {204, NOTIFY_CHANGING, true},
        {255, NOTIFY_CLICK, false}, // passes every code but has no handler here
        {261, NOTIFY_HOVER, false}, // activation only
        {268, NOTIFY_CLICK, false}, // activation only, no handler
        {42, NOTIFY_CLICK, false},  // not in the table
        {500, NOTIFY_CLICK, false},
        {94, NOTIFY_CLICK, true}, // toggles: routed, and do nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(RouteNotification(c.id, c.code).has_value(), c.routed) << c.id << " code " << c.code;
}

TEST(MainRoutingTable, FeatureHandlersSayWhatBringsThem) {
    EXPECT_EQ(RouteNotification(73, NOTIFY_CLICK)->owner, RouteOwner::Keys);
    EXPECT_EQ(RouteNotification(73, NOTIFY_CLICK)->comesWith, "key assignment");
    EXPECT_EQ(RouteNotification(118, NOTIFY_CLICK)->comesWith, "DPI stages");
    EXPECT_EQ(RouteNotification(172, NOTIFY_CLICK)->comesWith, "macro recording");
    EXPECT_EQ(RouteNotification(212, NOTIFY_CLICK)->owner, RouteOwner::Lighting);
    EXPECT_TRUE(RouteNotification(38, NOTIFY_CLICK)->comesWith.empty());
    EXPECT_EQ(RouteNotification(149, NOTIFY_CLICK)->owner, RouteOwner::Performance);
    EXPECT_TRUE(RouteNotification(149, NOTIFY_CLICK)->comesWith.empty());
}

TEST(MainRoutingTable, WindowMessages) {
    struct Case {
        UINT msg;
        WPARAM w;
        LPARAM l;
        MessageAction action;
    };
    const Case cases[] = {
        {kMsgExternalExit, 0, kExternalExitParam, MessageAction::Exit},
        {kMsgExternalExit, 0, 611, MessageAction::Ignore},
        {kMsgExternalExit, 610, 0, MessageAction::Ignore},
        {WM_COMMAND, kCmdExit, 0, MessageAction::Exit},
        {WM_COMMAND, kCmdAbout, 0, MessageAction::About},
        {WM_COMMAND, 101, 0, MessageAction::Default},
        {WM_DEVICECHANGE, DBT_DEVICEARRIVAL, DBT_DEVTYP_DEVICEINTERFACE, MessageAction::DeviceChange},
        {WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_DEVICEINTERFACE, MessageAction::DeviceChange},
        {WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 2, MessageAction::Ignore},
        {WM_DEVICECHANGE, 7, DBT_DEVTYP_DEVICEINTERFACE, MessageAction::Ignore},
        {kMsgTrayIcon, 109, 0x0201, MessageAction::Tray},
        {kMsgUpdateOffer, 1, 0, MessageAction::UpdateOffer},
        {kMsgDownloadProgress, 0, 50, MessageAction::Progress},
        {kMsgProfileChooser, 1, 2, MessageAction::ProfileChooser},
        {kMsgRecordListMenu, 3, 0, MessageAction::MacroMenu},
        {kMsgReapplyTexts, 0, 0, MessageAction::ReapplyTexts},
        {WM_USER + 5, 0, 0, MessageAction::Default},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RouteWindowMessage(c.msg, c.w, c.l), c.action) << c.msg << " " << c.w << " " << c.l;
}

// ------------------------------------------------------- live window

TEST_F(MainWindowTest, HoverOnButtonsDoesNothing) {
    Open();
    for (int id : {38, 40, 41, 46, 276, 277}) {
        EXPECT_EQ(win_->OnMessage(id, NOTIFY_HOVER, 0, 0), 0) << id;
    }
    EXPECT_TRUE(win_->GetSafeHwnd() != nullptr);
    EXPECT_FALSE(Shown(56));
    EXPECT_TRUE(shell_.boxes.empty());
}

TEST_F(MainWindowTest, ExternalExitNeedsItsParameter) {
    Open();
    EXPECT_EQ(win_->OnWindowMessage(kMsgExternalExit, 0, 611), 0);
    EXPECT_NE(win_->GetSafeHwnd(), nullptr);
    EXPECT_FALSE(win_->ExitRequested());

    // Delivered as other programs do: posted through the message facility.
    ASSERT_TRUE(win_->PostWindowMessage(kMsgExternalExit, 0, kExternalExitParam));
    ASSERT_TRUE(uitest::WaitFor([&] { return win_->GetSafeHwnd() == nullptr; }));
    EXPECT_TRUE(win_->ExitRequested());
}

TEST_F(MainWindowTest, MenuCommandsExitAndAbout) {
    Open();
    win_->OnWindowMessage(WM_COMMAND, kCmdAbout, 0);
    EXPECT_EQ(shell_.abouts, 1);
    EXPECT_NE(win_->GetSafeHwnd(), nullptr);
    win_->OnWindowMessage(WM_COMMAND, kCmdExit, 0);
    EXPECT_EQ(win_->GetSafeHwnd(), nullptr);
    EXPECT_TRUE(win_->ExitRequested());
}

TEST_F(MainWindowTest, CloseButtonFollowsTheCloseBehaviour) {
    AppSettings().WriteInt(kValueExitMode, 1);
    // With a tray icon the desktop shows, closing hides to it.
    auto env = Env(false);
    env.trayIcon = true;
    env.trayAvailable = [] { return true; };
    win_ = std::make_unique<DeviceMainDlg>(env, &shell_);
    ASSERT_TRUE(win_->Open(true));
    uitest::Pump();
    win_->OnMessage(38, NOTIFY_CLICK, 0, 0);
    uitest::Pump();
    EXPECT_NE(win_->GetSafeHwnd(), nullptr);
    EXPECT_FALSE(win_->IsWindowVisible());

    // Brought forward again, as the tray or a second copy does.
    win_->BringForward();
    ASSERT_TRUE(uitest::WaitFor([&] { return win_->IsWindowVisible(); }));

    AppSettings().WriteInt(kValueExitMode, 0);
    win_->OnMessage(38, NOTIFY_CLICK, 0, 0);
    EXPECT_EQ(win_->GetSafeHwnd(), nullptr);
    EXPECT_TRUE(win_->ExitRequested());
}

TEST_F(MainWindowTest, LinksOpenTheCatalogueAddresses) {
    Open();
    for (int id : {37, 289, 290, 291})
        EXPECT_EQ(win_->OnMessage(id, NOTIFY_CLICK, 0, 0), 1);
    EXPECT_EQ(shell_.urls, (std::vector<std::string>{"https://korvanel.example/", "https://korvanel.example/",
                                                     "https://korvanel.example/feedback",
                                                     "https://korvanel.example/support/faq"}));
}

TEST_F(MainWindowTest, MaximiseSwapsTheButtonImage) {
    Open();
    EXPECT_EQ(Ctl(41)->GetSkin(), "sysbtn_maximize.png");
    win_->OnMessage(41, NOTIFY_CLICK, 0, 0);
    uitest::Pump();
    EXPECT_TRUE(win_->IsMaximized());
    EXPECT_EQ(Ctl(41)->GetSkin(), "sysbtn_restore.png");
    win_->OnMessage(41, NOTIFY_CLICK, 0, 0);
    uitest::Pump();
    EXPECT_FALSE(win_->IsMaximized());
    EXPECT_EQ(Ctl(41)->GetSkin(), "sysbtn_maximize.png");
}

TEST_F(MainWindowTest, NoModelAnswersWithMessageBoxes) {
    Open();
    Discover(); // nothing plugged
    win_->OnMessage(45, NOTIFY_CLICK, 0, 0);
    win_->OnMessage(46, NOTIFY_CLICK, 0, 0);
    ASSERT_EQ(shell_.boxes.size(), 2u);
    for (const Box& b : shell_.boxes) {
        EXPECT_EQ(b.title, GetText(576));
        EXPECT_EQ(b.message, GetText(57));
    }
    win_->OnMessage(249, NOTIFY_CLICK, 0, 0);
    EXPECT_EQ(shell_.boxes.back().title, GetText(552));
    // Without a model there is no firmware address either.
    win_->OnMessage(248, NOTIFY_CLICK, 0, 0);
    EXPECT_EQ(shell_.boxes.back().title, GetText(551));
    EXPECT_EQ(shell_.boxes.back().message, GetText(580));
}

TEST_F(MainWindowTest, FactoryResetAsksAndQueuesTask20) {
    ASSERT_TRUE(bus_.Plug(3, sim::Connection::Wired));
    Open();
    Discover();
    while (win_->Queue().TryPop()) {
    }
    shell_.answer = 2; // the second button: no
    win_->OnMessage(46, NOTIFY_CLICK, 0, 0);
    ASSERT_EQ(shell_.boxes.size(), 1u);
    EXPECT_EQ(shell_.boxes[0].title, GetText(570));
    EXPECT_EQ(shell_.boxes[0].mode, 4);
    EXPECT_TRUE(win_->Queue().Empty());

    int forgotten = 0;
    win_->SetConfigurationReadReset([&] { ++forgotten; });
    shell_.answer = 1;
    // Each of the three buttons queues the reset (taken before the next
    // click: a code waiting last is not queued twice).
    for (int id : {46, 250, 277}) {
        win_->OnMessage(id, NOTIFY_CLICK, 0, 0);
        ASSERT_EQ(win_->Queue().Size(), 1u) << id;
        EXPECT_EQ(*win_->Queue().TryPop(), kTaskFactoryReset) << id;
    }
    EXPECT_EQ(forgotten, 3);
}

TEST_F(MainWindowTest, UpdateButtonsQueueTheirTasks) {
    Open();
    while (win_->Queue().TryPop()) {
    }
    win_->OnMessage(276, NOTIFY_CLICK, 0, 0);
    EXPECT_EQ(win_->Queue().TryPop(), std::optional<int>(kTaskCheckAppUpdate));
}

TEST_F(MainWindowTest, DesktopMouseSettings) {
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    Open();

    // No settings program anywhere: the user is told.
    setenv("PATH", bin.path().toUtf8().constData(), 1);
    win_->OnMessage(149, NOTIFY_CLICK, 0, 0);
    ASSERT_EQ(shell_.boxes.size(), 1u);
    EXPECT_EQ(shell_.boxes[0].title, GetText(535));
    EXPECT_FALSE(shell_.boxes[0].message.empty());
    EXPECT_TRUE(shell_.programs.empty());

    // One installed: it starts with its arguments.
    QFile fake(QDir(bin.path()).filePath("systemsettings"));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("#!/bin/sh\n");
    fake.close();
    fake.setPermissions(QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
    win_->OnMessage(149, NOTIFY_CLICK, 0, 0);
    setenv("PATH", path.c_str(), 1);
    ASSERT_EQ(shell_.programs.size(), 1u);
    EXPECT_EQ(shell_.programs[0], fake.fileName().toStdString() + " kcm_mouse");
    EXPECT_EQ(shell_.boxes.size(), 1u);
}

TEST_F(MainWindowTest, LanguageBoxRefreshesEveryText) {
    Open();
    auto* box = dynamic_cast<MComboBox*>(Ctl(279, MComboBox::kClassName));
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->GetCount(), 3); // the offered languages in the box's order
    EXPECT_EQ(box->GetItemData(0), 2052);
    EXPECT_EQ(box->GetItemData(box->GetCurSel()), 1033);
    const std::string englishTitle = Ctl(35)->GetTitle();
    EXPECT_EQ(Ctl(45)->GetTitle(), GetText(61));
    win_->SetProfileButtonText("Gaming");

    box->SetCurSel(box->FindItemData(1031));
    win_->OnMessage(279, NOTIFY_CLICK, 0, 0);
    EXPECT_EQ(CurrentLanguage(), 1031);
    EXPECT_EQ(AppSettings().ReadLcid(), 1031);
    EXPECT_EQ(Ctl(35)->GetTitle(), GetTextFor(1031, 1));
    EXPECT_EQ(Ctl(64, MText::kClassName)->GetTitle(), GetTextFor(1031, 100));
    EXPECT_EQ(Frame().Tabs()->GetItemText(1), GetTextFor(1031, 72));
    EXPECT_EQ(Ctl(36)->GetTitle(), GetTextFor(1031, 17) + ": v1.0.0");
    EXPECT_EQ(Ctl(38)->GetToolTip(), GetTextFor(1031, 5));
    EXPECT_EQ(Ctl(45)->GetTitle(), "Gaming"); // a shown profile name is kept

    // Message 2022 re-applies the texts of the current language.
    SetCurrentLanguage(1033);
    win_->OnWindowMessage(kMsgReapplyTexts, 0, 0);
    EXPECT_EQ(Ctl(35)->GetTitle(), englishTitle);
    ChangeLanguage(1033, AppSettings());
}

TEST_F(MainWindowTest, DeviceListPreviousAndNextClearTheSelection) {
    ASSERT_TRUE(bus_.Plug(3, sim::Connection::Wired));
    Open();
    Discover();
    ASSERT_GE(Frame().DeviceList()->GetSelectIndex(), 0);
    win_->OnMessage(61, NOTIFY_CLICK, 0, 0);
    EXPECT_EQ(Frame().DeviceList()->GetSelectIndex(), -1);
    // They also page through the cards that do not fit.
    EXPECT_EQ(Frame().DeviceList()->GetFirstVisible(), 1);
    win_->OnMessage(60, NOTIFY_CLICK, 0, 0);
    win_->OnMessage(60, NOTIFY_CLICK, 0, 0);
    EXPECT_EQ(Frame().DeviceList()->GetFirstVisible(), 0);
}

} // namespace
} // namespace korvanel::test

namespace korvanel::test {
namespace {

TEST_F(MainWindowTest, HiddenStartComesForwardFromTheTray) {
    win_ = std::make_unique<DeviceMainDlg>(Env(false), &shell_);
    ASSERT_TRUE(win_->Open(false));
    uitest::Pump();
    EXPECT_FALSE(win_->IsWindowVisible());
    // A right click on the icon does not bring the window.
    ASSERT_TRUE(win_->PostWindowMessage(kMsgTrayIcon, kTrayIconId, kTrayRightUp));
    uitest::Pump();
    EXPECT_FALSE(win_->IsWindowVisible());
    ASSERT_TRUE(win_->PostWindowMessage(kMsgTrayIcon, kTrayIconId, kTrayLeftDoubleClick));
    EXPECT_TRUE(uitest::WaitFor([&] { return win_->IsWindowVisible(); }));
}

} // namespace
} // namespace korvanel::test
