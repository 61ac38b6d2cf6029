// In-memory rows of the per-model database. Texts are UTF-8; integers are
// 32-bit signed, as the columns are read and bound.
//
// Header only and a module of its own: the model description reader builds
// default button functions as KeyMacroRecords, the device link encodes them
// and the store keeps them, and none of these needs to link another for it.
#pragma once

#include <array>
#include <string>

namespace korvanel {

// A row of t_profile_data.
struct ProfileRecord {
    int profile = 0;
    std::string name;
    std::string app; // always empty
    int type = 0;    // always 0
    int status = 0;  // 1 for the active profile
};

// What a button does; the macro_type column of t_key_macro_data.
enum class KeyFunctionType : int {
    Mouse = 1,
    Keyboard = 2,
    Media = 3,
    Macro = 4,
    Dpi = 5,
    Special = 6,
    Repeat = 7,
    Shortcut = 8,
    Disabled = 9,
};

// One button's function in one profile: a row of t_key_macro_data, fields in
// column order. A default entry built from a model description carries the
// button's key_value in layout_value and language text numbers (as text) in
// layout_desc and macro_desc.
struct KeyMacroRecord {
    int key_id = 0;
    int profile = 0;
    int fn_layer = 0;
    int key_code = 0;
    int layout_value = 0;
    std::string layout_desc;
    int macro_type = 0;
    int macro_value = 0;
    int macro_value2 = 0;
    int macro_value3 = 0;
    std::string macro_desc;

    bool operator==(const KeyMacroRecord&) const = default;
};

// A row of t_light_data, fields in column order.
struct LightRecord {
    int light_id = 0;
    int profile = 0;
    std::string name;
    int mode = 0;
    int brightness = 0;
    int speed = 0;
    int direction = 0;
    int colorful = 0;
    int colorindex = 0;
    std::array<int, 7> color_value{}; // color_value1 .. color_value7
    int config_func = 0;
    int reserved = 0;
    int status = 0;

    bool operator==(const LightRecord&) const = default;
};

// A macro: a row of t_macro_data.
struct MacroHeader {
    int macro_id = 0;
    std::string name;
    int play_type = 0;
    int play_times = 1;
    int delay_type = 1;
    int delay_time = 0;

    bool operator==(const MacroHeader&) const = default;
};

enum class MacroItemType : int {
    Delay = 1,
    KeyDown = 2,
    KeyUp = 3,
    ButtonDown = 4,
    ButtonUp = 5,
};

// One event of a macro: a row of t_macrorecord. delay_time holds the item's
// timestamp, not a delay.
struct MacroItem {
    int record_id = 0;
    int macro_id = 0;
    int type = 0;
    int record_index = 0;
    int value = 0;
    int delay_time = 0;
    std::string desc;

    bool operator==(const MacroItem&) const = default;
};

} // namespace korvanel
