// The updates in the window: the checks after start-up and a read, the
// firmware offer accepted, the flash with its progress dialog, and the
// states the pages show, against a loopback update server and the
// in-process virtual mouse.
#include <gtest/gtest.h>

#include <cstdlib>

#include "MainWindowFixture.h"
#include "link/MouseConnection.h"
#include "tests/update/UpdateServerProcess.h"
#include "tests/update/ZipBuilder.h"
#include "ui/main/UpdateController.h"
#include "ui/main/pages/ControlIds.h"

namespace korvanel::test {
namespace {

std::string Image(std::uint16_t version) {
    std::string image(48 * 20 + 7, '\x33');
    const char head[] = {
        'K', 'V', 'F', 'W', static_cast<char>(version >> 8), static_cast<char>(version & 0xFF)};
    image.replace(0, sizeof head, head, sizeof head);
    return image;
}

class UpdatesTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(server.Ready());
        setenv("KORVANEL_UPDATE_SERVER", server.Base().c_str(), 1);
        server.Serve("update/version", "1.0.0"); // what config.xml installs
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        unsetenv("KORVANEL_UPDATE_SERVER");
    }
    std::string Title(int id) { return Ctl(id)->GetTitle(); }
    UpdateServerProcess server;
};

TEST_F(UpdatesTest, AnAcceptedFirmwareUpdateIsFlashedAndTheMouseReportsItsVersion) {
    server.Serve("update/firmware/k7w/mouse/version", "124");
    server.Serve("update/firmware/k7w/mouse/firmware-124.zip",
                 ZipBytes({{"firmware-124.bin", Image(0x0124)}}, server.Root()));
    bus_.Plug(1, sim::Connection::Wired);
    shell_.answer = 1; // the offer is accepted
    Open(true);
    ASSERT_TRUE(uitest::WaitFor(
        [&] {
            const auto state = bus_.GetFirmwareState(1);
            return state && sim::ImageFirmwareVersion(state->firmwareImage) == 0x0124 &&
                   Title(ids::kMouseFirmwareState) == GetText(580);
        },
        15000));
    ASSERT_FALSE(shell_.boxes.empty());
    EXPECT_NE(shell_.boxes.front().message.find("V1.24"), std::string::npos) << shell_.boxes.front().message;
    EXPECT_EQ(Title(275), GetText(580)); // the application is up to date
    // Read again after its restart, the mouse's version label agrees.
    EXPECT_TRUE(
        uitest::WaitFor([&] { return Title(ids::kMouseVersion).find("V1.24") != std::string::npos; }, 5000))
        << Title(ids::kMouseVersion);
}

TEST_F(UpdatesTest, AnAcceptedApplicationUpdateOpensItsPackageAndEndsTheProgram) {
    server.Serve("update/version", "1.0.1");
    server.Serve("update//Mouse-Setup-1.0.1.zip",
                 ZipBytes({{"Mouse-Setup-1.0.1.deb", "package"}}, server.Root()));
    shell_.answer = 1;
    Open(true);
    ASSERT_TRUE(uitest::WaitFor([&] { return win_->ExitRequested(); }, 15000));
    ASSERT_EQ(shell_.programs.size(), 1u);
    EXPECT_EQ(shell_.programs[0].rfind("xdg-open ", 0), 0u) << shell_.programs[0];
    EXPECT_NE(shell_.programs[0].find("/temp/Mouse-Setup-1.0.1.deb"), std::string::npos)
        << shell_.programs[0];
}

TEST_F(UpdatesTest, StatesBeforeAndAfterAFailedCheck) {
    // No firmware version on the server: the check cannot be made.
    bus_.Plug(1, sim::Connection::Wired);
    Open(false);
    Discover();
    EXPECT_EQ(Title(ids::kMouseFirmwareState), ""); // nothing before a check
    EXPECT_EQ(Title(275), "");
    win_->Mouse().CheckApplicationUpdate();
    win_->Updates().WaitForChecks();
    EXPECT_EQ(Title(275), GetText(580));
    win_->Mouse().CheckFirmwareUpdate();
    win_->Updates().WaitForChecks();
    EXPECT_EQ(Title(ids::kMouseFirmwareState), GetText(585));
    EXPECT_TRUE(shell_.boxes.empty());
    // A declined application offer downloads nothing.
    server.Serve("update/version", "1.0.1");
    shell_.answer = 2;
    win_->Mouse().CheckApplicationUpdate();
    win_->Updates().WaitForChecks();
    uitest::Pump();
    EXPECT_NE(Title(275).find("v1.0.1"), std::string::npos) << Title(275);
    ASSERT_EQ(shell_.boxes.size(), 1u);
    EXPECT_TRUE(shell_.programs.empty());
}

} // namespace
} // namespace korvanel::test
