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
#include "DriverTest.h"
#include "ProgramSession.h"
#include "ui/main/Automation.h"

namespace korvanel {
namespace {

using apptest::Session;
using State = apptest::DriverState;

class EndToEndTest : public apptest::DriverTest {
protected:
    void SetUp() override { StartWith("wired,receiver"); }
};

TEST_F(EndToEndTest, PagesOfAConnectedMouseThenUnplugAndPlugBack) {
    // Connected by cable: the wired state text and the model's picker entry
    // marked connected by cable (type 1, kind 0, state 1).
    State s = WaitFor({{"state_text_id", "51"}, {"model_present", "1"}, {"picker_shown", "1"}});
    ASSERT_EQ(s["state_text_id"], "51") << "no connected state";
    EXPECT_EQ(s["title"], "Korvanel Mouse Center");
    // The runs under a display server really use it.
    const QString platform = qEnvironmentVariable("KORVANEL_TEST_PLATFORM");
    EXPECT_EQ(s["platform"], platform.isEmpty() ? "offscreen" : platform.toStdString());
    // Every control is listed with what it shows.
    const Control caption = ControlOf(s, "ctl.35");
    EXPECT_TRUE(caption.visible);
    EXPECT_EQ(caption.title, "Korvanel Mouse Center");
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
