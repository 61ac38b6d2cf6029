#include "store/ModelSelection.h"

#include "store/DeviceDatabase.h"

namespace korvanel {

bool LoadModelDescription(DeviceDatabase& db, const ModelFolders& folders, std::string_view deviceAttr,
                          ModelWindowState& state, ModelDescriptionView& view, const TextLookup& text) {
    std::string attr(deviceAttr);
    db.OpenForModel(folders.data, attr);
    ModelDescription d;
    if (!LoadModelDescriptionFile(ModelDescriptionPath(folders.program, attr), d))
        return false;
    ApplyModelDescription(d, state, view, text);
    return true;
}

} // namespace korvanel
