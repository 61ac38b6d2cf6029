// A catalogue mouse that is plugged in but closed to this user: its hidraw
// node exists and cannot be opened for reading and writing. The window then
// names the missing permission instead of saying that no mouse is there.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/HidrawAccess.h"

namespace korvanel {

// Where the package installs the rules that grant the access.
inline constexpr const char* kInstalledUdevRules = "/usr/lib/udev/rules.d/70-korvanel.rules";

// The device paths of the nodes in `nodes` that belong to a catalogue
// identity (`supported`) and cannot be opened, in node order.
std::vector<std::string> BlockedMouseNodes(const std::vector<HidrawNode>& nodes,
                                           const std::function<bool(uint16_t, uint16_t)>& supported);

} // namespace korvanel
