/*
 * Keeps the nodes that cannot be opened and whose vendor and product ids the supported function
 * accepts; an empty supported function blocks none.
 */
#include "devices/DevicePermission.h"

namespace korvanel {

std::vector<std::string> BlockedMouseNodes(const std::vector<HidrawNode>& nodes,
                                           const std::function<bool(uint16_t, uint16_t)>& supported) {
    std::vector<std::string> blocked;
    for (const auto& node : nodes)
        if (!node.accessible && supported && supported(node.vendorId, node.productId))
            blocked.push_back(node.devicePath);
    return blocked;
}

} // namespace korvanel
