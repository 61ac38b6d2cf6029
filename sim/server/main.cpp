// korvanel-virtual: virtual mice for the virtual:PATH HID seam, and its
// control client.

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sim/Control.h"
#include "sim/Server.h"
#include "sim/SocketClient.h"
#include "sim/Wire.h"

namespace {

// Read by the signal handler. It points at the server only between a successful Start and the
// return of Run.
korvanel::sim::VirtualServer* g_server = nullptr;

// The handler only asks the server to stop. Run then returns normally, so the replay summary is
// still printed.
void OnSignal(int) {
    if (g_server) {
        g_server->RequestStop();
    }
}

void PrintUsage(FILE* to) {
    std::fputs("Usage:\n"
               "  korvanel-virtual --socket PATH [--state DIR] [--plug LIST]... [--replay TRACE]\n"
               "      Serve virtual mice on the Unix socket PATH; clients reach them with\n"
               "      KORVANEL_HID=virtual:PATH. With --state, each mouse's stored settings\n"
               "      (and the last firmware image it accepted) live in DIR/mouse-TYPE.state\n"
               "      and survive a restart. LIST plugs devices at start: wired, receiver,\n"
               "      wired:TYPE, receiver:TYPE, or a comma-separated list of them.\n"
               "      With --replay TRACE, the devices answer each written frame with the\n"
               "      reports recorded after it in TRACE (a KORVANEL_TRACE file); the first\n"
               "      frame that differs from the recording is printed, and the server exits\n"
               "      1 when any differed or recorded frames were left unused.\n"
               "  korvanel-virtual --socket PATH ctl COMMAND [ARGS...]\n"
               "      Drive a running server; exit status 0 on success, 1 when the command\n"
               "      was refused, 2 when no server listens on PATH.\n\n",
               to);
    std::fputs(korvanel::sim::ControlUsage().c_str(), to);
}

} // namespace

int main(int argc, char** argv) {
    korvanel::sim::ServerOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but ends the command line fails this check. It then falls
        // through to the unexpected-argument branch and prints usage.
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            PrintUsage(stdout);
            return 0;
        }
        if (arg == "--socket" && hasValue) {
            options.socketPath = argv[++i];
        } else if (arg == "--state" && hasValue) {
            options.stateDir = argv[++i];
        } else if (arg == "--replay" && hasValue) {
            options.replayFile = argv[++i];
        } else if (arg == "--plug" && hasValue) {
            if (!korvanel::sim::ParsePlugList(argv[++i], options.plugs)) {
                std::fprintf(stderr, "korvanel-virtual: bad --plug value '%s'\n", argv[i]);
                return 1;
            }
        } else if (arg == "ctl") {
            if (options.socketPath.empty()) {
                std::fputs("korvanel-virtual: ctl needs --socket PATH before it\n", stderr);
                return 1;
            }
            // This probe connection exists only to tell "no server" (exit 2) apart from a refused
            // command (exit 1). The temporary socket closes as soon as the check is done.
            if (!korvanel::sim::wire::ConnectUnix(options.socketPath)) {
                std::fprintf(stderr, "korvanel-virtual: no server listens on %s\n",
                             options.socketPath.c_str());
                return 2;
            }
            std::vector<std::string> args(argv + i + 1, argv + argc);
            std::string output;
            const bool ok = korvanel::sim::SendControl(options.socketPath, args, output);
            // The server's text goes to stdout when the command succeeded and to stderr when it
            // was refused.
            std::fputs(output.c_str(), ok ? stdout : stderr);
            return ok ? 0 : 1;
        } else {
            std::fprintf(stderr, "korvanel-virtual: unexpected argument '%s'\n\n", arg.c_str());
            PrintUsage(stderr);
            return 1;
        }
    }
    // Serving needs a socket path. Without one, usage is printed and the exit status is 1.
    if (options.socketPath.empty()) {
        PrintUsage(stderr);
        return 1;
    }

    korvanel::sim::VirtualServer server(options);
    std::string error;
    if (!server.Start(error)) {
        std::fprintf(stderr, "korvanel-virtual: %s\n", error.c_str());
        return 1;
    }
    // The handlers are set up only after Start has succeeded, so a signal never finds g_server
    // pointing at a server that failed to start.
    g_server = &server;
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // Blocks until RequestStop is called, for example by SIGINT or SIGTERM.
    server.Run();
    g_server = nullptr;
    std::string summary;
    // The summary is written to stderr even when it is empty. The exit status follows the replay
    // result: 0 when it passed, 1 otherwise.
    const bool passed = server.ReplayPassed(summary);
    std::fputs(summary.c_str(), stderr);
    return passed ? 0 : 1;
}
