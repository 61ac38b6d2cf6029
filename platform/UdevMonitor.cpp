/*
 * Start opens a udev netlink monitor filtered to the hidraw subsystem and runs Loop on its own
 * thread, which polls the monitor and an eventfd together. HidrawInterfaceName turns each add or
 * remove event into a name built from the vendor and product IDs, the USB interface number when
 * there is one, and the device node, and Loop hands that name to the sink on the monitor thread.
 * Stop writes to the eventfd to end the loop, joins the thread, and only then releases the udev
 * handles that Loop was using; the destructor calls Stop.
 */
#include "platform/UdevMonitor.h"

#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <vector>

namespace korvanel {

namespace {

// Splits on '/' and skips empty parts, so "/devices//a/" gives "devices" and "a".
std::vector<std::string_view> Components(std::string_view path) {
    std::vector<std::string_view> out;
    while (!path.empty()) {
        auto slash = path.find('/');
        auto part = path.substr(0, slash);
        if (!part.empty())
            out.push_back(part);
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return out;
}

template <class Pred>
bool NonEmptyAllOf(std::string_view s, Pred pred) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [&](char c) { return pred(static_cast<unsigned char>(c)) != 0; });
}

bool AllHex(std::string_view s) {
    return NonEmptyAllOf(s, [](unsigned char c) { return std::isxdigit(c); });
}
bool AllDigits(std::string_view s) {
    return NonEmptyAllOf(s, [](unsigned char c) { return std::isdigit(c); });
}

// "0003:1209:0002.0007": bus, vendor, product, instance (the HID device).
bool ParseHidId(std::string_view part, unsigned& vid, unsigned& pid) {
    // The layout is fixed: four hex digits, a colon, four, a colon, four, a dot, then at least one
    // more hex digit; "0003:1209:0002.0007" gives vid 0x1209 and pid 0x0002.
    if (part.size() < 16 || part[4] != ':' || part[9] != ':' || part[14] != '.')
        return false;
    auto v = part.substr(5, 4), p = part.substr(10, 4);
    if (!AllHex(part.substr(0, 4)) || !AllHex(v) || !AllHex(p) || !AllHex(part.substr(15)))
        return false;
    vid = static_cast<unsigned>(std::stoul(std::string(v), nullptr, 16));
    pid = static_cast<unsigned>(std::stoul(std::string(p), nullptr, 16));
    return true;
}

// "1-2.3:1.1": USB port path, configuration and interface number (decimal).
bool ParseUsbInterface(std::string_view part, unsigned& number) {
    auto colon = part.find(':');
    // A dash before the colon marks a USB interface such as "1-2.3:1.1"; a HID id like
    // "0003:1209:0002.0007" has no dash and is rejected here.
    if (colon == std::string_view::npos || part.find('-') > colon)
        return false;
    auto tail = part.substr(colon + 1);
    auto dot = tail.find('.');
    if (dot == std::string_view::npos || !AllDigits(tail.substr(0, dot)) || !AllDigits(tail.substr(dot + 1)))
        return false;
    // For "1-2.3:1.1" the interface is the number after the dot, 1.
    number = static_cast<unsigned>(std::stoul(std::string(tail.substr(dot + 1))));
    return true;
}

std::string Upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

template <class T, void (*Unref)(T*)>
struct Unreffer {
    void operator()(T* p) const { Unref(p); }
};

void UnrefUdev(udev* u) {
    udev_unref(u);
}
void UnrefMonitor(udev_monitor* m) {
    udev_monitor_unref(m);
}
void UnrefDevice(udev_device* d) {
    udev_device_unref(d);
}

using UdevPtr = std::unique_ptr<udev, Unreffer<udev, UnrefUdev>>;
using MonitorPtr = std::unique_ptr<udev_monitor, Unreffer<udev_monitor, UnrefMonitor>>;
using DevicePtr = std::unique_ptr<udev_device, Unreffer<udev_device, UnrefDevice>>;

} // namespace

std::optional<std::string> HidrawInterfaceName(std::string_view devpath, std::string_view devnode) {
    unsigned vid = 0, pid = 0, number = 0;
    bool haveId = false, haveInterface = false;
    // A later match overwrites an earlier one, so the HID id and interface found deepest along the
    // path are the ones used.
    for (auto part : Components(devpath)) {
        unsigned n;
        if (ParseHidId(part, vid, pid))
            haveId = true;
        else if (ParseUsbInterface(part, n)) {
            number = n;
            haveInterface = true;
        }
    }
    if (!haveId)
        return std::nullopt;
    char ids[48];
    // Example: vid 0x1209, pid 0x0002, interface 1 and node /dev/hidraw3 give
    // HID#VID_1209&PID_0002&MI_01#/DEV/HIDRAW3, since Upper also applies to the node.
    std::snprintf(ids, sizeof ids, "VID_%04X&PID_%04X", vid & 0xFFFF, pid & 0xFFFF);
    std::string name = "HID#";
    name += ids;
    // Interfaces that are not on USB (Bluetooth, virtual) have no number.
    if (haveInterface) {
        char mi[16];
        std::snprintf(mi, sizeof mi, "&MI_%02X", number & 0xFF);
        name += mi;
    }
    name += '#';
    name += devnode;
    return Upper(name);
}

struct UdevMonitor::Handles {
    UdevPtr udev;
    MonitorPtr monitor;
};

UdevMonitor::UdevMonitor() = default;

UdevMonitor::~UdevMonitor() {
    Stop();
}

bool UdevMonitor::Start(std::function<void(const DeviceChange&)> sink) {
    // If the monitor is already running, Start returns true and does not take the new sink.
    if (thread_.joinable())
        return true;
    // The handles are built in a local object first, so any failure returns false with the members
    // untouched, and the deleters release whatever was already created.
    auto handles = std::make_unique<Handles>();
    handles->udev.reset(udev_new());
    if (!handles->udev)
        return false;
    handles->monitor.reset(udev_monitor_new_from_netlink(handles->udev.get(), "udev"));
    if (!handles->monitor ||
        udev_monitor_filter_add_match_subsystem_devtype(handles->monitor.get(), "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(handles->monitor.get()) < 0)
        return false;
    // Loop's poll wakes when Stop writes to this eventfd.
    int stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd < 0)
        return false;
    handles_ = std::move(handles);
    stopFd_ = stopFd;
    sink_ = std::move(sink);
    // The members are set before the thread starts, because Loop reads handles_ and sink_ from
    // that thread.
    thread_ = std::thread([this, stopFd] { Loop(stopFd); });
    return true;
}

void UdevMonitor::Stop() {
    if (!thread_.joinable())
        return;
    uint64_t one = 1;
    (void)!write(stopFd_, &one, sizeof one);
    thread_.join();
    close(stopFd_);
    stopFd_ = -1;
    // The handles are released only after the join, because Loop uses the monitor until it
    // returns.
    handles_.reset();
}

void UdevMonitor::Loop(int stopFd) {
    udev_monitor* monitor = handles_->monitor.get();
    pollfd fds[2] = {{udev_monitor_get_fd(monitor), POLLIN, 0}, {stopFd, POLLIN, 0}};
    for (;;) {
        // The timeout is infinite, and a failed poll is simply repeated.
        if (poll(fds, 2, -1) < 0)
            continue; // EINTR
        // The stop descriptor is checked first, so a stop request wins over pending device events.
        if (fds[1].revents != 0)
            return;
        if ((fds[0].revents & POLLIN) == 0)
            continue;
        DevicePtr device(udev_monitor_receive_device(monitor));
        if (!device)
            continue;
        const char* action = udev_device_get_action(device.get());
        const char* devpath = udev_device_get_devpath(device.get());
        const char* devnode = udev_device_get_devnode(device.get());
        // Events without an action or a path are skipped; a missing devnode is passed on as an
        // empty string.
        if (action == nullptr || devpath == nullptr)
            continue;
        const std::string_view a = action;
        if (a != "add" && a != "remove")
            continue;
        auto name = HidrawInterfaceName(devpath, devnode ? devnode : "");
        if (!name)
            continue;
        // The sink runs on the monitor thread, not on the thread that called Start.
        sink_(DeviceChange{a == "add", *name});
    }
}

} // namespace korvanel
