// Basic types and constants of the skin library: rectangles, handles,
// message numbers, show commands and notification codes. The numbers keep
// the values the rest of the program was written against.
#pragma once

#include <cstdint>
#include <string>

namespace DUI {

using UINT = unsigned int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using COLORREF = std::uint32_t; // 0x00BBGGRR
using ARGB = std::uint32_t;     // 0xAARRGGBB

// Opaque window handle. It names a registry entry, never memory, so a handle
// that outlives its window is simply not found.
struct HWND__;
using HWND = HWND__*;

struct MPoint {
    int x = 0;
    int y = 0;
    bool operator==(const MPoint&) const = default;
};

struct MSize {
    int cx = 0;
    int cy = 0;
    bool operator==(const MSize&) const = default;
};

struct MRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(MPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    bool operator==(const MRect&) const = default;
};

inline constexpr COLORREF RGB(int r, int g, int b) {
    return COLORREF(r & 0xFF) | (COLORREF(g & 0xFF) << 8) | (COLORREF(b & 0xFF) << 16);
}
inline constexpr int GetRValue(COLORREF c) {
    return int(c & 0xFF);
}
inline constexpr int GetGValue(COLORREF c) {
    return int((c >> 8) & 0xFF);
}
inline constexpr int GetBValue(COLORREF c) {
    return int((c >> 16) & 0xFF);
}

// Window messages. The private numbers of the main window are plain
// integers chosen by its callers; these are the system ones we honour.
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_INPUT = 0x00FF;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_DEVICECHANGE = 0x0219;
inline constexpr UINT WM_USER = 0x0400;

// Device-change broadcast values carried in WM_DEVICECHANGE.
inline constexpr WPARAM DBT_DEVICEARRIVAL = 0x8000;
inline constexpr WPARAM DBT_DEVICEREMOVECOMPLETE = 0x8004;
inline constexpr LPARAM DBT_DEVTYP_DEVICEINTERFACE = 5;

// Show commands of ShowWindow.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_MAXIMIZE = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_RESTORE = 9;

// Window styles. Only the bits that change our behaviour are listed.
inline constexpr std::uint32_t WS_POPUP = 0x80000000u;
inline constexpr std::uint32_t WS_VISIBLE = 0x10000000u;
inline constexpr std::uint32_t WS_MINIMIZEBOX = 0x00020000u;
inline constexpr std::uint32_t WS_MAXIMIZEBOX = 0x00010000u;
inline constexpr std::uint32_t WS_SYSMENU = 0x00080000u;
inline constexpr std::uint32_t WS_EX_TOPMOST = 0x00000008u;
inline constexpr std::uint32_t WS_EX_TOOLWINDOW = 0x00000080u;
inline constexpr std::uint32_t WS_EX_LAYERED = 0x00080000u;

// SetWindowPos.
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(std::intptr_t(-1));
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(std::intptr_t(-2));
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;

// Notification codes a control sends to its window's OnMessage.
inline constexpr int NOTIFY_CHANGING = 1;  // value moving (slider drag, palette drag)
inline constexpr int NOTIFY_CLICK = 2;     // activated: click, choice, slider released
inline constexpr int NOTIFY_RCLICK = 5;    // context menu on a list
inline constexpr int NOTIFY_ITEM_MENU = 9; // context menu on an item / colour request
inline constexpr int NOTIFY_DBLCLICK = 3;
inline constexpr int NOTIFY_KILLFOCUS = 29; // an edit lost the focus / in-place edit ended
inline constexpr int NOTIFY_SETFOCUS = 30;  // an edit got the focus
inline constexpr int NOTIFY_HOVER = 4;      // mouse entered the control

// Text alignment flags of SetTextAlign.
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_BOTTOM = 0x0008;
inline constexpr UINT DT_WORDBREAK = 0x0010;

// Paint states: index of the state image in a skin with several states.
enum class PaintState { Normal = 0, Hover = 1, Pressed = 2, Disabled = 3 };

} // namespace DUI
