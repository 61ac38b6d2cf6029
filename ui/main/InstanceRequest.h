// The one-line requests a later copy of the program sends to the running
// one: "forward", or "post MESSAGE WPARAM LPARAM" with decimal numbers. The
// line comes from outside the program, so it is read strictly. No Qt here:
// the parser is also fed to a fuzzer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvanel {

struct InstanceRequest {
    enum class Kind { Forward, Post } kind = Kind::Forward;
    std::uint32_t message = 0;
    std::intptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

// Parses one request line (without its line end). Numbers are decimal, or
// hexadecimal with "0x", with at most one leading '-' before either; a
// message may also be named "WM_COMMAND". Missing WPARAM and LPARAM are 0.
// Anything else, extra words and numbers out of range included, is nullopt.
std::optional<InstanceRequest> ParseInstanceRequest(std::string_view line);
std::string FormatInstanceRequest(const InstanceRequest& request);

// The window messages other programs may post: 1691 (the main window itself
// ignores it unless lParam is 610), 2022, and WM_COMMAND 100 and 102. The
// worker's and the dialogs' private messages are not for outsiders.
bool AcceptedFromOutside(const InstanceRequest& request);

} // namespace korvanel
