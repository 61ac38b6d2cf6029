/*
 * Builds the simulator's device definitions by combining a table of per-model facts with the
 * settings and interfaces the whole family shares. Preset looks a model up by device type.
 * BaseDefaults fills in its factory settings around the model's DPI registers, and DefaultKeyTable
 * supplies the button layout those settings start with. Connection names convert both ways for the
 * text commands.
 */
#include "sim/Definition.h"

namespace korvanel::sim {

// Anything other than Wired is named "receiver".
std::string_view ConnectionName(Connection c) {
    return c == Connection::Wired ? "wired" : "receiver";
}

// Matches exactly and case-sensitively; any other text, including an empty one, gives nullopt.
std::optional<Connection> ParseConnection(std::string_view text) {
    if (text == "wired") {
        return Connection::Wired;
    }
    if (text == "receiver") {
        return Connection::Receiver;
    }
    return std::nullopt;
}

std::array<uint8_t, FirmwareState::kKeyTableSize> DefaultKeyTable() {
    // Value-initialised, so the 47 bytes after the six three-byte entries stay zero.
    std::array<uint8_t, FirmwareState::kKeyTableSize> table{};
    // Left, right, middle, back, forward, then the DPI button.
    const uint8_t entries[6][3] = {{0x10, 0x01, 0x00}, {0x10, 0x02, 0x00}, {0x10, 0x04, 0x00},
                                   {0x10, 0x08, 0x00}, {0x10, 0x10, 0x00}, {0x40, 0x01, 0x00}};
    for (int slot = 0; slot < 6; ++slot) {
        for (int i = 0; i < 3; ++i) {
            // Slot n occupies bytes 3n to 3n+2, so the DPI button, slot 5, lands in bytes 15 to
            // 17.
            table[slot * 3 + i] = entries[slot][i];
        }
    }
    return table;
}

namespace {

constexpr uint16_t kVendor = 0x1209;

std::vector<InterfaceDefinition> FamilyInterfaces() {
    // Each entry is usage page, usage and interface number, numbered 0 to 2 in that order.
    return {{kMouseUsagePage, 0x0002, 0}, {kCommandUsagePage, 0x0010, 1}, {kFirmwareUsagePage, 0x0000, 2}};
}

// Settings common to the family; the DPI registers depend on the sensor.
FirmwareState BaseDefaults(std::array<uint16_t, FirmwareState::kStages> registers) {
    FirmwareState s;
    s.reportRate = 1; // 1000 Hz
    s.dpiCount = 6;
    // Index 1 is the second stage, so a fresh mouse starts on the second register of the model's
    // list.
    s.dpiIndex = 1;
    s.dpiX = registers;
    s.dpiY = registers;
    s.dpiColour = {255, 16711680, 65280, 65535, 16711935, 16776960};
    s.lightMode = 4;
    s.lightBrightness = 3;
    s.lightSpeed = 2;
    s.lightColour = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    s.liftoffHeight = 1;
    s.sensorOption1 = 0;
    s.sensorOption2 = 1;
    s.sleepLight = 1;
    s.moveWakeup = 1;
    s.moveCloseLight = 1;
    s.buttonRespondTime = 8;
    s.keyTable = DefaultKeyTable();
    return s;
}

// Filled positionally by the aggregate initialisers of kPresets, so the field order must match
// every entry.
struct PresetFacts {
    int type;
    const char* name;
    const char* identifier;
    UsbIdentity wired;
    UsbIdentity receiver;
    uint8_t sensorCode;
    uint8_t rateCapability;
    uint16_t firmwareVersion;
    bool hasBattery;
    uint8_t batteryLevel;
    std::array<uint16_t, FirmwareState::kStages> dpiRegisters;
};

// The catalogue's models. Rate capability 0x40 offers seven rates, 0x20 six,
// anything else four; the DPI registers are in each sensor's encoding.
const PresetFacts kPresets[] = {
    // 800, 1600, 2400, 3200, 6400, 12000 DPI on sensor 0x11
    {1,
     "Korvanel K7 Wireless",
     "K7W1",
     {true, kVendor, 0x0001, 0x0102},
     {true, kVendor, 0x0002, 0x0105},
     0x11,
     0x40,
     0x0123,
     true,
     80,
     {16, 32, 48, 64, 128, 220}},
    // 800, 1600, 2400, 3200, 6400, 16000 DPI on sensor 0x19
    {2,
     "Korvanel K5 Wireless",
     "K5W1",
     {true, kVendor, 0x0003, 0x0101},
     {true, kVendor, 0x0002, 0x0105},
     0x19,
     0x20,
     0x0105,
     true,
     60,
     {8, 16, 24, 32, 64, 160}},
    // 800, 1600, 2400, 3200, 5000, 6400 DPI on sensor 0x26
    {3,
     "Korvanel K3 Cable",
     "K3C1",
     {true, kVendor, 0x0004, 0x0100},
     {},
     0x26,
     0x00,
     0x0100,
     false,
     0,
     {7, 15, 23, 31, 49, 52}},
};

} // namespace

// Linear search of kPresets; the first entry with a matching type is copied into a fresh
// definition, and charging keeps its default of false.
std::optional<DeviceDefinition> Preset(int deviceType) {
    for (const PresetFacts& f : kPresets) {
        if (f.type != deviceType) {
            continue;
        }
        DeviceDefinition d;
        d.deviceType = f.type;
        d.name = f.name;
        d.identifier = f.identifier;
        d.wired = f.wired;
        // The cable-only model's empty identity keeps present false.
        d.receiver = f.receiver;
        d.interfaces = FamilyInterfaces();
        d.sensorCode = f.sensorCode;
        d.rateCapability = f.rateCapability;
        d.firmwareVersion = f.firmwareVersion;
        d.hasBattery = f.hasBattery;
        d.batteryLevel = f.batteryLevel;
        d.defaults = BaseDefaults(f.dpiRegisters);
        return d;
    }
    return std::nullopt;
}

std::vector<int> PresetTypes() {
    std::vector<int> types;
    for (const PresetFacts& f : kPresets) {
        types.push_back(f.type);
    }
    return types;
}

} // namespace korvanel::sim
