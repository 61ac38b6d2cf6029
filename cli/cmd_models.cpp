// korvanelctl models: the supported models of the installation's catalogue.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/JsonOut.h"
#include "devices/Catalogue.h"
#include "platform/Paths.h"
#include "platform/TerminalText.h"

namespace korvanel::cli {

namespace {

int RunModels(std::vector<std::string> args) {
    // --json is the only argument accepted; anything left after taking it is a usage error.
    const bool json = TakeJsonOption(args);
    if (!args.empty()) {
        std::fprintf(stderr, "korvanelctl models: takes no arguments but --json\n");
        return kExitUsage;
    }
    const std::string path = ProgramFolder() + "config.xml";
    DeviceCatalogue catalogue;
    // A failed load exits kExitFailed with the catalogue's LoadProblem. Problems from a successful
    // load are only printed as warnings, and the listing goes on.
    if (!catalogue.Load(path, DevicePictureFolder(ProgramFolder(), "default/"), nullptr, nullptr)) {
        std::fprintf(stderr, "korvanelctl models: cannot read the catalogue: %s\n",
                     catalogue.LoadProblem().c_str());
        return kExitFailed;
    }
    for (const auto& problem : catalogue.Problems())
        std::fprintf(stderr, "korvanelctl models: %s\n", problem.c_str());
    const auto& models = catalogue.Models();
    const auto& connections = catalogue.Connections();
    if (json) {
        JsonWriter out;
        out.BeginArray();
        for (size_t m = 0; m < models.size(); ++m) {
            out.BeginObject()
                .Member("type", models[m].device_type)
                .Member("attr", models[m].device_attr)
                .Member("name", models[m].name)
                .Key("connections")
                .BeginArray();
            // ConnectionRange(m) gives a half-open index range [first, last) into the shared
            // connections vector, which holds the USB identities of model m.
            auto [first, last] = catalogue.ConnectionRange(m);
            for (size_t c = first; c < last; ++c) {
                const auto& id = connections[c];
                // Sixteen bytes hold "xxxx:xxxx" (nine characters) plus the terminator. Masking
                // with 0xFFFF keeps each field to four hex digits: a vid of 0x1A2B3C prints as
                // 2b3c.
                char vidPid[16];
                std::snprintf(vidPid, sizeof vidPid, "%04x:%04x", static_cast<unsigned>(id.vid & 0xFFFF),
                              static_cast<unsigned>(id.pid & 0xFFFF));
                out.BeginObject()
                    .Member("mode", id.mode == 0 ? "usb" : "2.4g")
                    .Member("id", vidPid)
                    .Member("dev_id", id.dev_id)
                    .EndObject();
            }
            out.EndArray().EndObject();
        }
        PrintJson(out.EndArray());
        return kExitOk;
    }
    // The text form prints one line per model, then one indented line per connection, with
    // catalogue strings passed through TerminalText.
    for (size_t m = 0; m < models.size(); ++m) {
        std::printf("%d %s %s\n", models[m].device_type, TerminalText(models[m].device_attr).c_str(),
                    TerminalText(models[m].name).c_str());
        auto [first, last] = catalogue.ConnectionRange(m);
        for (size_t c = first; c < last; ++c) {
            const auto& id = connections[c];
            std::printf("    %s %04x:%04x %s\n", id.mode == 0 ? "usb" : "2.4g",
                        static_cast<unsigned>(id.vid & 0xFFFF), static_cast<unsigned>(id.pid & 0xFFFF),
                        TerminalText(id.dev_id).c_str());
        }
    }
    return kExitOk;
}

const CommandRegistrar kModels{Command{
    "models",
    "models [--json]",
    "List the supported models of config.xml: one line per model (type, file key, name),\n"
    "then one indented line per USB identity (usb or 2.4g, vid:pid, dev_id).\n"
    "--json: an array of {type, attr, name, connections: [{mode, id, dev_id}]}.",
    RunModels,
    10,
}};

} // namespace

} // namespace korvanel::cli
