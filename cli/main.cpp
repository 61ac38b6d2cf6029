// korvanelctl: the scriptable face of the same core the windowed program uses.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "platform/Paths.h"

namespace korvanel::cli {

std::vector<Command>& CommandTable() {
    static std::vector<Command> table;
    return table;
}

std::string ProgramFolder() {
    return korvanel::ProgramFolder();
}

} // namespace korvanel::cli

namespace {

void PrintHelp(FILE* out) {
    using namespace korvanel::cli;
    auto table = CommandTable();
    std::stable_sort(table.begin(), table.end(), [](auto& a, auto& b) { return a.order < b.order; });
    std::fprintf(out, "Usage: korvanelctl COMMAND [ARGS...]\n"
                      "Command-line front end of Korvanel Mouse Center.\n\n"
                      "Commands:\n");
    for (const auto& c : table) {
        std::fprintf(out, "  %s\n", c.synopsis.c_str());
        std::string line;
        for (char ch : c.help + "\n") {
            if (ch == '\n') {
                if (!line.empty())
                    std::fprintf(out, "      %s\n", line.c_str());
                line.clear();
            } else {
                line += ch;
            }
        }
    }
    std::fprintf(out, "\nExit status: 0 success, 1 the command failed or the mouse did not answer,\n"
                      "2 usage error, 3 no supported device present.\n"
                      "Environment: KORVANEL_HID=virtual:SOCKET talks to korvanel-virtual instead of\n"
                      "real mice; KORVANEL_TRACE=FILE appends the device link's trace to FILE.\n");
}

} // namespace

int main(int argc, char** argv) {
    using namespace korvanel::cli;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        PrintHelp(stderr);
        return kExitUsage;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintHelp(stdout);
        return kExitOk;
    }
    for (const auto& c : CommandTable()) {
        if (c.name == args[0])
            return c.run(std::vector<std::string>(args.begin() + 1, args.end()));
    }
    std::fprintf(stderr, "korvanelctl: unknown command '%s' (see korvanelctl --help)\n", args[0].c_str());
    return kExitUsage;
}
