// The application update: the setup package from the loopback server's
// archive, and what stops it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/Files.h"
#include "tests/update/UpdateServerProcess.h"
#include "tests/update/ZipBuilder.h"
#include "update/AppUpdate.h"

namespace korvanel {
namespace {

// Each test starts from the loopback update server of UpdateServerTest and a request for version
// 1.0.3 under the server's "update/" path. ServeArchive publishes the archive as
// Mouse-Setup-1.0.3.zip, the name these tests expect the request to fetch.
class AppUpdateTest : public test::UpdateServerTest {
public:
    void SetUp() override {
        UpdateServerTest::SetUp();
        request.baseAddress = server.Base() + "update/";
        request.offeredVersion = "1.0.3";
        request.tempFolder = TempFolder();
    }
    // ZipBytes builds the archive in a scratch file beside the server root and removes that file
    // again, so only the served bytes remain.
    void ServeArchive(const std::vector<test::ZipEntry>& entries) {
        server.Serve("update/Mouse-Setup-1.0.3.zip", test::ZipBytes(entries, server.Root()));
    }
    AppUpdateRequest request;
    HttpTransfer http;
};

TEST_F(AppUpdateTest, TheArchivesSetupPackageIsHandedBack) {
    ServeArchive({{"Mouse-Setup-1.0.3.deb", "package"}});
    // An archive of the same name left from before is replaced.
    std::filesystem::create_directories(request.tempFolder);
    // The stale bytes cannot unpack to "package", so the content check below shows that the
    // download replaced this file rather than reusing it.
    ASSERT_TRUE(WriteFileAtomic(request.tempFolder + "Mouse-Setup-1.0.3.zip", "stale"));
    std::vector<int> progress;
    const auto r = PrepareApplicationSetup(request, http, [&](int p) { progress.push_back(p); });
    ASSERT_TRUE(r.setupPath) << r.failure;
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(*r.setupPath, bytes));
    EXPECT_EQ(bytes, "package");
    // The downloaded archive must be deleted once its package has been taken out.
    EXPECT_FALSE(std::filesystem::exists(request.tempFolder + "Mouse-Setup-1.0.3.zip"));
    EXPECT_EQ(progress.back(), 100);
}

TEST_F(AppUpdateTest, NoPackageWithoutAGoodArchiveFromATrustedPlace) {
    // No archive on the server, and an old package lying in the folder.
    std::filesystem::create_directories(request.tempFolder);
    // An old package lies at the setup name. The first call must not hand it back when nothing was
    // downloaded. The second call, whose archive lacks that name, must also remove it.
    ASSERT_TRUE(WriteFileAtomic(request.tempFolder + "Mouse-Setup-1.0.3.deb", "old"));
    EXPECT_FALSE(PrepareApplicationSetup(request, http, {}).setupPath);

    ServeArchive({{"other.deb", "x"}});
    EXPECT_FALSE(PrepareApplicationSetup(request, http, {}).setupPath);
    EXPECT_FALSE(std::filesystem::exists(request.tempFolder + "Mouse-Setup-1.0.3.deb"));

    // Plain http to a host other than loopback must be refused, with the word "trusted" in the
    // failure text.
    request.baseAddress = "http://updates.example/update/";
    const auto r = PrepareApplicationSetup(request, http, {});
    EXPECT_FALSE(r.setupPath);
    EXPECT_NE(r.failure.find("trusted"), std::string::npos) << r.failure;
}

TEST_F(AppUpdateTest, PlantedLinksInTheDataFolderAreNeitherFollowedNorWrittenThrough) {
    ServeArchive({{"Mouse-Setup-1.0.3.deb", "package"}});
    const std::string victim = server.Root() + "-victim";
    std::filesystem::create_directories(victim);
    ASSERT_TRUE(WriteFileAtomic(victim + "/keep", "mine"));
    // tempFolder ends in a separator; dropping it gives the folder's own path, where the link is
    // planted.
    const std::string temp = request.tempFolder.substr(0, request.tempFolder.size() - 1);

    // `temp` itself a link: nothing is downloaded or unpacked at its target.
    ASSERT_EQ(::symlink(victim.c_str(), temp.c_str()), 0);
    auto r = PrepareApplicationSetup(request, http, {});
    EXPECT_FALSE(r.setupPath);
    EXPECT_EQ(r.problem, UpdateProblem::TempFolder) << r.failure;
    // The linked folder must still hold only its "keep" file, so nothing was downloaded or
    // unpacked through the link.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(victim), {}), 1);
    std::filesystem::remove(temp);

    // The download's part file a link: its target keeps its content.
    std::filesystem::create_directories(temp);
    // The partial download's name is linked to the other folder's file. The update is still
    // expected to succeed, so the download must replace the link instead of writing into its
    // target.
    ASSERT_EQ(
        ::symlink((victim + "/keep").c_str(), (request.tempFolder + "Mouse-Setup-1.0.3.zip.part").c_str()),
        0);
    r = PrepareApplicationSetup(request, http, {});
    EXPECT_TRUE(r.setupPath) << r.failure;
    std::string kept;
    ASSERT_TRUE(ReadFileBytes(victim + "/keep", kept));
    EXPECT_EQ(kept, "mine");
    std::filesystem::remove_all(victim);
}

TEST_F(AppUpdateTest, AnOfferedVersionThatIsNoVersionNeverBecomesAFileName) {
    // A path climb, an escape sequence and an empty string are each refused as NotOffered before
    // any file name is built, so the temporary folder is never even created.
    for (const char* offered : {"../../x", "1.0/../3", "\x1b[2J", ""}) {
        request.offeredVersion = offered;
        const auto r = PrepareApplicationSetup(request, http, {});
        EXPECT_FALSE(r.setupPath) << offered;
        EXPECT_EQ(r.problem, UpdateProblem::NotOffered) << offered;
    }
    EXPECT_FALSE(std::filesystem::exists(request.tempFolder));
}

} // namespace
} // namespace korvanel
