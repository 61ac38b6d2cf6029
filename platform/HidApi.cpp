#include "platform/HidApi.h"

#include <hidapi/hidapi.h>

#include <mutex>

#include "platform/UdevMonitor.h"

namespace korvanel {

namespace {

// hid_init/hid_exit are process-wide; one guard owns them.
class HidLibrary {
public:
    bool EnsureInitialised() {
        std::lock_guard lock(mutex_);
        if (!initialised_)
            initialised_ = hid_init() == 0;
        return initialised_;
    }
    ~HidLibrary() {
        if (initialised_)
            hid_exit();
    }

private:
    std::mutex mutex_;
    bool initialised_ = false;
};

HidLibrary& Library() {
    static HidLibrary library;
    return library;
}

struct DeviceCloser {
    void operator()(hid_device* d) const { hid_close(d); }
};

struct EnumerationFreer {
    void operator()(hid_device_info* d) const { hid_free_enumeration(d); }
};

class HidApiDevice final : public HidDevice {
public:
    explicit HidApiDevice(hid_device* device) : device_(device) {}
    int Write(std::span<const uint8_t> data) override {
        int n = hid_write(device_.get(), data.data(), data.size());
        return n < 0 ? -1 : n;
    }
    int ReadTimeout(std::span<uint8_t> buf, int timeoutMs) override {
        int n = hid_read_timeout(device_.get(), buf.data(), buf.size(), timeoutMs);
        return n < 0 ? -1 : n;
    }

private:
    std::unique_ptr<hid_device, DeviceCloser> device_;
};

} // namespace

HidApiBackend::HidApiBackend() {
    Library().EnsureInitialised();
}

HidApiBackend::~HidApiBackend() = default;

std::unique_ptr<DeviceChangeMonitor> HidApiBackend::CreateMonitor() {
    return std::make_unique<UdevMonitor>();
}

std::vector<HidDeviceInfo> HidApiBackend::Enumerate(uint16_t vendorId, uint16_t productId) {
    std::vector<HidDeviceInfo> out;
    if (!Library().EnsureInitialised())
        return out;
    std::unique_ptr<hid_device_info, EnumerationFreer> list(hid_enumerate(vendorId, productId));
    for (const hid_device_info* d = list.get(); d != nullptr; d = d->next) {
        HidDeviceInfo info;
        info.path = d->path ? d->path : "";
        info.vendorId = d->vendor_id;
        info.productId = d->product_id;
        info.releaseNumber = d->release_number;
        info.usagePage = d->usage_page;
        info.usage = d->usage;
        info.interfaceNumber = d->interface_number;
        out.push_back(std::move(info));
    }
    return out;
}

std::unique_ptr<HidDevice> HidApiBackend::Open(const std::string& path) {
    if (!Library().EnsureInitialised())
        return nullptr;
    hid_device* device = hid_open_path(path.c_str());
    if (device == nullptr)
        return nullptr;
    return std::make_unique<HidApiDevice>(device);
}

} // namespace korvanel
