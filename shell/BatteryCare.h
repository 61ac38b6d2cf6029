// Battery care of a wireless mouse: when its level counts as low, the one
// desktop notice per discharge, and the tray tip that states the battery.
//
// Pure logic: the notice goes through the DesktopNotifier seam, so the
// program hands in the desktop's notification service and tests a recorder.
#pragma once

#include <string>
#include <vector>

namespace korvanel {

// At or below this level the battery indicator changes colour.
inline constexpr int kBatteryLowLevel = 20;
// Falling to this level (or below) while not charging sends the notice.
inline constexpr int kBatteryWarnLevel = 15;

// A level the mouse reported (1..100) that counts as low; 0 means the
// report carried no battery information.
bool BatteryLow(int level);

// The desktop's notification service.
class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;
    // Shows one notice; true when the service took it.
    virtual bool Notify(const std::string& title, const std::string& body) = 0;
};

// Sends the low-battery notice once per discharge: after a notice, the next
// one waits until the mouse has charged (or shows a level above the low
// mark, as a fresh battery would) and then falls again.
class BatteryWatch {
public:
    explicit BatteryWatch(DesktopNotifier* notifier) : notifier_(notifier) {}
    void SetNotifier(DesktopNotifier* notifier) { notifier_ = notifier; }
    // A new battery state of the connected mouse named `model`; true when the
    // notice was sent now. `title` and `body` are the notice's texts, the
    // body a format with %s for the model and %d for the level.
    bool Update(int level, bool charging, const std::string& model, const std::string& title,
                const std::string& bodyFormat);
    bool Warned() const { return warned_; }

private:
    DesktopNotifier* notifier_;
    bool warned_ = false;
};

// The tray tip: the product, then the connected model with its battery
// level and charging state, or `notConnected` when no model is connected.
// `batteryFormat` holds one %d for the level; a level of 0 leaves the
// battery out (a wired mouse reports none).
struct TrayTipTexts {
    std::string batteryFormat; // "Battery: %d%%"
    std::string charging;      // "charging"
    std::string notConnected;  // "Not connected"
};
std::string ComposeTrayTip(const std::string& product, const std::string& model, int level, bool charging,
                           const TrayTipTexts& texts);

// The %s, %d and %% of a text from the language files filled in, safely: a
// specifier without its argument (or of another kind) stays as written.
std::string FormatText(const std::string& format, const std::string& text, int number);
std::string FormatNumber(const std::string& format, int number);
std::string FormatTexts(const std::string& format, const std::vector<std::string>& texts);

} // namespace korvanel
