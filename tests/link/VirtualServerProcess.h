// Runs build/bin/korvanel-virtual on a temporary socket for the duration of
// a test or benchmark, and stops exactly the process it started.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sim/SocketClient.h"

extern char** environ;

namespace korvanel::test {

class VirtualServerProcess {
public:
    // `plug` is the server's --plug value, e.g. "wired:3,receiver:2"; empty
    // starts a server with nothing plugged.
    explicit VirtualServerProcess(const std::string& plug) {
        char dir[] = "/tmp/korvanel-link-XXXXXX";
        if (mkdtemp(dir) == nullptr)
            return;
        dir_ = dir;
        socket_ = dir_ + "/virtual.sock";
        const std::string exe = std::string(KORVANEL_BIN_DIR) + "/korvanel-virtual";
        std::vector<std::string> args = {exe, "--socket", socket_};
        if (!plug.empty()) {
            args.push_back("--plug");
            args.push_back(plug);
        }
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, exe.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
            return;
        }
        // The server is ready once a client gets through.
        for (int i = 0; i < 500 && !ready_; ++i) {
            if (sim::ConnectVirtualServer(socket_))
                ready_ = true;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    ~VirtualServerProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        if (!socket_.empty())
            unlink(socket_.c_str());
        if (!dir_.empty())
            rmdir(dir_.c_str());
    }

    bool Ready() const { return ready_; }
    const std::string& Socket() const { return socket_; }

    // A control command ("plug wired 1"); true when the server accepted it.
    bool Control(const std::vector<std::string>& args) {
        std::string output;
        return sim::SendControl(socket_, args, output);
    }

private:
    pid_t pid_ = -1;
    std::string dir_;
    std::string socket_;
    bool ready_ = false;
};

} // namespace korvanel::test
