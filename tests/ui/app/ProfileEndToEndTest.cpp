// Profiles end to end: korvanel against korvanel-virtual, two profiles with
// their own DPI stage, report rate and light effect; switching in the
// chooser rewrites the mouse and every page shows the new profile, and the
// active profile is kept across a restart.
#ifdef KORVANEL_HAVE_PROGRAM

#include <gtest/gtest.h>

#include <QProcess>

#include <map>
#include <string>
#include <vector>

#include "DriverTest.h"
#include "platform/Paths.h"
#include "store/DeviceDatabase.h"
#include "ui/dialogs/ProfileDlg.h"

namespace korvanel {
namespace {

using State = apptest::DriverState;

// Adds three helpers to DriverTest: one runs korvanelctl against the session's mice, one reads the
// virtual mouse's stored state, and one picks a row in the profile chooser.
class ProfileEndToEndTest : public apptest::DriverTest {
protected:
    // korvanelctl in the session's desktop (its settings, data and mice).
    int Ctl(const QStringList& args) {
        // The environment repeats the session's folders and the socket ServeVirtualMice serves, so
        // korvanelctl writes the same store and mouse the program later reads.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", session_.Path("config"));
        env.insert("XDG_DATA_HOME", session_.Path("data"));
        env.insert("HOME", session_.Path("home"));
        env.insert("KORVANEL_HID", "virtual:" + session_.Path("run/mice.sock"));
        // Removed so korvanelctl uses the build's installation files, not a program folder from
        // the test's own environment.
        env.remove("KORVANEL_PROGRAM_DIR");
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KORVANEL_BIN_DIR "/korvanelctl"), args);
        // After 10 s without an end this gives -1 and leaves err_ holding the previous run's text.
        if (!p.waitForFinished(10000))
            return -1;
        err_ = p.readAllStandardError().toStdString();
        return p.exitCode();
    }
    // Parses the "key=value" lines of the virtual server's state. Lines without '=' are skipped,
    // and a repeated key keeps its last value. If the ctl call fails, the text is empty and the
    // map is empty.
    std::map<std::string, std::string> Mouse() {
        std::map<std::string, std::string> m;
        const std::string text = session_.VirtualCtlOutput({"state"});
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t end = text.find('\n', at);
            const std::string line = text.substr(at, end - at);
            if (const auto eq = line.find('='); eq != std::string::npos)
                m[line.substr(0, eq)] = line.substr(eq + 1);
            // With no newline left, find gives npos, the last line is taken whole and the loop
            // ends; "report_rate=8\ndpi_index=1" gives two entries.
            at = end == std::string::npos ? text.size() : end + 1;
        }
        return m;
    }
    // Polls until every wanted key is present with the wanted value; keys not asked for are
    // ignored. It gives false after kWaitMs.
    bool MouseShows(const std::map<std::string, std::string>& wanted) {
        return uitest::WaitFor(
            [&] {
                const auto m = Mouse();
                for (const auto& [key, value] : wanted)
                    if (m.count(key) == 0 || m.at(key) != value)
                        return false;
                return true;
            },
            kWaitMs);
    }
    // Opens the chooser with the profile button and clicks row `row`.
    void ChooseInChooser(int row) {
        // The list control's name in Read(); it leaves Read() when the dialog closes, which the
        // second wait relies on.
        const std::string list = "dlg." + std::string(ProfileDlg::kClassName) + ".31";
        Press(45);
        // A failed ASSERT returns only from this helper; the calling test goes on.
        ASSERT_TRUE(uitest::WaitFor([&] { return ControlOf(Read(), list).visible; }, kWaitMs))
            << "the chooser did not open";
        // Rows count from zero: row 1 is Profile 2, as the title checks after each call show.
        Press(ProfileDlg::kList, row);
        ASSERT_TRUE(uitest::WaitFor([&] { return Read().count(list) == 0; }, kWaitMs)) << "it did not close";
    }
    std::string err_;
};

TEST_F(ProfileEndToEndTest, SwitchingRewritesTheMouseEveryPageFollowsAndARestartKeepsIt) {
    // Two profiles told apart by stage, rate and light effect, prepared as a
    // user of the command line would.
    QDir().mkpath(session_.Path("auto"));
    QDir().mkpath(KORVANEL_SCREENS_OUT);
    // keepState keeps the mouse's settings in the session folder, so what korvanelctl writes is
    // still there for the program.
    ASSERT_TRUE(session_.ServeVirtualMice("wired", true));
    // Profile 1 gets rate 8 and index 1; after the switch, profile 2 gets rate 2 and index 3.
    ASSERT_EQ(Ctl({"set", "report_rate", "8", "dpi_index", "1"}), 0) << err_;
    ASSERT_EQ(Ctl({"profile", "switch", "2"}), 0) << err_;
    ASSERT_EQ(Ctl({"set", "report_rate", "2", "dpi_index", "3"}), 0) << err_;
    {
        // XDG_DATA_HOME points at the session while UserDataFolder is resolved, so the database
        // opened is the one korvanelctl wrote; it is put back afterwards.
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", session_.Path("data").toUtf8());
        DeviceDatabase db;
        ASSERT_TRUE(db.OpenForModel(UserDataFolder("Korvanel Mouse Center"), "k7w"));
        std::vector<LightRecord> lights;
        // Profile 2 needs at least two light rows, so one of them differs from profile 1's active
        // mode.
        ASSERT_GT(db.SelectLightRows(2, lights), 1);
        const int first = db.SelectActiveLightMode(1);
        // If lights[0] is profile 1's mode, lights[1] is taken, otherwise lights[0]; with first =
        // A and rows [A, B], profile 2 gets B.
        ASSERT_TRUE(db.ActivateLightMode(2, lights[0].mode == first ? lights[1].mode : lights[0].mode));
        db.Close();
        qputenv("XDG_DATA_HOME", saved);
    }
    // Profile 1 is active again before the program starts; its light mode is recorded from the
    // mouse for later comparison.
    ASSERT_EQ(Ctl({"profile", "switch", "1"}), 0) << err_;
    const std::string firstLight = Mouse()["light_mode"];
    ASSERT_EQ(Mouse()["report_rate"], "8");

    session_.SetEnv("KORVANEL_AUTOMATION", session_.Path("auto"));
    StartProgram();
    State s = WaitFor({{"model_present", "1"}, {"dpi_stage", "1"}});
    ASSERT_EQ(s["model_present"], "1");
    EXPECT_TRUE(WaitForTitle(45, "Profile 1"));
    // The rate and light controls' values under profile 1; after a switch they must change and
    // then come back.
    const std::string firstRate = ControlNow(125).value;
    const std::string firstLightRow = ControlNow(197).value;

    ChooseInChooser(1);
    EXPECT_TRUE(WaitForTitle(45, "Profile 2"));
    EXPECT_TRUE(MouseShows({{"report_rate", "2"}, {"dpi_index", "3"}}))
        << session_.VirtualCtlOutput({"state"});
    // The light effect differs only because of the database change above.
    EXPECT_NE(Mouse()["light_mode"], firstLight);
    s = WaitFor({{"dpi_stage", "3"}});
    EXPECT_EQ(s["dpi_stage"], "3");
    EXPECT_NE(ControlNow(125).value, firstRate);
    EXPECT_NE(ControlNow(197).value, firstLightRow);
    Screenshot("profile-2");

    ChooseInChooser(0);
    EXPECT_TRUE(WaitForTitle(45, "Profile 1"));
    EXPECT_TRUE(MouseShows({{"report_rate", "8"}, {"dpi_index", "1"}, {"light_mode", firstLight}}));
    s = WaitFor({{"dpi_stage", "1"}});
    EXPECT_EQ(s["dpi_stage"], "1");
    EXPECT_EQ(ControlNow(125).value, firstRate);
    EXPECT_EQ(ControlNow(197).value, firstLightRow);

    // The tray menu's profile items switch the same way (its items: Open,
    // a separator, then the four profiles).
    ASSERT_EQ(Send({kAutomationTrayMenu, 3}), 0);
    EXPECT_TRUE(WaitForTitle(45, "Profile 2"));
    EXPECT_TRUE(MouseShows({{"report_rate", "2"}, {"dpi_index", "3"}}));
    s = WaitFor({{"dpi_stage", "3"}});
    EXPECT_EQ(s["dpi_stage"], "3");
    EXPECT_NE(ControlNow(125).value, firstRate);

    // The active profile outlives the program.
    ChooseInChooser(1);
    // Waits until the mouse holds profile 2, so the restart tests the stored choice and not a
    // switch still in flight.
    EXPECT_TRUE(MouseShows({{"report_rate", "2"}, {"dpi_index", "3"}}));
    StopProgram();
    StartProgram();
    // After the restart, the program must come up on profile 2 from what it stored, not on profile
    // 1.
    s = WaitFor({{"model_present", "1"}, {"dpi_stage", "3"}});
    EXPECT_EQ(s["dpi_stage"], "3");
    EXPECT_TRUE(WaitForTitle(45, "Profile 2"));
    EXPECT_EQ(Mouse()["report_rate"], "2");
}

} // namespace
} // namespace korvanel

#endif
