// The pages of the main window. Each page object creates and owns its
// controls, lays them out for any window size and re-applies its texts; the
// window routes each control's notifications to the page that owns it.
//
// Page controls are described by design rectangles for a 1300 x 788 client
// area, relative to the page's origin. Layout multiplies every length by the
// scale factor s = client height / 788 and truncates, so a maximised window
// grows the pages while the frame keeps its fixed offsets from the edges.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "ui/skin/Controls.h"

namespace korvanel {

class DeviceMainDlg;

// One length scaled and truncated the way every page control is.
inline int Scaled(int length, double s) {
    return static_cast<int>(length * s);
}

class MainPage {
public:
    explicit MainPage(DeviceMainDlg& window) : win_(window) {}
    virtual ~MainPage() = default;
    MainPage(const MainPage&) = delete;
    MainPage& operator=(const MainPage&) = delete;

    virtual void Build() = 0;
    // Places the page for the client rectangle at scale s.
    virtual void Layout(const DUI::MRect& client, double s);
    // Sets every text of the page again from the current language.
    void RefreshTexts();
    // Notifications of the page's controls; 1 when a handler ran.
    virtual DUI::LRESULT OnNotify(int /*id*/, int /*code*/, DUI::WPARAM /*param*/, DUI::LPARAM /*extra*/) {
        return 0;
    }
    DUI::MTabLayout* Container() const { return container_; }

protected:
    // A group of controls placed together; hidden groups get empty rectangles.
    struct Placed {
        DUI::MControl* control = nullptr;
        DUI::MRect design; // relative to the group origin, at scale 1
        int fontSize = 0;  // design text size; 0 keeps the control's
    };
    struct Group {
        DUI::MPoint origin; // relative to the page origin, at scale 1
        std::vector<Placed> controls;
        bool shown = true;
    };

    // Creates a control in the page container (or the window when there is
    // none) in the current group, placed at `design`.
    DUI::MControl* Add(const char* className, int id, DUI::MRect design, int fontSize = 0);
    template <class T>
    T* Add(int id, DUI::MRect design, int fontSize = 0) {
        return dynamic_cast<T*>(Add(T::kClassName, id, design, fontSize));
    }
    // The common controls of the pages: a label, and a push button on the
    // theme's button image, each with its text number.
    DUI::MText* AddLabel(int id, DUI::MRect design, int textId, int fontSize = 14);
    DUI::MButton* AddButton(int id, DUI::MRect design, int textId, int fontSize = 14);
    // Radio buttons of one group, one below the other 32 units apart from
    // `first`, with consecutive ids; item `checked` is selected.
    void AddRadios(int firstId, DUI::MRect first, const char* group, std::initializer_list<int> textIds,
                   int checked);
    // The page's controls go into the page container with this id.
    void UseContainer(int id);
    // Starts a new group at `origin`; returns its index.
    int BeginGroup(DUI::MPoint origin);
    void SetGroupShown(int group, bool shown);

    // Text bindings: applied now and on every refresh.
    void Text(DUI::MControl* control, int textId);
    void Tip(DUI::MControl* control, int textId);
    void Items(DUI::MListBase* list, std::initializer_list<int> textIds);
    void Composed(std::function<void()> apply);

    // Where the page's design origin lies in client coordinates.
    virtual DUI::MPoint Origin(const DUI::MRect& client) const;
    // The common look: background, caption strip and title (size 18), for
    // page containers.
    void AddPageFrame(int backgroundId, int captionId, int titleId, int titleText);
    // Background and caption strip over the whole container.
    void LayoutFilled(double s);
    // Places groups [first, last) from `origin`; last -1 means to the end.
    void PlaceGroups(double s, DUI::MPoint origin, int first = 0, int last = -1);

    DeviceMainDlg& win_;
    DUI::MTabLayout* container_ = nullptr;
    std::vector<Group> groups_;
    std::vector<std::function<void()>> texts_;
    // Controls that always cover the whole container (backgrounds, strips).
    struct Filled {
        DUI::MControl* control;
        int height; // 0 = the whole container, else a strip of this design height
    };
    std::vector<Filled> filled_;
};

// The frame (caption bar, system buttons, status line, tab strip) and the
// home page with the device list.
class FramePage : public MainPage {
public:
    using MainPage::MainPage;
    void Build() override;
    // The controls that lie above the pages, built after them.
    void BuildOverPages();
    void Layout(const DUI::MRect& client, double s) override;
    DUI::LRESULT OnNotify(int id, int code, DUI::WPARAM param, DUI::LPARAM extra) override;

    // The named states of the connection.
    void ShowNoDevice();
    void ShowConnected(int connectionKind);
    void SelectTab(int index);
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
    DUI::LRESULT OnFactoryReset();
    DUI::LRESULT OnProfileButton();
    void SetShown(std::initializer_list<int> ids, bool shown);
    void ShowPictureForTab();

    DUI::MTabCtrl* tabs_ = nullptr;
    DUI::CDeviceList* deviceList_ = nullptr;
    std::vector<DUI::MControl*> frame_;
    std::string versionText_;
    int connectionText_ = 50; // text of the connection state (50, 51 or 52)
};

// The application settings page (container 56).
class SettingsPage : public MainPage {
public:
    using MainPage::MainPage;
    void Build() override;
    DUI::LRESULT OnNotify(int id, int code, DUI::WPARAM param, DUI::LPARAM extra) override;
    // Fills the options from the stored values and the language box.
    void LoadOptions();

protected:
    DUI::MPoint Origin(const DUI::MRect& client) const override;

private:
    void FillLanguageBox();
    DUI::MComboBox* language_ = nullptr;
    DUI::CCheckButton* login_ = nullptr;
    DUI::CCheckButton* minimized_ = nullptr;
    DUI::CRadioButton* hide_ = nullptr;
    DUI::CRadioButton* exit_ = nullptr;
};

// The device-information page (container 55).
class DeviceInfoPage : public MainPage {
public:
    using MainPage::MainPage;
    void Build() override;
    DUI::LRESULT OnNotify(int id, int code, DUI::WPARAM param, DUI::LPARAM extra) override;
};

// The key page (container 50, function panel in 51). Behaviour comes with
// the key-assignment feature.
class KeyPage : public MainPage {
public:
    using MainPage::MainPage;
    void Build() override;
    void Layout(const DUI::MRect& client, double s) override;
    DUI::MouseCtrl* MousePicture() const { return mouse_; }
    DUI::MouseKeyCtrl* KeyList() const { return keys_; }
    DUI::MTabLayout* Panel() const { return panel_; }
    void SetKeyListDesign(const DUI::MRect& rect);

private:
    DUI::MouseCtrl* mouse_ = nullptr;
    DUI::MouseKeyCtrl* keys_ = nullptr;
    DUI::MTabLayout* panel_ = nullptr;
    int panelGroup_ = -1;
    int keyListIndex_ = -1;
};

// The performance page (container 52). The DPI and report-rate behaviour
// comes with those features; the optional groups follow the model.
class PerformancePage : public MainPage {
public:
    using MainPage::MainPage;
    void Build() override;
    void Layout(const DUI::MRect& client, double s) override;
    // Shows the lift-off, sensor and response-time groups as the model says.
    void SetOptionalGroups(bool liftOff, bool sensor, bool responseTime);
    bool GroupShown(int firstId) const;
    DUI::LRESULT OnNotify(int id, int code, DUI::WPARAM param, DUI::LPARAM extra) override;

private:
    void Arrange();
    int dpi_ = -1, rate_ = -1, lod_ = -1, sensor_ = -1, response_ = -1, sleep_ = -1, system_ = -1;
};

// The macro page (container 53); behaviour comes with the macro features.
class MacroPage : public MainPage {
public:
    using MainPage::MainPage;
    void Build() override;
};

// The lighting page (container 54); behaviour comes with the lighting feature.
class LightingPage : public MainPage {
public:
    using MainPage::MainPage;
    void Build() override;
};

// Every page of the window, built in order and laid out together.
class MainPages {
public:
    explicit MainPages(DeviceMainDlg& window);
    void Build();
    void Layout(const DUI::MRect& client, double s);
    void RefreshTexts();

    FramePage frame;
    SettingsPage settings;
    DeviceInfoPage info;
    KeyPage keys;
    PerformancePage performance;
    MacroPage macros;
    LightingPage lighting;

private:
    std::vector<MainPage*> all_;
};

} // namespace korvanel
