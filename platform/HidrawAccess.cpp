/*
 * Lists the hidraw nodes under a sysfs root with their USB ids and whether they can be opened.
 * ListHidrawNodes walks <sysRoot>/class/hidraw and reads each node's uevent text. ParseHidId takes
 * the vendor and product from its HID_ID line. A node is kept only if it exists under devRoot, and
 * its access is tested through canOpen or access(2).
 */
#include "platform/HidrawAccess.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace korvanel {

bool ParseHidId(const std::string& uevent, uint16_t& vendorId, uint16_t& productId) {
    std::istringstream lines(uevent);
    std::string line;
    while (std::getline(lines, line)) {
        // Only the first HID_ID line is parsed; the lines before it are skipped.
        if (line.rfind("HID_ID=", 0) != 0)
            continue;
        // bus:vendor:product, each hexadecimal; vendor and product are 32-bit
        // fields of which the USB identity uses the low 16 bits.
        const std::string value = line.substr(7);
        const size_t first = value.find(':');
        const size_t second = first == std::string::npos ? first : value.find(':', first + 1);
        if (second == std::string::npos)
            return false;
        try {
            // For "HID_ID=0003:0000258A:00001007" the fields between and after the colons give
            // vendor 0x258A and product 0x1007.
            const unsigned long vid = std::stoul(value.substr(first + 1, second - first - 1), nullptr, 16);
            const unsigned long pid = std::stoul(value.substr(second + 1), nullptr, 16);
            vendorId = static_cast<uint16_t>(vid & 0xFFFF);
            productId = static_cast<uint16_t>(pid & 0xFFFF);
            return true;
        } catch (...) {
            return false;
        }
    }
    return false;
}

std::vector<HidrawNode> ListHidrawNodes(const std::string& sysRoot, const std::string& devRoot,
                                        const std::function<bool(const std::string&)>& canOpen) {
    namespace fs = std::filesystem;
    std::vector<HidrawNode> nodes;
    std::error_code ec;
    const fs::path classDir = fs::path(sysRoot) / "class" / "hidraw";
    // A missing class folder sets ec and yields an empty list instead of throwing.
    for (fs::directory_iterator it(classDir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::ifstream in(it->path() / "device" / "uevent");
        if (!in)
            continue;
        std::stringstream text;
        text << in.rdbuf();
        HidrawNode node;
        if (!ParseHidId(text.str(), node.vendorId, node.productId))
            continue;
        node.devicePath = (fs::path(devRoot) / name).string();
        // A sysfs entry without a matching device node is left out.
        if (!fs::exists(node.devicePath, ec))
            continue;
        node.accessible =
            canOpen ? canOpen(node.devicePath) : ::access(node.devicePath.c_str(), R_OK | W_OK) == 0;
        nodes.push_back(std::move(node));
    }
    // Sorted as strings, so "/dev/hidraw10" comes before "/dev/hidraw2".
    std::sort(nodes.begin(), nodes.end(),
              [](const HidrawNode& a, const HidrawNode& b) { return a.devicePath < b.devicePath; });
    return nodes;
}

} // namespace korvanel
