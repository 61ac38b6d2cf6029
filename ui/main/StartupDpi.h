// Whether the program draws at the screen's own pixels or lets the desktop
// scale it: the window is designed for 1300 x 788, so on a small screen, or
// on a full-HD screen scaled above 125 %, the scaled window would not fit and
// the program draws unscaled instead (its layout follows the window height).
#pragma once

namespace korvanel {

// The scale value (percent) of an effective screen DPI: 96 or less gives
// 100, 120 gives 125, 144, 168 and 192 give themselves, any other value 100.
int MonitorScaleFromDpi(int dpi);

// True when the program should draw unscaled on a primary screen of
// `width` x `height` pixels with the scale value `scale`.
bool WantsUnscaledDrawing(int width, int height, int scale);

struct PrimaryScreen {
    bool present = false;
    int width = 0;           // device pixels
    int height = 0;          // device pixels
    int dpi = 96;            // effective DPI: the desktop's scale times 96
    double pixelRatio = 1.0; // device pixels per Qt pixel
};

// The primary screen as the running Qt application sees it (GUI thread,
// after the application object exists). No screen: present false.
PrimaryScreen QueryPrimaryScreen();

// The decision for the primary screen; no screen counts as scale 100.
bool WantsUnscaledDrawing(const PrimaryScreen& screen);

// Qt reads its scaling switch when the application object is created. The
// program therefore decides with a first application object and, when the
// decision asks for unscaled drawing while Qt scales, starts itself again
// once with scaling off. These give the environment variable that carries
// the decision over and whether it is already in force.
inline constexpr const char* kUnscaledRestartVariable = "KORVANEL_UNSCALED";
bool UnscaledRestartDone();

} // namespace korvanel
