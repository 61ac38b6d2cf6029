/*
 * Builds the 64-byte frames of the firmware-update interface and sends a whole image through a
 * FirmwarePort. Every frame starts from BlankFrame's four header bytes and 0xFF filler. Data
 * frames then hold up to three 20-byte records, each a little-endian record number, 16 image bytes
 * and a CRC-16 over those 18 bytes. FlashImage sends the start frame, the frames from
 * FirmwareDataFrames and the end frame, each through SendFirmwareFrame.
 */
#include "update/FirmwareImage.h"

#include <algorithm>

namespace korvanel {

namespace {

constexpr std::uint8_t kReportId = 0x05;
constexpr std::uint8_t kCommand = 0x02;
constexpr std::size_t kLengthByte = 2;
constexpr std::size_t kFirstRecord = 4;
constexpr std::uint32_t kRetryPause = 3;
constexpr std::uint32_t kAnswerPause = 5;
constexpr int kAnswerTimeoutMs = 1000;
constexpr std::uint32_t kEarlyFramePause = 10;
constexpr std::size_t kPausedFrames = 2;

// The 0xFF fill leaves any record slot a short last frame does not use at 0xFF; for data frames
// byte 2 holds the count of record bytes, 60 for a full frame.
FirmwareFrame BlankFrame(std::uint8_t lengthByte) {
    FirmwareFrame f;
    f.fill(0xFF);
    f[0] = kReportId;
    f[1] = kCommand;
    f[kLengthByte] = lengthByte;
    f[3] = 0x00;
    return f;
}

// Record `number` with the image bytes starting at `offset`.
void PutRecord(FirmwareFrame& frame, std::size_t slot, std::size_t number,
               std::span<const std::uint8_t> image, std::size_t offset) {
    // Slots begin at bytes 4, 24 and 44, so the third record ends exactly at byte 63; bytes past
    // the image end are padded with 0xFF.
    std::uint8_t* r = frame.data() + kFirstRecord + slot * kRecordSize;
    r[0] = static_cast<std::uint8_t>(number & 0xFF);
    r[1] = static_cast<std::uint8_t>(number >> 8);
    for (std::size_t i = 0; i < kRecordImageBytes; ++i)
        r[2 + i] = offset + i < image.size() ? image[offset + i] : 0xFF;
    const std::uint16_t crc = Crc16Modbus(std::span<const std::uint8_t>(r, 2 + kRecordImageBytes));
    r[18] = static_cast<std::uint8_t>(crc & 0xFF);
    r[19] = static_cast<std::uint8_t>(crc >> 8);
}

} // namespace

std::uint16_t Crc16Modbus(std::span<const std::uint8_t> data) {
    std::uint16_t crc = 0xFFFF;
    for (std::uint8_t b : data) {
        // Reflected form: each byte is folded into the low bits and shifted out to the right,
        // XOR-ing 0xA001 whenever a 1 bit leaves.
        crc ^= b;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001)
                            : static_cast<std::uint16_t>(crc >> 1);
    }
    return crc;
}

FirmwareFrame FirmwareStartFrame() {
    FirmwareFrame f = BlankFrame(0x02);
    f[4] = 0x01;
    return f;
}

FirmwareFrame FirmwareEndFrame() {
    FirmwareFrame f = BlankFrame(0x06);
    f[4] = 0x02;
    return f;
}

std::vector<FirmwareFrame> FirmwareDataFrames(std::span<const std::uint8_t> image) {
    std::vector<FirmwareFrame> frames;
    if (image.empty() || image.size() > kMaxFirmwareImage)
        return frames;
    // Rounded up: a 100-byte image needs 7 records and so 3 frames, the last holding one record
    // with a length byte of 20.
    const std::size_t records = (image.size() + kRecordImageBytes - 1) / kRecordImageBytes;
    frames.reserve((records + kRecordsPerFrame - 1) / kRecordsPerFrame);
    for (std::size_t first = 0; first < records; first += kRecordsPerFrame) {
        const std::size_t inFrame = std::min(kRecordsPerFrame, records - first);
        FirmwareFrame f = BlankFrame(static_cast<std::uint8_t>(kRecordSize * inFrame));
        for (std::size_t slot = 0; slot < inFrame; ++slot)
            PutRecord(f, slot, first + slot, image, (first + slot) * kRecordImageBytes);
        frames.push_back(f);
    }
    return frames;
}

int FirmwareProgress(std::size_t fullFrames, std::size_t imageLength) {
    // Only whole frames count. A 480-byte image has a total of 10, so 5 sent frames give
    // 5*90/10+10 = 55 and 10 frames give 100; an image under 48 bytes stays at 10.
    const std::size_t total = imageLength / kFullFrameImageBytes;
    if (total == 0)
        return 10;
    return static_cast<int>((fullFrames * 90) / total + 10);
}

bool SendFirmwareFrame(FirmwarePort& port, std::span<const std::uint8_t> frame) {
    if (port.Write(frame))
        return true;
    // After a failed first write the frame is written again, and it counts as sent only when the
    // interface then answers with a report within the timeout; a false Pause ends the attempt.
    if (!port.Pause(kRetryPause))
        return false;
    port.Write(frame);
    if (!port.Pause(kAnswerPause))
        return false;
    std::array<std::uint8_t, kFirmwareFrameSize> answer{};
    return port.Read(answer, kAnswerTimeoutMs) > 0;
}

FlashOutcome FlashImage(FirmwarePort& port, std::span<const std::uint8_t> image,
                        const std::function<void(int)>& progress) {
    FlashOutcome out;
    const std::vector<FirmwareFrame> frames = FirmwareDataFrames(image);
    out.framesTotal = frames.size();
    if (frames.empty())
        return out;
    const FirmwareFrame start = FirmwareStartFrame();
    if (!SendFirmwareFrame(port, start))
        return out;
    out.started = true;
    const std::size_t fullFrames = image.size() / kFullFrameImageBytes;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (!SendFirmwareFrame(port, frames[i]))
            break;
        ++out.framesSent;
        if (i < kPausedFrames && !port.Pause(kEarlyFramePause))
            break;
        // When the image is not a multiple of 48 bytes, its last, partial frame reports no
        // progress.
        if (i < fullFrames && progress)
            progress(FirmwareProgress(i + 1, image.size()));
    }
    const FirmwareFrame end = FirmwareEndFrame();
    out.ended = SendFirmwareFrame(port, end);
    return out;
}

} // namespace korvanel
