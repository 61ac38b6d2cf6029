// korvanelctl devices: one discovery pass over the HID interfaces, as the
// program makes when it starts.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/JsonOut.h"
#include "devices/Catalogue.h"
#include "link/DeviceManager.h"
#include "link/select/HidBackendSelect.h"
#include "platform/Paths.h"
#include "platform/TerminalText.h"

namespace korvanel::cli {

namespace {

// Lists the interfaces one discovery pass opens, without touching any model's database.
int RunDevices(std::vector<std::string> args) {
    const bool json = TakeJsonOption(args);
    if (!args.empty()) {
        std::fprintf(stderr, "korvanelctl devices: takes no arguments but --json\n");
        return kExitUsage;
    }
    // The HID backend is chosen from the environment, and KORVANEL_HID is named below in the
    // no-device message.
    std::unique_ptr<HidBackend> backend = CreateHidBackendFromEnvironment();
    DeviceManager devices(*backend, SystemClock());

    const std::string path = ProgramFolder() + "config.xml";
    DeviceCatalogue catalogue;
    if (!catalogue.Load(path, "", &devices, nullptr)) {
        std::fprintf(stderr, "korvanelctl devices: cannot read the catalogue: %s\n",
                     catalogue.LoadProblem().c_str());
        return kExitFailed;
    }
    // Enumeration comes first and SetOpen(true) second, so the records hold the interfaces found
    // in this single pass.
    devices.EnumerateDevices();
    devices.SetOpen(true);

    const auto records = devices.Records();
    if (json) {
        // An empty array is still a document; the exit status says none was found.
        JsonWriter out;
        out.BeginArray();
        for (const auto& r : records) {
            // e.g. vendor 0x1209 and product 0x5 give "1209:0005"; the 16-byte buffer holds any
            // two 16-bit values.
            char vidPid[16];
            std::snprintf(vidPid, sizeof vidPid, "%04x:%04x", static_cast<unsigned>(r.vendorId),
                          static_cast<unsigned>(r.productId));
            out.BeginObject()
                .Member("index", r.index)
                .Member("id", vidPid)
                .Member("connection", r.connectionKind == kConnectionWired ? "usb" : "2.4g")
                .Member("type", r.deviceType)
                .Member("state", r.state)
                .Member("identifier", r.identifier)
                .EndObject();
        }
        PrintJson(out.EndArray());
    } else {
        for (const auto& r : records) {
            // An empty identifier prints as "-" so every line keeps seven fields; the JSON form
            // writes it as it is, without TerminalText.
            std::printf("%d %04x:%04x %s %d %d %s\n", r.index, static_cast<unsigned>(r.vendorId),
                        static_cast<unsigned>(r.productId),
                        r.connectionKind == kConnectionWired ? "usb" : "2.4g", r.deviceType, r.state,
                        r.identifier.empty() ? "-" : TerminalText(r.identifier).c_str());
        }
    }
    // The listing (or the empty array) is printed first; the message goes to stderr, and
    // KORVANEL_HID is named only when it is set and non-empty.
    if (records.empty()) {
        const char* hid = std::getenv("KORVANEL_HID");
        std::fprintf(stderr, "korvanelctl devices: no supported device found%s%s\n",
                     hid && *hid ? " on KORVANEL_HID=" : "", hid && *hid ? hid : "");
        return kExitNoDevice;
    }
    return kExitOk;
}

const CommandRegistrar kDevices{Command{
    "devices",
    "devices [--json]",
    "Run one discovery pass and list the opened interfaces, one line each: index,\n"
    "vid:pid, usb or 2.4g, device type (0 unidentified), state, identifier (- when none).\n"
    "Exit status 3 when no supported interface is present.\n"
    "--json: an array of {index, id, connection, type, state, identifier}.",
    RunDevices,
    20,
}};

} // namespace

} // namespace korvanel::cli
