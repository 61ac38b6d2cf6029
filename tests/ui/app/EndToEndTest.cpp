// The program against a virtual mouse, end to end: korvanel-virtual serves
// the first model by cable and through its receiver, korvanel runs offscreen
// with the test driver on, and the test walks the pages, unplugs and plugs
// back, reading what the window shows from the driver's state file.
#ifdef KORVANEL_HAVE_PROGRAM

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <map>
#include <string>

#include "AppTest.h"
#include "ProgramSession.h"
#include "ui/main/Automation.h"

namespace korvanel {
namespace {

using apptest::Session;
using State = std::map<std::string, std::string>;

constexpr int kWaitMs = 8000;

class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(session_.Path("auto"));
        ASSERT_TRUE(session_.ServeVirtualMice("wired,receiver", true));
        session_.SetEnv("KORVANEL_AUTOMATION", session_.Path("auto"));
        program_ = session_.Start({});
        ASSERT_NE(program_, nullptr);
        ASSERT_TRUE(session_.WaitListening());
        QDir().mkpath(KORVANEL_SCREENS_OUT);
    }
    void TearDown() override {
        if (program_ && program_->state() != QProcess::NotRunning) {
            session_.Run({"--send", "1691", "0", "610"});
            program_->waitForFinished(5000);
        }
    }

    State Read() const {
        return ParseDriverState(ReadTextFile(session_.Path("auto/state.txt").toStdString()));
    }
    // Waits until every given key shows its value; the last state read.
    State WaitFor(const State& wanted) {
        State seen;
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
    int Send(std::initializer_list<int> numbers) {
        QStringList args{"--send"};
        for (int n : numbers)
            args << QString::number(n);
        return session_.Run(args);
    }
    // Clicks control `id` with `param` and waits until the page shows.
    void Click(int id, int param, const std::string& page) {
        ASSERT_EQ(Send({int(kAutomationClick), id, param}), 0);
        EXPECT_EQ(WaitFor({{"page", page}})["page"], page) << "after a click on " << id;
    }
    // Saves the window as <build>/screens/<name>.png.
    void Screenshot(const std::string& name) {
        const int n = ++shots_;
        ASSERT_EQ(Send({int(kAutomationShot), n}), 0);
        ASSERT_EQ(WaitFor({{"shot", std::to_string(n)}})["shot"], std::to_string(n));
        const QString target =
            QStringLiteral(KORVANEL_SCREENS_OUT "/") + QString::fromStdString(name) + ".png";
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(session_.Path("auto/shot-%1.png").arg(n), target)) << name;
    }

    Session session_;
    QProcess* program_ = nullptr;
    int shots_ = 0;
};

TEST_F(EndToEndTest, PagesOfAConnectedMouseThenUnplugAndPlugBack) {
    // Connected by cable: the wired state text and the model's picker entry
    // marked connected by cable (type 1, kind 0, state 1).
    State s = WaitFor({{"state_text_id", "51"}, {"model_present", "1"}, {"picker_shown", "1"}});
    ASSERT_EQ(s["state_text_id"], "51") << "no connected state";
    EXPECT_EQ(s["title"], "Korvanel Mouse Center");
    EXPECT_EQ(s["state_text"], "Wired");
    EXPECT_EQ(s["picker.0"], "Korvanel K7 Wireless|1|0|1");
    EXPECT_EQ(s["page"], "2") << "a connected mouse opens on the key page";

    // Each device page by its tab item index (tab ids 2, 3, 4, 5 and 7).
    const std::pair<int, const char*> pages[] = {
        {1, "keys"}, {2, "performance"}, {3, "macros"}, {4, "lighting"}, {5, "device-info"}};
    const char* tabIds[] = {"2", "3", "4", "5", "7"};
    for (int i = 0; i < 5; ++i) {
        Click(48, pages[i].first, tabIds[i]);
        Screenshot(pages[i].second);
    }
    Click(48, 0, "1");
    Screenshot("home");
    // The settings page opened from home returns there.
    Click(40, 0, "settings");
    Screenshot("settings");
    Click(273, 0, "1");

    // The mouse's DPI button reaches the DPI page through the idle poll.
    const int stage = std::stoi(Read()["dpi_stage"]);
    ASSERT_EQ(session_.VirtualCtl({"dpi-button"}), 0);
    const std::string next = std::to_string((stage + 1) % 6);
    EXPECT_EQ(WaitFor({{"dpi_stage", next}})["dpi_stage"], next);

    // Without its cable the mouse is still there through the receiver.
    ASSERT_EQ(session_.VirtualCtl({"unplug", "wired"}), 0);
    s = WaitFor({{"state_text_id", "52"}, {"model_present", "1"}});
    EXPECT_EQ(s["state_text_id"], "52");
    EXPECT_EQ(s["picker.0"], "Korvanel K7 Wireless|1|1|1");
    Screenshot("wireless");

    // Both ways to the mouse gone: the no-device state.
    ASSERT_EQ(session_.VirtualCtl({"unplug", "receiver"}), 0);
    s = WaitFor({{"state_text_id", "50"}, {"model_present", "0"}, {"picker_shown", "0"}});
    EXPECT_EQ(s["state_text_id"], "50");
    EXPECT_EQ(s["model_present"], "0");
    EXPECT_EQ(s["picker_shown"], "0") << "the no-mouse notice replaces the picker";
    EXPECT_EQ(s["page"], "1");
    Screenshot("no-device");

    // Plugged back by cable, it is connected again.
    ASSERT_EQ(session_.VirtualCtl({"plug", "wired"}), 0);
    s = WaitFor(
        {{"state_text_id", "51"}, {"model_present", "1"}, {"picker.0", "Korvanel K7 Wireless|1|0|1"}});
    EXPECT_EQ(s["state_text_id"], "51");
    EXPECT_EQ(s["model_present"], "1");
    EXPECT_EQ(s["picker.0"], "Korvanel K7 Wireless|1|0|1");
    Screenshot("plugged-back");
}

TEST_F(EndToEndTest, DriverMessagesAreRefusedWithoutTheDriver) {
    // The same program without KORVANEL_AUTOMATION takes no driver message.
    Session plain;
    QProcess* p = plain.Start({});
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(plain.WaitListening());
    EXPECT_EQ(plain.Run({"--send", QString::number(kAutomationShot), "1"}), 1);
    EXPECT_EQ(plain.Run({"--send", "1691", "0", "610"}), 0);
    EXPECT_TRUE(p->waitForFinished(5000));
}

} // namespace
} // namespace korvanel

#endif
