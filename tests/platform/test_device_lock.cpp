// The lock two programs take around their exchanges with one device.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/DeviceLock.h"
#include "tests/platform/TestFolders.h"

namespace korvanel {
namespace {

// first and second are separate objects on one file, so they contend like two programs. Busy must
// come only after the clock advances at least 1500 and at most 1510 ticks, so the wait is measured
// on the clock passed in.
TEST(DeviceLock, OneHolderAtATimeAndAWaitBoundedByTheClock) {
    testing::TempFolder dir;
    const std::string file = DeviceLock::FileFor(dir.Path(), "/dev/hidraw3");
    ManualClock clock;
    DeviceLock first(file);
    DeviceLock second(file); // a description of its own, as another program has
    ASSERT_EQ(first.Acquire(clock, 1500), DeviceLockResult::Taken);

    const uint32_t before = clock.TickCount();
    EXPECT_EQ(second.Acquire(clock, 1500), DeviceLockResult::Busy);
    EXPECT_GE(clock.TickCount() - before, 1500u) << "it waited the whole time-out";
    EXPECT_LE(clock.TickCount() - before, 1510u) << "and not longer";

    // Another process too (flock locks are the kernel's, not the process's).
    const pid_t child = ::fork();
    // The child exits 0 only if its own lock reports Busy while the parent's first still holds the
    // file.
    if (child == 0) {
        ManualClock c;
        DeviceLock other(file);
        ::_exit(other.Acquire(c, 100) == DeviceLockResult::Busy ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    first.Release();
    // With a time-out of 0, Acquire makes a single attempt.
    EXPECT_EQ(second.Acquire(clock, 0), DeviceLockResult::Taken) << "free once released";
    EXPECT_FALSE(second.OtherHeldItLast()) << "this process held it last";
    second.Release();

    // Another process takes it: the next holder here learns that.
    const pid_t taker = ::fork();
    if (taker == 0) {
        ManualClock c;
        DeviceLock other(file);
        ::_exit(other.Acquire(c, 1000) == DeviceLockResult::Taken && other.OtherHeldItLast() ? 0 : 1);
    }
    ::waitpid(taker, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(first.Acquire(clock, 0), DeviceLockResult::Taken);
    // The previous holder was the child, so first must report that another process held the lock
    // last.
    EXPECT_TRUE(first.OtherHeldItLast());
}

TEST(DeviceLock, FilesAreNamedAfterTheNodeAndPlantedFilesAreNotUsed) {
    testing::TempFolder dir;
    // FileFor must keep the file under the folder, give each node its own name and strip "\\?#&".
    // It must stay under 200 characters even for a 5000-character input, and return empty when the
    // folder is empty.
    const std::string a = DeviceLock::FileFor(dir.Path(), "/dev/hidraw3");
    const std::string b = DeviceLock::FileFor(dir.Path(), "/dev/hidraw4");
    const std::string v = DeviceLock::FileFor(dir.Path(), "\\\\?\\HID#VID_1209&PID_0001&MI_02#VIRTUAL0001");
    EXPECT_NE(a, b);
    EXPECT_EQ(a.rfind(dir.Path(), 0), 0u);
    EXPECT_EQ(v.find_first_of("\\?#&", dir.Path().size()), std::string::npos) << v;
    EXPECT_EQ(DeviceLock::FileFor(dir.Path(), std::string(5000, 'x')).size() < 200, true);
    EXPECT_TRUE(DeviceLock::FileFor("", "/dev/hidraw3").empty());

    ManualClock clock;
    // A symlink is planted where a's lock file goes, pointing at a path that does not exist.
    // Acquire must refuse it and must not create the target.
    std::filesystem::create_symlink(dir.Path() + "elsewhere", a);
    EXPECT_EQ(DeviceLock(a).Acquire(clock, 10), DeviceLockResult::Unavailable)
        << "a planted link is not followed";
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "elsewhere"));
    // A FIFO at b's path must also give Unavailable rather than block.
    ASSERT_EQ(::mkfifo(b.c_str(), 0600), 0);
    EXPECT_EQ(DeviceLock(b).Acquire(clock, 10), DeviceLockResult::Unavailable) << "nor a FIFO waited on";
}

} // namespace
} // namespace korvanel
