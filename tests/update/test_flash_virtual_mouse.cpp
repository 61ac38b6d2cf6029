// A whole image flashed over the virtual mouse's firmware-update interface:
// the mouse assembles it, checks every record, and then reports the version
// the image carries.
#include <gtest/gtest.h>

#include "sim/VirtualBus.h"
#include "tests/update/FirmwareInterface.h"
#include "update/FirmwareImage.h"

namespace korvanel {
namespace {

using test::OpenFirmwareInterface;

// Uses the same head as FirmwareTestImage, "KVFW" then the version high byte first, but over a
// counting pattern instead of filler. The comparison of the stored image below therefore checks
// every byte position.
std::vector<std::uint8_t> TestImage(std::size_t size, std::uint16_t version) {
    std::vector<std::uint8_t> image(size);
    for (std::size_t i = 0; i < size; ++i)
        image[i] = static_cast<std::uint8_t>(i * 13 + 5);
    const std::uint8_t head[] = {'K',
                                 'V',
                                 'F',
                                 'W',
                                 static_cast<std::uint8_t>(version >> 8),
                                 static_cast<std::uint8_t>(version & 0xFF)};
    std::copy(std::begin(head), std::end(head), image.begin());
    return image;
}

// 102400 bytes are 6400 records of 16, three to a frame: 2133 full frames plus one carrying the
// last record, 2134 in all.
TEST(FlashVirtualMouse, The100KiBImageArrivesWholeAndItsVersionIsReported) {
    ManualClock clock;
    sim::VirtualBus bus(clock);
    ASSERT_TRUE(bus.Plug(1, sim::Connection::Wired));
    auto device = OpenFirmwareInterface(bus);
    ASSERT_NE(device, nullptr);
    HidFirmwarePort port(std::move(device), clock);
    const auto image = TestImage(102400, 0x0124);
    std::vector<int> progress;
    const FlashOutcome out = FlashImage(port, image, [&](int p) { progress.push_back(p); });
    EXPECT_TRUE(out.Complete());
    EXPECT_EQ(out.framesTotal, 2134u);
    EXPECT_EQ(progress.back(), 100);
    // The Accepted status and the stored image together show that every record arrived and passed
    // its check on the mouse's side. std::equal compares the first image.size() bytes of the
    // stored image.
    ASSERT_EQ(bus.GetUpdateStatus(1), sim::FirmwareUpdater::Status::Accepted);
    const auto state = bus.GetFirmwareState(1);
    ASSERT_TRUE(state);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), state->firmwareImage.begin()));
    EXPECT_EQ(sim::ImageFirmwareVersion(state->firmwareImage), 0x0124);
    // By cable it comes back with the image's version as its release number.
    for (const HidDeviceInfo& info : bus.Enumerate())
        EXPECT_EQ(info.releaseNumber, 0x0124) << info.path;
}

// A Drop fault on device 1 cuts the interface during the flash. 2400 bytes make 50 data frames, so
// fewer than 50 sent, together with a status other than Accepted, shows the flash stopped part
// way.
TEST(FlashVirtualMouse, AnInterfaceThatGoesAwayMidFlashFails) {
    ManualClock clock;
    sim::VirtualBus bus(clock);
    ASSERT_TRUE(bus.Plug(1, sim::Connection::Wired));
    auto device = OpenFirmwareInterface(bus);
    ASSERT_NE(device, nullptr);
    bus.SetFault(1, {sim::Fault::Kind::Drop, 10});
    HidFirmwarePort port(std::move(device), clock);
    const FlashOutcome out = FlashImage(port, TestImage(48 * 50, 0x0124));
    EXPECT_FALSE(out.Complete());
    EXPECT_LT(out.framesSent, 50u);
    EXPECT_NE(bus.GetUpdateStatus(1), sim::FirmwareUpdater::Status::Accepted);
}

} // namespace
} // namespace korvanel
