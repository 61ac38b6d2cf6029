// korvanelctl updates and flash against a loopback update server and the
// virtual mouse.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "sim/Firmware.h"
#include "tests/cli/DeviceCommandsFixture.h"
#include "tests/update/UpdateServerProcess.h"

namespace korvanel {
namespace {

// Adds a loopback update server process to the device fixture, so the update checks run against
// answers the test controls.
class UpdateCommands : public DeviceCommands {
protected:
    // The base fixture is set up first. The server must be ready before its address goes into
    // KORVANEL_UPDATE_SERVER for the program to use. The served application version 1.0.0 equals
    // the installed one.
    void SetUp() override {
        DeviceCommands::SetUp();
        ASSERT_TRUE(updates.Ready());
        ::setenv("KORVANEL_UPDATE_SERVER", updates.Base().c_str(), 1);
        updates.Serve("update/version", "1.0.0");
    }
    // The variable is unset before the base teardown, so it does not reach later tests in the same
    // process.
    void TearDown() override {
        ::unsetenv("KORVANEL_UPDATE_SERVER");
        DeviceCommands::TearDown();
    }
    // Writes size bytes of one fill byte. The first six bytes are replaced by four letters and the
    // version in big-endian order: 0x0124 gives 0x01 then 0x24, which the mouse later reports as
    // 124.
    std::string ImageFile(const std::string& name, std::uint16_t version, std::size_t size = 4800) {
        std::string image(size, '\x21');
        const char head[] = {
            'K', 'V', 'F', 'W', static_cast<char>(version >> 8), static_cast<char>(version & 0xFF)};
        // replace overwrites exactly the six header bytes and leaves the file length unchanged.
        image.replace(0, sizeof head, head, sizeof head);
        const std::string path = home + "/" + name;
        std::ofstream(path, std::ios::binary) << image;
        return path;
    }
    test::UpdateServerProcess updates;
};

// Exit status 10 means an update is offered: firmware 124 against the mouse's 102. It is 0 when
// everything is current and 1 when the server cannot be reached.
TEST_F(UpdateCommands, UpdatesSaysWhatIsOfferedWithItsExitStatus) {
    Start("wired:1");
    updates.Serve("update/firmware/k7w/mouse/version", "124");
    Result r = Ctl("updates");
    EXPECT_EQ(r.status, 10) << r.err;
    EXPECT_NE(r.out.find("application installed=1.0.0 offered=1.0.0 state=up-to-date"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("firmware mouse=102 offered=124 state=available"), std::string::npos) << r.out;

    updates.Serve("update/firmware/k7w/mouse/version", "102");
    EXPECT_EQ(Ctl("updates").status, 0);
    ::setenv("KORVANEL_UPDATE_SERVER", "http://127.0.0.1:1/", 1); // nobody answers there
    r = Ctl("updates");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("state=unreachable"), std::string::npos) << r.out;
}

TEST_F(UpdateCommands, FlashWritesTheImageAndChecksTheVersionTheMouseReports) {
    Start("wired:1");
    const std::string image = ImageFile("firmware-124.bin", 0x0124);
    // After a full write of all frames, the version the mouse reports must match the image header.
    Result r = Ctl("flash " + image);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("frames=100/100 version=124"), std::string::npos) << r.out;
    EXPECT_EQ(State()["firmware_version"], "124");
    // An image of another version than the one expected is refused before
    // anything is written.
    r = Ctl("flash " + ImageFile("firmware-130.bin", 0x0130) + " --expect 124");
    // --expect 124 against an image whose header says 130 fails with status 1, and the mouse keeps
    // 124.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("not the expected 124"), std::string::npos) << r.err;
    EXPECT_EQ(State()["firmware_version"], "124");
    // Files that are no image are refused before anything is written.
    EXPECT_EQ(Ctl("flash " + home + "/missing.bin").status, 1);
    // A file of this size is refused with status 1, like the missing file.
    EXPECT_EQ(Ctl("flash " + ImageFile("huge.bin", 1, 1048561)).status, 1);
    // No file argument is a usage error, which gives status 2.
    EXPECT_EQ(Ctl("flash").status, 2);
}

TEST_F(UpdateCommands, FlashOfAFileThatIsNoFirmwareImageWritesNothing) {
    Start("wired:1");
    const std::string before = State()["firmware_version"];
    const std::string trace = home + "/trace.txt";
    ::setenv("KORVANEL_TRACE", trace.c_str(), 1);
    const std::string text = home + "/hostname";
    std::ofstream(text) << "korvanel-desk\n";
    const std::string words = home + "/firmware-124.bin";
    // Named like an image but filled with 'w' bytes, so, like the text file, it lacks the image
    // header.
    std::ofstream(words) << std::string(8192, 'w');
    for (const std::string& file : {text, words}) {
        const Result r = Ctl("flash " + file);
        EXPECT_EQ(r.status, 1) << file << ": " << r.out; // before: 100 %, frames 1/1, exit 0
        EXPECT_NE(r.err.find("firmware image"), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("frames="), std::string::npos) << r.out;
    }
    ::unsetenv("KORVANEL_TRACE");
    EXPECT_EQ(State()["firmware_version"], before);
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);)
        EXPECT_FALSE(line.starts_with("> -1")) << line; // no frame to the firmware interface
    // An --expect value holding an escape character is a usage error (status 2), even with a valid
    // image.
    EXPECT_EQ(Ctl("flash " + ImageFile("firmware-124.bin", 0x0124) + " --expect $(printf '\\033')").status,
              2);
}

// Points the check at a server path that answers with a fault, and sets a 1500 ms deadline. The
// check must give up with an empty offered version and status 1 within 10 s.
TEST_F(UpdateCommands, UpdatesGivesUpOnAServerThatTrickles) {
    Start("wired:1");
    ::setenv("KORVANEL_UPDATE_SERVER", (updates.Base() + "fault/trickle").c_str(), 1);
    ::setenv("KORVANEL_UPDATE_DEADLINE_MS", "1500", 1);
    const auto t0 = std::chrono::steady_clock::now();
    const Result r = Ctl("updates");
    const auto took = std::chrono::steady_clock::now() - t0;
    ::unsetenv("KORVANEL_UPDATE_DEADLINE_MS");
    EXPECT_EQ(r.status, 1) << r.out; // before: still waiting after 120 s
    EXPECT_NE(r.out.find("application installed=1.0.0 offered= state=unreachable"), std::string::npos)
        << r.out;
    EXPECT_LT(took, std::chrono::seconds(10));
}

TEST_F(UpdateCommands, VersionTextsAndNamesReachTheTerminalCheckedAndEscaped) {
    Start("wired:1");
    struct Case {
        const char* answer;
        const char* line;
        int status;
    };
    const Case cases[] = {
        {"1.0.1\n", "application installed=1.0.0 offered=1.0.1 state=available", 10},
        {"2", "application installed=1.0.0 offered=2 state=available", 10},
        {"0.9", "application installed=1.0.0 offered=0.9 state=up-to-date", 0},
        {"1.0", "application installed=1.0.0 offered=1.0 state=up-to-date", 0},
        {"abc", "application installed=1.0.0 offered= state=unreachable", 1},
        {"\x1b[2J9.9", "application installed=1.0.0 offered= state=unreachable", 1},
        {"../../x", "application installed=1.0.0 offered= state=unreachable", 1},
    };
    updates.Serve("update/firmware/k7w/mouse/version", "102");
    for (const auto& c : cases) {
        updates.Serve("update/version", c.answer);
        const Result r = Ctl("updates");
        EXPECT_EQ(r.status, c.status) << c.answer << ": " << r.out;
        EXPECT_NE(r.out.find(c.line), std::string::npos) << c.answer << ": " << r.out;
        // No escape byte reaches standard output for any answer.
        EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
    }
    // The stored profile name contains an escape sequence. The list prints the escape byte as the
    // four characters \x1B instead.
    ASSERT_EQ(Ctl("profile rename 2 \"$(printf 'red\\033[31mX')\"").status, 0);
    const Result r = Ctl("profiles");
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("red\\x1B[31mX"), std::string::npos) << r.out;
}

} // namespace
} // namespace korvanel
