// The status-area icon of the main window, the close button's two
// behaviours and the immediate program exit.
//
// The icon reports clicks as window message 1690 posted to the main window
// (wParam = icon id 109, lParam = the mouse message), so they reach the
// window's OnWindowMessage on the GUI thread like any other message; the
// window answers with OnTrayCallback. The icon's menu has one item, text 12,
// which posts WM_COMMAND 100 (end the program) to the window.
#pragma once

#include <QObject>
#include <QSystemTrayIcon>

#include <memory>
#include <string>

#include "ui/skin/Defs.h"

class QMenu;

namespace DUI {
class MWindow;
}

namespace korvanel {

class SettingsStore;

inline constexpr int kTrayIconId = 109;
inline constexpr DUI::UINT kTrayCallbackMessage = 1690;
inline constexpr DUI::UINT kExternalExitMessage = 1691;
inline constexpr DUI::LPARAM kExternalExitCode = 610;
inline constexpr DUI::UINT kReapplyTextsMessage = 2022;
inline constexpr DUI::WPARAM kExitCommand = 100;  // WM_COMMAND: end the program
inline constexpr DUI::WPARAM kAboutCommand = 102; // WM_COMMAND: about box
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

    // Shows the icon with the tip (cut to kTrayTipLength) and the image file
    // (a missing or unreadable file leaves the icon without an image; the
    // icon still counts as shown). Adding again replaces tip and image.
    // Returns whether the icon is shown.
    bool Add(const std::string& tip, const std::string& iconPath);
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

// Brings the window forward: shown normally (also when hidden in the status
// area or minimised), raised and activated.
void BringWindowForward(DUI::MWindow& window);

// The main window's handler of message 1690. Left click and double click
// bring the window forward; other messages (the right click included: the
// desktop opens the icon's menu itself) do nothing. Returns 0.
DUI::LRESULT OnTrayCallback(DUI::MWindow& window, DUI::LPARAM mouseMessage);

// The close button (control 38): with exit_mode 1 hides the window (the
// program keeps running behind the icon) and returns 1; otherwise ends the
// program through EndProgram.
DUI::LRESULT OnCloseButton(DUI::MWindow& window, TrayIcon* tray, SettingsStore& settings);

// Ends the process at once with status 0 after removing the icon (when one
// is given and shown). The worker and the windows are not stopped first:
// every stored value is already committed when its change is made.
[[noreturn]] void EndProgram(TrayIcon* tray);

// Runs `hook` in EndProgram before the process ends (the program removes its
// single-instance socket there). One hook; a new one replaces the old.
void SetProgramEndHook(void (*hook)());

} // namespace korvanel
