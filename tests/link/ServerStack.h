// What the benchmarks through the korvanel-virtual socket server start from:
// the server with the K7 by cable, the link to it through a backend that
// notes every write, a model database with four profiles and a window that
// shows nothing; discovered and read once.
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "link/MouseConnection.h"
#include "store/DeviceDatabase.h"
#include "tests/link/FakeMouseWindow.h"
#include "tests/link/ObservedBackend.h"
#include "tests/link/VirtualServerProcess.h"

namespace korvanel::test {

struct ServerStack {
    using Clock = std::chrono::steady_clock;

    ServerStack()
        : server("wired:1"), backend(server.Ready() ? sim::ConnectVirtualServer(server.Socket()) : nullptr),
          timed(std::move(backend)), devices(timed, SystemClock()), connection(devices, window, queue, db) {
        // Remembers when anything was last written, to time a task's first frame.
        timed.onWrite = [this] {
            lastWrite.store(Clock::now().time_since_epoch().count());
            ++writes;
        };
        std::string pattern = (std::filesystem::temp_directory_path() / "korvanel-bench-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        std::filesystem::create_directories(root + "/db");
        db.OpenForModel(root + "/", "k7w");
        for (int p = 1; p <= 4; ++p)
            db.InsertProfile("Profile", "");
        // Without the model's key the connection opens no profile, and every
        // frame built from the profile is refused unsent.
        window.ChooseK7(std::string(KORVANEL_BIN_DIR) + "/");
        connection.InitialDiscovery();
        connection.RefreshAndReadConfiguration(false);
    }
    ~ServerStack() {
        db.Close();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    ServerStack(const ServerStack&) = delete;
    ServerStack& operator=(const ServerStack&) = delete;

    // A benchmark without a mouse that answered, or without an open profile,
    // would time nothing: it is skipped.
    bool Ready(benchmark::State& state) {
        const bool ready = connection.LastReadResult() == 1 && connection.CurrentProfile() > 0;
        if (!ready)
            state.SkipWithError("the virtual mouse did not answer, or no profile is open");
        return ready;
    }

    VirtualServerProcess server;
    std::unique_ptr<HidBackend> backend;
    ObservedBackend timed;
    std::atomic<int64_t> lastWrite{0};
    std::atomic<int> writes{0};
    DeviceManager devices;
    FakeMouseWindow window;
    TaskQueue queue;
    DeviceDatabase db;
    MouseConnection connection;
    std::string root;
};

} // namespace korvanel::test
