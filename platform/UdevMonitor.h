// Arrival and removal of hidraw interfaces, from a udev monitor on its own
// thread. Each event becomes a DeviceChange whose name carries
// "VID_xxxx&PID_xxxx&MI_nn" and the device node, upper case, e.g.
//   "HID#VID_1209&PID_0002&MI_01#/DEV/HIDRAW3"
// so the catalogue's pattern matching works as on every other backend.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/Hid.h"

namespace korvanel {

// The interface name of a hidraw device from its sysfs path (DEVPATH) and
// node. The path alone is enough, so removals, whose sysfs entries are
// already gone, name the same interface their arrival did. nullopt when the
// path holds no HID device id.
std::optional<std::string> HidrawInterfaceName(std::string_view devpath, std::string_view devnode);

class UdevMonitor final : public DeviceChangeMonitor {
public:
    UdevMonitor();
    ~UdevMonitor() override;
    UdevMonitor(const UdevMonitor&) = delete;
    UdevMonitor& operator=(const UdevMonitor&) = delete;

    // False when udev is not available (no events will come).
    bool Start(std::function<void(const DeviceChange&)> sink) override;
    // Wakes the thread and joins it; no sink call after it returns.
    void Stop() override;

private:
    void Loop(int stopFd);

    std::thread thread_;
    int stopFd_ = -1;
    struct Handles;
    std::unique_ptr<Handles> handles_;
    std::function<void(const DeviceChange&)> sink_;
};

} // namespace korvanel
