// Two programs on one mouse: their exchanges never interleave, and a whole
// profile written by one never brings back a value older than what the
// other has just stored and sent.
//
// KORVANEL_RACE_ROUNDS sets the rounds of the race (a soak run: a few
// hundred); the suite runs a short one.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <random>
#include <thread>

#include "platform/DeviceLock.h"
#include "sim/SocketClient.h"
#include "tests/cli/DeviceCommandsFixture.h"

namespace korvanel {
namespace {

int Rounds(int fallback) {
    const char* v = std::getenv("KORVANEL_RACE_ROUNDS");
    return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

// The command interface of the cable of model 1, as the link names it.
std::string CommandInterfacePath(const std::string& socket) {
    auto backend = sim::ConnectVirtualServer(socket);
    if (!backend)
        return {};
    for (const HidDeviceInfo& info : backend->Enumerate(0x1209, 0x0001))
        if (info.usagePage == 0xFF01)
            return backend->LockName(info.path); // as the programs name its lock
    return {};
}

TEST_F(DeviceCommands, SetDuringApplyLeavesTheMouseWithTheStoredValue) {
    Start("wired");
    ASSERT_EQ(Ctl("profiles").status, 0);
    // A mouse answering a few milliseconds late stretches the apply, so the
    // set lands inside it in most rounds.
    ASSERT_TRUE(Server({"fault", "late", "4"}));
    const int rounds = Rounds(6);
    const char* rates[] = {"1", "2", "4", "8", "16", "32"};
    std::mt19937 random(12345);
    int lost = 0;
    int refused = 0;
    for (int round = 0; round < rounds; ++round) {
        const std::string rate = rates[round % 6];
        auto apply = std::async(std::launch::async, [&] { return Ctl("apply"); });
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution(0, 60)(random)));
        const Result set = Ctl("set report_rate " + rate);
        const Result applied = apply.get();
        EXPECT_EQ(applied.status, 0) << applied.err;
        if (set.status != 0) {
            ++refused; // allowed only with its reason
            EXPECT_NE(set.err.find("another program"), std::string::npos) << set.err;
            continue;
        }
        const auto fw = State();
        if (fw.at("report_rate") != rate) {
            ++lost;
            ADD_FAILURE() << "round " << round << ": set " << rate << " exited 0, the mouse has "
                          << fw.at("report_rate");
        }
    }
    std::printf("two programs: %d rounds, %d lost writes, %d refused\n", rounds, lost, refused);
    EXPECT_EQ(lost, 0);
    EXPECT_LT(refused, rounds) << "the lock must not turn every race into a refusal";
}

TEST_F(DeviceCommands, AProgramHoldingTheMouseTooLongMakesTheOtherFailWithItsReason) {
    Start("wired");
    ASSERT_EQ(Ctl("profiles").status, 0);
    ASSERT_EQ(Ctl("set report_rate 8").status, 0);
    const std::string path = CommandInterfacePath(server->Socket());
    ASSERT_FALSE(path.empty());
    DeviceLock other(DeviceLock::FileFor(RuntimeFolder(), path));
    ASSERT_EQ(other.Acquire(SystemClock(), 0), DeviceLockResult::Taken);

    const auto start = std::chrono::steady_clock::now();
    const Result r = Ctl("set report_rate 2");
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("another program"), std::string::npos) << r.err;
    EXPECT_EQ(State().at("report_rate"), "8") << "nothing was sent past the lock";
    EXPECT_LT(took, std::chrono::seconds(10)) << "one time-out, not one per frame";

    other.Release();
    EXPECT_EQ(Ctl("set report_rate 2").status, 0);
    EXPECT_EQ(State().at("report_rate"), "2");
}

} // namespace
} // namespace korvanel
