// The line a later copy of the program sends to the running one: read,
// written back and read again to the same request, and checked against
// the messages outsiders may post.
#include <string_view>

#include "FuzzTarget.h"
#include "ui/main/InstanceRequest.h"

KORVANEL_FUZZ_TARGET(request_line) {
    using namespace korvanel;
    const auto request = ParseInstanceRequest(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!request)
        return 0;
    AcceptedFromOutside(*request);
    const auto again = ParseInstanceRequest(FormatInstanceRequest(*request));
    if (!again || again->kind != request->kind || again->message != request->message ||
        again->wParam != request->wParam || again->lParam != request->lParam)
        __builtin_trap();
    return 0;
}
