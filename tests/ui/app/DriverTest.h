// A fixture for tests that drive the korvanel program as a process of its
// own against korvanel-virtual: it serves the mice, starts the program with
// the test driver on, and reads back what the window shows.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <initializer_list>
#include <map>
#include <string>

#include "AppTest.h"
#include "ProgramSession.h"
#include "ui/main/Automation.h"

namespace korvanel::apptest {

using DriverState = std::map<std::string, std::string>;

class DriverTest : public ::testing::Test {
protected:
    static constexpr int kWaitMs = 8000;

    // Serves `mice` (as korvanel-virtual's --plug takes them, keeping their
    // state in the session) and starts the program.
    void StartWith(const QString& mice) {
        QDir().mkpath(session_.Path("auto"));
        ASSERT_TRUE(session_.ServeVirtualMice(mice, true));
        session_.SetEnv("KORVANEL_AUTOMATION", session_.Path("auto"));
        StartProgram();
        QDir().mkpath(KORVANEL_SCREENS_OUT);
    }
    void StartProgram() {
        program_ = session_.Start({});
        ASSERT_NE(program_, nullptr);
        ASSERT_TRUE(session_.WaitListening());
    }
    // Ends the program as its exit command does (a restart follows with
    // StartProgram; the database and the mice stay).
    void StopProgram() {
        if (program_ && program_->state() != QProcess::NotRunning) {
            session_.Run({"--send", "1691", "0", "610"});
            program_->waitForFinished(5000);
        }
        QFile::remove(session_.Path("auto/state.txt"));
    }
    void TearDown() override { StopProgram(); }

    DriverState Read() const {
        return ParseDriverState(ReadTextFile(session_.Path("auto/state.txt").toStdString()));
    }
    // Waits until every given key shows its value; the last state read.
    DriverState WaitFor(const DriverState& wanted) {
        DriverState seen;
        uitest::WaitFor(
            [&] {
                seen = Read();
                for (const auto& [key, value] : wanted)
                    if (seen[key] != value)
                        return false;
                return true;
            },
            kWaitMs);
        return seen;
    }
    int Send(std::initializer_list<long long> numbers) {
        QStringList args{"--send"};
        for (long long n : numbers)
            args << QString::number(n);
        return session_.Run(args);
    }
    // Clicks control `id` with `param` and waits until the page shows.
    void Click(int id, int param, const std::string& page) {
        ASSERT_EQ(Send({kAutomationClick, id, param}), 0);
        EXPECT_EQ(WaitFor({{"page", page}})["page"], page) << "after a click on " << id;
    }
    // A click on control `id` (of the newest dialog that has it, else the
    // main window).
    void Press(int id, int param = 0) { ASSERT_EQ(Send({kAutomationClick, id, param}), 0); }
    // Types `text` into edit `id` and leaves it.
    void Type(int id, const std::string& text) {
        ASSERT_TRUE(WriteTextFile(session_.Path("auto/input.txt").toStdString(), text));
        ASSERT_EQ(Send({kAutomationType, id}), 0);
    }
    // Notification `code` with `param` from control `id`.
    void Notify(int id, int code, int param = 0) {
        ASSERT_EQ(Send({kAutomationNotify, id, code + 256LL * param}), 0);
    }
    // Drags slider `id` to `position` and lets it go.
    void Slide(int id, int position) { ASSERT_EQ(Send({kAutomationSlide, id, position}), 0); }
    // Presses and releases the key of X key symbol `keysym`.
    void Key(unsigned keysym, bool down) { ASSERT_EQ(Send({kAutomationKey, keysym, down ? 1 : 0}), 0); }
    void Tap(unsigned keysym) {
        Key(keysym, true);
        Key(keysym, false);
    }
    // Chooses `command` in the open pop-up menu.
    void ChooseMenu(int command) { ASSERT_EQ(Send({kAutomationMenu, command}), 0); }
    // The next file dialog answers `path` (empty: cancelled).
    void AnswerFileDialog(const std::string& path) {
        ASSERT_TRUE(WriteTextFile(session_.Path("auto/file.txt").toStdString(), path));
    }
    // Fields of "ctl.<id>": visible, enabled, checked, value, title.
    struct Control {
        bool visible = false, enabled = false, checked = false;
        std::string value, title;
    };
    static Control ControlOf(const DriverState& state, const std::string& key) {
        Control c;
        const auto it = state.find(key);
        if (it == state.end())
            return c;
        std::string fields[5];
        std::size_t from = 0;
        for (int i = 0; i < 4; ++i) {
            const std::size_t bar = it->second.find('|', from);
            if (bar == std::string::npos)
                return c;
            fields[i] = it->second.substr(from, bar - from);
            from = bar + 1;
        }
        fields[4] = it->second.substr(from);
        c.visible = fields[0] == "1";
        c.enabled = fields[1] == "1";
        c.checked = fields[2] == "1";
        c.value = fields[3];
        c.title = fields[4];
        return c;
    }
    Control ControlNow(int id) const { return ControlOf(Read(), "ctl." + std::to_string(id)); }
    // Waits until control `id` shows `title`.
    bool WaitForTitle(int id, const std::string& title) {
        return uitest::WaitFor([&] { return ControlNow(id).title == title; }, kWaitMs);
    }
    // Saves the window as <build>/screens/<name>.png.
    void Screenshot(const std::string& name) {
        const int n = ++shots_;
        ASSERT_EQ(Send({kAutomationShot, n}), 0);
        ASSERT_EQ(WaitFor({{"shot", std::to_string(n)}})["shot"], std::to_string(n));
        // The runs under a display server keep their shots beside the
        // offscreen ones: wayland-home.png, xcb-home.png.
        const QString platform = qEnvironmentVariable("KORVANEL_TEST_PLATFORM");
        const QString target = QStringLiteral(KORVANEL_SCREENS_OUT "/") +
                               (platform.isEmpty() ? QString() : platform + "-") + QString::fromStdString(name) +
                               ".png";
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(session_.Path("auto/shot-%1.png").arg(n), target)) << name;
    }

    Session session_;
    QProcess* program_ = nullptr;
    int shots_ = 0;
};

} // namespace korvanel::apptest
