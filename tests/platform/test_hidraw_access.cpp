// The hidraw nodes of a (fake) sysfs tree with their USB identities and
// whether this user may open them.
#include <gtest/gtest.h>

#include <set>

#include "TestFolders.h"
#include "platform/HidrawAccess.h"

namespace korvanel {
namespace {

TEST(HidrawAccessTest, ParsesTheHidIdentityOfAUevent) {
    struct Case {
        const char* uevent;
        bool ok;
        uint16_t vid, pid;
    } cases[] = {
        {"DRIVER=hid-generic\nHID_ID=0003:0000258A:00001007\nHID_NAME=x\n", true, 0x258A, 0x1007},
        {"HID_ID=0005:0000046D:0000B019", true, 0x046D, 0xB019},
        {"HID_NAME=no identity\n", false, 0, 0},
        {"HID_ID=0003:zz", false, 0, 0},
        {"HID_ID=0003:0000258A:", false, 0, 0},
    };
    for (const auto& c : cases) {
        uint16_t vid = 0, pid = 0;
        EXPECT_EQ(ParseHidId(c.uevent, vid, pid), c.ok) << c.uevent;
        if (c.ok) {
            EXPECT_EQ(vid, c.vid) << c.uevent;
            EXPECT_EQ(pid, c.pid) << c.uevent;
        }
    }
}

TEST(HidrawAccessTest, ListsNodesWithTheirIdentityAndAccess) {
    testing::TempFolder tree;
    tree.Write("sys/class/hidraw/hidraw0/device/uevent", "HID_ID=0003:0000258A:00001007\n");
    tree.Write("sys/class/hidraw/hidraw1/device/uevent", "HID_ID=0003:00001234:00005678\n");
    tree.Write("sys/class/hidraw/hidraw2/device/uevent", "HID_ID=0003:00001111:00002222\n"); // no node
    tree.Write("sys/class/hidraw/hidraw3/device/uevent", "HID_NAME=broken\n");
    tree.Write("dev/hidraw0", "");
    tree.Write("dev/hidraw1", "");
    tree.Write("dev/hidraw3", "");
    const std::string dev = tree.Path() + "dev";
    const std::set<std::string> closed = {dev + "/hidraw0"};
    const auto nodes = ListHidrawNodes(tree.Path() + "sys", dev,
                                       [&](const std::string& path) { return !closed.count(path); });
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].devicePath, dev + "/hidraw0");
    EXPECT_EQ(nodes[0].vendorId, 0x258A);
    EXPECT_EQ(nodes[0].productId, 0x1007);
    EXPECT_FALSE(nodes[0].accessible);
    EXPECT_EQ(nodes[1].devicePath, dev + "/hidraw1");
    EXPECT_TRUE(nodes[1].accessible);
    // The default check asks the system: files this process made are open to it.
    const auto own = ListHidrawNodes(tree.Path() + "sys", dev);
    ASSERT_EQ(own.size(), 2u);
    EXPECT_TRUE(own[1].accessible);
    // No sysfs at all: no nodes, no failure.
    EXPECT_TRUE(ListHidrawNodes(tree.Path() + "missing", dev).empty());
}

} // namespace
} // namespace korvanel
