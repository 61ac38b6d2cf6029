// Unpacking downloaded archives: names cleaned into the target folder, links
// and climbing names refused, nothing written through an existing link, and
// a bound on what an archive may expand to.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/Files.h"
#include "tests/update/ZipBuilder.h"
#include "update/Unzip.h"

namespace fs = std::filesystem;

namespace korvanel {
namespace {

// Each case pairs a stored name with what CleanEntryName must return, and an empty result means
// the entry is refused. Drive letters, leading slashes and a share's double backslash are dropped,
// backslashes become slashes and "." parts vanish. A ".." removes the part before it, so
// "a/../b/../../c.txt" keeps only "c.txt". A name that starts by climbing, cleans to nothing or
// holds a control character comes back empty.
TEST(UnzipNames, CleaningKeepsEveryNameInsideTheFolder) {
    struct Case {
        const char* stored;
        const char* cleaned;
    };
    const Case cases[] = {
        {"Mouse-Setup-1.0.2.deb", "Mouse-Setup-1.0.2.deb"},
        {"dir\\sub\\file.bin", "dir/sub/file.bin"},
        {"C:\\Windows\\evil.dll", "Windows/evil.dll"},
        {"/etc/passwd", "etc/passwd"},
        {"\\\\server\\share\\x", "server/share/x"},
        {"a\\..\\..\\b.txt", "b.txt"},
        {"a/../b/../../c.txt", "c.txt"},
        {"x/..\\y.txt", "y.txt"},
        {"../escape.txt", ""},
        {"a/..", ""},
        {"./a/./b", "a/b"},
        {"bad\nname", ""},
        {"", ""},
    };
    // Streaming the stored name makes a failing case say which input it came from.
    for (const auto& c : cases)
        EXPECT_EQ(CleanEntryName(c.stored), c.cleaned) << c.stored;
}

// Each test gets a fresh folder from mkdtemp. Extraction goes into its "temp" subfolder, while the
// archive and any outside file sit one level up, so a write that escapes the target lands where
// the test can look for it.
class UnzipTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/korvanel-unzip-XXXXXX";
        // mkdtemp fills in the XXXXXX of tmpl in place, so tmpl holds the real path afterwards; a
        // null return stops the test before any path is used.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        target = dir + "/temp";
        fs::create_directories(target);
        archive = dir + "/a.zip";
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps TearDown from throwing if removal fails.
        fs::remove_all(dir, ec);
    }
    // The result of ReadFileBytes is ignored, so a missing file reads as "" and still fails any
    // comparison with real contents.
    std::string Read(const std::string& rel) {
        std::string s;
        ReadFileBytes(target + "/" + rel, s);
        return s;
    }
    std::string dir, target, archive;
};

// "docs/" carries no data and only makes a folder, so report.written lists just the two files in
// archive order; the parent folder "docs/a" is made as needed.
TEST_F(UnzipTest, ExtractsEveryEntryWithItsFolders) {
    ASSERT_TRUE(
        test::WriteZip(archive, {{"firmware-1.0.3.bin", "image"}, {"docs/", ""}, {"docs/a/b.txt", "b"}}));
    UnzipReport report;
    EXPECT_TRUE(Unzip(archive, target, &report));
    EXPECT_EQ(Read("firmware-1.0.3.bin"), "image");
    EXPECT_EQ(Read("docs/a/b.txt"), "b");
    EXPECT_EQ(report.written, (std::vector<std::string>{"firmware-1.0.3.bin", "docs/a/b.txt"}));
    EXPECT_TRUE(report.skipped.empty());
}

TEST_F(UnzipTest, AHostileArchiveWritesOnlyRegularFilesInsideTheFolder) {
    // A link already standing in the folder, pointing outside it.
    const std::string outside = dir + "/outside.txt";
    ASSERT_TRUE(WriteFileAtomic(outside, "untouched"));
    // planted.txt links to outside.txt and planted-dir to the test root, so writing through either
    // link would change outside.txt.
    ASSERT_EQ(symlink(outside.c_str(), (target + "/planted.txt").c_str()), 0);
    ASSERT_EQ(symlink(dir.c_str(), (target + "/planted-dir").c_str()), 0);
    ASSERT_TRUE(test::WriteZip(archive, {
                                            {"../outside.txt", "climbed"},
                                            {"/abs/name.txt", "absolute"},
                                            {"C:\\x\\..\\..\\win.txt", "drive"},
                                            {"link", "/etc/passwd", true},
                                            {"planted.txt", "through a link"},
                                            {"planted-dir/outside.txt", "through a folder link"},
                                            {"ok.txt", "fine"},
                                        }));
    UnzipReport report;
    // The run still succeeds: refused entries are skipped, not fatal.
    EXPECT_TRUE(Unzip(archive, target, &report));
    EXPECT_EQ(Read("abs/name.txt"), "absolute");
    EXPECT_EQ(Read("win.txt"), "drive");
    EXPECT_EQ(Read("ok.txt"), "fine");
    std::string kept;
    ASSERT_TRUE(ReadFileBytes(outside, kept));
    EXPECT_EQ(kept, "untouched");
    // symlink_status looks at the link itself, so even a link whose target is missing would count
    // as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(target + "/link")));
    // The four skipped entries are the climbing name, the stored link and the two that would pass
    // through planted links; the absolute and drive names are cleaned, not refused.
    EXPECT_EQ(report.skipped.size(), 4u);
    // directory_options::none does not follow folder links, so the walk stays out of planted-dir
    // and only the two planted links may be neither files nor folders.
    for (const auto& p : fs::recursive_directory_iterator(target, fs::directory_options::none))
        EXPECT_TRUE(p.is_regular_file() || p.is_directory() ||
                    p.path().filename().string().starts_with("planted"))
            << p.path();
}

TEST_F(UnzipTest, AnArchiveOverALimitLeavesNothingBehind) {
    // 4 MiB of zeros against a 1 MiB bound: the same check that stops an
    // archive expanding to a gigabyte against the real bound; and more
    // entries than allowed. Both are found before anything is written.
    UnzipLimits limits;
    // 1 << 20 is 1048576 bytes.
    limits.maxTotal = 1 << 20;
    limits.maxEntries = 10;
    std::vector<test::ZipEntry> many;
    for (int i = 0; i < 11; ++i)
        many.push_back({"e" + std::to_string(i), "x"});
    // first.bin comes before the oversized entry, so is_empty afterwards shows the limit was found
    // before even that small file was written; the second archive has 11 entries against a bound
    // of 10.
    const std::vector<std::vector<test::ZipEntry>> archives = {
        {{"first.bin", "x"}, {"bomb.bin", std::string(65536, '\0'), false, 64}},
        many,
    };
    for (const auto& entries : archives) {
        ASSERT_TRUE(test::WriteZip(archive, entries));
        UnzipReport report;
        EXPECT_FALSE(Unzip(archive, target, &report, limits));
        EXPECT_TRUE(report.limitReached);
        EXPECT_TRUE(fs::is_empty(target)) << entries.size() << " entries";
        fs::remove(archive);
    }
    // Dropping one entry leaves exactly 10, so an archive at the entry bound extracts, and a null
    // report is accepted.
    many.pop_back();
    ASSERT_TRUE(test::WriteZip(archive, many));
    EXPECT_TRUE(Unzip(archive, target, nullptr, limits));
}

TEST_F(UnzipTest, AFifoAtAnEntryNameIsSkippedWithoutWaiting) {
    // Opening a FIFO for writing waits for a reader, so Unzip has to skip it by its type instead
    // of opening it; the FIFO must survive and the other entry still extract.
    ASSERT_EQ(::mkfifo((target + "/readme.txt").c_str(), 0600), 0);
    ASSERT_TRUE(test::WriteZip(archive, {{"readme.txt", "text"}, {"ok.txt", "fine"}}));
    UnzipReport report;
    EXPECT_TRUE(Unzip(archive, target, &report)); // before: blocked for ever in open()
    EXPECT_EQ(Read("ok.txt"), "fine");
    EXPECT_EQ(report.skipped.size(), 1u);
    EXPECT_TRUE(fs::is_fifo(target + "/readme.txt"));
}

TEST_F(UnzipTest, WhatIsNotAnArchiveIsNotOpened) {
    ASSERT_TRUE(WriteFileAtomic(archive, "<html>404</html>"));
    // An HTML error page under the archive name and a path that does not exist both make Unzip
    // return false.
    EXPECT_FALSE(Unzip(archive, target));
    EXPECT_FALSE(Unzip(dir + "/missing.zip", target));
    // A cut archive: whatever it had before the cut is not trusted blindly,
    // but nothing crashes.
    ASSERT_TRUE(test::WriteZip(archive, {{"a.bin", std::string(100000, 'a')}}));
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(archive, bytes));
    // Cuts at half, ten bytes short of the end and after 30 bytes; the result of Unzip is
    // deliberately not checked, only that it returns.
    for (std::size_t cut : {bytes.size() / 2, bytes.size() - 10, std::size_t(30)}) {
        ASSERT_TRUE(WriteFileAtomic(archive, bytes.substr(0, cut)));
        Unzip(archive, target);
    }
}

} // namespace
} // namespace korvanel
