// The firmware of a virtual mouse: the command interface (33/65-byte frames
// with a checksum, answered with a reply report) and the firmware-update
// interface (64-byte frames of CRC-protected records). Pure logic: no time,
// no threads, no transport; the bus decides when a reply is delivered.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/Definition.h"

namespace korvanel::sim {

// An input report as the host reads it: no report id, 64 bytes.
inline constexpr size_t kReportSize = 64;
using Report = std::vector<uint8_t>;

// Reply status byte values. The host accepts only kStatusOk.
inline constexpr uint8_t kStatusOk = 0x00;
inline constexpr uint8_t kStatusBusy = 0x01;
inline constexpr uint8_t kStatusBadChecksum = 0x02;
inline constexpr uint8_t kStatusRejected = 0x03; // unknown command or malformed payload

// Unsolicited report codes (byte 0).
inline constexpr uint8_t kConnectionReport = 0xC0;
inline constexpr uint8_t kDpiReport = 0xC2;

// Low 8 bits of the sum of request bytes 5 to 31 (the report id at byte 0).
uint8_t FrameChecksum(std::span<const uint8_t> request);

// CRC-16/MODBUS: reflected polynomial 0xA001, initial 0xFFFF, no final XOR.
uint16_t Crc16Modbus(std::span<const uint8_t> data);

// The version a test image carries: images that begin with "KVFW" hold it in
// their next two bytes, high byte first. A mouse that was flashed with such
// an image reports that version (command 0x20 and its device information).
std::optional<uint16_t> ImageFirmwareVersion(std::span<const uint8_t> image);

// Battery and link facts the information block carries; they belong to the
// hardware, not to the stored settings.
struct LinkFacts {
    bool connected = true;
    uint8_t batteryLevel = 0;
    bool charging = false;
};

class MouseFirmware {
public:
    explicit MouseFirmware(const DeviceDefinition& definition);

    // Handles one request as written by the host (report id at byte 0; a
    // 33-byte write is taken as zero-padded). Returns the reply report, or
    // nullopt when the request does not reach the command handling (too short).
    std::optional<Report> Handle(std::span<const uint8_t> request, const LinkFacts& facts);

    const FirmwareState& State() const { return state_; }
    // The firmware version it answers: the flashed test image's, else the
    // model's own.
    uint16_t ReportedVersion() const;
    void SetState(const FirmwareState& state) { state_ = state; }
    const DeviceDefinition& Definition() const { return definition_; }

    // The DPI button: steps the active stage and returns the 0xC2 report.
    Report StepDpiStage();

    // True when a command changed the stored settings since the last call.
    bool TakeChanged();

private:
    Report Reply(uint8_t command, uint8_t status, std::span<const uint8_t> payload = {}) const;
    std::optional<Report> HandleMacroPage(std::span<const uint8_t> req);
    void Changed() { changed_ = true; }

    DeviceDefinition definition_;
    FirmwareState state_;
    std::vector<uint8_t> macroAssembly_;
    int macroNextPage_ = 0;
    bool changed_ = false;
};

// The firmware-update interface: a start frame opens a transfer, data frames
// carry up to three 20-byte records (number, 16 image bytes, CRC), an end frame
// closes it. A record with a bad CRC or out of order spoils the transfer: the
// end frame then keeps the image the mouse had.
class FirmwareUpdater {
public:
    enum class Status { Idle, Receiving, Accepted, Rejected };

    // Handles one 64-byte frame (byte 0 is the report id 0x05). Returns true
    // when the frame completed a transfer with a good image, which the caller
    // stores in the firmware state.
    bool HandleFrame(std::span<const uint8_t> frame);

    Status GetStatus() const { return status_; }
    const std::vector<uint8_t>& Image() const { return image_; }
    // Position (expected record number) of the record that spoiled the
    // transfer, -1 when none.
    int RejectedRecord() const { return rejectedRecord_; }

private:
    void Reject(int record);

    Status status_ = Status::Idle;
    std::vector<uint8_t> image_;
    int nextRecord_ = 0;
    int rejectedRecord_ = -1;
};

std::string_view UpdateStatusName(FirmwareUpdater::Status s);

// The stored settings as "key=value" lines in a fixed order. The image is
// summarised by firmware_image_length and firmware_image_crc; withImage adds
// it whole as firmware_image=<hex>, which makes the text the persisted form:
// ParseState(FormatState(s, true)) restores s.
std::string FormatState(const FirmwareState& state, bool withImage = false);
// Applies the lines it understands to `state` (unknown keys and the image
// summary are skipped); false on a malformed line, whose earlier lines stay
// applied.
bool ParseState(std::string_view text, FirmwareState& state);

} // namespace korvanel::sim
