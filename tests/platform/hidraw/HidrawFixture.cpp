#include "tests/platform/hidraw/HidrawFixture.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <umockdev.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <thread>

#include "platform/FileDescriptor.h"

namespace korvanel::testing {

namespace {

std::string Hex4(unsigned v) {
    char text[8];
    std::snprintf(text, sizeof text, "%04x", v & 0xFFFF);
    return text;
}

// A top-level collection of the given usage with one 64-byte input and one
// 64-byte output report, which is all hidapi reads from it.
std::string ReportDescriptor(uint16_t usagePage, uint16_t usage) {
    const uint8_t bytes[] = {
        0x06,
        static_cast<uint8_t>(usagePage & 0xFF),
        static_cast<uint8_t>(usagePage >> 8), // usage page
        0x09,
        static_cast<uint8_t>(usage), // usage
        0xA1,
        0x01, // application
        0x15,
        0x00,
        0x26,
        0xFF,
        0x00,
        0x75,
        0x08,
        0x95,
        0x40, // 64 bytes
        0x09,
        0x01,
        0x81,
        0x02, // input
        0x09,
        0x01,
        0x91,
        0x02, // output
        0xC0,
    };
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

struct GCharFree {
    void operator()(gchar* p) const { g_free(p); }
};
using GText = std::unique_ptr<gchar, GCharFree>;

// add_devicev takes NULL-terminated name/value arrays.
struct Pairs {
    std::vector<std::string> items;
    std::vector<gchar*> Terminated() {
        std::vector<gchar*> out;
        for (auto& s : items)
            out.push_back(s.data());
        out.push_back(nullptr);
        return out;
    }
};

} // namespace

// One open file of a node: its own handle on the virtual bus and the reports
// that came for it, served one per read().
struct Client {
    std::unique_ptr<HidDevice> handle;
    std::deque<std::vector<uint8_t>> queue;
    std::atomic<bool> stop{false};
    std::thread pump;
};

struct HidrawFixture::Node {
    sim::VirtualBus* bus = nullptr;
    std::string devnode;
    std::string syspath;
    std::string virtualPath; // "" when nothing answers behind the node
    sim::InterfaceDefinition iface;
    UMockdevTestbed* testbed = nullptr;
    std::string usbSyspath;
    uint16_t release = 0; // the bcdDevice sysfs shows
    int master = -1;      // the testbed's end of the node's terminal
    FileDescriptor peer;  // a terminal end of our own, to take doorbells back
    UMockdevIoctlBase* handler = nullptr;
    std::mutex mutex;
    std::map<UMockdevIoctlClient*, std::unique_ptr<Client>> clients;
    bool gone = false;

    // umockdev does not see poll(); a byte on the terminal per waiting report
    // makes the reader's poll() wake as it would on hidraw.
    void Ring() { (void)!::write(master, "r", 1); }
    void TakeDoorbell() {
        pollfd p{peer.get(), POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) {
            char c;
            (void)!::read(peer.get(), &c, 1);
        }
    }

    Client* ClientOf(UMockdevIoctlClient* c) {
        auto it = clients.find(c);
        if (it != clients.end())
            return it->second.get();
        auto client = std::make_unique<Client>();
        if (!virtualPath.empty() && !gone)
            client->handle = bus->Open(virtualPath);
        Client* raw = client.get();
        if (raw->handle) {
            raw->pump = std::thread([this, raw] {
                std::vector<uint8_t> buf(64);
                while (!raw->stop.load()) {
                    const int n = raw->handle->ReadTimeout(buf, 100);
                    if (n < 0)
                        break;
                    if (n == 0)
                        continue;
                    std::lock_guard lock(mutex);
                    raw->queue.emplace_back(buf.begin(), buf.begin() + n);
                    Ring();
                }
            });
        }
        clients.emplace(c, std::move(client));
        return raw;
    }

    // A flashed mouse comes back with its new version as its release
    // number; sysfs shows what the bus says.
    void FollowRelease() {
        for (const auto& info : bus->Enumerate())
            if (info.path == virtualPath && info.releaseNumber != release) {
                release = info.releaseNumber;
                umockdev_testbed_set_attribute(testbed, usbSyspath.c_str(), "bcdDevice",
                                               Hex4(release).c_str());
            }
    }

    static void Finish(Client& client) {
        client.stop.store(true);
        if (client.handle)
            sim::VirtualBus::Close(*client.handle);
        if (client.pump.joinable())
            client.pump.join();
    }

    static gboolean OnRead(UMockdevIoctlBase*, UMockdevIoctlClient* c, gpointer data) {
        auto* node = static_cast<Node*>(data);
        UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(c);
        std::unique_lock lock(node->mutex);
        if (node->gone) {
            umockdev_ioctl_client_complete(c, -1, ENODEV);
            return TRUE;
        }
        Client* client = node->ClientOf(c);
        if (client->queue.empty()) {
            umockdev_ioctl_client_complete(c, -1, EAGAIN);
            return TRUE;
        }
        // One report per read, cut to the reader's buffer; the rest of a
        // long report is gone, as on hidraw.
        std::vector<uint8_t> report = std::move(client->queue.front());
        client->queue.pop_front();
        const size_t n = std::min(report.size(), static_cast<size_t>(std::max(arg->data_len, 0)));
        std::memcpy(arg->data, report.data(), n);
        node->TakeDoorbell();
        umockdev_ioctl_client_complete(c, static_cast<glong>(n), 0);
        return TRUE;
    }

    static gboolean OnWrite(UMockdevIoctlBase*, UMockdevIoctlClient* c, gpointer data) {
        auto* node = static_cast<Node*>(data);
        UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(c);
        std::unique_lock lock(node->mutex);
        if (node->gone) {
            umockdev_ioctl_client_complete(c, -1, ENODEV);
            return TRUE;
        }
        Client* client = node->ClientOf(c);
        const int len = std::max(arg->data_len, 0);
        if (!client->handle) { // nobody behind the node: the report goes nowhere
            umockdev_ioctl_client_complete(c, len, 0);
            return TRUE;
        }
        const int n = client->handle->Write(std::span<const uint8_t>(arg->data, static_cast<size_t>(len)));
        node->FollowRelease();
        umockdev_ioctl_client_complete(c, n < 0 ? -1 : n, n < 0 ? EIO : 0);
        return TRUE;
    }

    static void OnVanished(UMockdevIoctlBase*, UMockdevIoctlClient* c, gpointer data) {
        auto* node = static_cast<Node*>(data);
        std::unique_ptr<Client> client;
        {
            std::lock_guard lock(node->mutex);
            auto it = node->clients.find(c);
            if (it == node->clients.end())
                return;
            client = std::move(it->second);
            node->clients.erase(it);
        }
        Finish(*client);
    }

    // The device is gone: every open file hangs up and fails from now on.
    void HangUp() {
        std::map<UMockdevIoctlClient*, std::unique_ptr<Client>> old;
        {
            std::lock_guard lock(mutex);
            gone = true;
            old.swap(clients);
        }
        for (auto& [c, client] : old)
            Finish(*client);
        // Closing the terminal's master end is what makes its other ends
        // report POLLHUP; the number stays taken by /dev/null so the testbed
        // never closes a descriptor that now belongs to someone else.
        const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (null >= 0) {
            ::dup2(null, master);
            ::close(null);
        }
    }
};

struct HidrawFixture::Device {
    HidrawIdentity identity;
    int deviceType = 0;
    sim::Connection connection = sim::Connection::Wired;
    bool relay = false;
    std::string usbSyspath;
    std::vector<std::unique_ptr<Node>> nodes;
};

HidrawIdentity PresetIdentity(int deviceType, sim::Connection c) {
    HidrawIdentity id;
    const auto definition = sim::Preset(deviceType);
    if (!definition)
        return id;
    const sim::UsbIdentity& usb = definition->Identity(c);
    id.vendorId = usb.vendorId;
    id.productId = usb.productId;
    id.releaseNumber = usb.releaseNumber;
    id.name = definition->name;
    id.interfaces = definition->interfaces;
    return id;
}

HidrawFixture::HidrawFixture() : bus_(std::make_unique<sim::VirtualBus>(SystemClock())) {
    if (Available())
        testbed_ = umockdev_testbed_new();
}

HidrawFixture::~HidrawFixture() {
    std::vector<std::unique_ptr<Device>> devices;
    {
        std::lock_guard lock(mutex_);
        devices.swap(devices_);
    }
    for (auto& d : devices)
        RemoveDevice(*d);
    if (testbed_)
        g_object_unref(testbed_);
}

bool HidrawFixture::Available() {
    // umockdev_in_mock_environment() only answers right once a testbed
    // exists (it looks at /sys), and remembers its first answer.
    const char* preload = std::getenv("LD_PRELOAD");
    return preload != nullptr && std::strstr(preload, "libumockdev-preload") != nullptr;
}

std::string HidrawFixture::Root() const {
    if (!testbed_)
        return "";
    GText root(umockdev_testbed_get_root_dir(testbed_));
    return root.get();
}

void HidrawFixture::OpenToEveryone() {
    const std::string root = Root();
    if (root.empty())
        return;
    ::chmod(root.c_str(), 0755);
    // The preload of another user's process talks to the node handlers
    // through these sockets; the nodes' own modes still decide the opening.
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_socket(ec))
            ::chmod(it->path().c_str(), 0666);
        else if (it->is_directory(ec) && !it->is_symlink(ec))
            ::chmod(it->path().c_str(), 0755);
    }
}

std::vector<std::string> HidrawFixture::Plug(int deviceType, sim::Connection c) {
    if (!bus_->Plug(deviceType, c))
        return {};
    return AddDevice(PresetIdentity(deviceType, c), deviceType, c, true);
}

std::vector<std::string> HidrawFixture::PlugIdentity(const HidrawIdentity& identity) {
    return AddDevice(identity, 0, sim::Connection::Wired, false);
}

std::vector<std::string> HidrawFixture::AddDevice(const HidrawIdentity& identity, int deviceType,
                                                  sim::Connection c, bool relay) {
    if (!testbed_)
        return {};
    auto device = std::make_unique<Device>();
    device->identity = identity;
    device->deviceType = deviceType;
    device->connection = c;
    device->relay = relay;

    // The bus paths of this device's interfaces: those of its ids that no
    // earlier node took (two models may share a receiver's ids).
    std::vector<HidDeviceInfo> virtualInterfaces;
    if (relay) {
        std::lock_guard lock(mutex_);
        for (const auto& info : bus_->Enumerate(identity.vendorId, identity.productId)) {
            bool taken = false;
            for (const auto& d : devices_)
                for (const auto& n : d->nodes)
                    taken = taken || n->virtualPath == info.path;
            if (!taken)
                virtualInterfaces.push_back(info);
        }
    }

    const int usb = nextUsb_++;
    const std::string vid = Hex4(identity.vendorId), pid = Hex4(identity.productId);
    Pairs usbAttrs{{"idVendor", vid, "idProduct", pid, "bcdDevice", Hex4(identity.releaseNumber),
                    "manufacturer", "Korvanel", "product", identity.name, "busnum", "1", "devnum",
                    std::to_string(usb + 1)}};
    Pairs usbProps{{"DEVTYPE", "usb_device", "PRODUCT",
                    std::to_string(identity.vendorId) + "/" + std::to_string(identity.productId) + "/0"}};
    auto ua = usbAttrs.Terminated(), up = usbProps.Terminated();
    GText usbPath(umockdev_testbed_add_devicev(testbed_, "usb", ("1-" + std::to_string(usb)).c_str(), nullptr,
                                               ua.data(), up.data()));
    if (!usbPath)
        return {};
    device->usbSyspath = usbPath.get();

    std::vector<std::string> nodes;
    for (const auto& iface : identity.interfaces) {
        char number[8];
        std::snprintf(number, sizeof number, "%02x", iface.number);
        const std::string ifName = "1-" + std::to_string(usb) + ":1." + std::to_string(iface.number);
        Pairs ifAttrs{{"bInterfaceNumber", number, "bInterfaceClass", "03"}};
        Pairs ifProps{{"DEVTYPE", "usb_interface", "INTERFACE", "3/0/0"}};
        auto ia = ifAttrs.Terminated(), ip = ifProps.Terminated();
        GText ifPath(umockdev_testbed_add_devicev(testbed_, "usb", ifName.c_str(), usbPath.get(), ia.data(),
                                                  ip.data()));

        char hidName[32];
        std::snprintf(hidName, sizeof hidName, "0003:%04X:%04X.%04X", identity.vendorId, identity.productId,
                      nextHid_++);
        char hidId[40];
        std::snprintf(hidId, sizeof hidId, "0003:%08X:%08X", identity.vendorId, identity.productId);
        Pairs hidAttrs;
        Pairs hidProps{{"HID_ID", hidId, "HID_NAME", identity.name, "HID_UNIQ", "", "HID_PHYS",
                        "usb-0000:00:14.0-" + std::to_string(usb) + "/input" + std::to_string(iface.number)}};
        auto ha = hidAttrs.Terminated(), hp = hidProps.Terminated();
        GText hidPath(
            umockdev_testbed_add_devicev(testbed_, "hid", hidName, ifPath.get(), ha.data(), hp.data()));
        std::string descriptor = ReportDescriptor(iface.usagePage, iface.usage);
        umockdev_testbed_set_attribute_binary(testbed_, hidPath.get(), "report_descriptor",
                                              reinterpret_cast<guint8*>(descriptor.data()),
                                              static_cast<gint>(descriptor.size()));

        const int index = nextNode_++;
        const std::string name = "hidraw" + std::to_string(index);
        const std::string devnode = "/dev/" + name;
        const std::string rawPath = std::string(hidPath.get()) + "/hidraw/" + name;
        // A record, not add_devicev: it makes the node (a terminal) and the
        // node's link to its hid device before the "add" event goes out, so
        // a listener that enumerates at once finds the report descriptor
        // (hidapi reads it through that link; without it every interface
        // has usage page 0).
        const std::string record = "P: " + rawPath.substr(4) + "\nN: " + name + "\nE: DEVNAME=" + devnode +
                                   "\nE: SUBSYSTEM=hidraw\nE: MAJOR=245\nE: MINOR=" + std::to_string(index) +
                                   "\nA: dev=245:" + std::to_string(index) + "\nL: device=../..\n";
        GError* recordError = nullptr;
        if (!umockdev_testbed_add_from_string(testbed_, record.c_str(), &recordError)) {
            std::fprintf(stderr, "hidraw fixture: cannot add %s: %s\n", devnode.c_str(),
                         recordError ? recordError->message : "?");
            g_clear_error(&recordError);
            continue;
        }

        auto node = std::make_unique<Node>();
        node->bus = bus_.get();
        node->devnode = devnode;
        node->syspath = rawPath;
        node->iface = iface;
        node->testbed = testbed_;
        node->usbSyspath = device->usbSyspath;
        node->release = identity.releaseNumber;
        for (const auto& v : virtualInterfaces)
            if (v.interfaceNumber == iface.number)
                node->virtualPath = v.path;
        node->master = umockdev_testbed_get_dev_fd(testbed_, devnode.c_str());
        if (node->master >= 0) {
            node->peer = FileDescriptor(::ioctl(node->master, TIOCGPTPEER, O_RDWR | O_NOCTTY | O_NONBLOCK));
            termios raw{};
            if (node->peer.valid() && ::tcgetattr(node->peer.get(), &raw) == 0) {
                ::cfmakeraw(&raw);
                ::tcsetattr(node->peer.get(), TCSANOW, &raw);
            }
        }
        node->handler = umockdev_ioctl_base_new();
        g_signal_connect(node->handler, "handle-read", G_CALLBACK(&Node::OnRead), node.get());
        g_signal_connect(node->handler, "handle-write", G_CALLBACK(&Node::OnWrite), node.get());
        g_signal_connect(node->handler, "client-vanished", G_CALLBACK(&Node::OnVanished), node.get());
        GError* error = nullptr;
        if (!umockdev_testbed_attach_ioctl(testbed_, devnode.c_str(), node->handler, &error)) {
            std::fprintf(stderr, "hidraw fixture: cannot serve %s: %s\n", devnode.c_str(),
                         error ? error->message : "?");
            g_clear_error(&error);
        }
        nodes.push_back(devnode);
        device->nodes.push_back(std::move(node));
    }
    std::lock_guard lock(mutex_);
    devices_.push_back(std::move(device));
    return nodes;
}

bool HidrawFixture::RemoveDevice(Device& device) {
    const std::string root = Root();
    for (auto& node : device.nodes) {
        // The testbed keeps its map entry of the node's terminal after the
        // device goes; once the terminal is closed its number is free for
        // the next node, whose entry would then collide.
        std::string pts = node->master >= 0 && ::ptsname(node->master) ? ::ptsname(node->master) : "";
        node->HangUp();
        std::replace(pts.begin(), pts.end(), '/', '_');
        if (!pts.empty())
            ::unlink((root + "/dev/.ptymap/" + pts).c_str());
    }
    for (auto& node : device.nodes) {
        // umockdev removes sysfs entries without telling the monitors.
        umockdev_testbed_uevent(testbed_, node->syspath.c_str(), "remove");
        umockdev_testbed_detach_ioctl(testbed_, node->devnode.c_str(), nullptr);
        g_object_unref(node->handler);
        node->handler = nullptr;
    }
    umockdev_testbed_remove_device(testbed_, device.usbSyspath.c_str());
    return true;
}

bool HidrawFixture::Unplug(int deviceType, sim::Connection c) {
    std::unique_ptr<Device> device;
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(devices_.begin(), devices_.end(), [&](const auto& d) {
            return d->relay && d->deviceType == deviceType && d->connection == c;
        });
        if (it == devices_.end())
            return false;
        device = std::move(*it);
        devices_.erase(it);
    }
    bus_->Unplug(deviceType, c);
    return RemoveDevice(*device);
}

bool HidrawFixture::UnplugIdentity(uint16_t vendorId, uint16_t productId) {
    std::unique_ptr<Device> device;
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(devices_.begin(), devices_.end(), [&](const auto& d) {
            return !d->relay && d->identity.vendorId == vendorId && d->identity.productId == productId;
        });
        if (it == devices_.end())
            return false;
        device = std::move(*it);
        devices_.erase(it);
    }
    return RemoveDevice(*device);
}

std::string HidrawFixture::NodeOf(uint16_t vendorId, uint16_t productId, uint16_t usagePage) const {
    std::lock_guard lock(mutex_);
    for (const auto& d : devices_)
        if (d->identity.vendorId == vendorId && d->identity.productId == productId)
            for (const auto& n : d->nodes)
                if (n->iface.usagePage == usagePage)
                    return n->devnode;
    return "";
}

bool HidrawFixture::SetNodeMode(const std::string& node, mode_t mode, uid_t owner, gid_t group) {
    std::lock_guard lock(mutex_);
    for (const auto& d : devices_)
        for (const auto& n : d->nodes)
            if (n->devnode == node && n->peer.valid())
                return ::fchown(n->peer.get(), owner, group) == 0 && ::fchmod(n->peer.get(), mode) == 0;
    return false;
}

} // namespace korvanel::testing
