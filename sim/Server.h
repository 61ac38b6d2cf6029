// korvanel-virtual: serves a VirtualBus running on the real clock to clients
// of the virtual:PATH seam over a Unix stream socket, and keeps each mouse's
// stored settings in a state folder across restarts.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sim/Definition.h"

namespace korvanel::sim {

struct ServerOptions {
    std::string socketPath;
    std::string stateDir; // empty: nothing persists
    std::vector<std::pair<Connection, int>> plugs;
    std::string replayFile = {}; // a trace whose recorded replies answer the written frames
};

// Parses a --plug value: "wired", "receiver:2", or a comma-separated list of
// them (the type defaults to the first model). False on anything else.
bool ParsePlugList(const std::string& list, std::vector<std::pair<Connection, int>>& out);

class VirtualServer {
public:
    explicit VirtualServer(ServerOptions options);
    ~VirtualServer();
    VirtualServer(const VirtualServer&) = delete;
    VirtualServer& operator=(const VirtualServer&) = delete;

    // Loads the state folder, plugs the requested devices and binds the
    // socket. False with a message when the socket cannot be bound (another
    // server listens there, or the path is unusable).
    bool Start(std::string& error);
    // Serves until RequestStop() or a "quit" command; saves state on the way out.
    void Run();
    // Safe to call from a signal handler.
    void RequestStop();
    // With a replay: whether the session so far matched the recording, and
    // the lines saying how (empty text without a replay).
    bool ReplayPassed(std::string& summary) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace korvanel::sim
