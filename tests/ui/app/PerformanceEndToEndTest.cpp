// The performance and lighting pages of the program against korvanel-virtual,
// end to end: each control is changed through the test driver, the virtual
// mouse's registers show the change, and after a restart of the program both
// pages show what was stored.
#ifdef KORVANEL_HAVE_PROGRAM

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "AppTest.h"
#include "DriverTest.h"
#include "link/DpiCodec.h"
#include "ui/main/Automation.h"

namespace korvanel {
namespace {

using State = apptest::DriverState;

constexpr int kSensor = 0x11; // the first virtual model's sensor

class PerformanceEndToEndTest : public apptest::DriverTest {
protected:
    void SetUp() override { StartWith("wired"); }

    std::map<std::string, std::string> Mouse() {
        std::map<std::string, std::string> registers;
        std::istringstream in(session_.VirtualCtlOutput({"state"}));
        for (std::string line; std::getline(in, line);)
            if (const auto eq = line.find('='); eq != std::string::npos)
                registers[line.substr(0, eq)] = line.substr(eq + 1);
        return registers;
    }
    // Waits until the mouse's register `key` holds `value`.
    std::string MouseShows(const std::string& key, const std::string& value) {
        std::string seen;
        uitest::WaitFor(
            [&] {
                seen = Mouse()[key];
                return seen == value;
            },
            kWaitMs);
        return seen;
    }
    // The window connected and its configuration read (the pages show the
    // mouse's response time).
    void WaitUntilRead() {
        const State s = WaitFor({{"state_text_id", "51"}});
        ASSERT_EQ(s.at("state_text_id"), "51");
        ASSERT_TRUE(uitest::WaitFor([&] { return ControlNow(139).title != ""; }, kWaitMs));
    }
    // The sensor boxes share id 134: their ticks in order.
    std::vector<bool> SensorBoxes() {
        std::vector<bool> ticked;
        std::istringstream in(ReadTextFile(session_.Path("auto/state.txt").toStdString()));
        for (std::string line; std::getline(in, line);)
            if (line.rfind("ctl.134=", 0) == 0)
                ticked.push_back(ControlOf({{"x", line.substr(8)}}, "x").checked);
        return ticked;
    }
    void ExpectControl(int id, const std::string& value, bool checked = false) {
        const bool ok = uitest::WaitFor(
            [&] {
                const Control c = ControlNow(id);
                return c.value == value && c.checked == checked;
            },
            kWaitMs);
        const Control c = ControlNow(id);
        EXPECT_TRUE(ok) << "control " << id << " shows '" << c.value << "' checked " << c.checked
                        << ", expected '" << value << "' checked " << checked;
    }
};

TEST_F(PerformanceEndToEndTest, EveryChangeReachesTheMouseAndSurvivesARestart) {
    WaitUntilRead();
    Click(48, 2, "3"); // the performance page

    // The third stage selected and typed 5000: stored, snapped, sent.
    Press(116, 2);
    Type(116, "5000");
    EXPECT_EQ(MouseShows("dpi_stage2_x", std::to_string(EncodeDpi(kSensor, 5000))),
              std::to_string(EncodeDpi(kSensor, 5000)));
    EXPECT_EQ(MouseShows("dpi_index", "2"), "2");
    // Four stages.
    Press(120, 3);
    EXPECT_EQ(MouseShows("dpi_count", "4"), "4");
    EXPECT_TRUE(
        uitest::WaitFor([&] { return ControlNow(116).value.find(",5000,") != std::string::npos; }, kWaitMs))
        << ControlNow(116).value;
    // 2000 Hz (rate code 16).
    Press(125, 4);
    EXPECT_EQ(MouseShows("report_rate", "16"), "16");
    // Lift-off 2 mm.
    Press(130);
    EXPECT_EQ(MouseShows("liftoff_height", "2"), "2");
    // The second sensor box ticked too (bit 8, the mouse's first option).
    const std::vector<bool> before = SensorBoxes();
    ASSERT_EQ(before.size(), 3u);
    ASSERT_FALSE(before[1]);
    Press(134, 1);
    EXPECT_EQ(MouseShows("sensor_option1", "1"), "1");
    // Sleep after 5 minutes (stored as 30), wake on movement off. The
    // mouse's own value (1, "0.2 min") stands first in the list, so five
    // minutes is the fourth item until it is gone.
    Press(145, 3);
    EXPECT_EQ(MouseShows("sleep_light", "30"), "30");
    const bool wake = ControlNow(143).checked;
    Press(143);
    EXPECT_EQ(MouseShows("move_wakeup", wake ? "0" : "1"), wake ? "0" : "1");
    Screenshot("performance-settings");

    // Lighting: breathing (the second effect), brightness 1, the green preset
    // into its first colour slot.
    Click(48, 4, "5");
    Press(197, 1);
    EXPECT_EQ(MouseShows("light_mode", "2"), "2");
    Slide(204, 1);
    EXPECT_EQ(MouseShows("light_brightness", "1"), "1");
    Press(212);
    EXPECT_EQ(MouseShows("light_colour1", "65280"), "65280");
    EXPECT_EQ(ControlNow(231).title, "0");
    EXPECT_EQ(ControlNow(232).title, "255");
    Screenshot("lighting-settings");

    // Restarted, the program reads the mouse again and shows the same.
    StopProgram();
    StartProgram();
    WaitUntilRead();
    Click(48, 2, "3");
    const std::string stages = ControlNow(116).value;
    EXPECT_EQ(std::count(stages.begin(), stages.end(), ','), 3) << stages;
    EXPECT_NE(stages.find(",5000,"), std::string::npos) << stages;
    ExpectControl(120, "3");
    ExpectControl(125, "4");
    ExpectControl(130, "", true);
    ExpectControl(129, "", false);
    ExpectControl(145, "2");
    ExpectControl(143, "", !wake);
    EXPECT_EQ(SensorBoxes(), (std::vector<bool>{before[0], true, before[2]}));
    Click(48, 4, "5");
    ExpectControl(197, "1");
    ExpectControl(204, "1");
    EXPECT_EQ(ControlNow(218).value, "65280");
    EXPECT_EQ(ControlNow(232).title, "255");
    EXPECT_EQ(ControlNow(231).title, "0");
}

TEST_F(PerformanceEndToEndTest, TypedResponseTimeReachesTheMouseAndMotionSyncIsNotOffered) {
    WaitUntilRead();
    Click(48, 2, "3");
    ASSERT_NE(Mouse()["button_respondtime"], "15");
    // Typed and left (as Enter or Tab end it): the mouse has it at once.
    Type(139, "15");
    EXPECT_EQ(MouseShows("button_respondtime", "15"), "15");
    // Motion sync cannot be kept by the mouse: its box rests, unticked.
    std::vector<bool> enabled;
    std::istringstream in(ReadTextFile(session_.Path("auto/state.txt").toStdString()));
    for (std::string line; std::getline(in, line);)
        if (line.rfind("ctl.134=", 0) == 0)
            enabled.push_back(ControlOf({{"x", line.substr(8)}}, "x").enabled);
    EXPECT_EQ(enabled, (std::vector<bool>{true, true, false}));

    StopProgram();
    StartProgram();
    WaitUntilRead();
    Click(48, 2, "3");
    EXPECT_TRUE(WaitForTitle(139, "15")) << ControlNow(139).title;
}

} // namespace
} // namespace korvanel

#endif
