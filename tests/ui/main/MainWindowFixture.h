// The main window over an in-process virtual bus, with a shell that records
// links, programs and message boxes instead of opening them.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../UiTest.h"
#include "link/DeviceConnection.h"
#include "link/DeviceManager.h"
#include "link/Tasks.h"
#include "shell/Language.h"
#include "shell/Settings.h"
#include "shell/Startup.h"
#include "sim/VirtualBus.h"
#include "store/DeviceDatabase.h"
#include "ui/main/DeviceMainDlg.h"
#include "ui/main/pages/MainPages.h"

namespace korvanel::test {

// One recorded MessageBox call: its message, title and mode.
struct Box {
    std::string message;
    std::string title;
    int mode;
};

// Each shell action is appended to its vector in call order instead of being performed, so tests
// can check exactly what the window asked for.
class RecordingShell : public MainWindowShell {
public:
    std::vector<std::string> urls;
    std::vector<std::string> programs;
    std::vector<Box> boxes;
    // What every MessageBox call returns; tests set it to pick the user's answer.
    int answer = 1;
    int abouts = 0;

    bool OpenUrl(const std::string& url) override {
        urls.push_back(url);
        return true;
    }
    // The program and its arguments are joined with single spaces: "prog" with {"-a", "b"} is
    // recorded as "prog -a b".
    bool StartProgram(const std::string& program, const std::vector<std::string>& arguments) override {
        std::string line = program;
        for (const auto& a : arguments)
            line += " " + a;
        programs.push_back(line);
        return true;
    }
    int MessageBox(DeviceMainDlg&, const std::string& message, const std::string& title, int mode) override {
        boxes.push_back({message, title, mode});
        return answer;
    }
    void ShowAbout(DeviceMainDlg&, int) override { ++abouts; }
};

class MainWindowTest : public ::testing::Test {
protected:
    static std::string BinDir() {
        // The environment variable, when set, overrides the built-in KORVANEL_BIN_DIR; a slash is
        // always appended.
        const char* env = std::getenv("KORVANEL_BIN_DIR");
        return std::string(env ? env : KORVANEL_BIN_DIR) + "/";
    }

    static void SetUpTestSuite() {
        // Settings, autostart entries and databases of a home of our own.
        static QTemporaryDir home;
        setenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8().constData(), 1);
        setenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8().constData(), 1);
        setenv("KORVANEL_PROGRAM_DIR", BinDir().c_str(), 1);
        uitest::App();
        SetLanguageFolder(BinDir());
        SetOfferedLanguages({1033, 2052, 1031});
    }

    void SetUp() override {
        // Every test starts in language 1033, whatever language the previous test left.
        SetCurrentLanguage(1033);
        ASSERT_TRUE(data_.isValid());
        QDir(data_.path()).mkpath("db");
        AppSettings().ReadInt(kValueExitMode); // creates the key
        // The exit mode is reset to 0 before each test.
        AppSettings().WriteInt(kValueExitMode, 0);
    }

    void TearDown() override {
        // The window is destroyed first, then pending events are pumped so deferred deletions
        // finish before the next test.
        win_.reset();
        uitest::Pump();
    }

    MainWindowEnvironment Env(bool worker) {
        MainWindowEnvironment env;
        env.devices = &devices_;
        env.database = &db_;
        env.programFolder = BinDir();
        env.dataFolder = data_.path().toStdString() + "/";
        env.executablePath = "/opt/korvanel/bin/korvanel";
        env.startWorker = worker;
        // No tray icon and no screen placement, so a test's outcome does not depend on the desktop
        // it runs on.
        env.trayIcon = false;
        env.placeOnScreen = false;
        return env;
    }

    // Creates and shows the window; without the worker the start-up tasks
    // stay queued for the test to perform.
    void Open(bool worker = false, int width = 1300, int height = 788) {
        win_ = std::make_unique<DeviceMainDlg>(Env(worker), &shell_);
        ASSERT_TRUE(win_->Open(true));
        // The window is moved and resized only when a size other than the 1300 x 788 default is
        // asked for.
        if (width != 1300 || height != 788)
            win_->MoveWindow(0, 0, width, height);
        uitest::Pump();
    }

    // A discovery pass as the worker would run it, then the posted state.
    void Discover() {
        // Both passes run on the test thread, and the pump then applies what they posted to the
        // window.
        win_->Connection().InitialDiscovery();
        win_->Connection().RefreshDeviceList();
        uitest::Pump();
    }

    DUI::MControl* Ctl(int id) { return win_->GetControl(id); }
    DUI::MControl* Ctl(int id, const char* cls) { return win_->GetControl(id, cls); }
    bool Shown(int id) { return Ctl(id)->IsShown(); }
    FramePage& Frame() { return win_->Pages().frame; }

    // Members are built in declaration order, so bus_ exists before devices_ takes it; win_ is
    // declared last, so it is destroyed first, before the shell, database and devices it points
    // at.
    sim::VirtualBus bus_{SystemClock()};
    DeviceManager devices_{bus_, SystemClock()};
    DeviceDatabase db_;
    RecordingShell shell_;
    QTemporaryDir data_;
    std::unique_ptr<DeviceMainDlg> win_;
};

} // namespace korvanel::test
