// The default lighting rows of a profile: one per effect the model enables,
// created the first time the profile's lighting is needed.
#pragma once

#include <array>

namespace korvanel {

class DeviceDatabase;

// Creates the rows when the profile has none and makes the row of the
// model's default effect the active one. Returns the number created.
int EnsureDefaultLighting(DeviceDatabase& db, int profile, const std::array<bool, 6>& lightEnable,
                          int defaultLight);

} // namespace korvanel
