// Process-wide state of the skin library: the product caption, the theme,
// working fonts, the selection colour, the image cache and the clock that
// drives window timers.
#pragma once

#include <QFont>
#include <QIcon>
#include <QImage>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/Hid.h"
#include "ui/skin/Defs.h"

class QMenu;

namespace DUI {

using HICON = std::shared_ptr<const QIcon>;

class Manager {
public:
    static void SetInstance(void* instance);
    static void* GetInstance();

    // Product caption; thread-safe.
    static void SetDeviceName(const std::string& caption);
    static std::string GetDeviceName();

    // Theme folder name with its trailing separator ("default/").
    static std::string GetTheme();
    static void SetTheme(const std::string& theme);
    // Program folder + "skins/" + theme. KORVANEL_SKIN_DIR overrides it for
    // tools that draw with a theme outside the installation.
    static std::string GetSkinFolder();

    // The two working font names (0 = text, 1 = captions); the single
    // argument form sets both.
    static void SetFontName(const std::string& name);
    static void SetFontName(int index, const std::string& name);
    static std::string GetFontName(int index = 0);

    // A font for a control: `name` empty means the working font. "黑体" and
    // other CJK face names map to the installed CJK face; every font falls
    // back to that face for glyphs the Latin face lacks.
    static QFont MakeFont(const std::string& name, int pixelSize, bool bold, bool underline);

    // The theme's dark look for what Qt draws itself: menus (the tray's
    // included), file choosers and message boxes get the dark palette.
    // Run once by the first window; idempotent. GUI thread only.
    static void UseThemeLook();
    // Lays every window out right to left (mirrored) or left to right, as
    // the language reads. GUI thread.
    static void SetRightToLeft(bool rightToLeft);
    static bool IsRightToLeft();

    // The menu style the pop-up menus share (the tray's menu too).
    static void StyleMenu(QMenu* menu);

    // Selection colour (ARGB) used for highlighted values.
    static inline std::atomic<ARGB> m_select_color{0xFF2EC8F0u};

    // The clock of window timers. Tests install a ManualClock and call
    // RunDueTimers() after advancing it; nullptr restores the system clock.
    static void SetClock(korvanel::Clock* clock);
    static korvanel::Clock& GetClock();
    // Fires every window timer that is due now; returns how many fired.
    // GUI thread only.
    static int RunDueTimers();

    // The thread that owns every widget (the QApplication's thread).
    static bool IsGuiThread();
    // Runs `fn` now when called on the GUI thread, else queues it there.
    // Queued calls run in the order they were made from one thread. When
    // `alive` is given and reads false by the time a queued call runs (its
    // owner was destroyed on the GUI thread), the call is dropped.
    static void RunOnGui(std::function<void()> fn, std::shared_ptr<const bool> alive = {});
    // Always queues `fn` for the GUI thread, also when called there. Calls
    // run one at a time in the order queued, also inside modal runs.
    // False when there is no application to run them.
    static bool Post(std::function<void()> fn, std::shared_ptr<const bool> alive = {});
};

// Images of the theme. Loading is thread-safe (QImage, not QPixmap), so a
// worker may ask for an image size. A missing file gives a null image.
class ImageCache {
public:
    // `name` relative to the skin folder; backslashes are separators.
    static QImage Get(const std::string& name);
    // An image by full path (model pictures named by the catalogue).
    static QImage GetPath(const std::string& path);
    static MSize SizeOf(const std::string& name);
    static void Clear();
};

class MRender {
public:
    // Loads an icon file (.ico with all its sizes, or any image); nullptr
    // when unreadable. GUI thread (icons are pixmaps).
    static HICON LoadIconFromFile(const std::string& path);
};

} // namespace DUI
