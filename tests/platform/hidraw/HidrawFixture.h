// A faked kernel for the real HID path: sysfs, /dev/hidrawN nodes and udev
// events under umockdev's preload, with the virtual mouse behind the nodes.
//
// Each plugged cable or receiver becomes the chain the kernel builds
// (usb_device -> usb_interface -> hid -> hidraw, one interface per HID
// collection, with its report descriptor), so hidapi's own enumeration and
// the udev monitor see it as they see a real mouse. A read/write handler
// relays the node's frames to the in-process virtual bus and serves replies
// with hidraw's manners: one report per read(), cut to the reader's buffer,
// EAGAIN when nothing waits, poll() readable while a report waits, POLLHUP
// once the device is unplugged.
//
// Runs only inside the preload (umockdev-wrapper, or LD_PRELOAD of
// libumockdev-preload); Available() says whether it does.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sim/VirtualBus.h"

typedef struct _UMockdevTestbed UMockdevTestbed;

namespace korvanel::testing {

// One catalogue identity as the fixture plugs it: the interfaces its USB
// device exposes (usage page, usage, interface number).
struct HidrawIdentity {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t releaseNumber = 0x0100;
    std::string name;
    std::vector<sim::InterfaceDefinition> interfaces;
};

class HidrawFixture {
public:
    HidrawFixture();
    ~HidrawFixture();
    HidrawFixture(const HidrawFixture&) = delete;
    HidrawFixture& operator=(const HidrawFixture&) = delete;

    // True inside umockdev's preload; the tests skip otherwise.
    static bool Available();

    sim::VirtualBus& Bus() { return *bus_; }

    // Plugs a virtual model's cable or receiver: the bus gets the device and
    // the testbed its sysfs chain and nodes, with one "add" event per device.
    // Returns the device nodes in interface order (empty on failure).
    std::vector<std::string> Plug(int deviceType, sim::Connection c);
    // An identity with no virtual mouse behind it (nobody answers its
    // reports): for enumeration and permission cases.
    std::vector<std::string> PlugIdentity(const HidrawIdentity& identity);
    // Unplugs: open nodes hang up (POLLHUP), reads and writes fail, then the
    // "remove" events and the sysfs entries go. Node numbers are not reused.
    bool Unplug(int deviceType, sim::Connection c);
    bool UnplugIdentity(uint16_t vendorId, uint16_t productId);

    // The node of a plugged device's interface with this usage page; "" when none.
    std::string NodeOf(uint16_t vendorId, uint16_t productId, uint16_t usagePage) const;
    // Sets the permission bits and owner of a node (the terminal behind it).
    bool SetNodeMode(const std::string& node, mode_t mode, uid_t owner = 0, gid_t group = 0);
    // The testbed's root folder (sysfs and dev live under it).
    std::string Root() const;
    // Lets another user (a child dropped to `nobody`) walk the testbed.
    void OpenToEveryone();

    struct Node;
    struct Device;

private:
    std::vector<std::string> AddDevice(const HidrawIdentity& identity, int deviceType, sim::Connection c,
                                       bool relay);
    bool RemoveDevice(Device& device);

    std::unique_ptr<sim::VirtualBus> bus_;
    UMockdevTestbed* testbed_ = nullptr;
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Device>> devices_;
    int nextUsb_ = 1;
    int nextHid_ = 1;
    int nextNode_ = 0;
};

// The identity of a preset model's cable or receiver, with the family's
// three interfaces.
HidrawIdentity PresetIdentity(int deviceType, sim::Connection c);

} // namespace korvanel::testing
