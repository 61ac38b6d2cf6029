// Which hidraw nodes of the machine this user may open. A mouse whose node
// exists but cannot be opened is otherwise indistinguishable from no mouse
// at all: the HID enumeration lists it and every open fails.
//
// Reads sysfs (<sysRoot>/class/hidraw/<node>/device/uevent, HID_ID line) and
// tests read and write access of <devRoot>/<node>; the roots are parameters
// so tests build a fake tree. Plain POSIX, callable from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace korvanel {

struct HidrawNode {
    std::string devicePath; // "/dev/hidraw3"
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    bool accessible = false; // read and write access for this user
};

// `canOpen` decides `accessible` for a device path; empty: read and write
// access for this process's user (access(2)). Tests running as root, to
// whom every node is open, hand in their own.
std::vector<HidrawNode> ListHidrawNodes(const std::string& sysRoot = "/sys",
                                        const std::string& devRoot = "/dev",
                                        const std::function<bool(const std::string&)>& canOpen = {});

// Parses the HID_ID line of a hid device's uevent text ("HID_ID=0003:0000258A:
// 00001007"); false when there is none.
bool ParseHidId(const std::string& uevent, uint16_t& vendorId, uint16_t& productId);

} // namespace korvanel
