// The status-area icon of the main window, the close button's two
// behaviours and the immediate program exit.
//
// The icon reports clicks as window message 1690 posted to the main window
// (wParam = icon id 109, lParam = the mouse message), so they reach the
// window's OnWindowMessage on the GUI thread like any other message. The
// icon's menu opens the window, switches among the connected model's
// profiles (the active one checked) and ends the program (text 12, posting
// WM_COMMAND 100 to the window). The icon carries a badge for a low or
// charging battery.
#pragma once

#include <QObject>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>
#include <string>
#include <vector>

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

// One profile of the tray menu.
struct TrayProfile {
    int id = 0;
    std::string name;
    bool active = false;
};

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
    // "Open": brings the window forward as a click on the icon does.
    void ChooseOpen();
    // The profiles the menu offers, asked each time it opens, and what
    // choosing one does (GUI thread).
    void SetProfiles(std::function<std::vector<TrayProfile>()> source, std::function<void(int)> choose);
    // Rebuilds the menu's items from the current language and profiles; runs
    // when the menu opens. Public for tests.
    void FillMenu();
    // The menu, for tests.
    QMenu* Menu() const { return menu_.get(); }

    // Whether the desktop shows status icons at all; without one a hidden
    // window has no way back.
    bool Available() const;
    void SetTip(const std::string& tip);
    // The battery the icon shows: a red badge at a low level without
    // charging, a green one while charging, none otherwise (0: no battery).
    void SetBattery(int level, bool charging);
    // Which badge the icon shows now: 0 none, 1 low, 2 charging.
    int Badge() const { return badge_; }

private:
    void ApplyIcon();

    DUI::HWND window_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    bool shown_ = false;
    QIcon base_;
    int badge_ = 0;
    std::function<std::vector<TrayProfile>()> profiles_;
    std::function<void(int)> chooseProfile_;
};

} // namespace korvanel
