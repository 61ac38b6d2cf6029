// The firmware update as a user meets it: korvanel against korvanel-virtual
// and a loopback update server offers the newer firmware, the user accepts
// through the message box, the progress dialog runs, and the virtual mouse
// then holds and reports the new version.
#ifdef KORVANEL_HAVE_PROGRAM

#include <gtest/gtest.h>

#include <QDir>

#include <string>

#include "AppTest.h"
#include "ProgramSession.h"
#include "tests/update/UpdateServerProcess.h"
#include "tests/update/ZipBuilder.h"

namespace korvanel {
namespace {

using apptest::Session;

constexpr int kAutomationClick = 3001;

std::string Image(std::uint16_t version) {
    std::string image(48 * 200 + 9, '\x5A');
    const char head[] = {'K', 'V', 'F', 'W', static_cast<char>(version >> 8), static_cast<char>(version & 0xFF)};
    image.replace(0, sizeof head, head, sizeof head);
    return image;
}

TEST(UpdateEndToEnd, TheOfferedFirmwareIsAcceptedFlashedAndReported) {
    test::UpdateServerProcess server;
    ASSERT_TRUE(server.Ready());
    server.Serve("update/version", "1.0.0");
    server.Serve("update/firmware/k7w/mouse/version", "124");
    server.Serve("update/firmware/k7w/mouse/firmware-124.zip",
                 test::ZipBytes({{"firmware-124.bin", Image(0x0124)}}, server.Root()));

    Session session;
    QDir().mkpath(session.Path("auto"));
    ASSERT_TRUE(session.ServeVirtualMice("wired"));
    session.SetEnv("KORVANEL_AUTOMATION", session.Path("auto"));
    session.SetEnv("KORVANEL_UPDATE_SERVER", QString::fromStdString(server.Base()));
    QProcess* program = session.Start({});
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(session.WaitListening());

    auto state = [&] { return ParseDriverState(ReadTextFile(session.Path("auto/state.txt").toStdString())); };
    std::string offer;
    ASSERT_TRUE(uitest::WaitFor(
        [&] {
            offer = state()["message_box"];
            return !offer.empty();
        },
        10000));
    EXPECT_NE(offer.find("V1.24"), std::string::npos) << offer;
    // The user accepts with the box's first button.
    ASSERT_EQ(session.Run({"--send", QString::number(kAutomationClick), "33", "0"}), 0);
    std::string mouse;
    EXPECT_TRUE(uitest::WaitFor(
        [&] {
            mouse = session.VirtualCtlOutput({"state"});
            return mouse.find("firmware_version=124\n") != std::string::npos;
        },
        15000))
        << mouse;
    // The dialog closed after the flash, and the check finds the mouse up to date.
    EXPECT_TRUE(uitest::WaitFor([&] { return state().count("firmware_progress") == 0; }, 5000));
    EXPECT_TRUE(uitest::WaitFor([&] { return !state()["mouse_firmware_state"].empty(); }, 5000));
    session.Run({"--send", "1691", "0", "610"});
    program->waitForFinished(5000);
}

TEST(UpdateEndToEnd, TheMouseIsHandledWhileAnUpdateServerTrickles) {
    // Every answer of the server comes at a byte a second. Before: the
    // start-up check held the device worker, and none of three DPI button
    // presses reached the window while it waited (0 of 3); the checks now
    // wait on a thread of their own.
    test::UpdateServerProcess server;
    ASSERT_TRUE(server.Ready());
    Session session;
    QDir().mkpath(session.Path("auto"));
    ASSERT_TRUE(session.ServeVirtualMice("wired"));
    session.SetEnv("KORVANEL_AUTOMATION", session.Path("auto"));
    session.SetEnv("KORVANEL_UPDATE_SERVER", QString::fromStdString(server.Base() + "fault/trickle"));
    QProcess* program = session.Start({});
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(session.WaitListening());
    auto state = [&] { return ParseDriverState(ReadTextFile(session.Path("auto/state.txt").toStdString())); };
    ASSERT_TRUE(uitest::WaitFor([&] { return state()["model_present"] == "1" && !state()["dpi_stage"].empty(); },
                                10000));
    int handled = 0;
    for (int press = 0; press < 3; ++press) {
        const int stage = std::stoi(state()["dpi_stage"]);
        ASSERT_EQ(session.VirtualCtl({"dpi-button"}), 0);
        const std::string next = std::to_string((stage + 1) % 6);
        handled += uitest::WaitFor([&] { return state()["dpi_stage"] == next; }, 2000);
    }
    EXPECT_EQ(handled, 3);
    session.Run({"--send", "1691", "0", "610"});
    EXPECT_TRUE(program->waitForFinished(5000)); // the check under way does not hold the exit
}

} // namespace
} // namespace korvanel

#endif
