// The HID seam over hidapi's hidraw backend: real mice on Linux.
#pragma once

#include <memory>

#include "platform/Hid.h"

namespace korvanel {

// Initialises hidapi on first use (hid_init once per process; a failed
// initialisation is retried by the next enumeration) and releases it at
// process exit. Device notifications come from a udev monitor.
class HidApiBackend final : public HidBackend {
public:
    HidApiBackend();
    ~HidApiBackend() override;
    std::unique_ptr<DeviceChangeMonitor> CreateMonitor() override;
    std::vector<HidDeviceInfo> Enumerate(uint16_t vendorId = 0, uint16_t productId = 0) override;
    std::unique_ptr<HidDevice> Open(const std::string& path) override;
};

} // namespace korvanel
