// The frames of the firmware-update interface: a start frame, data frames of
// up to three CRC-protected 16-byte records, an end frame; and the flash of
// a whole image over a port that writes and reads those 64-byte frames.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/Hid.h"

namespace korvanel {

inline constexpr std::size_t kFirmwareFrameSize = 64;
inline constexpr std::size_t kRecordImageBytes = 16;
inline constexpr std::size_t kRecordSize = 20;
inline constexpr std::size_t kRecordsPerFrame = 3;
inline constexpr std::size_t kFullFrameImageBytes = kRecordImageBytes * kRecordsPerFrame; // 48
// Record numbers are 16 bits; an image needing more records would wrap and
// overwrite its own start, so it is refused.
inline constexpr std::size_t kMaxFirmwareRecords = 65535;
inline constexpr std::size_t kMaxFirmwareImage = kMaxFirmwareRecords * kRecordImageBytes; // 1,048,560

using FirmwareFrame = std::array<std::uint8_t, kFirmwareFrameSize>;

// CRC-16/MODBUS: reflected polynomial 0xA001, initial value 0xFFFF.
std::uint16_t Crc16Modbus(std::span<const std::uint8_t> data);

FirmwareFrame FirmwareStartFrame();
FirmwareFrame FirmwareEndFrame();
// The data frames of `image`: full frames of three records, then a last
// frame with the one to three records the rest needs, padded with 0xFF.
// Empty for an empty image or one over kMaxFirmwareImage.
std::vector<FirmwareFrame> FirmwareDataFrames(std::span<const std::uint8_t> image);

// The bar after `fullFrames` full frames of an image of `imageLength`
// bytes: 10 to 100 over the full frames.
int FirmwareProgress(std::size_t fullFrames, std::size_t imageLength);

// What writes frames to the firmware-update interface.
class FirmwarePort {
public:
    virtual ~FirmwarePort() = default;
    // True when the whole frame was written.
    virtual bool Write(std::span<const std::uint8_t> frame) = 0;
    // Bytes of one input report read within `timeoutMs`; 0 none, < 0 failure.
    virtual int Read(std::span<std::uint8_t> buffer, int timeoutMs) = 0;
    // False when the flash must end (the worker stops).
    virtual bool Pause(std::uint32_t ms) = 0;
};

// The firmware-update interface as an open HID interface: frames are
// written as output reports, pauses go through the clock.
class HidFirmwarePort : public FirmwarePort {
public:
    HidFirmwarePort(std::unique_ptr<HidDevice> device, Clock& clock)
        : device_(std::move(device)), clock_(clock) {}
    bool Write(std::span<const std::uint8_t> frame) override {
        return device_ && device_->Write(frame) == static_cast<int>(frame.size());
    }
    int Read(std::span<std::uint8_t> buffer, int timeoutMs) override {
        return device_ ? device_->ReadTimeout(buffer, timeoutMs) : -1;
    }
    bool Pause(std::uint32_t ms) override {
        clock_.SleepMs(ms);
        return true;
    }

private:
    std::unique_ptr<HidDevice> device_;
    Clock& clock_;
};

// One frame: written; when the write fails, written once more and taken as
// sent when the interface then answers within a second.
bool SendFirmwareFrame(FirmwarePort& port, std::span<const std::uint8_t> frame);

struct FlashOutcome {
    bool started = false;        // the start frame went out
    std::size_t framesSent = 0;  // data frames
    std::size_t framesTotal = 0; // data frames of the image
    bool ended = false;          // the end frame went out
    bool Complete() const { return started && framesSent == framesTotal && framesTotal > 0 && ended; }
};

// Start frame, the image's data frames (10 ms pauses after the first two),
// end frame, reporting the bar after each full frame. A failed data frame
// stops the data; the end frame is sent whatever happened after a good
// start. An image that is empty or too large is not started.
FlashOutcome FlashImage(FirmwarePort& port, std::span<const std::uint8_t> image,
                        const std::function<void(int percent)>& progress = {});

} // namespace korvanel
