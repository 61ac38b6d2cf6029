/*
 * Maps control notifications and window messages to handlers through fixed tables, with no state
 * of its own. RouteNotification first checks kEveryCode: those ids are looked up in kRoutes
 * whatever the code is, and every other id is looked up only for the click code. FindRoute scans
 * kRoutes in declaration order and takes the first inclusive range that holds the id.
 * RouteWindowMessage turns a message and its parameters into a MessageAction and leaves the work
 * to the caller.
 */
#include "ui/main/MainRouting.h"

#include <algorithm>
#include <array>

#include "ui/main/DeviceMainDlg.h"

namespace korvanel {

namespace {

// Controls whose handler gets every code: the tab strip (the item index in
// the parameter), edits that react to focus changes, sliders and lists that
// report while they move.
constexpr std::array kEveryCode = {48,  93,  102, 105, 116, 117, 139, 156, 166, 178,
                                   184, 187, 204, 207, 226, 231, 232, 233, 255, 264};
// Listed apart from kRoutes, so ControlRoutes never returns these ids; PassesOnlyActivation is the
// only lookup into this array.
constexpr std::array kOnlyActivation = {261, 268};

// Values for ControlRoute::comesWith; routes of one feature share the same view.
constexpr std::string_view kKeys = "key assignment";
constexpr std::string_view kKeyCapture = "key assignment and keyboard capture";
constexpr std::string_view kDpi = "DPI stages";
constexpr std::string_view kAdvanced = "report rate and advanced settings";
constexpr std::string_view kMacroEdit = "macro editing";
constexpr std::string_view kMacroRecord = "macro recording";
constexpr std::string_view kLighting = "lighting";
constexpr std::string_view kProfiles = "profiles";

using R = RouteOwner;

// Ranges are inclusive and none overlap, so the order only changes how long a lookup takes. For
// example, id 96 falls in 94..97 and goes to Keys with an empty comesWith.
constexpr std::array kRoutes = {
    // The window's own handlers.
    ControlRoute{37, 37, R::Frame, {}},        // web-site link
    ControlRoute{38, 38, R::Frame, {}},        // close
    ControlRoute{39, 39, R::Frame, {}},        // minimise
    ControlRoute{40, 40, R::Frame, {}},        // open the settings page
    ControlRoute{41, 41, R::Frame, {}},        // maximise or restore
    ControlRoute{45, 45, R::Frame, kProfiles}, // profile button; the chooser comes with profiles
    ControlRoute{46, 46, R::Frame, {}},        // factory settings
    ControlRoute{48, 48, R::Frame, {}},        // tab change
    ControlRoute{57, 57, R::Frame, {}},        // device-list choice
    ControlRoute{60, 61, R::Frame, {}},        // previous, next
    ControlRoute{248, 250, R::DeviceInfo, {}},
    ControlRoute{273, 273, R::Settings, {}},    // back
    ControlRoute{276, 277, R::Settings, {}},    // application update, factory settings
    ControlRoute{279, 279, R::Settings, {}},    // language box
    ControlRoute{281, 282, R::Settings, {}},    // start with login, start minimised
    ControlRoute{286, 287, R::Settings, {}},    // close behaviour
    ControlRoute{289, 291, R::Settings, {}},    // links
    ControlRoute{149, 149, R::Performance, {}}, // desktop mouse settings
    // Handlers of the feature pages.
    ControlRoute{67, 68, R::Keys, kKeys},
    ControlRoute{71, 71, R::Keys, kKeys},
    ControlRoute{73, 73, R::Keys, kKeys},
    ControlRoute{75, 75, R::Keys, kKeys},
    ControlRoute{77, 77, R::Keys, kKeys},
    ControlRoute{79, 79, R::Keys, kKeys},
    ControlRoute{81, 81, R::Keys, kKeys},
    ControlRoute{83, 83, R::Keys, kKeys},
    ControlRoute{85, 85, R::Keys, kKeys},
    ControlRoute{87, 87, R::Keys, kKeys},
    ControlRoute{89, 89, R::Keys, kKeys},
    ControlRoute{91, 91, R::Keys, kKeys},
    ControlRoute{93, 93, R::Keys, kKeyCapture},
    ControlRoute{94, 97, R::Keys, {}}, // toggles keep their own state: nothing to do
    ControlRoute{98, 98, R::Keys, kKeys},
    ControlRoute{102, 102, R::Keys, kKeys},
    ControlRoute{105, 107, R::Keys, kKeys},
    ControlRoute{108, 108, R::Keys, kKeys},
    ControlRoute{115, 118, R::Performance, kDpi},
    ControlRoute{120, 120, R::Performance, kDpi},
    ControlRoute{124, 125, R::Performance, kAdvanced},
    ControlRoute{129, 130, R::Performance, kAdvanced},
    ControlRoute{134, 136, R::Performance, kAdvanced},
    ControlRoute{139, 139, R::Performance, kAdvanced},
    ControlRoute{143, 145, R::Performance, kAdvanced},
    ControlRoute{156, 158, R::Macros, kMacroEdit},
    ControlRoute{166, 169, R::Macros, kMacroEdit},
    ControlRoute{172, 172, R::Macros, kMacroRecord},
    ControlRoute{174, 176, R::Macros, kMacroEdit},
    ControlRoute{178, 178, R::Macros, kMacroEdit},
    ControlRoute{181, 184, R::Macros, kMacroEdit},
    ControlRoute{186, 188, R::Macros, kMacroEdit},
    ControlRoute{190, 191, R::Macros, kMacroEdit},
    ControlRoute{197, 197, R::Lighting, kLighting},
    ControlRoute{201, 201, R::Lighting, kLighting},
    ControlRoute{204, 204, R::Lighting, kLighting},
    ControlRoute{207, 207, R::Lighting, kLighting},
    ControlRoute{209, 216, R::Lighting, kLighting},
    ControlRoute{218, 224, R::Lighting, {}}, // the custom colours do nothing themselves
    ControlRoute{226, 226, R::Lighting, kLighting},
    ControlRoute{231, 233, R::Lighting, kLighting},
};

// A linear scan that returns a copy of the first matching route. FindRoute(212) gives the Lighting
// range 209..216, while FindRoute(47) gives nothing because no range holds 47.
std::optional<ControlRoute> FindRoute(int id) {
    for (const auto& r : kRoutes)
        if (id >= r.first && id <= r.last)
            return r;
    return std::nullopt;
}

} // namespace

// A linear search of the 20 listed ids.
bool PassesEveryCode(int id) {
    return std::find(kEveryCode.begin(), kEveryCode.end(), id) != kEveryCode.end();
}

bool PassesOnlyActivation(int id) {
    return std::find(kOnlyActivation.begin(), kOnlyActivation.end(), id) != kOnlyActivation.end();
}

// A view of the namespace-scope constexpr array, so it stays valid for the whole run.
std::span<const ControlRoute> ControlRoutes() {
    return kRoutes;
}

// For example, id 48 returns the Frame route for any code. Id 37 returns its route only for the
// click code and nothing otherwise. Id 255 passes every code but lies in no range, so it yields
// nothing.
std::optional<ControlRoute> RouteNotification(int id, int code) {
    if (PassesEveryCode(id))
        return FindRoute(id);
    // Everything else, the activation-only ids included, acts on code 2 alone.
    if (code != DUI::NOTIFY_CLICK)
        return std::nullopt;
    return FindRoute(id);
}

// Only classifies the message; nothing is done here.
MessageAction RouteWindowMessage(DUI::UINT msg, DUI::WPARAM wParam, DUI::LPARAM lParam) {
    switch (msg) {
    case DUI::WM_INPUT:
        return MessageAction::RawInput;
    case DUI::WM_COMMAND:
        // The whole wParam is compared, so any other command falls to the library's default.
        if (wParam == kCmdExit)
            return MessageAction::Exit;
        if (wParam == kCmdAbout)
            return MessageAction::About;
        return MessageAction::Default;
    case DUI::WM_DEVICECHANGE:
        // Only arrival and complete removal of a device interface count. Every other device-change
        // event returns Ignore, so the library's default never sees it.
        if ((wParam == DUI::DBT_DEVICEARRIVAL || wParam == DUI::DBT_DEVICEREMOVECOMPLETE) &&
            lParam == DUI::DBT_DEVTYP_DEVICEINTERFACE)
            return MessageAction::DeviceChange;
        return MessageAction::Ignore;
    case kMsgTrayIcon:
        return MessageAction::Tray;
    case kMsgExternalExit:
        // Any other lParam gives Ignore rather than Default.
        return lParam == kExternalExitParam ? MessageAction::Exit : MessageAction::Ignore;
    case kMsgUpdateOffer:
        return MessageAction::UpdateOffer;
    case kMsgDownloadProgress:
        return MessageAction::Progress;
    case kMsgProfileChooser:
        return MessageAction::ProfileChooser;
    // The three menus share one action, so the handler has to tell them apart by the message
    // itself.
    case kMsgMacroListMenu:
    case kMsgRecordInsertMenu:
    case kMsgRecordListMenu:
        return MessageAction::MacroMenu;
    case kMsgReapplyTexts:
        return MessageAction::ReapplyTexts;
    default:
        return MessageAction::Default;
    }
}

} // namespace korvanel
