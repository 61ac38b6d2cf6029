// Runs scripts/update-server on a free loopback port over a temporary folder
// for the duration of a test, and stops exactly the process it started.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace korvanel::test {

class UpdateServerProcess {
public:
    UpdateServerProcess() {
        char dir[] = "/tmp/korvanel-update-XXXXXX";
        if (mkdtemp(dir) == nullptr)
            return;
        root_ = dir;
        int out[2];
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string script = std::string(KORVANEL_SOURCE_DIR) + "/scripts/update-server";
        std::vector<std::string> args = {"python3", script, "--root", root_};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        // The first line names the address once the server accepts.
        if (FILE* f = fdopen(out[0], "r")) {
            char line[256] = {};
            if (pid_ > 0 && std::fgets(line, sizeof line, f)) {
                std::string text(line);
                const auto at = text.find("http://");
                if (at != std::string::npos)
                    base_ = text.substr(at, text.find_last_not_of("\r\n") + 1 - at);
            }
            std::fclose(f);
        } else {
            close(out[0]);
        }
    }
    ~UpdateServerProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        if (!root_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(root_, ec);
        }
    }
    UpdateServerProcess(const UpdateServerProcess&) = delete;
    UpdateServerProcess& operator=(const UpdateServerProcess&) = delete;

    bool Ready() const { return !base_.empty(); }
    // "http://127.0.0.1:PORT/"
    const std::string& Base() const { return base_; }
    const std::string& Root() const { return root_; }
    // Puts a file the server then serves at Base() + name.
    void Serve(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path p = std::filesystem::path(root_) / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }

private:
    pid_t pid_ = -1;
    std::string root_;
    std::string base_;
};

// A loopback server and a temporary folder of the program's, for the update
// flows.
class UpdateServerTest : public ::testing::Test {
public:
    void SetUp() override { ASSERT_TRUE(server.Ready()); }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(TempFolder(), ec);
    }
    std::string TempFolder() const { return server.Root() + "-temp/"; }
    UpdateServerProcess server;
};

} // namespace korvanel::test
