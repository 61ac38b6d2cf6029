#include "ui/main/StartupDpi.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace korvanel {

int MonitorScaleFromDpi(int dpi) {
    if (dpi <= 96)
        return 100;
    switch (dpi) {
    case 120:
        return 125;
    case 144:
    case 168:
    case 192:
        return dpi;
    default:
        return 100;
    }
}

bool WantsUnscaledDrawing(int width, int height, int scale) {
    return width < 1400 || height < 800 || (width == 1920 && height == 1080 && scale > 125);
}

PrimaryScreen QueryPrimaryScreen() {
    PrimaryScreen result;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return result;
    const qreal ratio = screen->devicePixelRatio();
    const QRect geometry = screen->geometry();
    result.present = true;
    result.pixelRatio = ratio;
    result.width = static_cast<int>(std::lround(geometry.width() * ratio));
    result.height = static_cast<int>(std::lround(geometry.height() * ratio));
    // With Qt's scaling on, the logical DPI is the unscaled base and the
    // ratio carries the desktop's scale; with it off the ratio is 1 and the
    // DPI carries it. The product is the same either way.
    result.dpi = static_cast<int>(std::lround(screen->logicalDotsPerInchX() * ratio));
    return result;
}

bool WantsUnscaledDrawing(const PrimaryScreen& screen) {
    if (!screen.present)
        return false;
    return WantsUnscaledDrawing(screen.width, screen.height, MonitorScaleFromDpi(screen.dpi));
}

bool UnscaledRestartDone() {
    const char* value = std::getenv(kUnscaledRestartVariable);
    return value && std::strcmp(value, "1") == 0;
}

} // namespace korvanel
