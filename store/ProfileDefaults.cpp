/*
 * Writes a profile's default configuration from a constant table of key/value rows and from values
 * in a model's description file. Each description value must be a whole decimal number within the
 * range a settings page could store; anything else is replaced by its key's constant default and
 * reported through the note callback. The Apply functions load the description and write through
 * UpdateConfigValue, which changes only rows that already exist, so the profile's constant rows
 * must be in place first.
 */
#include "store/ProfileDefaults.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "devices/ModelDescription.h"
#include "platform/NumberText.h"
#include "store/DeviceDatabase.h"

namespace korvanel {

namespace {

// Exposed through ConstantDefaultRows, and the source of every fallback value that ConstantDefault
// looks up.
constexpr std::array<DefaultConfigRow, 40> kConstantRows = {{
    {"version", "1.0.1"},
    {"lightmode", "3"},
    {"sleep_light", "1"},
    {"move_wakeup", "1"},
    {"move_closelight", "1"},
    {"report_rate", "2"},
    {"report_rate_wireless", "1"},
    {"report_count", "4"},
    {"report_flag", "127"},
    {"button_respondtime", "8"},
    {"sensor_flag", "53"},
    {"liftoff_height", "1"},
    {"scroll_flag", "1"},
    {"e-sports_flag", "0"},
    {"leftbtn_lock", "1"},
    {"dpi_flag", "6"},
    {"dpi_index", "1"},
    {"dpi_count", "6"},
    {"dpi_group0_value", "800"},
    {"dpi_group1_value", "1600"},
    {"dpi_group2_value", "2400"},
    {"dpi_group3_value", "3200"},
    {"dpi_group4_value", "6400"},
    {"dpi_group5_value", "26000"},
    {"dpi_group6_value", "26000"},
    {"dpi_group7_value", "0"},
    // Stage colours: red, blue, green, yellow, magenta, cyan, then stored
    // but unused slots.
    {"dpi_group0_rgb", "255"},
    {"dpi_group1_rgb", "16711680"},
    {"dpi_group2_rgb", "65280"},
    {"dpi_group3_rgb", "65535"},
    {"dpi_group4_rgb", "16711935"},
    {"dpi_group5_rgb", "16776960"},
    {"dpi_group6_rgb", "16712191"},
    {"dpi_group7_rgb", "16777215"},
    {"dpi_group8_rgb", "2139135"},
    {"mouse_speed", "10"},
    {"mouse_sensitivity", "1"},
    {"wheel_scrollflag", "0"},
    {"wheel_scrolllines", "3"},
    {"doubleclick_time", "550"},
}};

// Builds a stage key, e.g. Stage(2, "_rgb") gives "dpi_group2_rgb".
std::string Stage(int n, const char* what) {
    return "dpi_group" + std::to_string(n) + what;
}

// Linear search of the constant table; a key the table lacks falls back to "0".
const char* ConstantDefault(std::string_view key) {
    for (const auto& row : kConstantRows) {
        if (key == row.key)
            return row.value;
    }
    return "0";
}

// A whole decimal number, nothing else: "12abc" or "" is no value a page
// could have stored.
std::optional<int> WholeNumber(std::string_view text) {
    // A limit of nine characters keeps every accepted number, from -99999999 to 999999999, within
    // int range before DecimalValue converts it.
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    // Allows one leading minus; a lone "-" is rejected just below.
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size())
        return std::nullopt;
    for (size_t k = i; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9')
            return std::nullopt;
    }
    return DecimalValue(text);
}

bool OneOf(int v, std::initializer_list<int> allowed) {
    return std::find(allowed.begin(), allowed.end(), v) != allowed.end();
}

// The values the pages themselves could store for each key a description
// sets; everything else would reach the mouse as a wrapped byte.
bool InPageRange(std::string_view key, int v, int dpiCount) {
    // dpi_flag shares dpi_count's range because WriteModelDefaults stores the same value in both
    // keys.
    if (key == "dpi_count" || key == "dpi_flag")
        return v >= 1 && v <= 6;
    // dpiCount is the already checked stage count, so with 3 stages only 0, 1 or 2 pass.
    if (key == "dpi_index")
        return v >= 0 && v < dpiCount;
    // Covers the dpi_groupN_value keys; the _rgb keys never pass through this check.
    if (key.starts_with("dpi_group"))
        return v >= 50 && v <= 38000;
    if (key == "report_rate")
        return OneOf(v, {8, 4, 2, 1, 16, 32, 64});
    if (key == "sleep_light")
        return v >= 1 && v <= 255;
    if (key == "move_wakeup" || key == "move_closelight")
        return v == 0 || v == 1;
    if (key == "liftoff_height")
        return v == 1 || v == 2;
    if (key == "button_respondtime")
        return v >= 4 && v <= 20;
    // Keys without a listed range accept any whole number.
    return true;
}

} // namespace

std::span<const DefaultConfigRow> ConstantDefaultRows() {
    return kConstantRows;
}

// Skips the first character and takes up to three pairs, with the first pair in the lowest byte.
// For "#FF8000", FF lands in the low byte, 80 in the middle byte and 00 in the high byte. A
// remainder shorter than 2 or longer than 6 characters gives 0.
int ColorTextToRgb(std::string_view text) {
    if (text.empty())
        return 0;
    std::string_view rest = text.substr(1);
    if (rest.size() < 2 || rest.size() > 6)
        return 0;
    // A pair that starts past the end counts as 0, so "#ABCD" leaves the high byte 0.
    auto part = [&](size_t from, size_t count) {
        return from < rest.size() ? HexValue(rest.substr(from, count)) : 0;
    };
    return part(0, 2) + part(2, 2) * 256 + part(4, std::string_view::npos) * 65536;
}

void WriteModelDefaults(DeviceDatabase& db, int profile, const ModelDefaults& m, bool dpiOnly,
                        const DefaultsNote& note) {
    if (!m.has_mouse_info)
        return;
    // Stays 6 until the description's dpi_count is checked; the checked lambda reads it by
    // reference.
    int dpiCount = 6;
    // A value outside what the pages could store is replaced by the
    // constant default of its key, and the replacement is noted.
    auto checked = [&](const std::string& key, std::string_view text) -> std::string {
        const std::optional<int> v = WholeNumber(text);
        if (v && InPageRange(key, *v, dpiCount))
            return std::string(text);
        // With one stage, the constant "1" would itself fail the dpi_index range, so "0" is used.
        // For example, dpi_count "1" with default_dpi "4" stores "0".
        const char* fallback = key == "dpi_index" && dpiCount <= 1 ? "0" : ConstantDefault(key);
        if (note)
            note("model default " + key + "=\"" + std::string(text) + "\" is out of range; " + fallback +
                 " is stored instead");
        return fallback;
    };
    if (m.dpi) {
        // Must run before dpi_index is checked, because that check depends on the dpiCount this
        // sets.
        const std::string count = checked("dpi_count", m.dpi->dpi_count);
        dpiCount = DecimalValue(count);
        db.UpdateConfigValue(profile, "dpi_index", checked("dpi_index", m.dpi->default_dpi));
        db.UpdateConfigValue(profile, "dpi_flag", count);
        db.UpdateConfigValue(profile, "dpi_count", count);
        // Only stages 0 to 5 come from a description; a stage it leaves out keeps its stored rows.
        for (int n = 0; n < 6; ++n) {
            const auto& stage = m.dpi->stages[static_cast<size_t>(n)];
            if (!stage)
                continue;
            db.UpdateConfigValue(profile, Stage(n, "_value"), checked(Stage(n, "_value"), stage->value));
            // Colours are not range-checked; text of the wrong length stores 0.
            db.UpdateConfigValue(profile, Stage(n, "_rgb"), std::to_string(ColorTextToRgb(stage->color)));
        }
    }
    // With dpiOnly, only the DPI keys above are written.
    if (dpiOnly)
        return;
    // A value the description lacks leaves that key's stored row unchanged.
    auto write = [&](const char* key, const std::optional<std::string>& value) {
        if (value)
            db.UpdateConfigValue(profile, key, checked(key, *value));
    };
    write("report_rate", m.report_rate);
    write("sleep_light", m.sleep_light);
    write("move_wakeup", m.move_wakeup);
    write("move_closelight", m.move_closelight);
    // The description's lod_value is stored under liftoff_height.
    write("liftoff_height", m.lod_value);
    write("button_respondtime", m.button_respondtime);
}

bool ApplyModelDefaults(DeviceDatabase& db, int profile, const std::string& programFolder,
                        std::string_view deviceAttr, bool dpiOnly, const DefaultsNote& note) {
    ModelDefaults m = LoadModelDefaults(ModelDescriptionPath(programFolder, deviceAttr));
    // Without mouse info, nothing is written and false is returned.
    if (!m.has_mouse_info)
        return false;
    WriteModelDefaults(db, profile, m, dpiOnly, note);
    return true;
}

std::optional<int> ApplyReportRateDefault(DeviceDatabase& db, int profile, const std::string& programFolder,
                                          std::string_view deviceAttr) {
    ModelDefaults m = LoadModelDefaults(ModelDescriptionPath(programFolder, deviceAttr));
    // When the description gives no report rate, nothing is written.
    if (!m.report_rate_alone)
        return std::nullopt;
    const std::optional<int> v = WholeNumber(*m.report_rate_alone);
    // The 6 has no effect here, since report_rate's range ignores the stage count; an out-of-range
    // rate such as "3" stores the constant "2".
    const std::string rate =
        v && InPageRange("report_rate", *v, 6) ? *m.report_rate_alone : ConstantDefault("report_rate");
    db.UpdateConfigValue(profile, "report_rate", rate);
    db.UpdateConfigValue(profile, "report_rate_wireless", rate);
    // Returns the value actually stored, which is the fallback when the description's value was
    // replaced.
    return DecimalValue(rate);
}

} // namespace korvanel
