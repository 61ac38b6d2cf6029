// The seam between the device link and the HID layer of the system.
//
// The device link never calls hidapi directly: it goes through HidBackend, so
// that the same code runs against real mice (hidapi over hidraw), the
// in-process virtual bus of the tests, or the korvanel-virtual server. Every
// pause and time-out of the link goes through Clock, so that a 1.5 s
// transaction time-out costs nothing in a unit test running in virtual time.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace korvanel {

// One HID interface as the enumeration reports it.
struct HidDeviceInfo {
    std::string path; // opaque, passed back to Open()
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t releaseNumber = 0; // bcdDevice
    uint16_t usagePage = 0;     // top-level collection
    uint16_t usage = 0;
    int interfaceNumber = -1; // -1 when unknown
};

// An open interface. Closing happens in the destructor; the owner decides
// when (the device manager closes handles only on the worker thread).
class HidDevice {
public:
    virtual ~HidDevice() = default;
    // Writes one output report; data[0] is the report id. Returns the number
    // of bytes written, or -1 on error.
    virtual int Write(std::span<const uint8_t> data) = 0;
    // Reads one input report into buf with a time-out in milliseconds (0
    // returns at once). A leading report id of 0 is not delivered, as hidapi
    // does on hidraw. Returns the byte count, 0 on time-out, -1 on error.
    virtual int ReadTimeout(std::span<uint8_t> buf, int timeoutMs) = 0;
    // A descriptor that polls readable while an input report waits (or the
    // interface has failed), so that a reader can sleep on several
    // interfaces and its own wake-up at once; -1 when the backend has none,
    // and the reader then reads with time-outs.
    virtual int ReadableFd() const { return -1; }
};

// Arrival or removal of an HID interface. The name is built like the
// interface names the catalogue rules were written for: upper case and
// carrying "VID_xxxx&PID_xxxx&MI_nn" (for example
// "\\?\HID#VID_1209&PID_0002&MI_01#HIDRAW3"), so the matching of
// product ids and the "&MI_02" removal rule work on every backend.
struct DeviceChange {
    bool arrival = true;
    std::string interfaceName;
};

// A source of DeviceChange events (udev on Linux, the virtual server's
// notifications). The sink is called on the monitor's own thread; the
// receiver forwards it to the window thread.
class DeviceChangeMonitor {
public:
    virtual ~DeviceChangeMonitor() = default;
    virtual bool Start(std::function<void(const DeviceChange&)> sink) = 0;
    virtual void Stop() = 0; // no sink call after Stop returns
};

class HidBackend {
public:
    virtual ~HidBackend() = default;
    // The arrival/removal source belonging to this backend, or nullptr.
    virtual std::unique_ptr<DeviceChangeMonitor> CreateMonitor() { return nullptr; }
    // All interfaces, or only those with the given ids when they are not 0.
    virtual std::vector<HidDeviceInfo> Enumerate(uint16_t vendorId = 0, uint16_t productId = 0) = 0;
    // nullptr when the interface cannot be opened.
    virtual std::unique_ptr<HidDevice> Open(const std::string& path) = 0;
    // What names the device `path` among every program's devices, for the
    // per-device lock: the node path itself on a real system; a backend whose
    // paths repeat across instances (one virtual server each) adds its own.
    virtual std::string LockName(const std::string& path) const { return path; }
};

// A backend without devices: stands in when the chosen one is not reachable,
// so a program shows its no-device state instead of failing.
class NoHidBackend final : public HidBackend {
public:
    std::vector<HidDeviceInfo> Enumerate(uint16_t, uint16_t) override { return {}; }
    std::unique_ptr<HidDevice> Open(const std::string&) override { return nullptr; }
};

// Milliseconds of a monotonic clock, and sleeping on it. The virtual clock
// of the tests advances time instead of sleeping.
class Clock {
public:
    virtual ~Clock() = default;
    virtual uint32_t TickCount() = 0; // GetTickCount-like, wraps at 2^32
    virtual void SleepMs(uint32_t ms) = 0;
};

// The process-wide real clock (steady_clock and real sleeps).
Clock& SystemClock();

// Virtual time for tests: SleepMs advances the time at once; Advance lets a
// test (or a virtual device answering "after 1 ms") move it. Thread-safe.
class ManualClock final : public Clock {
public:
    explicit ManualClock(uint32_t start = 1000) : now_(start) {}
    uint32_t TickCount() override { return now_.load(); }
    void SleepMs(uint32_t ms) override { now_.fetch_add(ms); }
    void Advance(uint32_t ms) { now_.fetch_add(ms); }

private:
    std::atomic<uint32_t> now_;
};

} // namespace korvanel
