// The firmware update from the loopback server to a scripted interface:
// download, unpack, flash, and the version the mouse reports afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "tests/update/UpdateServerProcess.h"
#include "tests/update/ZipBuilder.h"
#include "update/FirmwareUpdate.h"

namespace korvanel {
namespace {

// Copies each written frame into a vector owned by the caller, so the frames outlive the port.
// Once failAt frames are recorded, every further write fails; a negative failAt never fails. Reads
// never answer and pauses return at once.
class RecordingPort : public FirmwarePort {
public:
    explicit RecordingPort(std::vector<std::vector<std::uint8_t>>& frames, int failAt)
        : frames_(frames), failAt_(failAt) {}
    bool Write(std::span<const std::uint8_t> frame) override {
        // With failAt 4, the start frame and three data frames are kept, and the fifth write
        // onward is refused.
        if (failAt_ >= 0 && static_cast<int>(frames_.size()) >= failAt_)
            return false; // the interface went away
        frames_.emplace_back(frame.begin(), frame.end());
        return true;
    }
    int Read(std::span<std::uint8_t>, int) override { return 0; }
    bool Pause(std::uint32_t) override { return true; }

private:
    std::vector<std::vector<std::uint8_t>>& frames_;
    int failAt_;
};

// Update hooks whose fields the cases change. OpenPort gives no port when there is no interface,
// and every port it opens records into the same frames vector. VersionAfterFlash hands back
// versionAfter as the mouse's version.
class Hooks : public FirmwareUpdateHooks {
public:
    std::unique_ptr<FirmwarePort> OpenPort() override {
        if (!hasInterface)
            return nullptr;
        return std::make_unique<RecordingPort>(frames, failAt);
    }
    void Progress(int percent, int textId) override { progress.emplace_back(percent, textId); }
    std::optional<std::string> VersionAfterFlash() override { return versionAfter; }

    bool hasInterface = true;
    int failAt = -1;
    // "124" matches request.offeredVersion, so the default hooks let a complete update pass its
    // final version check.
    std::optional<std::string> versionAfter = "124";
    std::vector<std::vector<std::uint8_t>> frames;
    std::vector<std::pair<int, int>> progress;
};

class FirmwareUpdateTest : public test::UpdateServerTest {
public:
    // Requests version 124 under fw/k7w. ServeArchive places the archive at
    // fw/k7w/mouse/firmware-124.zip, the address these tests expect the update to download.
    void SetUp() override {
        UpdateServerTest::SetUp();
        request.baseAddress = server.Base() + "fw/k7w";
        request.offeredVersion = "124";
        request.tempFolder = TempFolder();
    }
    void ServeArchive(const std::vector<test::ZipEntry>& entries) {
        server.Serve("fw/k7w/mouse/firmware-124.zip", test::ZipBytes(entries, server.Root()));
    }
    FirmwareUpdateRequest request;
    HttpTransfer http;
    Hooks hooks;
};

TEST_F(FirmwareUpdateTest, ACompleteUpdateEndsAtOneHundredWithTheNewVersion) {
    // 101 bytes make seven records, hence three data frames. The test image's head carries 0x0124,
    // matching the offered 124.
    ServeArchive({{"firmware-124.bin", test::FirmwareTestImage(48 * 2 + 5, 0x0124)}});
    const auto r = UpdateFirmware(request, http, hooks);
    EXPECT_TRUE(r.ok) << r.failure;
    ASSERT_EQ(hooks.frames.size(), 5u); // start, 3 data, end
    // Byte 4 tells the start frame (0x01) from the end frame (0x02).
    EXPECT_EQ(hooks.frames.front()[4], 0x01);
    EXPECT_EQ(hooks.frames.back()[4], 0x02);
    // The stages come in order: download, preparation, flashing, then finish, with 100 reached
    // only with the finished text.
    EXPECT_EQ(hooks.progress, (std::vector<std::pair<int, int>>{{5, kTextDownloading},
                                                                {7, kTextPreparing},
                                                                {10, kTextPreparing},
                                                                {55, kTextUpdating},
                                                                {99, kTextUpdating},
                                                                {100, kTextFinished}}));
    // The archive and the image are gone once used.
    EXPECT_TRUE(std::filesystem::is_empty(request.tempFolder));
}

// Every failure must give a failure text and keep each progress value under 100. framesWritten
// fixes how far each case gets before it stops.
TEST_F(FirmwareUpdateTest, FailuresNeverReachOneHundred) {
    struct Case {
        const char* name;
        std::function<void(FirmwareUpdateTest&)> arrange;
        std::size_t framesWritten;
    };
    const Case cases[] = {
        {"no archive on the server", [](FirmwareUpdateTest&) {}, 0},
        {"an archive without the image",
         [](FirmwareUpdateTest& t) {
             t.ServeArchive({{"readme.txt", "x"}});
         },
         0},
        {"an empty image",
         [](FirmwareUpdateTest& t) {
             t.ServeArchive({{"firmware-124.bin", ""}});
         },
         0},
        {"no firmware interface",
         [](FirmwareUpdateTest& t) {
             t.ServeArchive({{"firmware-124.bin", test::FirmwareTestImage(100, 0x0124)}});
             t.hooks.hasInterface = false;
         },
         0},
        {"the interface drops mid-flash",
         [](FirmwareUpdateTest& t) {
             t.ServeArchive({{"firmware-124.bin", test::FirmwareTestImage(48 * 10, 0x0124)}});
             // Writes from the fifth on fail, so the flash stops with four frames recorded, and
             // the end frame is refused too.
             t.hooks.failAt = 4;
         },
         4},
        {"the mouse reports another version",
         [](FirmwareUpdateTest& t) {
             t.ServeArchive({{"firmware-124.bin", test::FirmwareTestImage(48, 0x0124)}});
             // One data frame plus the start and end frames are written, so the flash itself
             // completes. Only the reported 123, against the offered 124, fails the update.
             t.hooks.versionAfter = "123";
         },
         3},
        {"a text file in the archive",
         [](FirmwareUpdateTest& t) {
             // 4096 bytes of text must be refused before any frame is written.
             t.ServeArchive({{"firmware-124.bin", std::string(4096, 'a')}});
         },
         0},
        {"a test image of another version",
         [](FirmwareUpdateTest& t) {
             // A head version of 0x0130 against the offered 124 is refused before flashing.
             t.ServeArchive({{"firmware-124.bin", test::FirmwareTestImage(480, 0x0130)}});
         },
         0},
        {"an image too large to number",
         [](FirmwareUpdateTest& t) {
             t.ServeArchive({{"firmware-124.bin", std::string(kMaxFirmwareImage + 1, 'a')}});
         },
         0},
    };
    for (const auto& c : cases) {
        // Hooks and served files are reset for each case, so one case's archive or port setting
        // cannot carry into the next.
        hooks = Hooks();
        std::filesystem::remove_all(server.Root() + "/fw");
        c.arrange(*this);
        const auto r = UpdateFirmware(request, http, hooks);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_FALSE(r.failure.empty()) << c.name;
        EXPECT_EQ(hooks.frames.size(), c.framesWritten) << c.name;
        for (const auto& [percent, text] : hooks.progress)
            EXPECT_LT(percent, 100) << c.name;
    }
}

// FirmwareImageProblem returns an empty text for an acceptable image. When the second argument is
// non-empty, it must match the version in a test image's head. The program bytes carry no such
// version (TestImageVersion gives nullopt for them), and they are still accepted when a version is
// expected.
TEST(FirmwareImageCheck, WhatIsNoFirmwareImageIsRefusedBeforeWriting) {
    auto bytes = [](const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
    std::string program(4096, '\0');
    for (std::size_t i = 0; i < program.size(); ++i)
        program[i] = static_cast<char>((i * 7919) >> 3);
    struct Case {
        const char* name;
        std::string image;
        const char* expected;
        bool ok;
    };
    const Case cases[] = {
        {"a host name", "korvanel-desk\n", "", false},
        {"empty", "", "", false},
        {"text of program size", std::string(8192, 'x') + "\n", "", false},
        {"a blank fill", std::string(4096, '\xFF'), "", false},
        {"too short for a program", program.substr(0, 1000), "", false},
        {"a binary program", program, "", true},
        {"a binary program, a version expected", program, "124", true},
        {"a test image", test::FirmwareTestImage(50, 0x0124), "", true},
        {"a test image of the version expected", test::FirmwareTestImage(50, 0x0124), "124", true},
        {"a test image of another version", test::FirmwareTestImage(50, 0x0124), "130", false},
        {"only the magic", "KVFW", "", false},
        {"too large", std::string(kMaxFirmwareImage + 1, '\x01'), "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FirmwareImageProblem(bytes(c.image), c.expected).empty(), c.ok) << c.name;
    // The head's two version bytes, 0x01 and 0x0A, read as hexadecimal without leading zeros:
    // "10A".
    EXPECT_EQ(TestImageVersion(bytes(test::FirmwareTestImage(6, 0x010A))), "10A");
    EXPECT_EQ(TestImageVersion(bytes(program)), std::nullopt);
}

// The temporary folder's own path is made a link to another folder. The update must still succeed,
// leave that folder's file in place, and end with the temporary path no longer a link.
TEST_F(FirmwareUpdateTest, EmptyingALinkedTemporaryFolderLeavesItsTargetAlone) {
    ServeArchive({{"firmware-124.bin", test::FirmwareTestImage(480, 0x0124)}});
    const std::string victim = server.Root() + "-victim";
    std::filesystem::create_directories(victim);
    std::ofstream(victim + "/keep") << "mine";
    const std::string temp = request.tempFolder.substr(0, request.tempFolder.size() - 1);
    ASSERT_EQ(::symlink(victim.c_str(), temp.c_str()), 0);
    const auto r = UpdateFirmware(request, http, hooks);
    EXPECT_TRUE(r.ok) << r.failure; // the link went, a folder of our own took its place
    EXPECT_TRUE(std::filesystem::exists(victim + "/keep"));
    EXPECT_FALSE(std::filesystem::is_symlink(temp));
    std::filesystem::remove_all(victim);
}

// Plain http to an outside host, whether given directly or reached by a redirect from the loopback
// server, must fail before any frame is written. The trailing & closes the to= value, so the path
// the update appends stays out of the redirect target.
TEST_F(FirmwareUpdateTest, AnUntrustedAddressIsNeverFetchedOrFlashed) {
    request.baseAddress = "http://updates.example/fw/k7w";
    EXPECT_FALSE(UpdateFirmware(request, http, hooks).ok);
    // Redirected away from the loopback server to plain http elsewhere.
    request.baseAddress = server.Base() + "fault/redirect?to=http://updates.example/x&";
    EXPECT_FALSE(UpdateFirmware(request, http, hooks).ok);
    // hooks is not reset between the two calls, so this check covers both.
    EXPECT_TRUE(hooks.frames.empty());
}

} // namespace
} // namespace korvanel
