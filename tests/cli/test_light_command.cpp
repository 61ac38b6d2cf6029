// korvanelctl light against the virtual mouse: the profile's effect rows
// printed, a change stored as the lighting page stores it and sent.
#include <gtest/gtest.h>

#include <string>

#include "DeviceCommandsFixture.h"

namespace korvanel {
namespace {

// Colours go in as RRGGBB hex text but the mouse stores the bytes the other way round: 00FF00
// becomes 0x00FF00 = 65280, and 0000ff becomes 0xFF0000 = 16711680.
TEST_F(DeviceCommands, LightPrintsStoresAndSendsTheEffect) {
    Start("wired:1");
    Result r = Ctl("light 2 brightness 1 speed 4 colour 00FF00 0000ff");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto fw = State();
    EXPECT_EQ(fw.at("light_mode"), "2");
    EXPECT_EQ(fw.at("light_brightness"), "1");
    EXPECT_EQ(fw.at("light_speed"), "4");
    EXPECT_EQ(fw.at("light_colour1"), "65280");
    EXPECT_EQ(fw.at("light_colour2"), "16711680");

    r = Ctl("light");
    ASSERT_EQ(r.status, 0) << r.err;
    // The listing prints the stored colours as upper-case hex whatever case they were typed in,
    // and marks only the effect just set as active.
    EXPECT_NE(r.out.find("mode=2 active=1 brightness=1 speed=4 colours=00FF00,0000FF,0000FF,"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("mode=1 active=0 "), std::string::npos) << r.out;

    // Only the brightness: the active effect keeps the rest.
    ASSERT_EQ(Ctl("light brightness 3").status, 0);
    EXPECT_EQ(State().at("light_brightness"), "3");
    EXPECT_EQ(State().at("light_mode"), "2");

    // Each malformed form, such as a brightness past the range, a value missing after its word,
    // short hex, too many colours, an unknown word or mode, exits 2 with a message naming the
    // light command.
    for (const char* bad :
         {"light brightness 5", "light speed", "light colour", "light colour 12345",
          "light colour FF0000 FF0000 FF0000 FF0000 FF0000 FF0000 FF0000 FF0000", "light fast", "light 9"}) {
        const Result b = Ctl(bad);
        EXPECT_EQ(b.status, 2) << bad;
        EXPECT_NE(b.err.find("korvanelctl light"), std::string::npos) << bad;
    }
}

// Model 3 has no lighting, so both listing and changing are refused with status 2 instead of
// reaching the mouse.
TEST_F(DeviceCommands, LightOnAModelWithoutLightingSaysSo) {
    Start("wired:3");
    for (const char* args : {"light --model 3", "light --model 3 brightness 2"}) {
        const Result r = Ctl(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("no lighting"), std::string::npos) << args << ": " << r.err;
    }
}

} // namespace
} // namespace korvanel
