#include "store/ProfileDefaults.h"

#include <array>

#include "devices/ModelDescription.h"
#include "platform/NumberText.h"
#include "store/DeviceDatabase.h"

namespace korvanel {

namespace {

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

std::string Stage(int n, const char* what) {
    return "dpi_group" + std::to_string(n) + what;
}

} // namespace

std::span<const DefaultConfigRow> ConstantDefaultRows() {
    return kConstantRows;
}

int ColorTextToRgb(std::string_view text) {
    if (text.empty())
        return 0;
    std::string_view rest = text.substr(1);
    if (rest.size() < 2 || rest.size() > 6)
        return 0;
    auto part = [&](size_t from, size_t count) {
        return from < rest.size() ? HexValue(rest.substr(from, count)) : 0;
    };
    return part(0, 2) + part(2, 2) * 256 + part(4, std::string_view::npos) * 65536;
}

void WriteModelDefaults(DeviceDatabase& db, int profile, const ModelDefaults& m, bool dpiOnly) {
    if (!m.has_mouse_info)
        return;
    if (m.dpi) {
        db.UpdateConfigValue(profile, "dpi_index", m.dpi->default_dpi);
        db.UpdateConfigValue(profile, "dpi_flag", m.dpi->dpi_count);
        db.UpdateConfigValue(profile, "dpi_count", m.dpi->dpi_count);
        for (int n = 0; n < 6; ++n) {
            const auto& stage = m.dpi->stages[static_cast<size_t>(n)];
            if (!stage)
                continue;
            db.UpdateConfigValue(profile, Stage(n, "_value"), stage->value);
            db.UpdateConfigValue(profile, Stage(n, "_rgb"), std::to_string(ColorTextToRgb(stage->color)));
        }
    }
    if (dpiOnly)
        return;
    auto write = [&](const char* key, const std::optional<std::string>& value) {
        if (value)
            db.UpdateConfigValue(profile, key, *value);
    };
    write("report_rate", m.report_rate);
    write("sleep_light", m.sleep_light);
    write("move_wakeup", m.move_wakeup);
    write("move_closelight", m.move_closelight);
    write("liftoff_height", m.lod_value);
    write("button_respondtime", m.button_respondtime);
}

bool ApplyModelDefaults(DeviceDatabase& db, int profile, const std::string& programFolder,
                        std::string_view deviceAttr, bool dpiOnly) {
    ModelDefaults m = LoadModelDefaults(ModelDescriptionPath(programFolder, deviceAttr));
    if (!m.has_mouse_info)
        return false;
    WriteModelDefaults(db, profile, m, dpiOnly);
    return true;
}

std::optional<int> ApplyReportRateDefault(DeviceDatabase& db, int profile, const std::string& programFolder,
                                          std::string_view deviceAttr) {
    ModelDefaults m = LoadModelDefaults(ModelDescriptionPath(programFolder, deviceAttr));
    if (!m.report_rate_alone)
        return std::nullopt;
    db.UpdateConfigValue(profile, "report_rate", *m.report_rate_alone);
    db.UpdateConfigValue(profile, "report_rate_wireless", *m.report_rate_alone);
    return DecimalValue(*m.report_rate_alone);
}

} // namespace korvanel
