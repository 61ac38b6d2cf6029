// A mouse off its receiver, end to end: the program started while the mouse
// sleeps shows the same asleep view as when it falls asleep later, and a
// change stored meanwhile (here by korvanelctl, which shares the store)
// reaches the mouse when it wakes, sent by the window's program.
#ifdef KORVANEL_HAVE_PROGRAM

#include <gtest/gtest.h>

#include <string>

#include "AppTest.h"
#include "DriverTest.h"
#include "ui/main/pages/ControlIds.h"

namespace korvanel {
namespace {

using State = apptest::DriverState;

class AsleepEndToEndTest : public apptest::DriverTest {};

std::string FirmwareValue(const std::string& state, const std::string& key) {
    const std::string line = key + "=";
    const auto at = state.find("\n" + line);
    if (at == std::string::npos)
        return state.rfind(line, 0) == 0 ? state.substr(line.size(), state.find('\n') - line.size()) : "";
    const auto from = at + 1 + line.size();
    return state.substr(from, state.find('\n', from) - from);
}

TEST_F(AsleepEndToEndTest, StartedAsleepLooksAsleepAndAChangeWaitsForTheWake) {
    QDir().mkpath(session_.Path("auto"));
    ASSERT_TRUE(session_.ServeVirtualMice("receiver", true));
    ASSERT_EQ(session_.VirtualCtl({"link", "off"}), 0);
    session_.SetEnv("KORVANEL_AUTOMATION", session_.Path("auto"));
    StartProgram();

    const std::string notice = "ctl." + std::to_string(ids::kNoDeviceNotice);
    const std::string asleepText = "Mouse asleep or out of range. Move it or click a button to wake it.";
    // Before the first look at the mice the window says there is none.
    EXPECT_TRUE(WaitForTitle(ids::kNoDeviceNotice, asleepText)) << ControlNow(ids::kNoDeviceNotice).title;
    State atStart = WaitFor({{"state_text_id", "50"}, {"model_present", "0"}});
    EXPECT_EQ(atStart["state_text_id"], "50") << "not the asleep view";
    EXPECT_EQ(atStart["model_present"], "0");
    EXPECT_EQ(atStart["page"], "1");
    const Control startNotice = ControlOf(atStart, notice);
    EXPECT_TRUE(startNotice.visible);
    EXPECT_EQ(startNotice.title, asleepText);

    // Stored while the mouse sleeps; the mouse keeps its own value.
    const std::string rateBefore = FirmwareValue(session_.VirtualCtlOutput({"state"}), "report_rate");
    ASSERT_NE(rateBefore, "8");
    std::string err;
    EXPECT_EQ(session_.RunCtl({"set", "report_rate", "8"}, nullptr, &err), 4) << err;
    EXPECT_EQ(FirmwareValue(session_.VirtualCtlOutput({"state"}), "report_rate"), rateBefore);

    // The wake: the window's program reads the mouse and writes what waited.
    ASSERT_EQ(session_.VirtualCtl({"link", "on"}), 0);
    State awake = WaitFor({{"state_text_id", "52"}, {"model_present", "1"}});
    EXPECT_EQ(awake["model_present"], "1");
    EXPECT_TRUE(uitest::WaitFor(
        [&] { return FirmwareValue(session_.VirtualCtlOutput({"state"}), "report_rate") == "8"; }, kWaitMs))
        << "the stored change did not reach the mouse at its wake";

    // Falling asleep while the program runs: the same view as at the start.
    ASSERT_EQ(session_.VirtualCtl({"link", "off"}), 0);
    EXPECT_TRUE(WaitForTitle(ids::kNoDeviceNotice, asleepText));
    State asleep = WaitFor({{"state_text_id", "50"}, {"model_present", "0"}});
    EXPECT_EQ(asleep["state_text_id"], atStart["state_text_id"]);
    EXPECT_EQ(asleep["page"], atStart["page"]);
    EXPECT_EQ(asleep["picker_shown"], atStart["picker_shown"]);
    EXPECT_EQ(ControlOf(asleep, notice).visible, startNotice.visible);
    EXPECT_EQ(ControlOf(asleep, notice).title, startNotice.title);
    Screenshot("mouse-asleep");
}

} // namespace
} // namespace korvanel

#endif
