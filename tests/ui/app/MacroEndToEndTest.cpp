// A macro made on the macro page of the running program against the virtual
// mouse: recorded from key events with a fixed delay, a left click inserted
// from the insert menu, a row moved through the event list's menu, kept over
// a restart, then given to a button so its pages go to the mouse.
#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <sstream>

#include "DriverTest.h"

namespace korvanel::apptest {
namespace {

#ifdef KORVANEL_HAVE_PROGRAM

constexpr unsigned kKeysyms[] = {0x61, 0x62, 0x63, 0x64}; // a b c d

class MacroEndToEndTest : public DriverTest {
protected:
    void SetUp() override { StartWith("wired"); }
    // "korvanelctl macro ARGS" in the session; its output.
    std::string Macro(const QStringList& args) {
        std::string out, err;
        EXPECT_EQ(session_.RunCtl(QStringList{"macro"} + args, &out, &err), 0) << err;
        return out;
    }
    void OpenMacroPage() {
        ASSERT_EQ(WaitFor({{"state_text_id", "51"}, {"model_present", "1"}})["model_present"], "1");
        Click(48, 3, "4");
    }
    // The macro 0x08 frames the trace holds, as their report lines.
    std::vector<std::string> MacroFrames() {
        QFile trace(session_.Path("trace.txt"));
        std::vector<std::string> frames;
        if (!trace.open(QIODevice::ReadOnly))
            return frames;
        std::istringstream lines(trace.readAll().toStdString());
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("> ", 0) == 0 && line.find(" 00 08 ") == line.find(' ', 2))
                frames.push_back(line);
        return frames;
    }
};

TEST_F(MacroEndToEndTest, RecordInsertMoveKeepAndSendAMacro) {
    OpenMacroPage();
    EXPECT_TRUE(ControlNow(820).visible) << "the empty macro list has its hint";
    Press(157);
    ASSERT_TRUE(uitest::WaitFor([&] { return !ControlNow(820).visible; }, kWaitMs));
    EXPECT_EQ(ControlNow(156).value, "0");
    Press(176);
    Type(178, "25");

    Press(172);
    ASSERT_TRUE(WaitForTitle(172, "Stop"));
    EXPECT_FALSE(ControlNow(157).enabled) << "the page rests while recording";
    EXPECT_FALSE(ControlNow(48).enabled);
    for (unsigned k : kKeysyms)
        Tap(k);
    Press(172);
    ASSERT_TRUE(WaitForTitle(172, "Record"));
    EXPECT_TRUE(ControlNow(157).enabled);

    // A left click at the end, from the insert menu.
    Press(167);
    ChooseMenu(105);
    std::string shown;
    ASSERT_TRUE(uitest::WaitFor(
        [&] {
            shown = Macro({"show", "1"});
            return shown.find("↓  LB") != std::string::npos;
        },
        kWaitMs))
        << shown;
    // The click's press to the top, through the event list's menu.
    Notify(166, 2, 16);
    Notify(166, 9, 16);
    ChooseMenu(100);
    ASSERT_TRUE(uitest::WaitFor(
        [&] {
            return Macro({"show", "1"}).rfind("0 4 1 ↓  LB", 0) == 0;
        },
        kWaitMs))
        << Macro({"show", "1"});
    const std::string want = "0 4 1 ↓  LB\n"
                             "1 2 65 ↓  A\n"
                             "2 1 25 25 ms\n"
                             "3 3 65 ↑  A\n"
                             "4 1 25 25 ms\n"
                             "5 2 66 ↓  B\n";
    EXPECT_EQ(Macro({"show", "1"}).substr(0, want.size()), want);
    const std::string before = Macro({"show", "1"});
    EXPECT_EQ(std::count(before.begin(), before.end(), '\n'), 20);
    Screenshot("macros-recorded");

    // After a restart the macro and its events are there.
    StopProgram();
    StartProgram();
    OpenMacroPage();
    ASSERT_TRUE(
        uitest::WaitFor([&] { return !ControlNow(820).visible && !ControlNow(821).visible; }, kWaitMs));
    EXPECT_EQ(ControlNow(156).value, "0");
    EXPECT_EQ(Macro({"show", "1"}), before);
    EXPECT_EQ(Macro({"list"}), "1 Custom 1\n");
    Screenshot("macros-after-restart");

    // Given to button 3 on the key page, the macro goes to the mouse in 0x08
    // pages.
    Click(48, 1, "2");
    Press(68, 3);
    Press(77, 0);
    ASSERT_TRUE(uitest::WaitFor([&] { return MacroFrames().size() >= 2; }, kWaitMs)) << "no macro pages";
    StopProgram();
    const std::vector<std::string> frames = MacroFrames();
    ASSERT_EQ(frames.size(), 2u) << "ten events make two pages";
    // Page byte: page index in the high nibble, page count in the low one.
    // Page byte (index << 4 | count) and length: 41 bytes, the slot and ten
    // events of four bytes, in pages of 27.
    EXPECT_EQ(frames[0].substr(0, 19), "> 0 00 08 00 02 1b ");
    EXPECT_EQ(frames[1].substr(0, 19), "> 0 00 08 00 12 0e ");
    // The recorded press of A: key down, the fixed 25 ms after it, usage 4.
    EXPECT_NE(frames[0].find(" 30 19 00 04 "), std::string::npos) << frames[0];
}

#endif

} // namespace
} // namespace korvanel::apptest
