// The catalogue (config.xml): models, identities, the software links.
#include <fstream>
#include <string>

#include "FuzzTarget.h"
#include "devices/Catalogue.h"
#include "devices/SupportedModelSink.h"
#include "shell/InstallationConfig.h"

namespace {

// Only counts the reported models; clearing resets the count.
struct CountingSink : korvanel::SupportedModelSink {
    int models = 0;
    void ClearSupportedModels() override { models = 0; }
    void AddSupportedModel(uint16_t, uint16_t, const std::string&, int, int, const std::string&) override {
        ++models;
    }
};

} // namespace

KORVANEL_FUZZ_TARGET(catalogue) {
    const std::string path = korvanel::fuzz::ScratchFolder() + "config.xml";
    // The input goes to a file because the catalogue and installation readers take a path;
    // truncating drops the tail of a longer previous input.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    korvanel::DeviceCatalogue catalogue;
    CountingSink sink;
    // Lookups run only on a catalogue that loaded, while the installation config is read from the
    // same file either way.
    if (catalogue.Load(path, "/pictures/", &sink, nullptr)) {
        for (size_t m = 0; m < catalogue.Models().size(); ++m)
            catalogue.ConnectionRange(m);
        catalogue.RegisterIdentities(sink);
        catalogue.FindModel(1);
    }
    korvanel::ReadInstallationConfig(path);
    return 0;
}
