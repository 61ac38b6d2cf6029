// korvanelctl read, get, set, apply, reset and watch, run as a user would
// against a korvanel-virtual server.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "link/DeviceManager.h"
#include "platform/Paths.h"
#include "shell/Settings.h"
#include "store/DeviceDatabase.h"
#include "tests/cli/DeviceCommandsFixture.h"
#include "tests/platform/RunCommand.h"

namespace korvanel {
namespace {

// Reads lines from a running korvanelctl watch.
class Watch {
public:
    explicit Watch(const std::string& args) {
        const std::string command =
            std::string(KORVANEL_BIN_DIR) + "/korvanelctl watch " + args + " 2>/dev/null";
        pipe_ = ::popen(command.c_str(), "r");
    }
    ~Watch() { Close(); }
    // The next line starting with `prefix`, or "" at the end of the output.
    std::string Next(const std::string& prefix) {
        char line[512];
        while (pipe_ && std::fgets(line, sizeof line, pipe_)) {
            std::string s(line);
            if (!s.empty() && s.back() == '\n')
                s.pop_back();
            if (s.rfind(prefix, 0) == 0)
                return s;
        }
        return "";
    }
    int Close() {
        if (!pipe_)
            return -1;
        const int st = ::pclose(pipe_);
        pipe_ = nullptr;
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }

private:
    FILE* pipe_ = nullptr;
};

std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

bool ReadFileText(const std::string& path, std::string& text) {
    std::ifstream in(path);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

TEST_F(DeviceCommands, ReadShowsWhatAFreshMouseHolds) {
    Start("wired:1");
    const Result r = Ctl("read");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto v = KeyValues(r.out);
    EXPECT_EQ(v.at("sensor"), "0x11");
    EXPECT_EQ(v.at("dpi_min"), "50");
    EXPECT_EQ(v.at("dpi_max"), "24000");
    EXPECT_EQ(v.at("rate_options"), "7");
    EXPECT_EQ(v.at("connected"), "1");
    EXPECT_EQ(v.at("battery"), "80");
    const auto fw = State();
    EXPECT_EQ(v.at("report_rate"), fw.at("report_rate"));
    EXPECT_EQ(v.at("dpi_count"), fw.at("dpi_count"));
    EXPECT_EQ(v.at("dpi_index"), fw.at("dpi_index"));
    EXPECT_EQ(v.at("dpi_group5_value"), "12000"); // register 220 on sensor 0x11
    EXPECT_EQ(v.at("sleep_light"), fw.at("sleep_light"));
    EXPECT_EQ(v.at("dpi_group1_rgb"), fw.at("dpi_colour1"));
    // The device state comes first, then the keys in table order.
    EXPECT_EQ(r.out.rfind("# sensor=0x11\n", 0), 0u);
    EXPECT_LT(r.out.find("sleep_light="), r.out.find("dpi_group0_value="));

    EXPECT_EQ(Ctl("read 3").status, 3); // the K3 is not connected
    EXPECT_EQ(Ctl("read 9").status, 2);
    EXPECT_EQ(Ctl("read 1 2").status, 2);
}

TEST_F(DeviceCommands, SetStoresLikeThePagesAndWritesTheMouse) {
    Start("wired:1");
    const Result r = Ctl("set report_rate 16 dpi_group2_value 10075 sensor_flag 8 sleep_light 30 "
                         "button_respondtime 2 dpi_group0_rgb 2139135");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto fw = State();
    EXPECT_EQ(fw.at("report_rate"), "16");
    EXPECT_EQ(fw.at("dpi_stage2_x"), "200"); // 10075 snapped to 10050
    EXPECT_EQ(fw.at("dpi_stage2_y"), "200");
    EXPECT_EQ(fw.at("sensor_option1"), "1");
    EXPECT_EQ(fw.at("sensor_option2"), "0");
    EXPECT_EQ(fw.at("sleep_light"), "30");
    EXPECT_EQ(fw.at("button_respondtime"), "4");
    EXPECT_EQ(fw.at("dpi_colour0"), "2139135");
    EXPECT_EQ(Ctl("get report_rate_wireless").out, "16\n");
    EXPECT_EQ(Ctl("get dpi_group2_value").out, "10050\n");

    for (const char* bad : {"set", "set report_rate", "set report_rate 3", "set report_rate x",
                            "set dpi_flag 3", "set sleep_light 7", "set dpi_count 7", "get", "get nothing"}) {
        const Result b = Ctl(bad);
        EXPECT_EQ(b.status, 2) << bad;
        EXPECT_NE(b.err.find("korvanelctl"), std::string::npos) << bad;
    }
}

TEST_F(DeviceCommands, ApplyRewritesEverySettingAndTheKeyTable) {
    Start("wired:1");
    ASSERT_EQ(Ctl("read").status, 0);
    {
        DeviceDatabase& db = Database();
        const int profile = db.SelectActiveProfile();
        db.UpdateConfigValue(profile, "report_rate", "8");
        db.UpdateConfigValue(profile, "dpi_group0_value", "400");
        db.UpdateConfigValue(profile, "dpi_group3_rgb", "123456");
        db.UpdateConfigValue(profile, "liftoff_height", "2");
        db.UpdateConfigValue(profile, "move_closelight", "0");
        KeyMacroRecord key;
        key.profile = profile;
        key.key_code = 1;
        key.macro_type = static_cast<int>(KeyFunctionType::Disabled);
        key.macro_value = 1;
        ASSERT_GT(db.SaveKeyMacroRecord(key), 0);
        LightRecord light;
        ASSERT_TRUE(db.SelectLightRow(profile, db.SelectActiveLightMode(profile), light));
        light.brightness = 1;
        db.UpdateLightRow(light.mode, light);
        db.Close();
    }
    const Result r = Ctl("apply");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto fw = State();
    EXPECT_EQ(fw.at("report_rate"), "8");
    EXPECT_EQ(fw.at("dpi_stage0_x"), "8");
    EXPECT_EQ(fw.at("dpi_colour3"), "123456");
    EXPECT_EQ(fw.at("liftoff_height"), "2");
    EXPECT_EQ(fw.at("move_closelight"), "0");
    EXPECT_EQ(fw.at("light_brightness"), "1");
    EXPECT_EQ(fw.at("key_table").substr(0, 12), "100100600000");
}

TEST_F(DeviceCommands, WatchSeesTheDpiButton) {
    Start("wired:1");
    Watch watch("4");
    ASSERT_NE(watch.Next("# watching"), "");
    ASSERT_TRUE(Server({"dpi-button", "1"}));
    EXPECT_EQ(watch.Next("dpi "), "dpi type=1 count=6 index=2 dpi=2400");
    EXPECT_EQ(Ctl("get dpi_index").out, "2\n");
}

TEST_F(DeviceCommands, LinkOffAndOnRunsTheReconnectionRead) {
    Start("receiver:1");
    Watch watch("4");
    ASSERT_NE(watch.Next("# watching"), "");
    ASSERT_TRUE(Server({"link", "off", "1"}));
    EXPECT_EQ(watch.Next("connection "), "connection type=1 connected=0 battery=80 charging=0 read=0");
    ASSERT_TRUE(Server({"battery", "40", "charging", "1"}));
    ASSERT_TRUE(Server({"link", "on", "1"}));
    EXPECT_EQ(watch.Next("connection "), "connection type=1 connected=1 battery=40 charging=1 read=1");
}

TEST_F(DeviceCommands, ResetRestoresTheFirmwareAndTheFourProfiles) {
    Start("wired:1");
    ASSERT_EQ(Ctl("set report_rate 64 sleep_light 180").status, 0);
    ASSERT_EQ(State().at("report_rate"), "64");
    EXPECT_EQ(Ctl("reset").status, 2);
    EXPECT_EQ(State().at("report_rate"), "64"); // not without --yes
    const Result r = Ctl("reset --yes");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto fw = State();
    EXPECT_EQ(fw.at("report_rate"), "1");
    EXPECT_EQ(fw.at("sleep_light"), "6"); // the restored profile's, written after the reset
    EXPECT_EQ(fw.at("light_mode"), "4");
    DeviceDatabase& db = Database();
    for (int p = 1; p <= 4; ++p) {
        std::string v;
        ASSERT_TRUE(db.SelectConfigValue(p, "sleep_light", v));
        EXPECT_EQ(v, "6") << p; // the model description's default
        ASSERT_TRUE(db.SelectConfigValue(p, "report_rate", v));
        EXPECT_EQ(v, "1") << p;
        ASSERT_TRUE(db.SelectConfigValue(p, "dpi_group5_value", v));
        EXPECT_EQ(v, "12000") << p;
    }
    EXPECT_EQ(db.SelectActiveLightMode(1), 4);
}

TEST_F(DeviceCommands, SilentMouseBehindItsReceiver) {
    Start("receiver:1");
    ASSERT_TRUE(Server({"link", "off", "1"}));
    const Result r = Ctl("read");
    EXPECT_EQ(r.status, 1);
    const auto v = KeyValues(r.out);
    EXPECT_EQ(v.at("connected"), "0");
    EXPECT_EQ(v.at("receiver"), "connected");
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    const Result set = Ctl("set report_rate 2");
    EXPECT_EQ(set.status, 4);
    EXPECT_NE(set.err.find("asleep"), std::string::npos) << set.err;
    EXPECT_NE(set.err.find("will be sent when the mouse wakes"), std::string::npos) << set.err;
    EXPECT_EQ(Ctl("get report_rate").out, "2\n"); // stored all the same
}

// The mouse off its receiver from the start: what the receiver answers for
// it is not taken for the mouse's, and changes made meanwhile wait in the
// pending record. At the wake they are written instead of being read over,
// while what was not changed is still read from the mouse.
TEST_F(DeviceCommands, ChangesMadeWhileTheMouseSleepsAreWrittenAtItsWake) {
    Start("wired,receiver");
    ASSERT_TRUE(Server({"unplug", "wired"}));
    ASSERT_EQ(Ctl("read").status, 0); // the profile holds what the mouse holds
    const auto before = State();
    ASSERT_NE(before.at("report_rate"), "8");
    ASSERT_NE(before.at("sleep_light"), "30");
    // Changed on the mouse itself: the profile does not know yet.
    ASSERT_TRUE(Server({"dpi-button"}));
    const std::string mouseStage = State().at("dpi_index");
    ASSERT_NE(mouseStage, before.at("dpi_index"));
    ASSERT_TRUE(Server({"link", "off"}));

    const Result asleep = Ctl("read");
    EXPECT_EQ(asleep.status, 1);
    const auto shown = KeyValues(asleep.out);
    EXPECT_EQ(shown.at("connected"), "0");
    EXPECT_EQ(shown.at("battery"), "0"); // never read: not the receiver's 80
    EXPECT_NE(asleep.err.find("asleep or out of range"), std::string::npos) << asleep.err;

    const Result set = Ctl("set report_rate 8");
    EXPECT_EQ(set.status, 4) << set.err;
    EXPECT_NE(set.err.find("stored and will be sent when the mouse wakes"), std::string::npos) << set.err;
    const Result sleep = Ctl("set sleep_light 30");
    EXPECT_EQ(sleep.status, 4) << sleep.err;
    EXPECT_EQ(State().at("report_rate"), before.at("report_rate")); // nothing reached the mouse
    const std::string pending = Trimmed(Ctl("db-path").out) + "-pending";
    std::string record;
    ASSERT_TRUE(ReadFileText(pending, record));
    EXPECT_EQ(record, "11\n13\n");

    ASSERT_TRUE(Server({"link", "on"}));
    const Result awake = Ctl("read");
    ASSERT_EQ(awake.status, 0) << awake.err;
    const auto fw = State();
    EXPECT_EQ(fw.at("report_rate"), "8");
    EXPECT_EQ(fw.at("sleep_light"), "30");
    const auto profile = KeyValues(awake.out);
    EXPECT_EQ(profile.at("report_rate"), "8");
    EXPECT_EQ(profile.at("sleep_light"), "30");
    EXPECT_EQ(profile.at("dpi_index"), mouseStage); // not edited: read from the mouse
    EXPECT_EQ(profile.at("battery"), "80");
    EXPECT_FALSE(std::filesystem::exists(pending));
    EXPECT_EQ(Ctl("set report_rate 16").status, 0); // awake: written at once
    EXPECT_EQ(State().at("report_rate"), "16");
}

// The receiver of model 1 and the cable of model 3 plugged at once (the
// cable's presence leaves the receiver unasked): every command works on one
// model, the one named, else the stored one, else the only one connected; it
// never writes one model's profile to another.
TEST_F(DeviceCommands, EveryCommandWorksOnOneModel) {
    Start("receiver:1,wired:3");
    const std::string rate1 = State("1").at("report_rate");

    // Nothing stored: the one model connected.
    const Result set = Ctl("set report_rate 64");
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(State("3").at("report_rate"), "64");
    EXPECT_EQ(State("1").at("report_rate"), rate1);
    EXPECT_EQ(Ctl("get --model 3 report_rate").out, "64\n");
    EXPECT_EQ(Ctl("get report_rate --model 3").out, "64\n");
    EXPECT_EQ(Ctl("db-path --model 3").out, Ctl("db-path 3").out);
    EXPECT_NE(Ctl("db-path --model 3").out.find("k3_data1.db"), std::string::npos);
    EXPECT_EQ(Ctl("profiles --model 3").status, 0);

    // The stored current model is the default, and it is not swapped for the
    // cable of another model: model 1's profile never reaches model 3.
    SettingsStore settings;
    settings.ReadInt("exit_mode"); // creates the key the writers need
    ASSERT_TRUE(settings.WriteDeviceType(1));
    ASSERT_EQ(Ctl("set --model 3 report_rate 32").status, 0);
    for (const char* command : {"read", "apply", "set report_rate 2", "reset --yes", "watch 1"}) {
        const Result r = Ctl(command);
        EXPECT_EQ(r.status, 3) << command;
        EXPECT_NE(r.err.find("model 1 is not connected"), std::string::npos) << command << ": " << r.err;
    }
    EXPECT_EQ(State("3").at("report_rate"), "32");
    const Result read3 = Ctl("read --model 3");
    ASSERT_EQ(read3.status, 0) << read3.err;
    EXPECT_EQ(KeyValues(read3.out).at("report_rate"), "32");

    // Two models identified and none stored: the user has to choose.
    ASSERT_TRUE(settings.WriteDeviceType(kReceiverDeviceType));
    ASSERT_TRUE(Server({"plug", "wired", "1"}));
    for (const char* command : {"read", "apply"}) {
        const Result r = Ctl(command);
        EXPECT_EQ(r.status, 3) << command;
        EXPECT_NE(r.err.find("several models are connected (1, 3); choose one with --model"),
                  std::string::npos)
            << r.err;
    }
    EXPECT_EQ(Ctl("apply --model 1").status, 0);
    EXPECT_EQ(State("3").at("report_rate"), "32");

    for (const char* command : {"read --model 2", "apply --model 2", "set --model 2 report_rate 2"}) {
        const Result r = Ctl(command);
        EXPECT_EQ(r.status, 3) << command;
        EXPECT_NE(r.err.find("model 2 is not connected"), std::string::npos) << command << ": " << r.err;
    }
    for (const char* bad : {"read --model", "read --model 1 3", "read --model 9", "apply --model 1 --model 3",
                            "get --model x report_rate", "db-path --model 1 1"}) {
        const Result r = Ctl(bad);
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << bad << ": " << r.err;
    }
}

TEST_F(DeviceCommands, NoDevice) {
    Start("");
    for (const char* command : {"read", "set report_rate 2", "apply", "reset --yes", "watch 1"}) {
        const Result r = Ctl(command);
        EXPECT_EQ(r.status, 3) << command;
        EXPECT_NE(r.err.find("no supported device"), std::string::npos) << command;
    }
}

} // namespace
} // namespace korvanel
