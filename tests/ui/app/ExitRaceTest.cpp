// Starting and ending the program in quick succession with a mouse on the
// cable: the worker's first read hands rows to the pages while the window
// goes. Every round must end normally (no signal, exit status 0).
//
// KORVANEL_EXIT_ROUNDS sets the number of rounds (a soak run: 200); the suite
// runs a few.
#ifdef KORVANEL_HAVE_PROGRAM

#include <gtest/gtest.h>

#include <QProcess>

#include <cstdlib>
#include <string>

#include "../UiTest.h"
#include "ProgramSession.h"

namespace korvanel {
namespace {

TEST(ExitRaceTest, StartAndExitWithAMouseConnectedNeverCrashes) {
    uitest::App();
    apptest::Session session;
    ASSERT_TRUE(session.ServeVirtualMice("wired"));
    // The program ends by itself right after its first paint: the read of
    // the mouse is then still under way.
    session.SetEnv("KORVANEL_STARTUP_REPORT", "exit");
    const char* rounds = std::getenv("KORVANEL_EXIT_ROUNDS");
    const int n = rounds && std::atoi(rounds) > 0 ? std::atoi(rounds) : 5;
    int crashed = 0, failed = 0;
    for (int i = 0; i < n; ++i) {
        QProcess* p = session.Start({});
        ASSERT_NE(p, nullptr);
        if (!p->waitForFinished(20000)) {
            p->kill();
            p->waitForFinished(3000);
            ++failed;
            continue;
        }
        if (p->exitStatus() != QProcess::NormalExit)
            ++crashed;
        else if (p->exitCode() != 0)
            ++failed;
    }
    std::printf("rounds=%d crashed=%d failed=%d\n", n, crashed, failed);
    EXPECT_EQ(crashed, 0) << "of " << n;
    EXPECT_EQ(failed, 0) << "of " << n;
}

} // namespace
} // namespace korvanel

#endif
