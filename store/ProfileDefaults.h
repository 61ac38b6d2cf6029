// The values a profile starts from: constant configuration rows written when
// the profile row is inserted, and the model's defaults from its description
// file written over them right after creation and at every reset.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace korvanel {

class DeviceDatabase;
struct ModelDefaults;

struct DefaultConfigRow {
    const char* key;
    const char* value;
};

// Every configuration key with its starting value, in insertion order.
std::span<const DefaultConfigRow> ConstantDefaultRows();

// "#RRGGBB" to red + green x 256 + blue x 65536. The first character is
// dropped unread; each part is read as hexadecimal up to its first
// non-hexadecimal character, a missing part is 0. Fewer than two or more than
// six characters after the first give 0.
int ColorTextToRgb(std::string_view text);

// Told about each description value that was refused (for the trace).
using DefaultsNote = std::function<void(const std::string& line)>;

// Writes the model defaults into `profile`: the DPI part always, the other
// settings unless dpiOnly. Only keys whose element was found are written;
// every write is an update, so a key without a row stays without one. A
// value the pages could not have stored (a dpi_count of -5, a report rate
// of -1, text that is no number) is replaced by the key's constant default
// and reported to `note`.
void WriteModelDefaults(DeviceDatabase& db, int profile, const ModelDefaults& defaults, bool dpiOnly,
                        const DefaultsNote& note = {});

// Reads "<programFolder>device/<attr>.xml" and writes its defaults. False,
// with nothing written, when the file does not load or has no mouse_info.
bool ApplyModelDefaults(DeviceDatabase& db, int profile, const std::string& programFolder,
                        std::string_view deviceAttr, bool dpiOnly, const DefaultsNote& note = {});

// The report-rate page's reset: the model's default rate code goes to both
// report_rate and report_rate_wireless. Returns the code for the page to
// select; nothing when the description has no report_rate.
std::optional<int> ApplyReportRateDefault(DeviceDatabase& db, int profile, const std::string& programFolder,
                                          std::string_view deviceAttr);

} // namespace korvanel
