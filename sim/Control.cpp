/*
 * Carries out the text commands of the virtual device server: ExecuteControl dispatches on args[0]
 * to helpers that parse the remaining arguments, change the VirtualBus and return a ControlResult.
 * A success carries its text, either empty or ending in one newline; a failure carries its message
 * with a newline added; only the quit command sets the third member. TakeType is the shared tail
 * parser: the optional device type must be the last argument and must name a preset.
 */
#include "sim/Control.h"

#include <charconv>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>

namespace korvanel::sim {

namespace {

// The whole text must be a number: "12x", "" and "+5" fail, "-3" parses, and an out-of-range value
// fails through the error code.
bool ParseInt(std::string_view text, int& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

ControlResult Fail(std::string text) {
    return ControlResult{false, std::move(text) + "\n"};
}

ControlResult Done(std::string text = {}) {
    // An empty text stays empty, so a silent success prints no blank line.
    return ControlResult{true, text.empty() ? text : std::move(text) + "\n"};
}

// Reads the optional trailing TYPE at args[at]; exactly one argument may be left.
bool TakeType(const std::vector<std::string>& args, size_t at, int& type, std::string& error) {
    // Without a type argument the first preset type is used. Example: for {"link","on","2"} with
    // at 2, args has at+1 elements, so "2" is parsed; a fourth element gives "too many arguments".
    type = PresetTypes().front();
    if (args.size() > at + 1) {
        error = "too many arguments";
        return false;
    }
    if (args.size() == at + 1 && !ParseInt(args[at], type)) {
        error = "not a device type: " + args[at];
        return false;
    }
    if (!Preset(type)) {
        error = "no virtual model of device type " + std::to_string(type);
        return false;
    }
    return true;
}

// args[1] must be a connection name, and the type, if given, is args[2].
ControlResult Plug(VirtualBus& bus, const std::vector<std::string>& args, bool plug) {
    std::string error;
    int type = 0;
    const auto conn = args.size() > 1 ? ParseConnection(args[1]) : std::nullopt;
    if (!conn) {
        return Fail("expected wired or receiver");
    }
    if (!TakeType(args, 2, type, error)) {
        return Fail(error);
    }
    const std::string what = std::string(ConnectionName(*conn)) + " of device type " + std::to_string(type);
    if (plug) {
        return bus.Plug(type, *conn) ? Done()
                                     : Fail("cannot plug " + what + " (already plugged or no such identity)");
    }
    return bus.Unplug(type, *conn) ? Done() : Fail(what + " is not plugged");
}

// Counted kinds read their count from args[2], so the type moves to args[3]: "fault busy 3 2" sets
// three busy reads on type 2. A count of 0 passes. "drop-after" and "drop" share one kind and
// differ only in whether a count is read; "none" hands the bus a default Fault.
ControlResult SetFault(VirtualBus& bus, const std::vector<std::string>& args) {
    if (args.size() < 2) {
        return Fail("expected busy N, silent, late MS, drop, drop-after N, interject N, stale N or none");
    }
    const std::string& kind = args[1];
    sim::Fault f;
    size_t next = 2;
    static const std::map<std::string, Fault::Kind> counted = {
        {"busy", Fault::Kind::Busy},       {"late", Fault::Kind::Late},
        {"drop-after", Fault::Kind::Drop}, {"interject", Fault::Kind::Interject},
        {"stale", Fault::Kind::Stale},
    };
    if (auto it = counted.find(kind); it != counted.end()) {
        if (args.size() < 3 || !ParseInt(args[2], f.count) || f.count < 0) {
            return Fail(kind + " needs a count");
        }
        next = 3;
        f.kind = it->second;
    } else if (kind == "silent") {
        f.kind = Fault::Kind::Silent;
    } else if (kind == "drop") {
        f.kind = Fault::Kind::Drop;
    } else if (kind != "none") {
        return Fail("unknown fault: " + kind);
    }
    int type = 0;
    std::string error;
    if (!TakeType(args, next, type, error)) {
        return Fail(error);
    }
    bus.SetFault(type, f);
    return Done();
}

// The range is checked before the cast to uint8_t, so the level cannot wrap. "charging" is
// recognised only right after the level: in "battery 50 2", next stays 2 and "2" becomes the type.
ControlResult Battery(VirtualBus& bus, const std::vector<std::string>& args) {
    int level = 0;
    if (args.size() < 2 || !ParseInt(args[1], level) || level < 0 || level > 100) {
        return Fail("expected a battery level from 0 to 100");
    }
    size_t next = 2;
    bool charging = false;
    if (args.size() > 2 && args[2] == "charging") {
        charging = true;
        next = 3;
    }
    int type = 0;
    std::string error;
    if (!TakeType(args, next, type, error)) {
        return Fail(error);
    }
    if (!bus.SetBattery(type, static_cast<uint8_t>(level), charging)) {
        return Fail("device type " + std::to_string(type) + " has no battery");
    }
    return Done();
}

// Walks every preset type with both connections, one line per plugged pair; snprintf cuts a line
// longer than 96 bytes rather than overflowing the buffer.
ControlResult List(VirtualBus& bus) {
    std::string out;
    for (int type : PresetTypes()) {
        for (Connection c : {Connection::Wired, Connection::Receiver}) {
            if (bus.IsPlugged(type, c)) {
                const UsbIdentity id = bus.GetDefinition(type)->Identity(c);
                char line[96];
                std::snprintf(line, sizeof line, "%d %s %04x:%04x linked=%d\n", type,
                              ConnectionName(c).data(), id.vendorId, id.productId,
                              bus.IsLinked(type) ? 1 : 0);
                out += line;
            }
        }
    }
    return ControlResult{true, out};
}

} // namespace

// The list, help and quit commands accept no extra argument; "list 1" falls through to the
// unknown-command reply.
ControlResult ExecuteControl(VirtualBus& bus, const std::vector<std::string>& args) {
    if (args.empty()) {
        return Fail("no command; try help");
    }
    const std::string& cmd = args[0];
    std::string error;
    int type = 0;
    if (cmd == "plug" || cmd == "unplug") {
        return Plug(bus, args, cmd == "plug");
    }
    if (cmd == "link") {
        if (args.size() < 2 || (args[1] != "on" && args[1] != "off")) {
            return Fail("expected on or off");
        }
        if (!TakeType(args, 2, type, error)) {
            return Fail(error);
        }
        return bus.SetLinked(type, args[1] == "on")
                   ? Done()
                   : Fail("device type " + std::to_string(type) + " has no receiver");
    }
    if (cmd == "dpi-button") {
        if (!TakeType(args, 1, type, error)) {
            return Fail(error);
        }
        bus.PressDpiButton(type);
        return Done("dpi_index=" + std::to_string(bus.GetFirmwareState(type)->dpiIndex));
    }
    if (cmd == "battery") {
        return Battery(bus, args);
    }
    if (cmd == "fault") {
        return SetFault(bus, args);
    }
    if (cmd == "state") {
        if (!TakeType(args, 1, type, error)) {
            return Fail(error);
        }
        // A type with no firmware state yet gets its preset defaults stored on the bus before
        // printing; TakeType has already ensured the preset exists.
        if (!bus.GetFirmwareState(type)) {
            bus.SetFirmwareState(type, Preset(type)->defaults);
        }
        return ControlResult{true, FormatState(*bus.GetFirmwareState(type)) + "firmware_update=" +
                                       std::string(UpdateStatusName(bus.GetUpdateStatus(type))) + "\n"};
    }
    if (cmd == "list" && args.size() == 1) {
        return List(bus);
    }
    if (cmd == "help" && args.size() == 1) {
        return ControlResult{true, ControlUsage()};
    }
    if (cmd == "quit" && args.size() == 1) {
        return ControlResult{true, "", true};
    }
    return Fail("unknown command: " + cmd + "; try help");
}

// The type names and the default type in this text are written out by hand; PresetTypes and Preset
// decide which types are actually accepted.
std::string ControlUsage() {
    return "Control commands (korvanel-virtual --socket PATH ctl COMMAND); TYPE is the catalogue device\n"
           "type of a virtual model (1 K7 Wireless, 2 K5 Wireless, 3 K3 Cable; default 1):\n"
           "  plug wired|receiver [TYPE]     connect the mouse's cable or its receiver\n"
           "  unplug wired|receiver [TYPE]   disconnect it; open handles fail from then on\n"
           "  link on|off [TYPE]             the mouse joins or leaves its receiver (reported as 0xC0)\n"
           "  dpi-button [TYPE]              the mouse steps its active DPI stage (reported as 0xC2)\n"
           "  battery LEVEL [charging] [TYPE]  battery level 0-100; a linked receiver reports it\n"
           "  fault busy N [TYPE]            the next N reads of a reply see status 0x01 (busy)\n"
           "  fault silent [TYPE]            commands are ignored: no reply, nothing stored\n"
           "  fault late MS [TYPE]           replies come MS milliseconds after the request\n"
           "  fault drop [TYPE]              the device falls off the bus at the next write\n"
           "  fault drop-after N [TYPE]      ... after N more successful writes\n"
           "  fault interject N [TYPE]       the next N replies come behind an unasked report\n"
           "                                 (0xC0 through the receiver, 0xC2 by cable)\n"
           "  fault stale N [TYPE]           the next N replies come behind a copy of the previous one\n"
           "  fault none [TYPE]              behave again\n"
           "  state [TYPE]                   the firmware's stored settings as key=value lines\n"
           "                                 (firmware_image_length counts whole 16-byte records;\n"
           "                                 firmware_image_crc is CRC-16/MODBUS of the image)\n"
           "  list                           the plugged devices\n"
           "  quit                           stop the server (state is saved)\n";
}

} // namespace korvanel::sim
