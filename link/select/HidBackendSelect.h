// The choice of the HID backend, made once by each program (the windowed
// program, the command line, the tests) at its start. It lives apart from
// the device link so that the link library itself does not carry the
// virtual mouse: only a program that offers KORVANEL_HID links this.
#pragma once

#include <memory>

#include "platform/Hid.h"

namespace korvanel {

// The HID backend KORVANEL_HID selects: unset or empty = the hidapi backend;
// "virtual:PATH" = the korvanel-virtual server on the Unix socket PATH. A
// value that names nothing usable gives a backend without devices (and a
// trace line), so the program runs and shows "no device".
std::unique_ptr<HidBackend> CreateHidBackendFromEnvironment();

} // namespace korvanel
