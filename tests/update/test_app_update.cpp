// The application update: the setup package from the loopback server's
// archive, and what stops it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Files.h"
#include "tests/update/UpdateServerProcess.h"
#include "tests/update/ZipBuilder.h"
#include "update/AppUpdate.h"

namespace korvanel {
namespace {

class AppUpdateTest : public test::UpdateServerTest {
public:
    void SetUp() override {
        UpdateServerTest::SetUp();
        request.baseAddress = server.Base() + "update/";
        request.offeredVersion = "1.0.3";
        request.tempFolder = TempFolder();
    }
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
    ASSERT_TRUE(WriteFileAtomic(request.tempFolder + "Mouse-Setup-1.0.3.zip", "stale"));
    std::vector<int> progress;
    const auto r = PrepareApplicationSetup(request, http, [&](int p) { progress.push_back(p); });
    ASSERT_TRUE(r.setupPath) << r.failure;
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(*r.setupPath, bytes));
    EXPECT_EQ(bytes, "package");
    EXPECT_FALSE(std::filesystem::exists(request.tempFolder + "Mouse-Setup-1.0.3.zip"));
    EXPECT_EQ(progress.back(), 100);
}

TEST_F(AppUpdateTest, NoPackageWithoutAGoodArchiveFromATrustedPlace) {
    // No archive on the server, and an old package lying in the folder.
    std::filesystem::create_directories(request.tempFolder);
    ASSERT_TRUE(WriteFileAtomic(request.tempFolder + "Mouse-Setup-1.0.3.deb", "old"));
    EXPECT_FALSE(PrepareApplicationSetup(request, http, {}).setupPath);

    ServeArchive({{"other.deb", "x"}});
    EXPECT_FALSE(PrepareApplicationSetup(request, http, {}).setupPath);
    EXPECT_FALSE(std::filesystem::exists(request.tempFolder + "Mouse-Setup-1.0.3.deb"));

    request.baseAddress = "http://updates.example/update/";
    const auto r = PrepareApplicationSetup(request, http, {});
    EXPECT_FALSE(r.setupPath);
    EXPECT_NE(r.failure.find("trusted"), std::string::npos) << r.failure;
}

} // namespace
} // namespace korvanel
