// The virtual mouse's state files (korvanel-virtual --state): whatever a
// file holds is read into a model's settings, written back, read again to
// the same text, and then served: the mouse answers the host's reads of
// every setting from it.
#include <string>
#include <string_view>

#include "FuzzTarget.h"
#include "sim/Firmware.h"
#include "sim/VirtualBus.h"

namespace {

using namespace korvanel::sim;

std::vector<uint8_t> ReadRequest(uint8_t command) {
    std::vector<uint8_t> f(33, 0);
    f[1] = command;
    return f;
}

} // namespace

KORVANEL_FUZZ_TARGET(state) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const int type = size > 0 ? 1 + data[0] % 3 : 1;
    FirmwareState state = Preset(type)->defaults;
    if (!ParseState(text, state))
        return 0;
    const std::string once = FormatState(state, true);
    FirmwareState again = Preset(type)->defaults;
    if (!ParseState(once, again) || FormatState(again, true) != once)
        __builtin_trap(); // what the server saves, it must read back as it was

    korvanel::ManualClock clock;
    VirtualBus bus(clock);
    bus.SetFirmwareState(type, state);
    bus.Plug(type, Connection::Wired);
    bus.Plug(type, Connection::Receiver);
    std::vector<uint8_t> reply(65);
    for (const auto& info : bus.Enumerate()) {
        if (info.usagePage != kCommandUsagePage)
            continue;
        auto dev = bus.Open(info.path);
        for (uint8_t command = 0x10; command < 0x40; ++command) {
            if (dev && dev->Write(ReadRequest(command)) > 0)
                dev->ReadTimeout(reply, 5);
        }
    }
    bus.PressDpiButton(type);
    return 0;
}
