/*
 * Maps a device type to its catalogue file key, and on model selection opens that model's database
 * and then applies the model's description file to the window.
 */
#include "store/ModelSelection.h"

#include "devices/Catalogue.h"
#include "store/DeviceDatabase.h"

namespace korvanel {

std::string ModelFileKey(const DeviceCatalogue& catalogue, int deviceType) {
    const SupportedDeviceEntry* model = catalogue.FindModel(deviceType);
    return model ? model->device_attr : std::string();
}

bool LoadModelDescription(DeviceDatabase& db, const ModelFolders& folders, std::string_view deviceAttr,
                          ModelWindowState& state, ModelDescriptionView& view, const TextLookup& text) {
    std::string attr(deviceAttr);
    // The database is opened before the description is read, so a missing or broken description
    // still leaves the model's file open.
    db.OpenForModel(folders.data, attr);
    ModelDescription d;
    if (!LoadModelDescriptionFile(ModelDescriptionPath(folders.program, attr), d))
        return false;
    ApplyModelDescription(d, state, view, text);
    return true;
}

} // namespace korvanel
