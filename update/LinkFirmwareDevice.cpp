/*
 * Adapts the device link to the update code's FirmwareDevice. The version comes from the
 * receiver's state over the wireless link, or from the interface's release number over a cable.
 * ManagedPort passes flash frames to the firmware-update interface that DeviceManager opened.
 * ReadFirmwareVersion waits for the mouse to restart before asking again.
 */
#include "update/LinkFirmwareDevice.h"

#include "link/DeviceManager.h"
#include "link/Frame.h"
#include "link/MouseConnection.h"
#include "link/SettingsFrames.h"

namespace korvanel {

namespace {

constexpr std::uint32_t kRestartPause = 500; // the mouse restarts with its new firmware

// Frames to the interface the device manager opened and keeps; closing the
// port closes it.
class ManagedPort : public FirmwarePort {
public:
    ManagedPort(DeviceManager& devices, HidHandle& handle) : devices_(devices), handle_(handle) {}
    // Destroying the port is what closes the interface, so the port object must stay alive for the
    // whole flash.
    ~ManagedPort() override { devices_.CloseFirmwareInterface(); }
    bool Write(std::span<const std::uint8_t> frame) override {
        // A short write counts as a failure.
        return handle_.Write(frame) == static_cast<int>(frame.size());
    }
    int Read(std::span<std::uint8_t> buffer, int timeoutMs) override {
        return handle_.Read(buffer, timeoutMs);
    }
    bool Pause(std::uint32_t ms) override { return devices_.Pause(ms); }

private:
    DeviceManager& devices_;
    HidHandle& handle_;
};

} // namespace

std::string LinkFirmwareDevice::FirmwareVersion() {
    const int kind = devices_.CurrentConnectionKind();
    if (kind == kConnectionWireless)
        return mouse_.State().receiverVersion;
    if (kind == kNoConnection)
        return {};
    // A missing release number is shown as ReleaseHex(0), not as an empty text.
    return ReleaseHex(devices_.ReleaseNumberOf(kind).value_or(0));
}

std::unique_ptr<FirmwarePort> LinkFirmwareDevice::OpenFirmwarePort() {
    const auto ids = devices_.ActiveDeviceIds();
    if (!ids)
        return nullptr;
    HidHandle* handle = devices_.OpenFirmwareInterface(ids->first, ids->second);
    if (!handle)
        return nullptr;
    return std::make_unique<ManagedPort>(devices_, *handle);
}

std::optional<std::string> LinkFirmwareDevice::ReadFirmwareVersion() {
    const auto ids = devices_.ActiveDeviceIds();
    // If the pause fails, the result is nullopt and the device is not queried.
    if (!ids || !devices_.Pause(kRestartPause))
        return std::nullopt;
    if (devices_.CurrentConnectionKind() == kConnectionWireless) {
        ReportBuffer b = ReadRequest(Command::ReadReceiverVersion);
        if (!devices_.Transact(b, kShortReport))
            return std::nullopt;
        return ReceiverVersionText(b);
    }
    // Over a cable, the release number of the device as it is enumerated now is used.
    const auto release = devices_.EnumeratedRelease(ids->first, ids->second);
    if (!release)
        return std::nullopt;
    return ReleaseHex(*release);
}

} // namespace korvanel
