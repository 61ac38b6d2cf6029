// The client side of the korvanel-virtual server: an HidBackend whose devices
// live in another process, reached over a Unix stream socket. The server pushes
// the input reports of every interface this client opened and, to monitors,
// its plug and unplug notifications.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Hid.h"

namespace korvanel::sim {

// nullptr when no server listens on socketPath.
std::unique_ptr<korvanel::HidBackend> ConnectVirtualServer(const std::string& socketPath);

// Runs one control command ("plug wired 1", "state 2", ...) on the server.
// Returns false when the server is not there or refused the command; `output`
// receives the server's text either way.
bool SendControl(const std::string& socketPath, const std::vector<std::string>& args, std::string& output);

} // namespace korvanel::sim
