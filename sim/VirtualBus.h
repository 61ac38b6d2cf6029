// An in-process HID bus with virtual mice and receivers on it.
//
// Each mouse model (keyed by its catalogue device type) has one firmware; it
// can be reachable by its cable, by its receiver, or both. The receiver
// answers the information and version queries itself and relays everything
// else to the mouse while the two are linked; unlinked, the mouse stays
// silent. Replies arrive about 1 ms after the request, measured on the Clock
// the bus was built with: with a ManualClock a read that waits advances the
// clock instead of sleeping, with SystemClock() it really waits (and wakes
// as soon as a report comes); any other clock is simply asked to sleep.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Hid.h"
#include "sim/Definition.h"
#include "sim/Firmware.h"

namespace korvanel::sim {

// Misbehaviour to inject into a mouse (through any connection).
struct Fault {
    enum class Kind {
        None,
        Busy,   // `count` reads deliver a busy report in place of the reply, see below
        Silent, // commands are ignored: writes succeed, nothing is answered or stored
        Late,   // replies arrive `count` ms after the request instead of 1 ms
        Drop,   // after `count` more successful writes the device falls off the bus
        // The next `count` replies each come behind a report sent unasked:
        // the connection report (the link's facts) through a receiver, the
        // DPI report (the active stage) by cable. Nothing changes state.
        Interject,
        // The next `count` replies each come behind a second copy of the
        // previous reply, as a reply arriving too late for its own request.
        Stale,
    };
    Kind kind = Kind::None;
    int count = 0;
};
// Busy: while the counter is above 0, every read that would deliver a reply
// delivers a copy of it with status 0x01 instead and counts down; the real
// reply follows once the counter is spent. A new request replaces a reply
// that was never delivered, so "busy 50" costs exactly one transaction of
// fifty reads.

// One frame the mouse (or its receiver) received on its command interface.
struct ReceivedFrame {
    Connection via = Connection::Wired;
    std::vector<uint8_t> data; // as written, report id at byte 0
};

class VirtualBus : public HidBackend {
public:
    explicit VirtualBus(Clock& clock);
    ~VirtualBus() override;
    VirtualBus(const VirtualBus&) = delete;
    VirtualBus& operator=(const VirtualBus&) = delete;

    // HidBackend
    std::unique_ptr<DeviceChangeMonitor> CreateMonitor() override;
    std::vector<HidDeviceInfo> Enumerate(uint16_t vendorId = 0, uint16_t productId = 0) override;
    std::unique_ptr<HidDevice> Open(const std::string& path) override;

    // Plugs the cable or the receiver of a model into the bus; its interfaces
    // arrive (monitors hear one arrival per interface). The first plug of a
    // device type fixes its definition; a preset is used when only the type is
    // given. False when the model has no such identity or it is already plugged.
    bool Plug(int deviceType, Connection c);
    bool Plug(const DeviceDefinition& definition, Connection c);
    // Removes it: open handles fail from now on. False when it was not plugged.
    bool Unplug(int deviceType, Connection c);
    bool IsPlugged(int deviceType, Connection c) const;

    // The mouse joins (true) or leaves its receiver; a plugged receiver sends
    // the connection report 0xC0 to its open command interfaces. Mice start linked.
    bool SetLinked(int deviceType, bool linked);
    bool IsLinked(int deviceType) const;
    // The DPI button on the mouse: steps the active stage and reports 0xC2,
    // by cable when plugged, else through a linked receiver.
    bool PressDpiButton(int deviceType);
    // Battery facts; a linked receiver reports them with a connection report.
    // False for a model without a battery.
    bool SetBattery(int deviceType, uint8_t level, bool charging);

    bool SetFault(int deviceType, Fault fault);

    // Ends a read waiting on a handle this bus opened at once and makes the
    // handle fail from now on (the server closes a client's handle with it).
    static void Close(HidDevice& handle);
    Fault GetFault(int deviceType) const;

    // The firmware's stored settings (nullopt for a type never plugged or
    // restored). SetFirmwareState makes the type known, with its preset.
    std::optional<FirmwareState> GetFirmwareState(int deviceType) const;
    bool SetFirmwareState(int deviceType, const FirmwareState& state);
    std::optional<DeviceDefinition> GetDefinition(int deviceType) const;
    // The firmware-update interface's view of the last transfer.
    FirmwareUpdater::Status GetUpdateStatus(int deviceType) const;
    int GetRejectedRecord(int deviceType) const;

    // Frames received on the command interfaces of a model, oldest first
    // (the last few thousand).
    std::vector<ReceivedFrame> ReceivedFrames(int deviceType) const;
    void ClearReceivedFrames(int deviceType);

    // Answers written frames from elsewhere (a replayed recording): called,
    // under the bus lock, with every frame written to a command interface
    // or (`firmware`) to a firmware-update interface; the reports it returns
    // are delivered to that interface in place of the mouse's reply. The
    // firmware still handles each frame, so its stored settings, its
    // version and the enumeration follow the session.
    using WriteHook = std::function<std::vector<Report>(std::span<const uint8_t> frame, bool firmware)>;
    void SetWriteHook(WriteHook hook);

    // Device types whose stored settings changed since the last call (the
    // server persists them).
    std::vector<int> TakeChangedTypes();

    struct Core; // shared with open handles and monitors

private:
    std::shared_ptr<Core> core_;
};

} // namespace korvanel::sim
