// The two dispatch tables of the main window, as data: which control
// notifications reach a handler, and which window messages the window
// answers itself. Kept apart from the window so the tables are testable on
// their own and read in one place.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "ui/skin/Defs.h"

namespace korvanel {

// Who handles a control notification.
enum class RouteOwner {
    Frame,       // the window and its frame, home page included
    Settings,    // the application settings page
    DeviceInfo,  // the device-information page
    Keys,        // key page
    Performance, // performance page
    Macros,      // macro page
    Lighting,    // lighting page
};

struct ControlRoute {
    int first; // an id, or the first of a range
    int last;  // the last id of the range (== first for one id)
    RouteOwner owner;
    // The feature that gives the handler its behaviour when that feature is
    // not part of the window itself; empty for handlers the window has now.
    std::string_view comesWith;
};

// Ids whose handler sees every notification code and decides itself.
bool PassesEveryCode(int id);
// Ids routed only for code 2, like the table, but kept out of it.
bool PassesOnlyActivation(int id);

// The table of activated controls (code 2).
std::span<const ControlRoute> ControlRoutes();
// The route of a control notification with `code`, or nothing when the
// dispatcher drops it (returns 0).
std::optional<ControlRoute> RouteNotification(int id, int code);

// Window messages the main window handles before the library's default.
enum class MessageAction {
    Default,        // the library's default handling
    RawInput,       // keyboard capture
    Exit,           // remove the tray icon and end the program
    About,          // about box, then default handling
    DeviceChange,   // arrival or removal
    Tray,           // notification-area icon
    UpdateOffer,    // newer application or firmware
    Progress,       // download progress
    ProfileChooser, // profile chooser result
    MacroMenu,      // macro menus
    ReapplyTexts,   // language texts again, then default handling
    Ignore,         // handled as nothing, result 0
};
MessageAction RouteWindowMessage(DUI::UINT msg, DUI::WPARAM wParam, DUI::LPARAM lParam);

} // namespace korvanel
