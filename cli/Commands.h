// korvanelctl's command table. Each cmd_*.cpp file registers its commands
// with a static CommandRegistrar, so a new command needs no shared edit.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace korvanel::cli {

// Exit statuses shared by every command.
enum ExitCode : int {
    kExitOk = 0,
    kExitFailed = 1,   // the mouse did not answer, or the command failed
    kExitUsage = 2,    // bad command line
    kExitNoDevice = 3, // no supported device present
};

struct Command {
    std::string name;
    std::string synopsis; // "read [TYPE]"
    std::string help;     // one or more lines, shown by --help
    // Arguments after the command name. Returns an ExitCode.
    std::function<int(const std::vector<std::string>& args)> run;
    int order = 100; // position in --help
};

std::vector<Command>& CommandTable();

struct CommandRegistrar {
    explicit CommandRegistrar(Command c) { CommandTable().push_back(std::move(c)); }
};

// The program folder (where config.xml lives): the folder of the running
// executable, unless KORVANEL_PROGRAM_DIR overrides it (tests).
std::string ProgramFolder();

} // namespace korvanel::cli
