// The connected mouse as the update tasks see it, through the device link:
// its firmware version, its firmware-update interface, and the version it
// reports after a flash. Worker thread.
#pragma once

#include "update/UpdateTasks.h"

namespace korvanel {

class DeviceManager;
class MouseConnection;

class LinkFirmwareDevice : public FirmwareDevice {
public:
    LinkFirmwareDevice(MouseConnection& mouse, DeviceManager& devices) : mouse_(mouse), devices_(devices) {}

    // Through the receiver: the version command's text; by cable: the
    // interface's release number in hexadecimal.
    std::string FirmwareVersion() override;
    std::unique_ptr<FirmwarePort> OpenFirmwarePort() override;
    std::optional<std::string> ReadFirmwareVersion() override;

private:
    MouseConnection& mouse_;
    DeviceManager& devices_;
};

} // namespace korvanel
