// korvanelctl updates and flash against a loopback update server and the
// virtual mouse.
#include <gtest/gtest.h>

#include "sim/Firmware.h"
#include "tests/cli/DeviceCommandsFixture.h"
#include "tests/update/UpdateServerProcess.h"

namespace korvanel {
namespace {

class UpdateCommands : public DeviceCommands {
protected:
    void SetUp() override {
        DeviceCommands::SetUp();
        ASSERT_TRUE(updates.Ready());
        ::setenv("KORVANEL_UPDATE_SERVER", updates.Base().c_str(), 1);
        updates.Serve("update/version", "1.0.0");
    }
    void TearDown() override {
        ::unsetenv("KORVANEL_UPDATE_SERVER");
        DeviceCommands::TearDown();
    }
    std::string ImageFile(const std::string& name, std::uint16_t version, std::size_t size = 4800) {
        std::string image(size, '\x21');
        const char head[] = {
            'K', 'V', 'F', 'W', static_cast<char>(version >> 8), static_cast<char>(version & 0xFF)};
        image.replace(0, sizeof head, head, sizeof head);
        const std::string path = home + "/" + name;
        std::ofstream(path, std::ios::binary) << image;
        return path;
    }
    test::UpdateServerProcess updates;
};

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
    Result r = Ctl("flash " + image);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("frames=100/100 version=124"), std::string::npos) << r.out;
    EXPECT_EQ(State()["firmware_version"], "124");
    // A version other than the one expected fails, although the frames went.
    r = Ctl("flash " + image + " --expect 130");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("124 instead of 130"), std::string::npos) << r.err;
    // Files that are no image are refused before anything is written.
    EXPECT_EQ(Ctl("flash " + home + "/missing.bin").status, 1);
    EXPECT_EQ(Ctl("flash " + ImageFile("huge.bin", 1, 1048561)).status, 1);
    EXPECT_EQ(Ctl("flash").status, 2);
}

} // namespace
} // namespace korvanel
