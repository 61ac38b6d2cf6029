// Files and folders made in the data folder: links, FIFOs and foreign
// folders planted at their names are refused or removed, never followed.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/SafeFiles.h"
#include "tests/platform/TestFolders.h"

namespace fs = std::filesystem;

namespace korvanel {
namespace {

// Reads a whole file into a string, to show what a write actually landed in.
std::string Content(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// EnsureOwnFolder returns an empty string on success and a message otherwise. A trailing slash is
// accepted, and calling it again on a folder it already made still succeeds.
TEST(SafeFiles, AFolderOfOurOwnOrWhyNot) {
    testing::TempFolder t;
    const std::string base = t.Path();
    EXPECT_EQ(EnsureOwnFolder(base + "data/temp/"), "");
    EXPECT_TRUE(fs::is_directory(base + "data/temp"));
    EXPECT_EQ(EnsureOwnFolder(base + "data/temp"), ""); // already there

    fs::create_directories(base + "victim");
    ASSERT_EQ(::symlink((base + "victim").c_str(), (base + "linked").c_str()), 0);
    // A symlink standing at the folder's name is refused, and the message mentions the link,
    // rather than the folder being used through it.
    EXPECT_NE(EnsureOwnFolder(base + "linked/").find("link"), std::string::npos);
    std::ofstream(base + "file") << "x";
    // A regular file at the name is refused, not replaced by a folder.
    EXPECT_NE(EnsureOwnFolder(base + "file"), "");
    fs::create_directories(base + "open");
    ::chmod((base + "open").c_str(), 0777);
    // chmod is not limited by the umask, so this folder really is writable by everyone, and such a
    // folder is refused.
    EXPECT_NE(EnsureOwnFolder(base + "open"), "");
}

// CreateFreshFile must leave a regular file holding only the new bytes, whatever stood at the
// name: a link to another file, a FIFO, or nothing at all.
TEST(SafeFiles, AFreshFileReplacesWhatStoodAtItsNameWithoutFollowingIt) {
    testing::TempFolder t;
    const std::string base = t.Path();
    std::ofstream(base + "target") << "keep";
    ASSERT_EQ(::symlink((base + "target").c_str(), (base + "a.part").c_str()), 0);
    ASSERT_EQ(::mkfifo((base + "b.part").c_str(), 0600), 0);
    for (const char* name : {"a.part", "b.part", "c.part"}) {
        std::string problem;
        FileDescriptor fd = CreateFreshFile(base + name, problem);
        ASSERT_TRUE(fd.valid()) << name << ": " << problem;
        EXPECT_TRUE(WriteAll(fd.get(), "new", 3));
        fd.Close();
        // symlink_status inspects the name itself, so a link still standing there would not count
        // as a regular file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(base + name))) << name;
        EXPECT_EQ(Content(base + name), "new") << name;
    }
    // The link's former target keeps its content, which shows the link was replaced rather than
    // written through.
    EXPECT_EQ(Content(base + "target"), "keep");
}

// ClearNonRegularFile returns true when the name ends up as a regular file or absent. It removes
// FIFOs and links and keeps regular files, while a folder makes it return false.
TEST(SafeFiles, OnlyRegularFilesStayWhereAJournalBelongs) {
    testing::TempFolder t;
    const std::string base = t.Path();
    std::ofstream(base + "j-regular") << "journal";
    ASSERT_EQ(::mkfifo((base + "j-fifo").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/etc/hostname", (base + "j-link").c_str()), 0);
    fs::create_directories(base + "j-folder");
    EXPECT_TRUE(ClearNonRegularFile(base + "j-regular"));
    EXPECT_TRUE(ClearNonRegularFile(base + "j-fifo"));
    EXPECT_TRUE(ClearNonRegularFile(base + "j-link"));
    EXPECT_TRUE(ClearNonRegularFile(base + "j-missing"));
    EXPECT_FALSE(ClearNonRegularFile(base + "j-folder"));
    EXPECT_TRUE(fs::exists(base + "j-regular"));
    // symlink_status is needed here, because exists on the plain path would follow a link and
    // report on its target instead.
    EXPECT_FALSE(fs::exists(fs::symlink_status(base + "j-fifo")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(base + "j-link")));
}

} // namespace
} // namespace korvanel
