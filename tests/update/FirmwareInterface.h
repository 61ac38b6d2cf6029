// The firmware-update interface (usage page 0xFFEF) of a backend's mouse.
#pragma once

#include <memory>

#include "platform/Hid.h"

namespace korvanel::test {

inline std::unique_ptr<HidDevice> OpenFirmwareInterface(HidBackend& backend) {
    for (const HidDeviceInfo& info : backend.Enumerate())
        if (info.usagePage == 0xFFEF && info.usage == 0)
            return backend.Open(info.path);
    return nullptr;
}

} // namespace korvanel::test
