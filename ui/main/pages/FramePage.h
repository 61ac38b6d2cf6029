#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "ui/main/pages/MainPage.h"

namespace korvanel {

class DeviceMainDlg;

// The frame (caption bar, system buttons, status line, tab strip) and the
// home page with the device list.
class FramePage : public MainPage {
public:
    explicit FramePage(DeviceMainDlg& window);
    void Build() override;
    // The controls that lie above the pages, built after them.
    void BuildOverPages();
    void Layout(const DUI::MRect& client, double s) override;
    DUI::LRESULT OnNotify(int id, int code, DUI::WPARAM param, DUI::LPARAM extra) override;

    // The reset button's question; on yes the factory reset is queued.
    DUI::LRESULT ConfirmFactoryReset();
    // The named states of the connection.
    void ShowNoDevice();
    void ShowConnected(int connectionKind);
    void SelectTab(int index);
    // The settings page fills its options when the frame opens it.
    std::function<void()> onSettingsOpened;
    // The settings page is opened and left through the frame.
    void OpenSettings();
    void LeaveSettings(bool backButton);
    bool SettingsShown() const;
    // The maximise button's image for the window's state.
    void UpdateMaximizeImage();
    void ShowDevicePanels(); // tab strip, picture, state, profile and reset buttons
    void HideDevicePanels(); // back to the home page without them
    // The home page's device list (true) or its no-mouse notice (false).
    void ShowDeviceList(bool shown);
    // The connection-state text (50, 51 or 52) kept across language changes.
    void SetStateText(int textId);
    int StateText() const { return connectionText_; }
    // The home page's notice when no mouse can be used: the text number and
    // what fills its %s (no mouse, a sleeping mouse, a missing permission).
    void SetNotice(int textId, std::vector<std::string> details = {});
    int Notice() const { return noticeText_; }
    std::string NoticeText() const;

    DUI::MTabCtrl* Tabs() const { return tabs_; }
    DUI::CDeviceList* DeviceList() const { return deviceList_; }
    DUI::MControl* Control(int id) const;
    void SetVersionText(const std::string& text);
    std::string VersionText() const { return versionText_; }

private:
    // The strip reports the item index; the pages are told apart by tab id,
    // which stays the same when the lighting item is hidden.
    DUI::LRESULT OnTabChange(int index);
    DUI::LRESULT OnDeviceChosen();
    DUI::LRESULT OnProfileButton();
    void SetShown(std::initializer_list<int> controls, bool shown);
    void ShowPictureForTab();

    DUI::MTabCtrl* tabs_ = nullptr;
    DUI::CDeviceList* deviceList_ = nullptr;
    std::vector<DUI::MControl*> frame_;
    std::vector<std::pair<DUI::MControl*, int>> baseFonts_; // design text sizes
    std::string versionText_;
    int connectionText_ = 50; // text of the connection state (50, 51 or 52)
    int noticeText_ = 56;
    std::vector<std::string> noticeDetails_;
    DeviceMainDlg& win_;
};

} // namespace korvanel
