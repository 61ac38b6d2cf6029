// korvanelctl devices: one discovery pass over the HID interfaces, as the
// program makes when it starts.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "devices/Catalogue.h"
#include "link/DeviceManager.h"
#include "link/select/HidBackendSelect.h"
#include "platform/Paths.h"
#include "platform/TerminalText.h"

namespace korvanel::cli {

namespace {

int RunDevices(const std::vector<std::string>& args) {
    if (!args.empty()) {
        std::fprintf(stderr, "korvanelctl devices: takes no arguments\n");
        return kExitUsage;
    }
    std::unique_ptr<HidBackend> backend = CreateHidBackendFromEnvironment();
    DeviceManager devices(*backend, SystemClock());

    const std::string path = ProgramFolder() + "config.xml";
    DeviceCatalogue catalogue;
    if (!catalogue.Load(path, "", &devices, nullptr)) {
        std::fprintf(stderr, "korvanelctl devices: cannot read the catalogue: %s\n",
                     catalogue.LoadProblem().c_str());
        return kExitFailed;
    }
    devices.EnumerateDevices();
    devices.SetOpen(true);

    const auto records = devices.Records();
    for (const auto& r : records) {
        std::printf("%d %04x:%04x %s %d %d %s\n", r.index, static_cast<unsigned>(r.vendorId),
                    static_cast<unsigned>(r.productId), r.connectionKind == kConnectionWired ? "usb" : "2.4g",
                    r.deviceType, r.state, r.identifier.empty() ? "-" : TerminalText(r.identifier).c_str());
    }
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
    "devices",
    "Run one discovery pass and list the opened interfaces, one line each: index,\n"
    "vid:pid, usb or 2.4g, device type (0 unidentified), state, identifier (- when none).\n"
    "Exit status 3 when no supported interface is present.",
    RunDevices,
    20,
}};

} // namespace

} // namespace korvanel::cli
