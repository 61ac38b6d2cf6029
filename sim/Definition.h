// What a virtual mouse is: its USB identities, its HID interfaces, the facts
// its information block reports, and the settings its firmware holds after a
// factory reset. The presets mirror the models of the shipped catalogue.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvanel::sim {

// How a virtual device reaches the host: the mouse's own cable, or the
// 2.4 GHz receiver that relays to the mouse while the two are linked.
enum class Connection { Wired, Receiver };

std::string_view ConnectionName(Connection c); // "wired" / "receiver"
std::optional<Connection> ParseConnection(std::string_view text);

struct InterfaceDefinition {
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    int number = 0;
};

// The three interfaces every device of the family exposes.
inline constexpr uint16_t kMouseUsagePage = 0x0001;
inline constexpr uint16_t kCommandUsagePage = 0xFF01;
inline constexpr uint16_t kFirmwareUsagePage = 0xFFEF;

struct UsbIdentity {
    bool present = false;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t releaseNumber = 0;
};

// Everything the firmware stores and answers to the read commands. Register
// values of the DPI stages are kept as the mouse received them (X and Y are
// separate on the wire even though the host always sends them equal).
struct FirmwareState {
    static constexpr int kStages = 6;
    static constexpr int kLightColours = 7;
    static constexpr int kKeyTableSize = 65;

    uint8_t reportRate = 1;
    uint8_t dpiCount = 6;
    uint8_t dpiIndex = 0;
    std::array<uint16_t, kStages> dpiX{};
    std::array<uint16_t, kStages> dpiY{};
    std::array<uint32_t, kStages> dpiColour{}; // red in bits 0-7

    uint8_t lightMode = 4;
    uint8_t lightBrightness = 3;
    uint8_t lightSpeed = 2;
    std::array<uint32_t, kLightColours> lightColour{};

    uint8_t liftoffHeight = 1;
    uint8_t sensorOption1 = 0; // the host's sensor_flag bit 3
    uint8_t sensorOption2 = 0; // the host's sensor_flag bit 2

    uint8_t sleepLight = 1;
    uint8_t moveWakeup = 1;
    uint8_t moveCloseLight = 1;
    uint8_t buttonRespondTime = 8;

    std::array<uint8_t, kKeyTableSize> keyTable{};
    std::map<int, std::vector<uint8_t>> macros; // slot -> event records (4 bytes each)

    // The last firmware image the update interface accepted.
    std::vector<uint8_t> firmwareImage;

    bool operator==(const FirmwareState&) const = default;
};

struct DeviceDefinition {
    int deviceType = 0;
    std::string name;
    std::string identifier; // four characters of the information block
    UsbIdentity wired;
    UsbIdentity receiver;
    std::vector<InterfaceDefinition> interfaces;
    uint8_t sensorCode = 0;
    uint8_t rateCapability = 0;
    uint16_t firmwareVersion = 0; // answered to 0x20, "%X%02X" of its two bytes
    bool hasBattery = true;
    uint8_t batteryLevel = 0;
    bool charging = false;
    FirmwareState defaults;

    const UsbIdentity& Identity(Connection c) const { return c == Connection::Wired ? wired : receiver; }
};

// The key table a mouse ships with: five buttons and the DPI button.
std::array<uint8_t, FirmwareState::kKeyTableSize> DefaultKeyTable();

// Presets of catalogue device types 1, 2 and 3; nullopt for anything else.
std::optional<DeviceDefinition> Preset(int deviceType);
// The device types that have a preset, in catalogue order.
std::vector<int> PresetTypes();

} // namespace korvanel::sim
