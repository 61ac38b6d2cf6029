#pragma once

#include <functional>
#include <string>

#include "ui/main/pages/MainPage.h"

namespace korvanel {

class DeviceMainDlg;

// The device-information page (container 55).
class DeviceInfoPage : public MainPage {
public:
    explicit DeviceInfoPage(DeviceMainDlg& window);
    void Build() override;
    DUI::LRESULT OnNotify(int id, int code, DUI::WPARAM param, DUI::LPARAM extra) override;

    // The firmware labels for the connection kind with the release number of
    // its interface: the mouse's, or the receiver's behind it.
    void ShowVersions(int connectionKind, int releaseNumber);
    // The receiver's version as the mouse reported it ("1.23").
    void ShowReceiverVersion(const std::string& shortVersion);
    // The reset button asks the frame's confirmation; the composition wires it.
    std::function<void()> onFactoryReset;

private:
    DeviceMainDlg& win_;
};

} // namespace korvanel
