// A scripted HID backend for the link tests: each interface answers from a
// queue of replies or from a responder, and records what was written. A read
// that finds nothing advances the manual clock by its time-out, as a real
// silent device would make the caller wait.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "link/DeviceManager.h"
#include "platform/Hid.h"

namespace korvanel::test {

using Bytes = std::vector<uint8_t>;

struct FakeInterface {
    HidDeviceInfo info;
    bool openable = true;
    std::optional<int> writeResult;                                         // unset: the written length
    std::function<void(const Bytes& written, FakeInterface& self)> respond; // called on each write
    // Guarded by mutex (the worker reads while the test thread inspects).
    std::mutex mutex;
    std::deque<Bytes> replies; // an empty Bytes stands for a read error
    std::vector<Bytes> writes;
    int reads = 0;
    std::function<void()> onRead; // runs before each read (blocking tests)

    void Queue(Bytes reply) {
        std::lock_guard lock(mutex);
        replies.push_back(std::move(reply));
    }
    int WriteCount() {
        std::lock_guard lock(mutex);
        return static_cast<int>(writes.size());
    }
    int ReadCount() {
        std::lock_guard lock(mutex);
        return reads;
    }
};

class FakeDevice final : public HidDevice {
public:
    FakeDevice(std::shared_ptr<FakeInterface> iface, ManualClock& clock)
        : iface_(std::move(iface)), clock_(clock) {}
    int Write(std::span<const uint8_t> data) override {
        Bytes written(data.begin(), data.end());
        std::lock_guard lock(iface_->mutex);
        iface_->writes.push_back(written);
        if (iface_->writeResult)
            return *iface_->writeResult;
        if (iface_->respond)
            iface_->respond(written, *iface_); // under the lock: it may queue replies
        return static_cast<int>(data.size());
    }
    int ReadTimeout(std::span<uint8_t> buf, int timeoutMs) override {
        if (iface_->onRead)
            iface_->onRead();
        Bytes reply;
        {
            std::lock_guard lock(iface_->mutex);
            ++iface_->reads;
            if (iface_->replies.empty()) {
                clock_.Advance(static_cast<uint32_t>(timeoutMs));
                return 0;
            }
            reply = std::move(iface_->replies.front());
            iface_->replies.pop_front();
        }
        clock_.Advance(1);
        if (reply.empty())
            return -1;
        const std::size_t n = std::min(reply.size(), buf.size());
        std::copy_n(reply.begin(), n, buf.begin());
        return static_cast<int>(n);
    }

private:
    std::shared_ptr<FakeInterface> iface_;
    ManualClock& clock_;
};

class FakeBackend final : public HidBackend {
public:
    explicit FakeBackend(ManualClock& clock) : clock_(clock) {}

    std::shared_ptr<FakeInterface> Add(uint16_t vid, uint16_t pid, uint16_t page, uint16_t usage, int number,
                                       uint16_t release = 0x0100) {
        auto iface = std::make_shared<FakeInterface>();
        iface->info.vendorId = vid;
        iface->info.productId = pid;
        iface->info.usagePage = page;
        iface->info.usage = usage;
        iface->info.interfaceNumber = number;
        iface->info.releaseNumber = release;
        iface->info.path = "/dev/hidraw" + std::to_string(interfaces_.size());
        interfaces_.push_back(iface);
        return iface;
    }

    std::vector<HidDeviceInfo> Enumerate(uint16_t vid, uint16_t pid) override {
        std::vector<HidDeviceInfo> out;
        for (const auto& i : interfaces_) {
            if ((vid == 0 || i->info.vendorId == vid) && (pid == 0 || i->info.productId == pid))
                out.push_back(i->info);
        }
        return out;
    }
    std::unique_ptr<HidDevice> Open(const std::string& path) override {
        for (const auto& i : interfaces_) {
            if (i->info.path == path && i->openable)
                return std::make_unique<FakeDevice>(i, clock_);
        }
        return nullptr;
    }

private:
    ManualClock& clock_;
    std::vector<std::shared_ptr<FakeInterface>> interfaces_;
};

// A reply as the read delivers it (no report id): code, status, payload.
inline Bytes Reply(uint8_t code, uint8_t status, std::initializer_list<uint8_t> payload = {}) {
    Bytes b(32, 0);
    b[0] = code;
    b[1] = status;
    std::size_t i = 4;
    for (uint8_t p : payload)
        b[i++] = p;
    return b;
}

// The information block a mouse reports: identifier, sensor, rate capability.
inline Bytes InfoReply(const std::string& identifier, uint8_t sensor = 0x11) {
    Bytes b(32, 0);
    b[0] = 0x10;
    for (std::size_t i = 0; i < identifier.size() && i < 4; ++i)
        b[4 + i] = static_cast<uint8_t>(identifier[i]);
    b[10] = sensor;
    b[14] = 1;
    return b;
}

// A device that answers every device-information request with `identifier`.
inline void AnswerInfo(FakeInterface& iface, const std::string& identifier) {
    iface.respond = [identifier](const Bytes& written, FakeInterface& self) {
        if (written.size() > 1 && written[1] == 0x10)
            self.replies.push_back(InfoReply(identifier));
    };
}

// The catalogue of the shipped configuration.
inline void RegisterCatalogue(SupportedModelSink& sink) {
    sink.AddSupportedModel(0x1209, 0x0001, "", 1, 0, "K7W1");
    sink.AddSupportedModel(0x1209, 0x0002, "", 1, 1, "K7W1");
    sink.AddSupportedModel(0x1209, 0x0002, "", 2, 1, "K5W1");
    sink.AddSupportedModel(0x1209, 0x0003, "", 2, 0, "K5W1");
    sink.AddSupportedModel(0x1209, 0x0004, "", 3, 0, "K3C1");
}

// The three interfaces a catalogue device exposes; returns the command one.
inline std::shared_ptr<FakeInterface> AddMouse(FakeBackend& bus, uint16_t pid,
                                               const std::string& identifier) {
    bus.Add(0x1209, pid, 0x0001, 0x0002, 0);
    auto command = bus.Add(0x1209, pid, 0xFF01, 0x0010, 1);
    bus.Add(0x1209, pid, 0xFFEF, 0x0000, 2);
    if (!identifier.empty())
        AnswerInfo(*command, identifier);
    return command;
}

} // namespace korvanel::test
