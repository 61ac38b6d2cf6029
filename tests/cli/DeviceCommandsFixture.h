// The korvanelctl tests' fixture: a home of its own, a korvanel-virtual
// server, the command run as a user runs it, and the mice's stored state.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../link/VirtualServerProcess.h"
#include "platform/Paths.h"
#include "store/DeviceDatabase.h"
#include "tests/platform/RunCommand.h"

namespace korvanel {

using Result = testing::CommandRun;

// Each line of the text that holds an '=' gives one entry: the key is what comes before the first
// '=', the value everything after it. A leading "# " is dropped first, so "# dpi=800" gives dpi →
// 800. Lines without '=' are skipped, and a key seen again takes its later value.
inline std::map<std::string, std::string> KeyValues(const std::string& text) {
    std::map<std::string, std::string> m;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("# ", 0) == 0)
            line = line.substr(2);
        if (auto eq = line.find('='); eq != std::string::npos)
            m[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return m;
}

class DeviceCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test runs the built korvanelctl, so a tree without it skips the tests instead of
        // failing them.
        if (!std::filesystem::exists(std::string(KORVANEL_BIN_DIR) + "/korvanelctl"))
            GTEST_SKIP() << "korvanelctl is not built";
        std::string pattern = (std::filesystem::temp_directory_path() / "korvanel-cli-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place and creates the directory. The variables set below
        // are inherited by every command the test runs.
        home = ::mkdtemp(pattern.data());
        ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        ::setenv("LANG", "C", 1);
        ::unsetenv("KORVANEL_PROGRAM_DIR");
        ::unsetenv("KORVANEL_TRACE");
    }
    void TearDown() override {
        // The server and the shared database are closed before their home is removed.
        server.reset();
        DeviceDatabase::Instance().Close();
        std::error_code ec;
        if (!home.empty())
            std::filesystem::remove_all(home, ec);
    }

    // KORVANEL_HID is set only after the server reports ready. A failed ASSERT_TRUE returns from
    // Start at once, so later commands never reach a server that did not start.
    void Start(const std::string& plug) {
        server = std::make_unique<test::VirtualServerProcess>(plug);
        ASSERT_TRUE(server->Ready());
        ::setenv("KORVANEL_HID", ("virtual:" + server->Socket()).c_str(), 1);
    }

    // The arguments are appended to a single command line, and its standard error is captured
    // through a file inside the test's home.
    Result Ctl(const std::string& args) {
        const std::string errFile = home + "/stderr.txt";
        return testing::RunCommand(std::string(KORVANEL_BIN_DIR) + "/korvanelctl " + args, errFile);
    }

    // Asks the running server for the stored state of device type `type`, and turns its key=value
    // reply into a map.
    std::map<std::string, std::string> State(const std::string& type = "1") {
        std::string out;
        sim::SendControl(server->Socket(), {"state", type}, out);
        return KeyValues(out);
    }
    bool Server(const std::vector<std::string>& args) { return server->Control(args); }

    // The model database as the command line left it.
    DeviceDatabase& Database(const std::string& attr = "k7w") {
        // This is the same singleton that TearDown closes. It is opened on the model `attr` under
        // the data folder that the environment above points at.
        DeviceDatabase& db = DeviceDatabase::Instance();
        db.OpenForModel(UserDataFolder("Korvanel Mouse Center"), attr);
        return db;
    }

    std::string home;
    std::unique_ptr<test::VirtualServerProcess> server;
};

} // namespace korvanel
