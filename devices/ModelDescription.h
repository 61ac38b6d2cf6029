// A mouse model's description file: its picture, optional pages and groups,
// firmware address, buttons with their places on the picture and factory
// functions, default performance settings and offered lighting effects.
//
// Reading the file gives plain data (ModelDescription). Applying it to the
// main window goes through ModelWindowState (values the window keeps) and
// ModelDescriptionView (the controls), so the rules are testable without a
// window. Every part is optional: only the parts present in the file change
// the window, so a model without a `menu` keeps the previous lighting flag.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/Records.h"

namespace korvanel {

class XmlDocument;

struct ModelPoint {
    int x = 0;
    int y = 0;
    bool operator==(const ModelPoint&) const = default;
};

struct ModelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const ModelRect&) const = default;
};

// One `key` element. name and func_desc are language text numbers.
struct ModelButton {
    int name = 0;
    int key_value = 0;
    int direction = 0;
    int x1 = 0;
    int x2 = 0;
    int y = 0;
    int func_desc = 0;
    bool dashed = false;
    int func_type = 0;
    int func_value = 0;
    // The attribute texts, kept as written for the default function record.
    std::string name_text;
    std::string func_desc_text;

    bool operator==(const ModelButton&) const = default;
};

struct ModelCustomFlags {
    bool show_dpitips = false;
    bool show_savetips = false;
    bool show_lod = false;
    bool show_sensor = false;
    bool show_respondtime = false;
    bool operator==(const ModelCustomFlags&) const = default;
};

struct DpiStageDefault {
    std::string value; // attribute texts, written unchanged
    std::string color; // "#RRGGBB"
};

struct DpiDefaults {
    std::string default_dpi;
    std::string dpi_count;
    // dpi_1 .. dpi_6, each looked up forward from the previous one found.
    std::array<std::optional<DpiStageDefault>, 6> stages;
};

// The performance defaults inside `mouse_info`, as attribute texts. Each is
// present only when its element was found by the forward search.
struct ModelDefaults {
    bool has_mouse_info = false;
    std::optional<DpiDefaults> dpi;
    std::optional<std::string> report_rate;
    std::optional<std::string> sleep_light;
    std::optional<std::string> move_wakeup;
    std::optional<std::string> move_closelight;
    std::optional<std::string> lod_value; // liftoff_height
    std::optional<std::string> lod_count; // the `lod` attribute of `lod`
    std::optional<std::string> button_respondtime;
    // report_rate looked up from the first child of mouse_info, for the
    // report-rate page's own reset.
    std::optional<std::string> report_rate_alone;
};

struct ModelDescription {
    std::optional<std::string> mouse_img;
    std::optional<bool> lighting;
    std::optional<ModelCustomFlags> custom;
    std::optional<std::string> firmware_url;
    std::optional<std::vector<ModelButton>> buttons;
    std::optional<int> default_light;
    std::array<std::optional<bool>, 6> light_enable; // light_1 .. light_6
    ModelDefaults defaults;
};

// The file of a model: "<programFolder>device/<attr>.xml"; empty when the
// key is no safe file name (see IsSafeFileName).
std::string ModelDescriptionPath(const std::string& programFolder, std::string_view deviceAttr);

// Parses a description. False (and `out` untouched) when the text is not a
// well-formed document with a `mouse` root.
bool ParseModelDescription(std::string_view xmlText, ModelDescription& out);
bool LoadModelDescriptionFile(const std::string& path, ModelDescription& out);
// Only the `mouse_info` defaults; has_mouse_info false when the file does
// not load or has none.
ModelDefaults LoadModelDefaults(const std::string& path);

// "x1#x2#y"; a missing number sign makes the earlier numbers 0, so "85"
// gives x1 = x2 = 0 and y = 85.
void ParseButtonRect(std::string_view text, int& x1, int& x2, int& y);
// The default function of a button as a key record (profile 0, layer 0).
KeyMacroRecord DefaultButtonFunction(const ModelButton& button);

// ---- applying a description to the main window

// What the window keeps from the descriptions it loaded.
struct ModelWindowState {
    bool lighting = false;
    ModelCustomFlags custom;
    std::string firmware_url;
    std::vector<KeyMacroRecord> default_functions;
    int default_light = 0;
    std::array<bool, 6> light_enable{};
};

// The controls the loader drives. The window implements it over its skin
// controls (the key page's picture, button markers and key list, the tab
// strip, the performance page).
class ModelDescriptionView {
public:
    virtual ~ModelDescriptionView() = default;
    // Sets the picture's one-state skin image ("device\\<file>") and returns
    // its image size.
    virtual void SetMousePicture(const std::string& skinImage, int& width, int& height) = 0;
    virtual int ClientRight() = 0;
    virtual void SetMousePictureRect(const ModelRect& rect) = 0;
    virtual void SetLightingTabVisible(bool visible) = 0; // tab item 4
    virtual void RelayoutTabs() = 0;
    virtual void RelayoutPerformancePage() = 0;
    // Markers on the picture and rows of the key list.
    virtual void ClearButtons() = 0;
    virtual void AddButtonMarker(const std::string& name, int keyCode, int direction, ModelPoint from,
                                 ModelPoint to, bool dashed) = 0;
    virtual void AddKeyRow(const std::string& name, const std::string& functionText, int keyCode) = 0;
    virtual void SelectFirstButton() = 0;
    virtual int ButtonMarkerCount() = 0;
    virtual void SetKeyListRect(const ModelRect& rect) = 0;
    // The page scale: client height divided by the design height.
    virtual double Scale() = 0;
};

using TextLookup = std::function<std::string(int)>;

// The key list's rectangle for n buttons at scale s.
ModelRect KeyListRect(int buttons, double scale);

// Applies the parts present in `d` to the window state and the controls.
void ApplyModelDescription(const ModelDescription& d, ModelWindowState& state, ModelDescriptionView& view,
                           const TextLookup& text);

} // namespace korvanel
