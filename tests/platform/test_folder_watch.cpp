// The kernel's word on what changed in a folder.

#include <gtest/gtest.h>

#include <poll.h>

#include <cstdio>
#include <filesystem>

#include "platform/FolderWatch.h"
#include "tests/platform/TestFolders.h"

namespace korvanel {
namespace {

// True only when poll reports the descriptor ready within ms milliseconds.
bool Readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) == 1;
}

// Two writes, a journal file and a rename onto data.db must all be reported by one
// TakeChangedNames call, with data.db appearing once. Taking the names drains the descriptor. A
// missing path or a plain file gives an invalid watch.
TEST(FolderWatch, TellsWhichFilesChangedAndSleepsOtherwise) {
    testing::TempFolder dir;
    FolderWatch watch(dir.Path());
    ASSERT_TRUE(watch.Valid());
    EXPECT_FALSE(Readable(watch.Fd(), 0)) << "nothing happened";
    EXPECT_TRUE(watch.TakeChangedNames().empty());

    dir.Write("data.db", "one");
    dir.Write("data.db", "two");
    dir.Write("data.db-journal", "x");
    std::filesystem::rename(dir.Write("aside.tmp", "three"), dir.Path() + "data.db");
    ASSERT_TRUE(Readable(watch.Fd(), 1000));
    const auto names = watch.TakeChangedNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "data.db"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "data.db-journal"), names.end());
    EXPECT_EQ(std::count(names.begin(), names.end(), "data.db"), 1) << "each name once";
    EXPECT_FALSE(Readable(watch.Fd(), 0)) << "all taken";

    EXPECT_FALSE(FolderWatch(dir.Path() + "missing").Valid());
    EXPECT_FALSE(FolderWatch(dir.Write("file", "")).Valid()) << "a file is no folder";
}

} // namespace
} // namespace korvanel
