#include "platform/HidApi.h"

#include <fcntl.h>
#include <hidapi/hidapi.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include <mutex>

#include "platform/FileDescriptor.h"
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

struct EnumerationFreer {
    void operator()(hid_device_info* d) const { hid_free_enumeration(d); }
};

// An opened hidraw node. hidapi finds the interfaces and their top-level
// collections; the reports go through the node's descriptor directly (as
// hidapi's own hidraw backend does: one write per output report, one read
// per input report), so that the link can sleep in poll() on it together
// with its other wake-up sources instead of reading in time slices.
class HidrawDevice final : public HidDevice {
public:
    explicit HidrawDevice(int fd) : fd_(fd) {}
    int Write(std::span<const uint8_t> data) override {
        for (;;) {
            const ssize_t n = ::write(fd_.get(), data.data(), data.size());
            if (n < 0 && errno == EINTR)
                continue;
            return n < 0 ? -1 : static_cast<int>(n);
        }
    }
    int ReadTimeout(std::span<uint8_t> buf, int timeoutMs) override {
        pollfd p{fd_.get(), POLLIN, 0};
        int ready = 0;
        do {
            ready = ::poll(&p, 1, timeoutMs < 0 ? -1 : timeoutMs);
        } while (ready < 0 && errno == EINTR);
        if (ready < 0)
            return -1;
        if (ready == 0)
            return 0;
        // A node whose device went away reports a hang-up or an error.
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL))
            return -1;
        const ssize_t n = ::read(fd_.get(), buf.data(), buf.size());
        if (n < 0)
            return errno == EAGAIN || errno == EINTR ? 0 : -1;
        return static_cast<int>(n);
    }
    int ReadableFd() const override { return fd_.get(); }

private:
    FileDescriptor fd_;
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
    // Non-blocking, so that a read after a poll that raced with another
    // reader never blocks.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    return std::make_unique<HidrawDevice>(fd);
}

} // namespace korvanel
