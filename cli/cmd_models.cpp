// korvanelctl models: the supported models of the installation's catalogue.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "devices/Catalogue.h"
#include "platform/Paths.h"
#include "platform/TerminalText.h"

namespace korvanel::cli {

namespace {

int RunModels(const std::vector<std::string>& args) {
    if (!args.empty()) {
        std::fprintf(stderr, "korvanelctl models: takes no arguments\n");
        return kExitUsage;
    }
    const std::string path = ProgramFolder() + "config.xml";
    DeviceCatalogue catalogue;
    if (!catalogue.Load(path, DevicePictureFolder(ProgramFolder(), "default/"), nullptr, nullptr)) {
        std::fprintf(stderr, "korvanelctl models: cannot read the catalogue: %s\n",
                     catalogue.LoadProblem().c_str());
        return kExitFailed;
    }
    for (const auto& problem : catalogue.Problems())
        std::fprintf(stderr, "korvanelctl models: %s\n", problem.c_str());
    const auto& models = catalogue.Models();
    const auto& connections = catalogue.Connections();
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
    "models",
    "List the supported models of config.xml: one line per model (type, file key, name),\n"
    "then one indented line per USB identity (usb or 2.4g, vid:pid, dev_id).",
    RunModels,
    10,
}};

} // namespace

} // namespace korvanel::cli
