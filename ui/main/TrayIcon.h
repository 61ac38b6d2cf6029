// The status-area icon of the main window, the close button's two
// behaviours and the immediate program exit.
//
// The icon reports clicks as window message 1690 posted to the main window
// (wParam = icon id 109, lParam = the mouse message), so they reach the
// window's OnWindowMessage on the GUI thread like any other message. The
// icon's menu has one item, text 12, which posts WM_COMMAND 100 (end the
// program) to the window.
#pragma once

#include <QObject>
#include <QSystemTrayIcon>

#include <memory>
#include <string>

#include "ui/main/WindowMessages.h"
#include "ui/skin/Manager.h"

class QMenu;

namespace korvanel {

inline constexpr int kTrayIconId = 109;
inline constexpr int kExitMenuText = 12;

// The mouse messages the icon callback carries in lParam.
inline constexpr DUI::LPARAM kTrayLeftDown = 0x0201;
inline constexpr DUI::LPARAM kTrayLeftDoubleClick = 0x0203;
inline constexpr DUI::LPARAM kTrayRightUp = 0x0205;

// The tip holds at most this many characters (UTF-16 units); longer
// captions are cut.
inline constexpr int kTrayTipLength = 127;

class TrayIcon : public QObject {
public:
    // Clicks go to `window` as message 1690. GUI thread only.
    explicit TrayIcon(DUI::HWND window);
    ~TrayIcon() override; // removes the icon
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Shows the icon with the tip (cut to kTrayTipLength) and the image (a
    // null image leaves the icon without one; it still counts as shown).
    // Adding again replaces tip and image. Returns whether the icon is shown.
    bool Add(const std::string& tip, const DUI::HICON& image);
    // Hides the icon; the record says "not shown" before the desktop is told.
    void Remove();
    bool IsShown() const { return shown_; }
    std::string Tip() const;

    // What the desktop's click does: left click (Trigger) and double click
    // post 1690 with the matching mouse message; the context request posts
    // kTrayRightUp. Public so tests can click without a status area.
    void Activate(QSystemTrayIcon::ActivationReason reason);

    // The menu item's action: posts WM_COMMAND 100 to the window.
    void ChooseExit();
    // The menu, for tests; its one item's text is read when it opens.
    QMenu* Menu() const { return menu_.get(); }

private:
    DUI::HWND window_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    bool shown_ = false;
};

} // namespace korvanel
