// The messages of the main window. Kept apart from the window so that the
// tray icon, which posts some of them, and the single-instance server, which
// decides which of them other programs may send, use the same numbers the
// window answers to.
#pragma once

#include "ui/skin/Defs.h"

namespace korvanel {

// Private window messages of the main window.
inline constexpr DUI::UINT kMsgTrayIcon = 1690;
inline constexpr DUI::UINT kMsgExternalExit = 1691;
inline constexpr DUI::LPARAM kExternalExitParam = 610;
inline constexpr DUI::UINT kMsgUpdateOffer = 1692;
inline constexpr DUI::UINT kMsgDownloadProgress = 1694;
inline constexpr DUI::UINT kMsgProfileChooser = 1705;
inline constexpr DUI::UINT kMsgMacroListMenu = 1709;
inline constexpr DUI::UINT kMsgRecordInsertMenu = 1710;
inline constexpr DUI::UINT kMsgRecordListMenu = 1711;
inline constexpr DUI::UINT kMsgReapplyTexts = 2022;
// Commands of WM_COMMAND.
inline constexpr DUI::WPARAM kCmdExit = 100;
inline constexpr DUI::WPARAM kCmdAbout = 102;
// Window messages the window posts to itself (other threads to the GUI one).
inline constexpr DUI::UINT kMsgRelayout = DUI::WM_USER + 700;
inline constexpr DUI::UINT kMsgConnectionState = DUI::WM_USER + 701;
// The device link's view changes (wParam: MainViewChange, lParam: its value).
inline constexpr DUI::UINT kMsgDeviceView = DUI::WM_USER + 702;
enum MainViewChange : DUI::WPARAM { kViewStateText = 1, kViewSelectTab, kViewDevicePages, kViewDeviceList };
// A change kept for the sleeping mouse (lParam unused).
inline constexpr DUI::WPARAM kViewSettingsPending = kViewDeviceList + 1;

} // namespace korvanel
