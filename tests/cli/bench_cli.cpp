// A whole korvanelctl command against the virtual mouse server, beside a
// process that only starts (--help) and the frames the command exchanges.
// Each iteration runs --help and then the command, so a slow moment of the
// machine weighs on both; the counters give the medians:
//   start_ms   --help            own_ms      command minus start, paired
//   command_ms the command       frames      request frames in its trace
//   rtt_ms     one transaction through the same server, measured before
//              and after the runs (the mean of both)
//   ratio      own_ms / (frames × rtt_ms): what the frames' own time is
//              stretched by; read and apply must stay within 1.30. (devices,
//              one frame, shows what discovery alone costs.)
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../link/VirtualServerProcess.h"
#include "link/DeviceManager.h"
#include "link/Frame.h"

extern char** environ;

namespace korvanel {
namespace {

constexpr int kPairs = 60;
constexpr int kRoundTrips = 400;

// One server with the K7 by cable and one home, shared by the benchmarks.
class Bench {
public:
    Bench() : server_("wired") {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvanel-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        home_ = pattern;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("HOME=", 0) == 0 || entry.rfind("XDG_", 0) == 0 ||
                entry.rfind("KORVANEL_", 0) == 0)
                continue;
            env_.push_back(entry);
        }
        env_.push_back("HOME=" + home_);
        env_.push_back("XDG_CONFIG_HOME=" + home_ + "/config");
        env_.push_back("XDG_DATA_HOME=" + home_ + "/data");
        env_.push_back("XDG_RUNTIME_DIR=" + home_);
        env_.push_back("KORVANEL_HID=virtual:" + server_.Socket());
    }
    ~Bench() {
        std::error_code ec;
        if (!home_.empty())
            std::filesystem::remove_all(home_, ec);
    }

    bool Ready() const { return server_.Ready() && !home_.empty(); }

    // The command's wall time in milliseconds; negative when it failed.
    double Run(const std::string& command, const std::vector<std::string>& extraEnv = {}) {
        const std::string exe = std::string(KORVANEL_BIN_DIR) + "/korvanelctl";
        std::vector<std::string> args = {exe, command};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = env_;
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, exe.c_str(), &quiet, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&quiet);
        int status = 0;
        if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return -1;
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

    // The request frames the command sends, counted in its trace.
    int Frames(const std::string& command) {
        const std::string trace = home_ + "/trace.txt";
        std::filesystem::remove(trace);
        if (Run(command, {"KORVANEL_TRACE=" + trace}) < 0)
            return 0;
        std::ifstream in(trace);
        int frames = 0;
        for (std::string line; std::getline(in, line);)
            frames += line.rfind("> ", 0) == 0 ? 1 : 0;
        return frames;
    }

    // One transaction's mean time in milliseconds, through a connection of
    // this process to the same server (as bench_link measures it).
    double RoundTrip() {
        auto backend = sim::ConnectVirtualServer(server_.Socket());
        if (!backend)
            return -1;
        DeviceManager devices(*backend, SystemClock());
        devices.AddSupportedModel(0x1209, 0x0001, "", 1, 0, "K7W1");
        devices.EnumerateDevices();
        devices.SetOpen(true);
        devices.SetCurrentDeviceType(1);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRoundTrips; ++i) {
            ReportBuffer b = ReadRequest(Command::ReadReportRate);
            if (!devices.Transact(b, 33))
                return -1;
        }
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
               kRoundTrips;
    }

private:
    test::VirtualServerProcess server_;
    std::string home_;
    std::vector<std::string> env_;
};

Bench& Shared() {
    static Bench bench;
    return bench;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_Command(benchmark::State& state, const char* command) {
    Bench& bench = Shared();
    if (!bench.Ready()) {
        state.SkipWithError("korvanel-virtual did not start");
        return;
    }
    // The first run creates the database; it is no part of the figure.
    if (bench.Run(command) < 0) {
        state.SkipWithError("the command failed");
        return;
    }
    const int frames = bench.Frames(command);
    const double rttBefore = bench.RoundTrip();
    std::vector<double> starts, commands, own;
    for (auto _ : state) {
        for (int i = 0; i < kPairs; ++i) {
            const double s = bench.Run("--help");
            const double c = bench.Run(command);
            if (s < 0 || c < 0) {
                state.SkipWithError("a run failed");
                return;
            }
            starts.push_back(s);
            commands.push_back(c);
            own.push_back(c - s);
        }
        state.SetIterationTime(Median(commands) / 1000.0);
    }
    const double rtt = (rttBefore + bench.RoundTrip()) / 2;
    state.counters["start_ms"] = Median(starts);
    state.counters["command_ms"] = Median(commands);
    state.counters["own_ms"] = Median(own);
    state.counters["frames"] = frames;
    state.counters["rtt_ms"] = rtt;
    state.counters["ratio"] = frames > 0 && rtt > 0 ? Median(own) / (frames * rtt) : 0;
}
BENCHMARK_CAPTURE(BM_Command, read, "read")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Command, apply, "apply")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Command, devices, "devices")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace korvanel
