// A model description file: what the window takes from it and the defaults
// written into a profile.
#include <string_view>

#include "FuzzTarget.h"
#include "devices/ModelDescription.h"

KORVANEL_FUZZ_TARGET(model) {
    korvanel::ModelDescription description;
    korvanel::ParseModelDescription(std::string_view(reinterpret_cast<const char*>(data), size), description);
    return 0;
}
