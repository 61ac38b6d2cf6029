// The application update of task 26: fetch the setup archive, unpack it in
// the temporary folder, and hand back the setup package to open. Opening it
// and ending the program are the window's.
#pragma once

#include <optional>
#include <string>

#include "update/HttpClient.h"
#include "update/UpdateCheck.h"

namespace korvanel {

struct AppUpdateRequest {
    std::string baseAddress;    // the catalogue's update address
    std::string offeredVersion; // the server's version text
    std::string tempFolder;     // created when missing; with a trailing '/'
};

struct AppUpdateResult {
    std::optional<std::string> setupPath; // the package to open
    UpdateProblem problem = UpdateProblem::None;
    std::string failure; // the detail, for the trace and the command line
};

// Downloads (reporting progress), unpacks and finds the setup package. A
// package fetched over plain http from anywhere but the loopback address is
// not handed back.
AppUpdateResult PrepareApplicationSetup(const AppUpdateRequest& request, HttpTransfer& http,
                                        const HttpTransfer::Progress& progress);

} // namespace korvanel
