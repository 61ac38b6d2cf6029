// The desktop's notification service (org.freedesktop.Notifications on the
// session bus) behind the DesktopNotifier seam.
#pragma once

#include <string>

#include "shell/BatteryCare.h"

namespace korvanel {

class FreedesktopNotifier : public DesktopNotifier {
public:
    // `appName` names the sender in the desktop's notice list; `icon` is an
    // icon name or an absolute image path (may be empty).
    FreedesktopNotifier(std::string appName, std::string icon);
    // Asynchronous: never waits for the service. False when there is no
    // session bus or no service on it.
    bool Notify(const std::string& title, const std::string& body) override;

private:
    std::string appName_;
    std::string icon_;
};

} // namespace korvanel
