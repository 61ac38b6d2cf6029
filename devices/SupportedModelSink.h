// Where the catalogue registers the USB identities of the supported models.
// The device manager of the device link implements it; the catalogue reader
// only knows this interface, so it builds and is tested without the link.
#pragma once

#include <cstdint>
#include <string>

namespace korvanel {

class SupportedModelSink {
public:
    virtual ~SupportedModelSink() = default;
    // Forgets every registered identity.
    virtual void ClearSupportedModels() = 0;
    // One USB identity of a model. `mode` 0 is a cable identity, any other
    // value one reached through the 2.4 GHz receiver; `devId` tells apart
    // models that share one receiver identity.
    virtual void AddSupportedModel(uint16_t vid, uint16_t pid, const std::string& name, int deviceType,
                                   int mode, const std::string& devId) = 0;
};

} // namespace korvanel
