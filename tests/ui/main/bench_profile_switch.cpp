// A profile switch as the user makes it: from the click on a row of the
// chooser (the request it posts to the window) to the mouse's reply to the
// last frame of the switch, through the window, its worker and the
// korvanel-virtual server. The ratio sets it against the frames it takes
// times their round trip (each frame from its write to its reply): what the
// window, the worker and the store add to the exchanges themselves.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

#include "link/DeviceConnection.h"
#include "link/DeviceManager.h"
#include "link/MouseConnection.h"
#include "link/Tasks.h"
#include "shell/Language.h"
#include "store/DeviceDatabase.h"
#include "tests/link/ObservedBackend.h"
#include "tests/link/VirtualServerProcess.h"
#include "tests/ui/UiTest.h"
#include "ui/main/DeviceMainDlg.h"
#include "ui/main/WindowMessages.h"

namespace korvanel {
namespace {

using Clock = std::chrono::steady_clock;

// Every write and every answered read of the link, counted and timed: the
// time of the last reply, and the sum of the frames' round trips (each from
// its write to its reply).
struct LinkClock {
    std::atomic<int> writes{0};
    std::atomic<int> replies{0};
    std::atomic<int64_t> firstWrite{0};
    std::atomic<int64_t> lastWrite{0};
    std::atomic<int64_t> lastReply{0};
    std::atomic<int64_t> roundTrips{0};
    void Reset() {
        writes = 0;
        replies = 0;
        firstWrite = 0;
        lastWrite = 0;
        lastReply = 0;
        roundTrips = 0;
    }
};

struct Program {
    Program()
        : server("wired:1"), observed(server.Ready() ? sim::ConnectVirtualServer(server.Socket()) : nullptr),
          devices(observed, SystemClock()) {
        uitest::App();
        observed.onWrite = [this] {
            int64_t none = 0;
            link.firstWrite.compare_exchange_strong(none, Now());
            link.lastWrite = Now();
            ++link.writes;
        };
        observed.onReadDone = [this](int result) {
            if (result > 0) {
                const int64_t now = Now();
                link.lastReply = now;
                link.roundTrips += now - link.lastWrite.load();
                ++link.replies;
            }
        };
        SetLanguageFolder(std::string(KORVANEL_BIN_DIR) + "/");
        SetCurrentLanguage(1033);
        setenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8().constData(), 1);
        MainWindowEnvironment env;
        env.devices = &devices;
        env.database = &db;
        env.programFolder = std::string(KORVANEL_BIN_DIR) + "/";
        env.dataFolder = home.path().toStdString() + "/";
        env.trayIcon = false;
        env.deviceNotifications = false;
        QDir(home.path()).mkpath("db");
        window = std::make_unique<DeviceMainDlg>(env);
        window->Open(true);
        uitest::WaitFor([&] { return window->Mouse().LastReadResult() == 1 && Quiet(); }, 10000);
    }
    ~Program() {
        window.reset();
        uitest::Pump();
    }
    static int64_t Now() { return Clock::now().time_since_epoch().count(); }
    // Nothing queued and nothing written for a while: the worker is idle.
    bool Quiet() {
        const int before = link.writes.load();
        uitest::WaitFor([] { return false; }, 30);
        return window->Queue().Empty() && link.writes.load() == before;
    }
    // Waits until `frames` frames have their replies; the seconds from
    // `start` to the last reply.
    double WaitForReplies(int64_t start, int frames) {
        uitest::WaitFor([&] { return link.replies.load() >= frames && link.writes.load() >= frames; }, 5000);
        return std::chrono::duration<double>(Clock::duration(link.lastReply.load() - start)).count();
    }

    test::VirtualServerProcess server;
    QTemporaryDir home;
    test::ObservedBackend observed;
    DeviceManager devices;
    DeviceDatabase db;
    LinkClock link;
    std::unique_ptr<DeviceMainDlg> window;
};

void BM_ProfileSwitch(benchmark::State& state) {
    Program p;
    if (p.window->Mouse().LastReadResult() != 1) {
        state.SkipWithError("the virtual mouse did not answer");
        return;
    }
    // How many frames a switch writes.
    p.link.Reset();
    p.window->SwitchProfile(2);
    uitest::WaitFor([&] { return p.Quiet() && p.link.writes.load() > 0; }, 5000);
    const int frames = p.link.writes.load();
    if (frames == 0 || p.link.replies.load() < frames) {
        state.SkipWithError("the switch wrote nothing, or not every frame was answered");
        return;
    }

    std::vector<double> switches;
    double switchTotal = 0;
    double roundTripTotal = 0;
    double toFirstFrame = 0;
    int profile = 1;
    for (auto _ : state) {
        p.link.Reset();
        const int64_t click = Program::Now();
        // What the chooser's click posts to the window.
        p.window->PostWindowMessage(kMsgProfileChooser, 0, profile);
        const double seconds = p.WaitForReplies(click, frames);
        state.SetIterationTime(seconds);
        switches.push_back(seconds);
        switchTotal += seconds;
        roundTripTotal += std::chrono::duration<double>(Clock::duration(p.link.roundTrips.load())).count();
        toFirstFrame +=
            std::chrono::duration<double>(Clock::duration(p.link.firstWrite.load() - click)).count();
        profile = 3 - profile;
        state.PauseTiming();
        p.Quiet();
        state.ResumeTiming();
    }
    std::sort(switches.begin(), switches.end());
    state.counters["frames"] = frames;
    state.counters["round_trip_ms"] = roundTripTotal / switches.size() / frames * 1e3;
    state.counters["switch_median_ms"] = switches[switches.size() / 2] * 1e3;
    // The click to the first frame: the window's part and the worker's start.
    state.counters["first_frame_ms"] = toFirstFrame / switches.size() * 1e3;
    // Click to the last reply against the frames' own round trips.
    state.counters["ratio"] = switchTotal / roundTripTotal;
}
BENCHMARK(BM_ProfileSwitch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace
} // namespace korvanel
