/*
 * Implements the mouse's command interface, its firmware-update receiver and the text form of the
 * stored settings. MouseFirmware::Handle copies a request into a fixed 65-byte frame and checks
 * its checksum. It then either writes settings into the FirmwareState and marks it changed, or
 * builds a read reply from it, and every answer goes through Reply. Macro data arrives as pages
 * assembled across calls, so the pages must come in order from page 0. FirmwareUpdater keeps its
 * transfer state between frames, and FormatState and ParseState turn a FirmwareState into
 * key=value lines and back.
 */
#include "sim/Firmware.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <utility>

namespace korvanel::sim {

namespace {

// Request layout (byte 0 is the report id).
constexpr size_t kRequestSize = 65;
// Offsets into the request, counted with the report id at byte 0; the payload is bytes 5 to 31 and
// the checksum sits right after it.
constexpr size_t kCommandByte = 1;
constexpr size_t kPageByte = 3;
constexpr size_t kLengthByte = 4;
constexpr size_t kPayload = 5;
constexpr size_t kPayloadSize = 27;
constexpr size_t kChecksumByte = 32;

// Reply layout (no report id): the fields sit one byte lower than in the request.
constexpr size_t kReplyPayload = 4;
// The reply checksum covers reply bytes 4 to 30, the 27 payload bytes.
constexpr size_t kReplyChecksum = 31;

// Information block, as offsets into the reply payload (reply byte 4 on):
// identifier in reply bytes 4-7, sensor code in 10, and so on.
constexpr size_t kInfoIdentifier = 0;
constexpr size_t kInfoIdentifierSize = 4;
constexpr size_t kInfoVersion = 4; // two bytes, high first; the host reads it with 0x20
constexpr size_t kInfoSensor = 6;
constexpr size_t kInfoRates = 7;
constexpr size_t kInfoCharging = 8;
constexpr size_t kInfoBattery = 9;
constexpr size_t kInfoConnected = 10;
constexpr size_t kInfoSize = 11;

// 65 / 3 gives 21 slots, numbered 0 to 20; macro blocks and persisted macro_ keys outside that
// range are rejected.
constexpr size_t kMacroSlots = FirmwareState::kKeyTableSize / 3;

enum Command : uint8_t {
    kSetReportRate = 0x02,
    kSetDpiStages = 0x03,
    kSetDpiColours = 0x04,
    kSetLightMode = 0x05,
    kSetSensor = 0x06,
    kSetSleep = 0x07,
    kMacroData = 0x08,
    kKeyTable = 0x09,
    kLightingReset = 0x0E,
    kFactoryReset = 0x0F,
    kDeviceInfo = 0x10,
    kReadPrologue = 0x11,
    kReadReportRate = 0x12,
    kReadDpiStages = 0x13,
    kReadDpiColours = 0x14,
    kReadLightMode = 0x15,
    kReadSensor = 0x16,
    kReadSleep = 0x17,
    kReadVersion = 0x20,
};

// Colours travel as three bytes, low byte first, so 0x123456 is written as 56 34 12.
void PutColour(uint8_t* at, uint32_t colour) {
    at[0] = colour & 0xFF;
    at[1] = (colour >> 8) & 0xFF;
    at[2] = (colour >> 16) & 0xFF;
}

uint32_t GetColour(const uint8_t* at) {
    // Inverse of PutColour; the top byte of the result is always zero.
    return at[0] | (at[1] << 8) | (at[2] << 16);
}

} // namespace

uint8_t FrameChecksum(std::span<const uint8_t> request) {
    unsigned sum = 0;
    // Only payload bytes count, so header bytes never affect the checksum; a span shorter than 32
    // bytes just sums what it has.
    for (size_t i = kPayload; i < kChecksumByte && i < request.size(); ++i) {
        sum += request[i];
    }
    // Keeps the low 8 bits: payload bytes summing to 0x1A3 give 0xA3.
    return static_cast<uint8_t>(sum);
}

uint16_t Crc16Modbus(std::span<const uint8_t> data) {
    uint16_t crc = 0xFFFF;
    for (uint8_t byte : data) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            // Shifts right and, when the bit shifted out was 1, XORs in the reflected polynomial,
            // eight rounds per byte.
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
        }
    }
    return crc;
}

MouseFirmware::MouseFirmware(const DeviceDefinition& definition)
    : definition_(definition), state_(definition.defaults) {}

bool MouseFirmware::TakeChanged() {
    // Reads and clears the flag in one step, so two calls after one change give true, then false.
    return std::exchange(changed_, false);
}

Report MouseFirmware::Reply(uint8_t command, uint8_t status, std::span<const uint8_t> payload) const {
    Report r(kReportSize, 0);
    r[0] = command;
    r[1] = status;
    // Byte 2 flags whether a payload follows, and byte 3 holds its length as passed, even when a
    // longer payload is cut to the 27 bytes that fit.
    r[2] = payload.empty() ? 0x00 : 0x01;
    r[3] = static_cast<uint8_t>(payload.size());
    std::copy_n(payload.begin(), std::min(payload.size(), kReplyChecksum - kReplyPayload),
                r.begin() + kReplyPayload);
    unsigned sum = 0;
    for (size_t i = kReplyPayload; i < kReplyChecksum; ++i) {
        sum += r[i];
    }
    r[kReplyChecksum] = static_cast<uint8_t>(sum);
    return r;
}

Report MouseFirmware::StepDpiStage() {
    if (state_.dpiCount > 0) {
        // Wraps from the last stage to the first, so index 5 of 6 becomes 0. A count of 0 leaves
        // the index alone and marks nothing changed.
        state_.dpiIndex = static_cast<uint8_t>((state_.dpiIndex + 1) % state_.dpiCount);
        Changed();
    }
    Report r(kReportSize, 0);
    r[0] = kDpiReport;
    // Same packing as the 0x13 reply: stage 2 of 6 gives 0x26.
    r[1] = static_cast<uint8_t>((state_.dpiIndex << 4) | (state_.dpiCount & 0x0F));
    return r;
}

std::optional<Report> MouseFirmware::HandleMacroPage(std::span<const uint8_t> req) {
    // The high nibble is this page's number and the low nibble the page count, so 0x13 is page 1
    // of 3.
    const int page = req[kPageByte] >> 4;
    const int pages = req[kPageByte] & 0x0F;
    const size_t length = req[kLengthByte];
    // A malformed header also drops any macro being assembled, so the host has to start again from
    // page 0.
    if (pages == 0 || page >= pages || length > kPayloadSize) {
        macroAssembly_.clear();
        macroNextPage_ = 0;
        return Reply(kMacroData, kStatusRejected);
    }
    // Page 0 always starts a new macro, discarding an unfinished one.
    if (page == 0) {
        macroAssembly_.clear();
        macroNextPage_ = 0;
    }
    // A page out of order means the host lost one: the partial macro is useless.
    if (page != macroNextPage_) {
        macroAssembly_.clear();
        macroNextPage_ = 0;
        return Reply(kMacroData, kStatusRejected);
    }
    // Only the declared length is taken from each page, at most the 27 payload bytes.
    macroAssembly_.insert(macroAssembly_.end(), req.begin() + kPayload, req.begin() + kPayload + length);
    ++macroNextPage_;
    if (page + 1 < pages) {
        return Reply(kMacroData, kStatusOk);
    }
    // The assembled block is the slot number followed by the event records. The assembly state is
    // cleared before the slot is checked, so a rejected block is gone.
    std::vector<uint8_t> block = std::move(macroAssembly_);
    macroAssembly_.clear();
    macroNextPage_ = 0;
    if (block.empty() || block[0] >= kMacroSlots) {
        return Reply(kMacroData, kStatusRejected);
    }
    // Replaces any macro already in that slot; a block holding only the slot byte stores an empty
    // event list.
    state_.macros[block[0]] = std::vector<uint8_t>(block.begin() + 1, block.end());
    Changed();
    return Reply(kMacroData, kStatusOk);
}

std::optional<Report> MouseFirmware::Handle(std::span<const uint8_t> request, const LinkFacts& facts) {
    if (request.size() < 2) {
        // Fewer than two bytes carry no command byte, so no reply is produced at all.
        return std::nullopt;
    }
    std::array<uint8_t, kRequestSize> req{};
    // Shorter writes, such as the 33-byte form, are zero-padded to 65 bytes and longer ones
    // truncated; everything below reads this copy.
    std::copy_n(request.begin(), std::min(request.size(), req.size()), req.begin());
    const uint8_t command = req[kCommandByte];
    if (FrameChecksum(req) != req[kChecksumByte]) {
        // A checksum mismatch is answered before the command is looked at and changes nothing.
        return Reply(command, kStatusBadChecksum);
    }
    const uint8_t* p = req.data() + kPayload;
    FirmwareState& s = state_;
    std::array<uint8_t, kPayloadSize> out{};

    switch (command) {
    case kSetReportRate:
        s.reportRate = p[0];
        break;
    case kSetDpiStages:
        // p[0] packs the active stage in the high nibble and the stage count in the low one, so
        // 0x16 makes stage 1 of 6 active.
        s.dpiIndex = p[0] >> 4;
        s.dpiCount = p[0] & 0x0F;
        for (int n = 0; n < FirmwareState::kStages; ++n) {
            // Each stage takes four bytes, X then Y, each low byte first, so the six stages fill
            // p[1] to p[24]. A register of 220 arrives as DC 00.
            s.dpiX[n] = static_cast<uint16_t>(p[1 + 4 * n] | (p[2 + 4 * n] << 8));
            s.dpiY[n] = static_cast<uint16_t>(p[3 + 4 * n] | (p[4 + 4 * n] << 8));
        }
        break;
    case kSetDpiColours:
        for (int n = 0; n < FirmwareState::kStages; ++n) {
            s.dpiColour[n] = GetColour(p + 3 * n);
        }
        break;
    case kSetLightMode:
        s.lightMode = p[0];
        // Brightness and speed share p[1], with brightness in the high nibble, so 0x32 means
        // brightness 3 and speed 2.
        s.lightBrightness = p[1] >> 4;
        s.lightSpeed = p[1] & 0x0F;
        if (p[0] == 2) {
            // A colour list: count, then the colours.
            const int count = std::min<int>(p[2], FirmwareState::kLightColours);
            for (int k = 0; k < count; ++k) {
                s.lightColour[k] = GetColour(p + 3 + 3 * k);
            }
        } else if (p[0] == 3) {
            // One colour, without a count.
            s.lightColour[0] = GetColour(p + 2);
        }
        // Modes other than 2 and 3 change only mode, brightness and speed.
        break;
    case kSetSensor:
        s.liftoffHeight = p[0];
        s.sensorOption1 = p[1];
        s.sensorOption2 = p[2];
        break;
    case kSetSleep:
        s.sleepLight = p[0];
        s.moveWakeup = p[1];
        s.moveCloseLight = p[2];
        s.buttonRespondTime = p[3];
        break;
    case kMacroData:
        // Macro pages set their own status and changed flag, so they skip the common ending below.
        return HandleMacroPage(req);
    case kKeyTable: {
        // The host's length byte has never matched what it carries, so the
        // firmware takes the whole payload; later pages fill the later slots.
        const size_t offset = static_cast<size_t>(req[kPageByte] >> 4) * kPayloadSize;
        if (offset >= s.keyTable.size()) {
            return Reply(command, kStatusRejected);
        }
        std::copy_n(p, std::min(kPayloadSize, s.keyTable.size() - offset), s.keyTable.begin() + offset);
        break;
    }
    case kLightingReset:
        // Only this exact first payload byte triggers the reset; any other value is rejected and
        // changes nothing.
        if (p[0] != 0x42) {
            return Reply(command, kStatusRejected);
        }
        // Restores only the four lighting settings from the model's defaults, leaving DPI, sensor,
        // sleep, key table and macros as they are.
        s.lightMode = definition_.defaults.lightMode;
        s.lightBrightness = definition_.defaults.lightBrightness;
        s.lightSpeed = definition_.defaults.lightSpeed;
        s.lightColour = definition_.defaults.lightColour;
        break;
    case kFactoryReset: {
        if (p[0] != 0xFF) {
            return Reply(command, kStatusRejected);
        }
        // The firmware image is not a setting: a reset keeps it.
        std::vector<uint8_t> image = std::move(s.firmwareImage);
        // Every setting, macros included, returns to the model's factory state, and then the image
        // is moved back.
        s = definition_.defaults;
        s.firmwareImage = std::move(image);
        break;
    }
    case kDeviceInfo:
        // An identifier shorter than four characters leaves the remaining bytes zero; a longer one
        // is cut at four.
        for (size_t i = 0; i < kInfoIdentifierSize && i < definition_.identifier.size(); ++i) {
            out[kInfoIdentifier + i] = static_cast<uint8_t>(definition_.identifier[i]);
        }
        // Goes through ReportedVersion, so a flashed test image changes what the information block
        // reports.
        out[kInfoVersion] = ReportedVersion() >> 8;
        out[kInfoVersion + 1] = ReportedVersion() & 0xFF;
        out[kInfoSensor] = definition_.sensorCode;
        out[kInfoRates] = definition_.rateCapability;
        // Charging, battery and link status come from the caller's LinkFacts rather than the
        // stored state, so they can change without any command.
        out[kInfoCharging] = facts.charging ? 1 : 0;
        out[kInfoBattery] = facts.batteryLevel;
        out[kInfoConnected] = facts.connected ? 1 : 0;
        return Reply(command, kStatusOk, std::span(out).first(kInfoSize));
    case kReadPrologue:
        // Acknowledges with an empty payload and, like every read, leaves the changed flag alone.
        return Reply(command, kStatusOk);
    case kReadReportRate:
        out[0] = s.reportRate;
        return Reply(command, kStatusOk, std::span(out).first(1));
    case kReadDpiStages:
        out[0] = static_cast<uint8_t>((s.dpiIndex << 4) | (s.dpiCount & 0x0F));
        for (int n = 0; n < FirmwareState::kStages; ++n) {
            out[1 + 4 * n] = s.dpiX[n] & 0xFF;
            out[2 + 4 * n] = s.dpiX[n] >> 8;
            out[3 + 4 * n] = s.dpiY[n] & 0xFF;
            out[4 + 4 * n] = s.dpiY[n] >> 8;
        }
        // One packed index/count byte plus 24 register bytes, mirroring the 0x03 layout.
        return Reply(command, kStatusOk, std::span(out).first(25));
    case kReadDpiColours:
        for (int n = 0; n < FirmwareState::kStages; ++n) {
            PutColour(out.data() + 3 * n, s.dpiColour[n]);
        }
        return Reply(command, kStatusOk, std::span(out).first(18));
    case kReadLightMode:
        out[0] = s.lightMode;
        out[1] = static_cast<uint8_t>((s.lightBrightness << 4) | (s.lightSpeed & 0x0F));
        // The count byte is always seven, so every stored colour is returned whatever the mode.
        out[2] = FirmwareState::kLightColours;
        for (int k = 0; k < FirmwareState::kLightColours; ++k) {
            PutColour(out.data() + 3 + 3 * k, s.lightColour[k]);
        }
        return Reply(command, kStatusOk, std::span(out).first(24));
    case kReadSensor:
        out[0] = s.liftoffHeight;
        out[1] = s.sensorOption1;
        out[2] = s.sensorOption2;
        return Reply(command, kStatusOk, std::span(out).first(3));
    case kReadSleep:
        out[0] = s.sleepLight;
        out[1] = s.moveWakeup;
        out[2] = s.moveCloseLight;
        out[3] = s.buttonRespondTime;
        return Reply(command, kStatusOk, std::span(out).first(4));
    case kReadVersion:
        out[0] = ReportedVersion() >> 8;
        out[1] = ReportedVersion() & 0xFF;
        return Reply(command, kStatusOk, std::span(out).first(2));
    default:
        // An unknown command is rejected without marking the state changed.
        return Reply(command, kStatusRejected);
    }
    // Every settings command that got here changed the stored state.
    Changed();
    return Reply(command, kStatusOk);
}

// ---------------------------------------------------------------------------

namespace {

// Each update frame is 64 bytes: a four-byte header, then up to three 20-byte records filling
// bytes 4 to 63.
constexpr size_t kFrameSize = 64;
constexpr size_t kRecordSize = 20;
// A record is a two-byte number (low byte first), 16 image bytes, then a two-byte CRC (low byte
// first) over the first 18 bytes.
constexpr size_t kRecordData = 16;

} // namespace

void FirmwareUpdater::Reject(int record) {
    status_ = Status::Rejected;
    rejectedRecord_ = record;
    // Discards the partial image. Because the status is no longer Receiving, later data and end
    // frames are ignored until a new start frame.
    image_.clear();
}

bool FirmwareUpdater::HandleFrame(std::span<const uint8_t> f) {
    // Frames shorter than 64 bytes, or with an unexpected report id or header byte, are ignored
    // without touching the transfer state.
    if (f.size() < kFrameSize || f[0] != 0x05 || f[1] != 0x02 || f[3] != 0x00) {
        return false;
    }
    const uint8_t kind = f[2];
    // A start frame always resets the transfer, even in the middle of another one or after a
    // rejection.
    if (kind == 0x02 && f[4] == 0x01) {
        status_ = Status::Receiving;
        image_.clear();
        nextRecord_ = 0;
        rejectedRecord_ = -1;
        return false;
    }
    if (kind == 0x06 && f[4] == 0x02) {
        if (status_ != Status::Receiving) {
            return false;
        }
        // An end frame after no records gives Rejected; only a non-empty image counts as a
        // completed transfer.
        status_ = image_.empty() ? Status::Rejected : Status::Accepted;
        return status_ == Status::Accepted;
    }
    // Byte 2 of a data frame is its record bytes, which fixes the record count: 20, 40 or 60 give
    // 1, 2 or 3.
    if (kind != 20 && kind != 40 && kind != 60) {
        return false;
    }
    // Data outside a transfer, or after a bad record, is not looked at.
    if (status_ != Status::Receiving) {
        return false;
    }
    for (size_t r = 0; r < kind / kRecordSize; ++r) {
        std::span<const uint8_t> rec = f.subspan(4 + r * kRecordSize, kRecordSize);
        const int number = rec[0] | (rec[1] << 8);
        const uint16_t crc = static_cast<uint16_t>(rec[18] | (rec[19] << 8));
        // Records must be numbered consecutively from 0 across frames, and one wrong number or CRC
        // ends the transfer.
        if (Crc16Modbus(rec.first(18)) != crc || number != nextRecord_) {
            Reject(nextRecord_); // the received number is as suspect as the rest
            return false;
        }
        // Only the 16 data bytes are kept; the number and CRC are dropped.
        image_.insert(image_.end(), rec.begin() + 2, rec.begin() + 2 + kRecordData);
        ++nextRecord_;
    }
    // Data frames never complete a transfer; only the end frame can return true.
    return false;
}

std::string_view UpdateStatusName(FirmwareUpdater::Status s) {
    switch (s) {
    case FirmwareUpdater::Status::Receiving:
        return "receiving";
    case FirmwareUpdater::Status::Accepted:
        return "accepted";
    case FirmwareUpdater::Status::Rejected:
        return "rejected";
    default:
        // Idle, and any value outside the enumerators, prints as "none".
        return "none";
    }
}

// ---------------------------------------------------------------------------

namespace {

struct ByteField {
    const char* key;
    uint8_t FirmwareState::*field;
};

// Drives both FormatState and ParseState for the single-byte settings, so adding an entry adds its
// key to both; the table order is the output order.
constexpr ByteField kByteFields[] = {
    {"report_rate", &FirmwareState::reportRate},
    {"dpi_count", &FirmwareState::dpiCount},
    {"dpi_index", &FirmwareState::dpiIndex},
    {"light_mode", &FirmwareState::lightMode},
    {"light_brightness", &FirmwareState::lightBrightness},
    {"light_speed", &FirmwareState::lightSpeed},
    {"liftoff_height", &FirmwareState::liftoffHeight},
    {"sensor_option1", &FirmwareState::sensorOption1},
    {"sensor_option2", &FirmwareState::sensorOption2},
    {"sleep_light", &FirmwareState::sleepLight},
    {"move_wakeup", &FirmwareState::moveWakeup},
    {"move_closelight", &FirmwareState::moveCloseLight},
    {"button_respondtime", &FirmwareState::buttonRespondTime},
};

std::string ToHex(std::span<const uint8_t> bytes) {
    // Lowercase, two digits per byte with the high nibble first, which FromHex reads back.
    static const char digits[] = "0123456789abcdef";
    std::string s;
    s.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

bool FromHex(std::string_view text, std::vector<uint8_t>& out) {
    // An odd length can't form whole bytes; an empty text gives an empty vector and true.
    if (text.size() % 2 != 0) {
        return false;
    }
    out.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        uint8_t b = 0;
        // Each pair is parsed on its own and must be exactly two hex digits; out is left partly
        // filled on failure.
        auto [end, ec] = std::from_chars(text.data() + i, text.data() + i + 2, b, 16);
        if (ec != std::errc() || end != text.data() + i + 2) {
            return false;
        }
        out.push_back(b);
    }
    return true;
}

template <typename T>
bool ParseNumber(std::string_view text, T& value) {
    unsigned long long v = 0;
    // Decimal only, and the whole text must be consumed, so "12 " and an empty string fail. So
    // does any value above T's maximum, such as 256 for a uint8_t, and value is then not written.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v > std::numeric_limits<T>::max()) {
        return false;
    }
    value = static_cast<T>(v);
    return true;
}

// "dpi_stage3_x" -> 3 when the key is prefix + digit + suffix within limit.
bool IndexedKey(std::string_view key, std::string_view prefix, std::string_view suffix, int limit,
                int& index) {
    if (key.size() != prefix.size() + 1 + suffix.size() || !key.starts_with(prefix) ||
        !key.ends_with(suffix)) {
        return false;
    }
    const char c = key[prefix.size()];
    // Only a single digit below limit passes, so "dpi_stage6_x" and two-digit indices fail;
    // characters above '9' fail the same test.
    if (c < '0' || c - '0' >= limit) {
        return false;
    }
    index = c - '0';
    return true;
}

} // namespace

std::optional<uint16_t> ImageFirmwareVersion(std::span<const uint8_t> image) {
    static constexpr uint8_t kMagic[] = {'K', 'V', 'F', 'W'};
    // Needs the four magic bytes plus two version bytes; shorter or unmarked images have no
    // version.
    if (image.size() < 6 || !std::equal(std::begin(kMagic), std::end(kMagic), image.begin()))
        return std::nullopt;
    // Bytes 01 23 after the magic give 0x0123.
    return static_cast<uint16_t>((image[4] << 8) | image[5]);
}

uint16_t MouseFirmware::ReportedVersion() const {
    // Falls back to the model's firmwareVersion when the stored image carries no version.
    return ImageFirmwareVersion(state_.firmwareImage).value_or(definition_.firmwareVersion);
}

std::string FormatState(const FirmwareState& s, bool withImage) {
    std::string out;
    auto line = [&out](const std::string& key, const std::string& value) { out += key + "=" + value + "\n"; };
    for (const ByteField& f : kByteFields) {
        // The uint8_t promotes to int, so the value prints as a number, not a character.
        line(f.key, std::to_string(s.*f.field));
    }
    for (int n = 0; n < FirmwareState::kStages; ++n) {
        line("dpi_stage" + std::to_string(n) + "_x", std::to_string(s.dpiX[n]));
        line("dpi_stage" + std::to_string(n) + "_y", std::to_string(s.dpiY[n]));
    }
    for (int n = 0; n < FirmwareState::kStages; ++n) {
        line("dpi_colour" + std::to_string(n), std::to_string(s.dpiColour[n]));
    }
    for (int k = 0; k < FirmwareState::kLightColours; ++k) {
        // Light colour keys are numbered from 1, while DPI stage and colour keys start at 0.
        line("light_colour" + std::to_string(k + 1), std::to_string(s.lightColour[k]));
    }
    line("key_table", ToHex(s.keyTable));
    // std::map iteration writes the macros in ascending slot order, one line per stored slot.
    for (const auto& [slot, events] : s.macros) {
        line("macro_" + std::to_string(slot), ToHex(events));
    }
    line("firmware_image_length", std::to_string(s.firmwareImage.size()));
    if (const auto version = ImageFirmwareVersion(s.firmwareImage)) {
        char text[8];
        // Version 0x0123 prints as "123": the high byte gets no padding, the low byte always two
        // digits.
        std::snprintf(text, sizeof text, "%X%02X", *version >> 8, *version & 0xFF);
        line("firmware_version", text);
    }
    char crc[8];
    // An empty image is reported as 0000 instead of a computed CRC.
    std::snprintf(crc, sizeof crc, "%04x", s.firmwareImage.empty() ? 0u : Crc16Modbus(s.firmwareImage));
    line("firmware_image_crc", crc);
    if (withImage && !s.firmwareImage.empty()) {
        line("firmware_image", ToHex(s.firmwareImage));
    }
    return out;
}

bool ParseState(std::string_view text, FirmwareState& s) {
    while (!text.empty()) {
        const size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        // The last line may lack a newline, and a trailing carriage return is dropped below, so
        // CRLF text parses too.
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            // A line with no '=' is malformed; one with an empty key is simply unknown and
            // skipped.
            return false;
        }
        const std::string_view key = line.substr(0, eq);
        const std::string_view value = line.substr(eq + 1);
        bool ok = true;
        int n = 0;
        const ByteField* byteField = nullptr;
        // Linear scan of the byte-field table; no match leaves byteField null, and the indexed and
        // named keys are tried next.
        for (const ByteField& f : kByteFields) {
            if (key == f.key) {
                byteField = &f;
            }
        }
        std::vector<uint8_t> bytes;
        if (byteField) {
            ok = ParseNumber(value, s.*byteField->field);
        } else if (IndexedKey(key, "dpi_stage", "_x", FirmwareState::kStages, n)) {
            ok = ParseNumber(value, s.dpiX[n]);
        } else if (IndexedKey(key, "dpi_stage", "_y", FirmwareState::kStages, n)) {
            ok = ParseNumber(value, s.dpiY[n]);
        } else if (IndexedKey(key, "dpi_colour", "", FirmwareState::kStages, n)) {
            ok = ParseNumber(value, s.dpiColour[n]) && s.dpiColour[n] <= 0xFFFFFF;
        } else if (IndexedKey(key, "light_colour", "", FirmwareState::kLightColours + 1, n) && n > 0) {
            ok = ParseNumber(value, s.lightColour[n - 1]) && s.lightColour[n - 1] <= 0xFFFFFF;
        } else if (key == "key_table") {
            ok = FromHex(value, bytes) && bytes.size() == s.keyTable.size();
            if (ok) {
                std::copy(bytes.begin(), bytes.end(), s.keyTable.begin());
            }
        } else if (key.starts_with("macro_")) {
            unsigned slot = 0;
            // The six characters of "macro_" are skipped, and the rest must be a decimal slot
            // below 21. An empty value stores an empty event list.
            ok = ParseNumber(key.substr(6), slot) && slot < kMacroSlots && FromHex(value, bytes);
            if (ok) {
                s.macros[static_cast<int>(slot)] = bytes;
            }
        } else if (key == "firmware_image") {
            ok = FromHex(value, bytes);
            if (ok) {
                s.firmwareImage = bytes;
            }
        }
        // Unknown keys, such as the image summary lines FormatState writes, reach here with ok
        // still true and are ignored.
        if (!ok) {
            return false;
        }
    }
    return true;
}

} // namespace korvanel::sim
