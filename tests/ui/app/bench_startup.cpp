// Start-up of the korvanel program to its first painted window, and its
// resident memory at that moment. Each iteration starts build/bin/korvanel
// in a private session (offscreen, no mice) and waits for the first-paint
// report the program prints with KORVANEL_STARTUP_REPORT=exit, after which
// it ends by itself.
//
// Counters: wall_ms (spawn to report, the user's view), main_ms (the
// program's own count from main), rss_kB.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct Sample {
    bool ok = false;
    double wallMs = 0;
    double mainMs = 0;
    double rssKb = 0;
};

Sample StartOnce(const std::string& home) {
    Sample sample;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return sample;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("KORVANEL_HID", ("virtual:" + home + "/run/no-mice.sock").c_str(), 1);
    setenv("KORVANEL_STARTUP_REPORT", "exit", 1);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    const std::string program = std::string(KORVANEL_BIN_DIR) + "/korvanel";
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (rc != 0) {
        close(pipeFds[0]);
        return sample;
    }
    FILE* err = fdopen(pipeFds[0], "r");
    char line[512];
    while (err && std::fgets(line, sizeof line, err)) {
        long long ms = 0;
        long kb = 0;
        if (const char* at = std::strstr(line, "first paint after");
            at && std::sscanf(at, "first paint after %lld ms, resident %ld kB", &ms, &kb) == 2) {
            sample.wallMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            sample.mainMs = double(ms);
            sample.rssKb = double(kb);
            sample.ok = true;
            break;
        }
    }
    int status = 0;
    // The program ends by itself after the report; one that hangs is stopped.
    for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; ++i)
        usleep(50000);
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    if (err)
        fclose(err);
    return sample;
}

void BM_StartupToFirstPaint(benchmark::State& state) {
    char pattern[] = "/tmp/korvanel-bench-XXXXXX";
    const char* home = mkdtemp(pattern);
    if (!home) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string run = std::string(home) + "/run";
    mkdir(run.c_str(), 0700);
    double wall = 0, main = 0, rss = 0;
    int n = 0;
    for (auto _ : state) {
        const Sample s = StartOnce(home);
        if (!s.ok) {
            state.SkipWithError("korvanel gave no first-paint report");
            break;
        }
        state.SetIterationTime(s.wallMs / 1000.0);
        wall += s.wallMs;
        main += s.mainMs;
        rss += s.rssKb;
        ++n;
    }
    if (n > 0) {
        state.counters["wall_ms"] = wall / n;
        state.counters["main_ms"] = main / n;
        state.counters["rss_kB"] = rss / n;
    }
    const std::string cleanup = std::string("rm -rf '") + home + "'";
    (void)!std::system(cleanup.c_str());
}
BENCHMARK(BM_StartupToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
