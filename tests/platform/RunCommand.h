// Test helper: runs a command line through the shell, the way a user or a
// script starts the command-line program, and collects what it printed.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tests/platform/TestFolders.h"

namespace korvanel::testing {

struct CommandRun {
    int status = -1; // exit code; -1 when it could not start or did not exit normally
    std::string out;
    std::string err;
};

// Runs `command`; its standard error goes to `errFile` and is read back into
// `err`, or is thrown away when no file is named.
inline CommandRun RunCommand(const std::string& command, const std::string& errFile = "") {
    CommandRun run;
    const std::string line = command + (errFile.empty() ? " 2>/dev/null" : " 2>'" + errFile + "'");
    FILE* pipe = ::popen(line.c_str(), "r");
    if (!pipe)
        return run;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;)
        run.out.append(buf, n);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (!errFile.empty())
        run.err = ReadWholeFile(errFile);
    return run;
}

} // namespace korvanel::testing
