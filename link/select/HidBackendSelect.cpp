/*
 * Reads KORVANEL_HID once per call and builds the matching backend. Unset or empty gives hidapi,
 * and a "virtual:" value gives a socket connection to the simulator. Any other value, or a failed
 * connection, gives a backend without devices and leaves a trace line explaining why.
 */
#include "link/select/HidBackendSelect.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "link/Trace.h"
#include "platform/HidApi.h"
#include "sim/SocketClient.h"

namespace korvanel {

namespace {

constexpr std::string_view kVirtualPrefix = "virtual:";

} // namespace

std::unique_ptr<HidBackend> CreateHidBackendFromEnvironment() {
    const char* env = std::getenv("KORVANEL_HID");
    const std::string_view choice = env ? env : "";
    if (choice.empty())
        return std::make_unique<HidApiBackend>();
    if (choice.starts_with(kVirtualPrefix)) {
        // Everything after the prefix is the socket path, so "virtual:abc" connects to "abc".
        const std::string socketPath(choice.substr(kVirtualPrefix.size()));
        if (auto backend = sim::ConnectVirtualServer(socketPath))
            return backend;
        TraceLine(kTraceLevel, "KORVANEL_HID: no virtual device server at %s", socketPath.c_str());
        return std::make_unique<NoHidBackend>();
    }
    TraceLine(kTraceLevel, "KORVANEL_HID: unknown backend '%s'", std::string(choice).c_str());
    return std::make_unique<NoHidBackend>();
}

} // namespace korvanel
