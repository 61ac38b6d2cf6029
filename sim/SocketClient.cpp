#include "sim/SocketClient.h"

namespace korvanel::sim {

// First version: no server support yet.
std::unique_ptr<korvanel::HidBackend> ConnectVirtualServer(const std::string&) {
    return nullptr;
}

bool SendControl(const std::string&, const std::vector<std::string>&, std::string& output) {
    output = "no server";
    return false;
}

} // namespace korvanel::sim
