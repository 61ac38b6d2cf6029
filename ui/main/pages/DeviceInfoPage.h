#pragma once

#include <functional>
#include <string>

#include "ui/main/pages/MainPage.h"

namespace korvanel {

// The device-information page (container 55).
class DeviceInfoPage : public MainPage {
public:
    explicit DeviceInfoPage(DUI::MWindow& host) : MainPage(host) {}
    void Build() override;
    DUI::LRESULT OnNotify(int id, int code, DUI::WPARAM param, DUI::LPARAM extra) override;

    // The firmware labels for the connection kind with the release number of
    // its interface: the mouse's, or the receiver's behind it.
    void ShowVersions(int connectionKind, int releaseNumber);
    // The receiver's version as the mouse reported it ("1.23").
    void ShowReceiverVersion(const std::string& shortVersion);
    // What the page's buttons ask of the window; the composition wires them.
    std::function<void()> onFactoryReset;          // asks the frame's confirmation
    std::function<void()> onCheckMouseFirmware;    // the mouse's "check for updates"
    std::function<void()> onCheckReceiverFirmware; // the receiver's
};

} // namespace korvanel
