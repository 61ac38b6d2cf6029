// A backend that passes everything to another one and lets a test or a
// benchmark see each write and each read (to time a task's first frame, to
// count the reads of an idle worker).
#pragma once

#include <functional>
#include <memory>

#include "platform/Hid.h"

namespace korvanel::test {

class ObservedBackend final : public HidBackend {
public:
    explicit ObservedBackend(std::unique_ptr<HidBackend> inner) : inner_(std::move(inner)) {}
    std::vector<HidDeviceInfo> Enumerate(uint16_t vid, uint16_t pid) override {
        return inner_->Enumerate(vid, pid);
    }
    std::unique_ptr<HidDevice> Open(const std::string& path) override {
        auto device = inner_->Open(path);
        return device ? std::make_unique<Device>(std::move(device), *this) : nullptr;
    }

    // Set before the first Open; called on the thread that writes or reads.
    std::function<void()> onWrite;
    std::function<void()> onRead;
    // After a read, with what it returned (bytes read, 0 nothing, <0 failed).
    std::function<void(int)> onReadDone;

private:
    class Device final : public HidDevice {
    public:
        Device(std::unique_ptr<HidDevice> inner, ObservedBackend& owner)
            : inner_(std::move(inner)), owner_(owner) {}
        int Write(std::span<const uint8_t> data) override {
            if (owner_.onWrite)
                owner_.onWrite();
            return inner_->Write(data);
        }
        int ReadTimeout(std::span<uint8_t> buf, int timeoutMs) override {
            if (owner_.onRead)
                owner_.onRead();
            const int result = inner_->ReadTimeout(buf, timeoutMs);
            if (owner_.onReadDone)
                owner_.onReadDone(result);
            return result;
        }
        int ReadableFd() const override { return inner_->ReadableFd(); }

    private:
        std::unique_ptr<HidDevice> inner_;
        ObservedBackend& owner_;
    };
    std::unique_ptr<HidBackend> inner_;
};

} // namespace korvanel::test
