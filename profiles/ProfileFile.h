// The profile exchange file: a profile's button functions, light modes, DPI
// stages and other settings under the root `profile`. Building and reading
// the document is separate from the store; applying a read file to a
// profile is ApplyProfileFile's (ProfileFileStore).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/Records.h"
#include "xml/XmlDocument.h"

namespace korvanel {

// The settings of the `Mouse` element, in file order.
inline constexpr const char* kProfileFileMouseKeys[] = {
    "button_respondtime", "report_rate", "sensor_flag", "liftoff_height",  "scroll_flag",
    "e-sports_flag",      "sleep_light", "move_wakeup", "move_closelight",
};
inline constexpr int kProfileFileDpiStages = 6;

// What an export writes. `setting` gives a stored setting's text (empty
// when the profile lacks it).
struct ProfileFileSource {
    std::string name; // the name the profile button shows
    std::vector<KeyMacroRecord> keys;
    bool lighting = false; // the model has lighting: Lightitems is written
    int activeLightMode = 0;
    std::vector<LightRecord> lights;
    std::function<std::string(std::string_view key)> setting;
};

XmlDocument BuildProfileFile(const ProfileFileSource& source);

// What an import found, section by section (a section that is not found is
// left out and changes nothing).
struct ProfileFileContents {
    bool keyItems = false; // the button rows are replaced even when none follow
    std::vector<KeyMacroRecord> keys;
    std::optional<int> activeLightMode;                        // Lightitems was found (lighting models only)
    std::vector<LightRecord> lights;                           // mode and the columns the file carries
    std::vector<std::pair<std::string, std::string>> settings; // key, text; in the order applied
};

// Nothing when the document is not well-formed or has no root `profile`.
// `lighting`: whether the model has lighting (otherwise Lightitems is
// skipped). Sections are looked up forward only, in the order written.
std::optional<ProfileFileContents> ReadProfileFile(XmlDocument& doc, bool lighting);

// The page rules an import applies to each setting it carries. Either may be
// empty: then every whole number is accepted, and stored as it stands.
struct ProfileSettingRules {
    // Whether a page could store `value` for `key` (keys no page sets: true).
    std::function<bool(std::string_view key, int value)> accepts;
    // Stores the value as the page does (snapped, clamped); false when it
    // was not written.
    std::function<bool(std::string_view key, int value)> store;
};

// Takes out of `file` every value a page could not store: settings that are
// no whole number or break their rule, a stage index beyond the stage count,
// light rows and button rows out of range. What is taken out keeps the
// profile's current value (a button row taken out leaves the button at its
// default). Returns one line per value taken out, naming the element.
std::vector<std::string> CheckProfileFile(ProfileFileContents& file, const ProfileSettingRules& rules);

// Whether the file's button rows would take the main click away from the
// left button (key code 0): a row for it with any other function.
bool TakesLeftClick(const ProfileFileContents& file);

// The profile name an import gives: the file's name without its folder and
// without its last four characters ("Game.xml" gives "Game").
std::string ProfileNameOfFile(std::string_view path);

} // namespace korvanel
