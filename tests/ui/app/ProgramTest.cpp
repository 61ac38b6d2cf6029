// The korvanel program as the desktop sees it: started as a process of its
// own, a second copy, outside messages through --send; and the main window's
// close button and login-start box with the settings they write.
#ifdef KORVANEL_HAVE_PROGRAM

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <string>

#include "../UiTest.h"
#include "AppTest.h"
#include "ProgramSession.h"
#include "shell/AppOptions.h"
#include "shell/Settings.h"
#include "ui/main/DeviceMainDlg.h"
#include "ui/main/SingleInstance.h"
#include "ui/skin/Controls.h"

namespace korvanel {
namespace {

using apptest::kProgram;
using apptest::Session;

// Reads and consumes the standard error gathered so far; a marker read here is gone for a later
// WaitPainted.
bool Painted(QProcess* p) {
    return p->readAllStandardError().contains("first paint after");
}

// Collects standard error in 50 ms steps, because the marker may arrive split across reads. It
// gives false on timeout or once the process has ended without the marker.
bool WaitPainted(QProcess* p, int ms) {
    QElapsedTimer t;
    t.start();
    QByteArray seen;
    while (t.elapsed() < ms) {
        p->waitForReadyRead(50);
        seen += p->readAllStandardError();
        if (seen.contains("first paint after"))
            return true;
        // Checked after reading, so a marker written just before the process ended still counts.
        if (p->state() == QProcess::NotRunning)
            return false;
    }
    return false;
}

// Each test gets a fresh Session, whose destructor kills any copy still running.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override { uitest::App(); }
    Session session_;
};

TEST_F(ProgramTest, SecondCopyBringsTheHiddenFirstForwardAndEndsWithZero) {
    QProcess* first = session_.Start({"-hide"});
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(session_.WaitListening());
    // The pause and event pass give a hidden copy time to paint if it wrongly would; Painted then
    // finds no marker.
    QThread::msleep(300);
    QCoreApplication::processEvents();
    first->waitForReadyRead(50);
    EXPECT_FALSE(Painted(first)) << "a hidden start shows nothing";

    // The second copy hands over to the listening first copy and ends with 0.
    EXPECT_EQ(session_.Run({}), 0);
    EXPECT_TRUE(WaitPainted(first, 8000)) << "the first copy was not shown";
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(ProgramTest, TwoCopiesStartedTogetherLeaveOneShownCopy) {
    // The second may find the lock taken before the first listens.
    QProcess* a = session_.Start({"-hide"});
    QProcess* b = session_.Start({});
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(uitest::WaitFor(
        [&] { return a->state() == QProcess::NotRunning || b->state() == QProcess::NotRunning; }, 8000));
    // If both have ended, a counts as ended, and the running check on b fails.
    QProcess* ended = a->state() == QProcess::NotRunning ? a : b;
    QProcess* running = ended == a ? b : a;
    EXPECT_EQ(ended->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(ended->exitCode(), 0);
    EXPECT_EQ(running->state(), QProcess::Running);
    EXPECT_TRUE(WaitPainted(running, 8000)) << "the copy left running is not shown";
}

// Each case has its own Session, so copies named by different captions never share a run folder.
// The socket name comes from the caption through SocketFor.
TEST(ProgramConfigTest, TheCaptionOfConfigXmlNamesTheCopyAndABrokenFileKeepsTheDefault) {
    uitest::App();
    struct Case {
        const char* config;
        const char* caption;
    };
    const Case cases[] = {
        {"<config><software caption=\"Other Center\"/></config>", "Other Center"},
        // No language list: the caption is still read.
        {"<config><device/><software caption=\"Third Center\" version=\"1.0.0\"/></config>", "Third Center"},
        {"<config><software caption=\"Broken", "Korvanel Mouse Center"},
        {"", "Korvanel Mouse Center"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        // A fresh session per case, so a socket left by the previous case cannot satisfy the wait.
        Session session;
        session.UseConfig(c.config);
        QProcess* copy = session.Start({});
        ASSERT_NE(copy, nullptr);
        const QString socket = QString::fromStdString(session.SocketFor(c.caption));
        ASSERT_TRUE(uitest::WaitFor([&] { return QFile::exists(socket); }, 8000));
        EXPECT_TRUE(WaitPainted(copy, 8000));
        // A copy of another product runs beside it.
        if (std::string(c.caption) != "Korvanel Mouse Center") {
            // No socket appears under the default caption, so the copy listens only under its own.
            EXPECT_FALSE(QFile::exists(QString::fromStdString(session.SocketPath())));
        }
        // The --send copy reads the same config.xml, so it finds the running copy by the same
        // caption.
        EXPECT_EQ(session.Run({"--send", "1691", "0", "610"}), 0);
        EXPECT_TRUE(copy->waitForFinished(8000));
    }
}

// session_ is shared by all cases, so a stored autorun_minimize stays for later cases; it matters
// only where -autorun is given.
TEST_F(ProgramTest, StartArgumentsDecideWhetherTheWindowShows) {
    struct Case {
        QStringList args;
        const char* autorunMinimize; // stored before the start; nullptr: nothing stored
        bool hidden;
    };
    const Case cases[] = {
        {{}, nullptr, false},       {{"-hide"}, nullptr, true},  {{"--no", "x-hidey"}, nullptr, true},
        {{"-autorun"}, "1", true},                               // a login start with start-minimised on
        {{"-autorun"}, "0", false}, {{"-HIDE"}, nullptr, false}, // the search is case-sensitive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString() +
                     " autorun_minimize=" + (c.autorunMinimize ? c.autorunMinimize : "-"));
        if (c.autorunMinimize)
            session_.StoreSetting(kValueAutorunMinimize, c.autorunMinimize);
        QProcess* copy = session_.Start(c.args);
        ASSERT_NE(copy, nullptr);
        ASSERT_TRUE(session_.WaitListening());
        // Cases that must stay hidden wait just 1 s for a paint that should not come.
        EXPECT_EQ(WaitPainted(copy, c.hidden ? 1000 : 8000), !c.hidden);
        EXPECT_EQ(session_.Run({"--send", "1691", "0", "610"}), 0);
        ASSERT_TRUE(copy->waitForFinished(8000));
        // Waits until the socket is gone, so the next case's WaitListening does not see the old
        // copy.
        ASSERT_TRUE(uitest::WaitFor([&] { return !session_.Listening(); }));
    }
}

TEST_F(ProgramTest, SendPostsOnlyWhatOutsidersMayAndExitEndsTheCopy) {
    QProcess* first = session_.Start({});
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(session_.WaitListening());
    EXPECT_TRUE(WaitPainted(first, 8000));

    EXPECT_EQ(session_.Run({"--send", "1691", "0", "611"}), 0); // delivered, and ignored by the window
    EXPECT_EQ(session_.Run({"--send", "2022"}), 0);
    EXPECT_EQ(session_.Run({"--send", "1692", "1"}), 1); // the worker's message: refused
    EXPECT_EQ(session_.Run({"--send", "16x2"}), 1);      // not a number
    // Refused and ignored sends leave the copy running.
    EXPECT_FALSE(first->waitForFinished(500));
    EXPECT_EQ(first->state(), QProcess::Running);

    EXPECT_EQ(session_.Run({"--send", "1691", "0", "610"}), 0);
    ASSERT_TRUE(first->waitForFinished(8000));
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0);
    // The lock went with it.
    EXPECT_EQ(session_.Run({"--send", "2022"}), 2);
}

TEST_F(ProgramTest, ExitRequestEndsTheCopyWhileItTalksToAMouse) {
    ASSERT_TRUE(session_.ServeVirtualMice("wired,receiver"));
    QProcess* first = session_.Start({});
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(session_.WaitListening());
    // The worker has found the mouse once a discovery pass shows in the trace.
    QFile trace(session_.Path("trace.txt"));
    ASSERT_TRUE(uitest::WaitFor(
        [&] {
            // The file is reopened on each poll so the whole trace is read from its start.
            if (!trace.open(QIODevice::ReadOnly))
                return false;
            const bool found = trace.readAll().contains("DeviceType: 1");
            trace.close();
            return found;
        },
        10000));

    // Timed from the send to the end, while the worker is still talking to the virtual mice.
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(session_.Run({"--send", "1691", "0", "610"}), 0);
    ASSERT_TRUE(first->waitForFinished(8000));
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_LT(t.elapsed(), 3000) << "the worker held the exit up";
}

TEST_F(ProgramTest, TrayMenuCommandEndsTheCopy) {
    QProcess* first = session_.Start({"-hide"});
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(session_.WaitListening());
    EXPECT_EQ(session_.Run({"--send", "WM_COMMAND", "100"}), 0);
    ASSERT_TRUE(first->waitForFinished(8000));
    EXPECT_EQ(first->exitCode(), 0);
}

TEST_F(ProgramTest, SendWithoutARunningCopySaysSo) {
    EXPECT_EQ(session_.Run({"--send", "2022"}), 2);
    // A missing message or too many arguments gives 1, even with no copy to receive it.
    EXPECT_EQ(session_.Run({"--send"}), 1);
    EXPECT_EQ(session_.Run({"--send", "1", "2", "3", "4"}), 1);
}

// ---- the window's close button and login-start box, in this process

class WindowOptionsTest : public ::testing::Test {
protected:
    // The window runs in this process: XDG_CONFIG_HOME points at the temporary folder before any
    // setting is read. The worker, device notifications and tray are off, so no mouse is needed.
    void SetUp() override {
        uitest::App();
        ASSERT_TRUE(dir_.isValid());
        setenv("XDG_CONFIG_HOME", dir_.path().toUtf8().constData(), 1);
        SetProductCaption("Korvanel Mouse Center");
        settings_.ReadInt(kValueExitMode); // the key exists from the first read on
        env_.settings = &settings_;
        env_.programFolder = std::string(KORVANEL_BIN_DIR) + "/";
        env_.dataFolder = dir_.path().toStdString() + "/data/";
        // The space in this path is why the autostart entry must quote it, as the check on Exec=
        // shows.
        env_.executablePath = "/opt/korvanel app/korvanel";
        env_.startWorker = false;
        env_.deviceNotifications = false;
        env_.trayIcon = false;
    }

    QTemporaryDir dir_;
    SettingsStore settings_;
    MainWindowEnvironment env_;
};

TEST_F(WindowOptionsTest, CloseButtonHidesOrEndsByExitMode) {
    // "" : no stored choice ends the program, as "0" does.
    const std::pair<const char*, bool> cases[] = {{"1", true}, {"0", false}, {"", false}};
    for (auto [mode, hides] : cases) {
        SCOPED_TRACE(mode);
        settings_.WriteText(kValueExitMode, mode);
        // A tray the desktop shows: the way back to a hidden window.
        MainWindowEnvironment env = env_;
        env.trayIcon = true;
        env.trayAvailable = [] { return true; };
        DeviceMainDlg window(env);
        ASSERT_TRUE(window.Open(true));
        window.OnMessage(38, DUI::NOTIFY_CLICK, 0, 0);
        uitest::Pump();
        EXPECT_FALSE(window.IsWindowVisible());
        EXPECT_EQ(window.ExitRequested(), !hides);
        EXPECT_EQ(window.IsCreated(), hides) << "hiding keeps the program running";
        if (hides) {
            // Only a hidden, still-created window can be brought back, so this runs only in the
            // hiding cases.
            window.BringForward();
            uitest::Pump();
            EXPECT_TRUE(window.IsWindowVisible());
        }
    }
}

TEST_F(WindowOptionsTest, IconClicksBringTheHiddenWindowBack) {
    const std::pair<DUI::LPARAM, bool> cases[] = {
        {0x0201, true},  // left button down
        {0x0203, true},  // left double click
        {0x0205, false}, // right button up: the menu, not the window
        {0x0200, false}, // mouse move
    };
    DeviceMainDlg window(env_);
    ASSERT_TRUE(window.Open(true));
    for (auto [mouse, shows] : cases) {
        SCOPED_TRACE(mouse);
        // Each case starts hidden, so only the posted click can show the window.
        window.ShowWindow(DUI::SW_HIDE);
        uitest::Pump();
        // The same message TrayIcon posts for icon clicks, as the tray tests show.
        ASSERT_TRUE(window.PostWindowMessage(1690, 109, mouse));
        // The result is checked on the next line; cases that must stay hidden wait only 200 ms.
        uitest::WaitFor([&] { return window.IsWindowVisible(); }, shows ? 3000 : 200);
        EXPECT_EQ(window.IsWindowVisible(), shows);
    }
}

TEST_F(WindowOptionsTest, LoginStartBoxWritesAndDeletesTheAutostartEntry) {
    DeviceMainDlg window(env_);
    ASSERT_TRUE(window.Open(true));
    // dynamic_cast gives null if the control is not a check button, which the ASSERT catches.
    auto* login = dynamic_cast<DUI::CCheckButton*>(window.GetControl(281));
    auto* minimized = dynamic_cast<DUI::CCheckButton*>(window.GetControl(282));
    ASSERT_TRUE(login && minimized);
    // With a fresh configuration, login start is off and start-minimised cannot be ticked.
    EXPECT_FALSE(login->GetCheck());
    EXPECT_FALSE(minimized->IsEnabled());

    // The box is ticked first, because the click handler reads its state.
    login->SetCheck(true);
    window.OnMessage(281, DUI::NOTIFY_CLICK, 0, 0);
    const std::string entry = ReadTextFile(settings_.AutostartPath());
    EXPECT_NE(entry.find("Exec=\"/opt/korvanel app/korvanel\" -autorun"), std::string::npos) << entry;
    EXPECT_TRUE(minimized->IsEnabled());

    minimized->SetCheck(true);
    window.OnMessage(282, DUI::NOTIFY_CLICK, 0, 0);
    // The start-minimised tick is stored as 1, which StartsHidden then honours for -autorun.
    EXPECT_EQ(settings_.ReadInt(kValueAutorunMinimize), 1);
    // A login start now comes up hidden.
    EXPECT_TRUE(StartsHidden("-autorun", settings_));

    login->SetCheck(false);
    window.OnMessage(281, DUI::NOTIFY_CLICK, 0, 0);
    EXPECT_FALSE(settings_.AutostartEnabled());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(settings_.AutostartPath())));
    // Turning login start off also clears start-minimised and disables its box.
    EXPECT_EQ(settings_.ReadInt(kValueAutorunMinimize), 0) << "start-minimised goes off with login start";
    EXPECT_FALSE(minimized->GetCheck());
    EXPECT_FALSE(minimized->IsEnabled());
    EXPECT_FALSE(StartsHidden("-autorun", settings_));
}

} // namespace
} // namespace korvanel

#endif
