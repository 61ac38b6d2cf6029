// The control commands of korvanel-virtual ("plug wired 1", "state", ...),
// executed against a bus. Shared by the server and the tests.
#pragma once

#include <string>
#include <vector>

#include "sim/VirtualBus.h"

namespace korvanel::sim {

struct ControlResult {
    bool ok = false;
    std::string text;  // what the ctl client prints; ends with a newline when not empty
    bool quit = false; // the server should stop after answering
};

ControlResult ExecuteControl(VirtualBus& bus, const std::vector<std::string>& args);

// The command summary printed by --help and by "ctl help".
std::string ControlUsage();

} // namespace korvanel::sim
