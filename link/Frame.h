// The request frame every command of the device link is built in, and the
// reply that comes back in the same buffer. Pure: no I/O, so the commands
// of the later layers can be checked byte by byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace korvanel {

// 65 bytes: a 33-byte frame, or a 65-byte one for the commands that the
// firmware expects in a long output report (the tail is zero).
inline constexpr std::size_t kReportBufferSize = 65;
inline constexpr std::size_t kShortReport = 33;
inline constexpr std::size_t kLongReport = 65;
using ReportBuffer = std::array<uint8_t, kReportBufferSize>;

// Request layout (indices into the buffer as written).
namespace frame {
inline constexpr std::size_t kReportId = 0;
inline constexpr std::size_t kCommand = 1;
inline constexpr std::size_t kStatus = 2;
inline constexpr std::size_t kPage = 3; // (page index << 4) | page count
inline constexpr std::size_t kPayloadLength = 4;
inline constexpr std::size_t kPayload = 5;
inline constexpr std::size_t kPayloadSize = 27;
inline constexpr std::size_t kChecksum = 32;
inline constexpr uint8_t kSinglePage = 0x01;
} // namespace frame

// Reply layout. The read drops the leading report id 0, so every field sits
// one byte lower than its request counterpart.
namespace reply {
inline constexpr std::size_t kCode = 0; // event code of unsolicited reports
inline constexpr std::size_t kStatus = 1;
inline constexpr std::size_t kPayload = 4; // corresponds to request byte 5
inline constexpr uint8_t kAccepted = 0x00;
// Event codes of the reports the mouse and the receiver send unasked.
inline constexpr uint8_t kConnectionReport = 0xC0;
inline constexpr uint8_t kDpiReport = 0xC2;
} // namespace reply

// Fields of the device-information block (the reply to kDeviceInfo).
namespace info {
inline constexpr std::size_t kIdentifier = 4; // four characters, 4 to 7
inline constexpr std::size_t kIdentifierLength = 4;
inline constexpr std::size_t kSensor = 10;
inline constexpr std::size_t kRateCapability = 11;
inline constexpr std::size_t kCharging = 12;
inline constexpr std::size_t kBatteryLevel = 13;
inline constexpr std::size_t kConnected = 14;
} // namespace info

enum class Command : uint8_t {
    SetReportRate = 0x02,
    SetDpiStages = 0x03,
    SetDpiColours = 0x04,
    SetLightMode = 0x05,
    SetAdvancedSensor = 0x06,
    SetSleepOptions = 0x07,
    MacroData = 0x08,
    KeyFunctions = 0x09,
    LightingReset = 0x0E,
    FactoryReset = 0x0F,
    DeviceInfo = 0x10,
    BeginRead = 0x11,
    ReadReportRate = 0x12,
    ReadDpiStages = 0x13,
    ReadDpiColours = 0x14,
    ReadLightMode = 0x15,
    ReadAdvancedSensor = 0x16,
    ReadSleepOptions = 0x17,
    ReadReceiverVersion = 0x20,
};

// Low 8 bits of the sum of the 27 payload bytes (5 to 31). The header bytes
// 0 to 4 are deliberately outside the sum.
uint8_t FrameChecksum(std::span<const uint8_t, kReportBufferSize> buffer);

// Stores the checksum in byte 32.
void SealFrame(std::span<uint8_t, kReportBufferSize> buffer);

// How many bytes the firmware expects for a command: 65 for the settings
// commands that carry a long report, 33 for everything else.
std::size_t WrittenLength(Command command);
std::size_t WrittenLength(uint8_t commandCode);

// A zero-filled buffer with the command code in byte 1. Writes get the
// single-page marker and their payload length; reads leave both zero.
ReportBuffer ReadRequest(Command command);
ReportBuffer WriteRequest(Command command, uint8_t payloadLength);

// Whether a read report is the accepted reply to a request with command code
// `command`: it names that command in byte 0 and carries status 0. A report
// of another code is not its reply, whatever its status byte says.
bool AnswersRequest(std::span<const uint8_t> report, uint8_t command);
// Whether a report is one the devices send unasked (connection, DPI).
bool IsUnsolicitedReport(std::span<const uint8_t> report);

// The identifier the information block carries in bytes 4 to 7: each byte
// one character, ending early at a zero byte.
std::string InfoIdentifier(std::span<const uint8_t, kReportBufferSize> info);

} // namespace korvanel
