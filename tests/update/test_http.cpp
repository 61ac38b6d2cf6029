// The HTTP client against the loopback update server: answers, error pages,
// cut and slow transfers, redirects to other protocols, and the version
// comparison the checks build on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "platform/Files.h"
#include "tests/update/UpdateServerProcess.h"
#include "update/HttpClient.h"

namespace korvanel {
namespace {

// The result is 1 when the offered version is newer than the installed one, -1 when older and 0
// when equal. Parts compare as numbers, so 1.0.10 beats 1.0.9, and a missing part counts as 0, so
// 1.2 equals 1.2.0.
TEST(CompareVersions, PartsCompareAsNumbersWithMissingPartsAsZero) {
    struct Case {
        const char* installed;
        const char* offered;
        int result;
    };
    // The last case has parts too large for a 64-bit integer, yet they must still compare, giving
    // 1 for .2 over .1. "1.a" compares equal to "1.0", and an empty offered version counts as
    // older than 1.0.
    const Case cases[] = {
        {"1.0.9", "1.0.10", 1}, {"1.2", "1.2.0", 0}, // before: 2, offered as newer
        {"1.0.0", "0.9", -1},                        // before: 2, a downgrade offered
        {"1.0.0", "2", 1},      {"1.0.0", "1", 0},
        {"2.0", "1.9", -1},     {"1.0.10", "1.0.2", -1},
        {"1.0.0", "1.0.0", 0},  {"1.0.0", "1.0.0.1", 1},
        {"1.a", "1.0", 0},      {"", "", 0},
        {"1.0", "", -1},        {"99999999999999999999999.1", "99999999999999999999999.2", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareVersions(c.installed, c.offered), c.result) << c.installed << " / " << c.offered;
    // Firmware versions are hexadecimal release numbers.
    EXPECT_EQ(CompareFirmwareVersions("12A", "12B"), 1);
    EXPECT_EQ(CompareFirmwareVersions("124", "102"), -1);
    EXPECT_EQ(CompareFirmwareVersions("0124", "124"), 0);
}

// The second argument bounds the length: ten digits pass and eleven are refused. Whitespace around
// the text is trimmed. Inside it only digits separated by single dots are allowed, so signs, empty
// parts, a second line or escape codes all give nullopt.
TEST(VersionText, OnlyTrimmedDottedNumbersOfBoundedLengthAreVersions) {
    struct Case {
        const char* answer;
        const char* version; // nullptr: refused
    };
    const Case cases[] = {
        {"1.0.1", "1.0.1"},
        {"1.0.1\n", "1.0.1"},
        {" \t1.2\r\n", "1.2"},
        {"2", "2"},
        {"1234567890", "1234567890"},
        {"12345678901", nullptr},
        {"abc", nullptr},
        {"1.0a", nullptr},
        {"1..2", nullptr},
        {".1", nullptr},
        {"1.", nullptr},
        {"-1", nullptr},
        {"+1", nullptr},
        {"../../x", nullptr},
        {"\x1b[31m1", nullptr},
        {"1.0\n2.0", nullptr},
        {"", nullptr},
        {"  ", nullptr},
    };
    for (const auto& c : cases) {
        const auto v = ParseVersionText(c.answer, 10);
        if (c.version)
            EXPECT_EQ(v, std::optional<std::string>(c.version)) << c.answer;
        else
            EXPECT_EQ(v, std::nullopt) << c.answer;
    }
    // Firmware versions are hexadecimal digits without dots, so "1.24" and a path are refused.
    EXPECT_EQ(ParseFirmwareVersionText("1A05\n", 9), std::optional<std::string>("1A05"));
    EXPECT_EQ(ParseFirmwareVersionText("1.24", 9), std::nullopt);
    EXPECT_EQ(ParseFirmwareVersionText("../124", 9), std::nullopt);
}

TEST(TrustedSource, PlainHttpOnlyFromTheLoopbackAddress) {
    struct Case {
        const char* url;
        bool trusted;
    };
    const Case cases[] = {
        {"https://updates.example/mouse/firmware-1.zip", true},
        {"HTTPS://updates.example/x", true},
        {"http://127.0.0.1:8000/x.zip", true},
        {"http://localhost/x.zip", true},
        {"http://[::1]:80/x", true},
        {"http://127.evil.example/x", false},
        {"http://updates.example/x.zip", false},
        {"http://127.0.0.1@updates.example/x", false},
        {"http://updates.example@127.0.0.1/x", true},
        {"file:///etc/passwd", false},
        {"ftp://127.0.0.1/x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsTrustedSource(c.url), c.trusted) << c.url;
}

class HttpTest : public ::testing::Test {
protected:
    // Downloads go to a folder beside the server root that is removed after each test. The
    // error_code overload keeps a failed removal from throwing.
    void SetUp() override {
        ASSERT_TRUE(server.Ready());
        dir = server.Root() + "-out";
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    test::UpdateServerProcess server;
    std::string dir;
};

TEST_F(HttpTest, FetchTextTakesTheBodyUpToItsFirstZeroByte) {
    // The body is 13 bytes with a zero byte at index 5; only the five bytes before it may become
    // the text.
    server.Serve("version", std::string("1.0.3\0garbage", 13));
    HttpTransfer http;
    std::string text = "old";
    EXPECT_EQ(http.FetchText(server.Base() + "version", text), kTransferDone);
    EXPECT_EQ(text, "1.0.3");
    // Running() must be false once FetchText has returned.
    EXPECT_FALSE(http.Running());
}

TEST_F(HttpTest, FailuresLeaveTheTextAsItWasAndSayWhy) {
    struct Case {
        std::string path;
        const char* why;
    };
    const Case cases[] = {
        {"fault/404", "404"},
        {"missing-file", "404"},
        {"fault/long", "limit"},
        {"fault/drop", ""},
        {"fault/redirect?to=file:///etc/passwd", ""},
    };
    // An empty why matches any message, so for those cases only the non-empty check below tests
    // anything.
    for (const auto& c : cases) {
        HttpTransfer http;
        std::string text = "old";
        EXPECT_EQ(http.FetchText(server.Base() + c.path, text), kTransferFailed) << c.path;
        EXPECT_EQ(text, "old") << c.path;
        EXPECT_NE(http.LastError().find(c.why), std::string::npos) << c.path << ": " << http.LastError();
        EXPECT_FALSE(http.LastError().empty()) << c.path;
    }
    HttpTransfer http;
    std::string text;
    // A file URL, and a port where no server listens, must fail as well.
    EXPECT_EQ(http.FetchText("file:///etc/hostname", text), kTransferFailed);
    EXPECT_EQ(http.FetchText("http://127.0.0.1:1/version", text), kTransferFailed); // nobody listens
}

TEST_F(HttpTest, DownloadReportsItsStepsAndReplacesTheFile) {
    // 40960 bytes are enough for several progress steps between 10 and 100. The older file at the
    // target must be replaced, and no .part file may be left behind.
    std::string body(10240 * 4, 'z');
    server.Serve("a.zip", body);
    const std::string target = dir + "/a.zip";
    ASSERT_TRUE(WriteFileAtomic(target, "an older archive"));
    HttpTransfer http;
    std::vector<int> steps;
    EXPECT_EQ(http.Download(server.Base() + "a.zip", target, [&](int v) { steps.push_back(v); }),
              kTransferDone);
    // The last progress starts at 0, so the first download's 0 repeats it.
    EXPECT_EQ(steps, (std::vector<int>{2, 8, 10, 32, 55, 77, 100}));
    std::string got;
    ASSERT_TRUE(ReadFileBytes(target, got));
    EXPECT_EQ(got, body);
    EXPECT_FALSE(std::filesystem::exists(target + ".part"));

    // The last progress survives: a second download starts from 100, so its
    // 0 is reported; a file under one block jumps from 10 to 100.
    server.Serve("small.zip", "tiny");
    steps.clear();
    EXPECT_EQ(
        http.Download(server.Base() + "small.zip", dir + "/small.zip", [&](int v) { steps.push_back(v); }),
        kTransferDone);
    EXPECT_EQ(steps, (std::vector<int>{0, 2, 8, 10, 100}));
}

// After each failure, neither the target nor its .part file may exist, and 100 must never be
// reported.
TEST_F(HttpTest, AFailedDownloadLeavesNoFileThatLooksFinished) {
    const std::string target = dir + "/x.zip";
    for (const char* path : {"fault/404", "fault/drop", "fault/redirect?to=file:///etc/passwd"}) {
        HttpTransfer http;
        std::vector<int> steps;
        EXPECT_EQ(http.Download(server.Base() + path, target, [&](int v) { steps.push_back(v); }),
                  kTransferFailed)
            << path;
        EXPECT_FALSE(std::filesystem::exists(target)) << path;
        EXPECT_FALSE(std::filesystem::exists(target + ".part")) << path;
        EXPECT_TRUE(std::find(steps.begin(), steps.end(), 100) == steps.end()) << path;
    }
    // A target that cannot be created.
    server.Serve("b.zip", "bytes");
    HttpTransfer http;
    // A target inside a folder that does not exist cannot be written, so the download fails.
    EXPECT_EQ(http.Download(server.Base() + "b.zip", dir + "/no/such/folder/b.zip"), kTransferFailed);
}

TEST_F(HttpTest, AnArchiveOverTheLimitIsRefused) {
    // A 300 KiB body against a 256 KiB maxDownload must be refused, with "limit" in the error and
    // no file left.
    server.Serve("big.zip", std::string(300 * 1024, 'b'));
    HttpTransfer http;
    TransferLimits limits;
    limits.maxDownload = 256 * 1024;
    http.SetLimits(limits);
    EXPECT_EQ(http.Download(server.Base() + "big.zip", dir + "/big.zip"), kTransferFailed);
    EXPECT_FALSE(std::filesystem::exists(dir + "/big.zip"));
    EXPECT_NE(http.LastError().find("limit"), std::string::npos) << http.LastError();
}

TEST_F(HttpTest, AServerThatTricklesIsGivenUpByItsDeadlines) {
    // One byte a second passes a plain stall timer; the lowest speed (here
    // 16 B/s over 1 s) and the overall deadline end it. Before: both
    // transfers waited for the whole hour the server trickles.
    TransferLimits limits;
    // textLowSpeedSeconds goes only to the text fetch. The download case runs with default limits
    // capped at 1500 instead, so it must end by its overall deadline. Both must fail within 4 s.
    limits.textLowSpeedSeconds = 1;
    limits = limits.CappedAt(5000);
    struct Case {
        const char* what;
        std::function<int(HttpTransfer&)> run;
    };
    const Case cases[] = {
        {"version text",
         [&](HttpTransfer& http) {
             std::string text;
             return http.FetchText(server.Base() + "fault/trickle/version", text);
         }},
        {"download (overall deadline)",
         [&](HttpTransfer& http) {
             return http.Download(server.Base() + "fault/trickle/a.zip", dir + "/t.zip");
         }},
    };
    for (const auto& c : cases) {
        HttpTransfer http;
        // c.what is a const char*, so it is wrapped in a std::string to compare the text rather
        // than the pointer.
        http.SetLimits(c.what == std::string("version text") ? limits : TransferLimits{}.CappedAt(1500));
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(c.run(http), kTransferFailed) << c.what;
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(4)) << c.what;
        EXPECT_FALSE(http.LastError().empty()) << c.what;
    }
    // The trickled download must leave neither the target nor its .part file.
    EXPECT_FALSE(std::filesystem::exists(dir + "/t.zip"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/t.zip.part"));
}

TEST_F(HttpTest, ASlowServerIsCancelledThroughTheRunningFlag) {
    HttpTransfer http;
    std::atomic<bool> stop{false};
    // The cancel check reads a flag that the other thread sets, so the flag is atomic; the
    // transfer calls the check while that thread writes it.
    http.SetCancelCheck([&] { return stop.load(); });
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop.store(true);
    });
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(http.Download(server.Base() + "fault/slow", dir + "/slow.bin"), kTransferFailed);
    const auto took = std::chrono::steady_clock::now() - t0;
    // Joined before leaving the test, so the thread never touches stop after it goes out of scope.
    // The expected error text is exactly "cancelled".
    canceller.join();
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_EQ(http.LastError(), "cancelled");
    EXPECT_FALSE(std::filesystem::exists(dir + "/slow.bin"));
}

} // namespace
} // namespace korvanel
