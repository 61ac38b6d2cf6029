// Selecting a model: its database becomes the open one and its description
// is applied to the main window.
#pragma once

#include <string>
#include <string_view>

#include "devices/ModelDescription.h"

namespace korvanel {

class DeviceCatalogue;
class DeviceDatabase;

// The file key (device_attr) of the first catalogue model with this device
// type; empty when there is none.
std::string ModelFileKey(const DeviceCatalogue& catalogue, int deviceType);

struct ModelFolders {
    std::string program; // where device/<attr>.xml lives
    std::string data;    // the user data folder holding db/
};

// Opens the model's database (whatever happens to the description), then
// loads "<program>device/<attr>.xml" and applies the parts it has. A missing
// or ill-formed description changes nothing in the window. deviceAttr is
// empty when the selected type is not in the catalogue. True when the
// description was applied.
bool LoadModelDescription(DeviceDatabase& db, const ModelFolders& folders, std::string_view deviceAttr,
                          ModelWindowState& state, ModelDescriptionView& view, const TextLookup& text);

} // namespace korvanel
