// Which plugged-in catalogue mice this user cannot open.
#include <gtest/gtest.h>

#include "devices/DevicePermission.h"

namespace korvanel {
namespace {

TEST(DevicePermissionTest, OnlyClosedNodesOfCatalogueMiceCount) {
    const std::vector<HidrawNode> nodes = {
        {"/dev/hidraw0", 0x258A, 0x1007, false}, // catalogue mouse, closed
        {"/dev/hidraw1", 0x258A, 0x1007, true},  // its other interface, open
        {"/dev/hidraw2", 0x046D, 0xC077, false}, // someone else's device, closed
        {"/dev/hidraw3", 0x258A, 0x1008, false}, // catalogue receiver, closed
    };
    auto catalogue = [](uint16_t vid, uint16_t pid) {
        return vid == 0x258A && (pid == 0x1007 || pid == 0x1008);
    };
    EXPECT_EQ(BlockedMouseNodes(nodes, catalogue),
              (std::vector<std::string>{"/dev/hidraw0", "/dev/hidraw3"}));
    EXPECT_TRUE(BlockedMouseNodes(nodes, {}).empty());
    EXPECT_TRUE(BlockedMouseNodes({}, catalogue).empty());
}

} // namespace
} // namespace korvanel
