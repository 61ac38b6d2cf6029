// The store as korvanelctl meets it: a database held by another program, a
// database that cannot be made, a mouse that stays silent during a reset,
// and commands killed at any moment.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../link/VirtualServerProcess.h"
#include "StoreTestSupport.h"
#include "tests/platform/RunCommand.h"

extern char** environ;

namespace korvanel {
namespace {

using Rows = std::vector<std::string>;

class CliDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(std::string(KORVANEL_BIN_DIR) + "/korvanelctl"))
            GTEST_SKIP() << "korvanelctl is not built";
        ::setenv("XDG_CONFIG_HOME", (home.Root() + "/config").c_str(), 1);
        ::setenv("LANG", "C", 1);
        ::unsetenv("LANGUAGE");
        ::unsetenv("LC_ALL");
        ::unsetenv("LC_MESSAGES");
        ::unsetenv("KORVANEL_PROGRAM_DIR");
        ::unsetenv("KORVANEL_TRACE");
    }
    void TearDown() override { ::unsetenv("KORVANEL_HID"); }

    void Start(const std::string& plug) {
        server = std::make_unique<test::VirtualServerProcess>(plug);
        ASSERT_TRUE(server->Ready());
        ::setenv("KORVANEL_HID", ("virtual:" + server->Socket()).c_str(), 1);
    }
    testing::CommandRun Ctl(const std::string& args) {
        return testing::RunCommand(std::string(KORVANEL_BIN_DIR) + "/korvanelctl " + args,
                                   home.Root() + "/stderr.txt");
    }
    std::map<std::string, std::string> Firmware() {
        std::string out;
        sim::SendControl(server->Socket(), {"state", "1"}, out);
        std::map<std::string, std::string> m;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) {
            if (auto eq = line.find('='); eq != std::string::npos)
                m[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return m;
    }
    Rows Query(const char* sql) { return test::QueryFile(home.DbFile("k7w"), sql); }

    test::TempDataHome home;
    std::unique_ptr<test::VirtualServerProcess> server;
};

TEST_F(CliDatabase, ASetWhileAnotherProgramHoldsTheDatabaseSendsNothing) {
    Start("wired:1");
    ASSERT_EQ(Ctl("read").status, 0);
    const auto before = Firmware();
    {
        SQLiteDB other;
        ASSERT_TRUE(other.Open(home.DbFile("k7w"), "", kOpenExisting));
        ASSERT_EQ(other.Execute("BEGIN EXCLUSIVE"), kSqliteOk);
        const testing::CommandRun r = Ctl("set report_rate 16 sleep_light 30");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("database"), std::string::npos) << r.err;
        const auto after = Firmware();
        EXPECT_EQ(after.at("report_rate"), before.at("report_rate"));
        EXPECT_EQ(after.at("sleep_light"), before.at("sleep_light"));
        EXPECT_EQ(after.at("dpi_count"), before.at("dpi_count"));
        ASSERT_EQ(other.Execute("COMMIT"), kSqliteOk);
    }
    // The same command once the file is free again.
    ASSERT_EQ(Ctl("set report_rate 16 sleep_light 30").status, 0);
    EXPECT_EQ(Firmware().at("report_rate"), "16");
}

// A reader holding the file keeps the new function from being committed:
// the command says so and sends nothing, and the button keeps its function.
TEST_F(CliDatabase, AKeyThatCouldNotBeStoredExitsWithTheReason) {
    Start("wired:1");
    ASSERT_EQ(Ctl("key 2 media 1").status, 0);
    const std::string before = Ctl("keys").out;
    {
        SQLiteDB other;
        ASSERT_TRUE(other.Open(home.DbFile("k7w"), "", kOpenExisting));
        ASSERT_EQ(other.Execute("BEGIN; SELECT count(*) FROM t_key_macro_data"), kSqliteOk);
        const testing::CommandRun r = Ctl("key 2 media 2");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("could not be stored"), std::string::npos) << r.err;
        ASSERT_EQ(other.Execute("COMMIT"), kSqliteOk);
    }
    EXPECT_EQ(Ctl("keys").out, before);
}

// A keyboard usage that is a modifier key (0xE3, the left Windows key)
// cannot stand as the key of a combination: refused, not stored as the
// modifier bits alone.
TEST_F(CliDatabase, AKeyboardUsageThatCannotBeStoredIsRefused) {
    Start("wired:1");
    ASSERT_EQ(Ctl("read").status, 0);
    const std::string before = Ctl("keys").out;
    for (const char* args : {"key 3 keyboard 227 1", "key 3 keyboard 224", "key 3 keyboard 255 2"}) {
        const testing::CommandRun r = Ctl(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("USAGE"), std::string::npos) << args << ": " << r.err;
    }
    EXPECT_EQ(Ctl("keys").out, before);
    EXPECT_EQ(Ctl("key 3 keyboard 4 1").status, 0); // Ctrl+A
}

// A profile file with values no page allows: they keep the profile's values
// (each named on standard error) and never reach the mouse; a file that
// takes the left button's click away needs --yes.
TEST_F(CliDatabase, AnImportedProfileGoesThroughThePagesRules) {
    Start("wired:1");
    ASSERT_EQ(Ctl("read").status, 0);
    const auto before = Firmware();
    const std::string file = home.Root() + "/Hostile.xml";
    std::ofstream(file) << "<profile><profileinfo><keyitems>"
                           "<item key_code=\"0\" macro_type=\"9\" macro_value=\"1\"/></keyitems>"
                           "<Mouse_DPI dpi_flag=\"0\" dpi_index=\"14\" dpi_count=\"99\">"
                           "<DPI1 value=\"99999999999\" color=\"abc\"/></Mouse_DPI>"
                           "<Mouse><button_respondtime value=\"1000\"/><report_rate value=\"0\"/>"
                           "<sleep_light value=\"-1\"/></Mouse></profileinfo></profile>";
    const testing::CommandRun refused = Ctl("profile import " + file);
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("--yes"), std::string::npos) << refused.err;
    EXPECT_EQ(Query("SELECT name FROM t_profile_data WHERE status = 1"), Rows{"Profile 1"});

    const testing::CommandRun taken = Ctl("profile import --yes " + file);
    EXPECT_EQ(taken.status, 0) << taken.err;
    for (const char* named : {"Mouse report_rate", "Mouse_DPI dpi_index", "DPI1 value", "Mouse sleep_light"})
        EXPECT_NE(taken.err.find(named), std::string::npos) << named << ": " << taken.err;
    const auto after = Firmware();
    for (const char* key : {"report_rate", "dpi_index", "dpi_count", "sleep_light"})
        EXPECT_EQ(after.at(key), before.at(key)) << key;
    EXPECT_EQ(Ctl("get button_respondtime").out, "20\n");
}

TEST_F(CliDatabase, CommandsWithoutADatabaseFailWithTheirReason) {
    Start("wired:1");
    // The database folder cannot be made: a file stands in its place.
    std::filesystem::remove_all(home.DataFolder() + "db");
    std::ofstream(home.DataFolder() + "db") << "not a folder";
    for (const char* command : {"read", "set report_rate 16", "apply", "reset --yes", "profiles"}) {
        const testing::CommandRun r = Ctl(command);
        EXPECT_EQ(r.status, 1) << command;
        EXPECT_NE(r.err.find("database"), std::string::npos) << command << ": " << r.err;
        EXPECT_EQ(r.out.find("report_rate="), std::string::npos) << command; // no empty key= lines
    }
    EXPECT_NE(Firmware().at("report_rate"), "16");

    // A file that is no database at all.
    std::filesystem::remove(home.DataFolder() + "db");
    std::filesystem::create_directories(home.DataFolder() + "db");
    std::ofstream(home.DbFile("k7w")) << std::string(4096, 'x');
    const testing::CommandRun p = Ctl("profiles");
    EXPECT_EQ(p.status, 1);
    EXPECT_NE(p.err.find("database"), std::string::npos) << p.err;
}

TEST_F(CliDatabase, AResetWithASilentMouseSaysTheProfilesWereReset) {
    Start("receiver:1");
    ASSERT_EQ(Ctl("profiles").status, 0);
    {
        SQLiteDB db;
        ASSERT_TRUE(db.Open(home.DbFile("k7w"), "", kOpenExisting));
        ASSERT_EQ(db.Execute("UPDATE t_configdata SET value = '180' WHERE key = 'sleep_light'"), kSqliteOk);
    }
    ASSERT_TRUE(server->Control({"link", "off", "1"}));
    const testing::CommandRun r = Ctl("reset --yes");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("did not answer"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("profiles were reset"), std::string::npos) << r.err;
    EXPECT_EQ(Query("SELECT DISTINCT value FROM t_configdata WHERE key = 'sleep_light'"), Rows{"6"});
}

// Starts korvanelctl with its output thrown away; the process id.
pid_t Spawn(const std::vector<std::string>& args) {
    std::vector<std::string> all = {std::string(KORVANEL_BIN_DIR) + "/korvanelctl"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

TEST_F(CliDatabase, TwoSetsAtOnceLoseNoValueTheyReportAsStored) {
    Start("wired:1");
    ASSERT_EQ(Ctl("profiles").status, 0);
    int succeeded = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string sleep = round % 2 ? "30" : "60";
        const std::string dpi = round % 2 ? "1600" : "3200";
        const pid_t a = Spawn({"set", "sleep_light", sleep});
        const pid_t b = Spawn({"set", "dpi_group0_value", dpi});
        ASSERT_GT(a, 0);
        ASSERT_GT(b, 0);
        int statusA = 0, statusB = 0;
        ::waitpid(a, &statusA, 0);
        ::waitpid(b, &statusB, 0);
        // Either may fail (the other holds the file or the mouse), but one
        // that exits 0 has its value stored.
        if (WIFEXITED(statusA) && WEXITSTATUS(statusA) == 0) {
            ++succeeded;
            EXPECT_EQ(Query("SELECT DISTINCT value FROM t_configdata c JOIN t_profile_data p ON c.profile = "
                            "p.profile WHERE p.status = 1 AND key = 'sleep_light'"),
                      Rows{sleep});
        }
        if (WIFEXITED(statusB) && WEXITSTATUS(statusB) == 0) {
            ++succeeded;
            EXPECT_EQ(Query("SELECT DISTINCT value FROM t_configdata c JOIN t_profile_data p ON c.profile = "
                            "p.profile WHERE p.status = 1 AND key = 'dpi_group0_value'"),
                      Rows{dpi});
        }
    }
    EXPECT_GT(succeeded, 12); // most of them get through
}

TEST_F(CliDatabase, CommandsKilledAtRandomMomentsLeaveAWholeDatabase) {
    Start("wired:1");
    // Two sets of values a set writes in one go, and what a new profile or a
    // reset gives; every profile must hold one of them whole.
    const std::vector<std::string> setA = {"set", "report_rate",      "16",  "sleep_light",
                                           "30",  "dpi_group0_value", "1600"};
    const std::vector<std::string> setB = {"set", "report_rate",      "64",  "sleep_light",
                                           "60",  "dpi_group0_value", "3200"};
    const char* tuple = "SELECT profile, group_concat(value, ',') FROM (SELECT profile, key, value FROM "
                        "t_configdata WHERE key IN ('report_rate', 'sleep_light', 'dpi_group0_value') "
                        "ORDER BY profile, key) GROUP BY profile";
    ASSERT_EQ(Ctl("profiles").status, 0);
    const Rows fresh = Query(tuple);
    ASSERT_EQ(fresh.size(), 4u);
    const std::string defaults = fresh[0].substr(fresh[0].find('|') + 1);
    const std::set<std::string> allowed = {defaults, "1600,16,30", "3200,64,60"};

    std::mt19937 random(20261212);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int kills = 0;
    for (int round = 0; round < 200 && std::chrono::steady_clock::now() < deadline; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Now and then a first run, so creating the profiles is killed too.
        if (round % 25 == 0)
            std::filesystem::remove(home.DbFile("k7w"));
        const int which = static_cast<int>(random() % 4);
        const std::vector<std::string> args = which == 0   ? std::vector<std::string>{"profiles"}
                                              : which == 1 ? setA
                                              : which == 2 ? setB
                                                           : std::vector<std::string>{"reset", "--yes"};
        const pid_t pid = Spawn(args);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 120000));
        if (::kill(pid, SIGKILL) == 0)
            ++kills;
        int status = 0;
        ::waitpid(pid, &status, 0);

        if (!std::filesystem::exists(home.DbFile("k7w")))
            continue;
        ASSERT_EQ(Query("PRAGMA integrity_check"), Rows{"ok"});
        const Rows profiles = Query("SELECT count(*) FROM t_profile_data");
        if (profiles == Rows{"0"} || profiles.empty())
            continue; // killed before the first profiles were made: none at all
        ASSERT_EQ(profiles, Rows{"4"});
        EXPECT_EQ(Query("SELECT count(*) FROM (SELECT profile FROM t_configdata GROUP BY profile HAVING "
                        "count(*) = 40 AND count(DISTINCT key) = 40)"),
                  Rows{"4"});
        EXPECT_EQ(Query("SELECT count(*) FROM t_configdata"), Rows{"160"});
        for (const std::string& row : Query(tuple))
            EXPECT_TRUE(allowed.count(row.substr(row.find('|') + 1))) << row;
    }
    EXPECT_GT(kills, 100);
    // Whatever was left, the next command finds a whole database.
    ASSERT_EQ(Ctl("profiles").status, 0);
    EXPECT_EQ(Query("SELECT count(*) FROM t_profile_data"), Rows{"4"});
    EXPECT_EQ(Query("SELECT count(*) FROM t_configdata"), Rows{"160"});
}

} // namespace
} // namespace korvanel
