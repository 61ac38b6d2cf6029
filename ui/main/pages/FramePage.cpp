/*
 * Builds the frame around the pages and the home page's device list, and switches which controls
 * show for each connection state, for the settings page and for the tab chosen. Build creates
 * every frame control on the window with an empty rectangle and keeps it in frame_. BuildOverPages
 * must follow once the device pages exist, because it records each control's design font size.
 * Layout then places and scales every control. The connection text, notice and version live in
 * fields that the Composed lambdas read, so re-running those lambdas re-applies the current
 * wording.
 */
#include "ui/main/pages/FramePage.h"

#include <algorithm>

#include "link/DeviceConnection.h"
#include "link/DeviceManager.h"
#include "link/Tasks.h"
#include "shell/BatteryCare.h"
#include "shell/Language.h"
#include "ui/dialogs/UIMessageBox.h"
#include "ui/main/DesktopTexts.h"
#include "ui/main/DeviceMainDlg.h"
#include "ui/main/pages/ControlIds.h"

namespace korvanel {

using namespace DUI;

FramePage::FramePage(DeviceMainDlg& window) : MainPage(window), win_(window) {}

namespace {

// Tab ids of the strip's items (their indices shift when one hides).
constexpr int kHomeTab = 1;
constexpr int kKeyTab = 2;

// The rectangle sits horizontally centred between left and right and spans top to bottom; for
// example, left 0, right 1000 and width 260 give x 370 and the edges 370 and 630.
MRect Centered(int left, int right, int width, int top, int bottom) {
    const int x = left + (right - left - width) / 2;
    return {x, top, x + width, bottom};
}

} // namespace
// Frame controls are found by a linear search of frame_ first; any other id falls through to the
// window's own lookup.
MControl* FramePage::Control(int id) const {
    for (MControl* c : frame_)
        if (c->GetID() == id)
            return c;
    return win_.GetControl(id);
}

void FramePage::Build() {
    // Every control made here is pushed to frame_, so Control finds it and BuildOverPages scales
    // its font.
    auto add = [this](const char* cls, int id) {
        MControl* c = win_.CreateControl(cls, id, {}, "");
        frame_.push_back(c);
        return c;
    };
    add("MPicture", 30)->SetSkin("main_bkg.png");
    add("MPicture", 32)->SetSkin("img_area_caption.png");
    add("MPicture", 33)->SetSkin("img_area_caption.png");
    add("MPicture", 34)->SetSkin("logo.png");
    MControl* title = add("MText", 35);
    title->SetFont("黑体", 18, true);
    title->SetTextAlign(DT_CENTER | DT_VCENTER);
    Text(title, 1);
    MControl* version = add("MText", 36);
    Composed([this, version] { version->SetTitle(versionText_); });
    MControl* site = add("CTextButton", 37);
    site->SetTextAlign(DT_CENTER | DT_VCENTER);
    Text(site, 2);
    struct SysButton {
        int id;
        const char* image;
        int tip;
    };
    // Ids 38 to 41 are close, minimise, settings and maximise; the third field is the tip's text
    // number.
    for (SysButton b : {SysButton{38, "sysbtn_close.png", 5}, SysButton{39, "sysbtn_min.png", 6},
                        SysButton{40, "sysbtn_setting.png", 11}, SysButton{41, "sysbtn_maximize.png", 7}}) {
        MControl* c = add("CImageButton", b.id);
        c->SetSkin(b.image, 4);
        Tip(c, b.tip);
    }
    // The cast relies on the window creating a BatteryCtrl for that class name.
    auto* battery = static_cast<BatteryCtrl*>(add("BatteryCtrl", 43));
    battery->SetImages("icon\\icon_battery_bkg.png", "icon\\icon_batteryvalue.png", "icon\\icon_charge.png");
    battery->SetColor(0xFF3E556Du);
    // A charging battery animates its level with the window's timer.
    win_.AddMTimer(battery);
    MControl* state = add("CDeviceState", 44);
    state->SetSkin("img_area.png");
    state->SetTextAlign(DT_CENTER | DT_VCENTER);
    Composed([this, state] { state->SetTitle(GetText(connectionText_)); });
    auto* profile = static_cast<CIconButton*>(add("CIconButton", 45));
    profile->SetSkin("img_button.png", 4);
    profile->SetIcon("icon\\icon_arrow_up.png");
    // A shown profile name stays; the profiles feature re-words it itself.
    Composed([this, profile] {
        const std::string name = win_.ProfileButtonText();
        profile->SetTitle(name.empty() ? GetText(61) : name);
    });
    MControl* reset = add("MButton", 46);
    reset->SetSkin("img_button.png", 4);
    Text(reset, 558);
    add("MPicture", 47)->SetSkin("img_tab_bkg.png");
    tabs_ = static_cast<MTabCtrl*>(add("MTabCtrl", 48));
    tabs_->SetItemBkImage("img_tabitem_bkg.png");
    tabs_->SetItemSize(190, 60);
    // Creates the page layouts 49 to 56 in order. Id 51 is made inside layout 50 rather than on
    // the window, which works only because 50 was created one step earlier.
    for (int id = 49; id <= 56; ++id) {
        if (id == 51) {
            // The key page's function panel shows and hides with the key page.
            MControl* panel = static_cast<MTabLayout*>(Control(50))->CreateControl("MTabLayout", 51, {}, "");
            panel->SetVisible(false);
            frame_.push_back(panel);
            continue;
        }
        add("MTabLayout", id);
    }

    // The home page.
    auto* home = static_cast<MTabLayout*>(Control(49));
    deviceList_ = home->Create<CDeviceList>(57, {});
    deviceList_->SetImages("area_device.png", "device_mode.png", "icon\\icon_battery_bkg.png",
                           "icon\\icon_batteryvalue.png", "icon\\icon_charge.png");
    // The card's number is the mouse's firmware, labelled as the device page does.
    Composed([this] { deviceList_->SetVersionLabel(GetText(texts::kMouseFirmware)); });
    Composed([this] { deviceList_->SetOfflineLabel(GetText(texts::kNoDevice)); });
    frame_.push_back(deviceList_);
    auto* noticeBk = home->Create<MPicture>(58, {});
    noticeBk->SetSkin("img_area3.png");
    noticeBk->SetVisible(false);
    frame_.push_back(noticeBk);
    auto* notice = home->Create<MText>(59, {});
    notice->SetFontSize(20);
    notice->SetTextAlign(DT_CENTER | DT_VCENTER | DT_WORDBREAK);
    notice->SetVisible(false);
    Composed([this, notice] { notice->SetTitle(NoticeText()); });
    frame_.push_back(notice);
    auto* prev = home->Create<CImageButton>(60, {});
    prev->SetSkin("img_btn_pre.png", 4);
    Tip(prev, 85);
    frame_.push_back(prev);
    auto* next = home->Create<CImageButton>(61, {});
    next->SetSkin("img_btn_next.png", 4);
    Tip(next, 86);
    frame_.push_back(next);

    struct TabItem {
        int tabId;
        int text;
        const char* icon;
        int page;
    };
    // The strip's items are the pages 49, 50, 52, 53, 54 and 55, with tab ids 1 to 5 and 7.
    // Layouts 51 and 56 get no item.
    for (TabItem t : {TabItem{1, 71, "icon\\tab_home.png", 49}, TabItem{2, 72, "icon\\tab_key.png", 50},
                      TabItem{3, 73, "icon\\tab_dpi.png", 52}, TabItem{4, 74, "icon\\tab_macro.png", 53},
                      TabItem{5, 75, "icon\\tab_light.png", 54}, TabItem{7, 76, "icon\\tab_set.png", 55}}) {
        tabs_->AddItem(GetText(t.text), t.icon, Control(t.page), t.tabId);
    }
    // Item texts are rewritten by index 0 to 5 in the order the items were added.
    texts_.push_back([this] {
        const int ids[] = {71, 72, 73, 74, 75, 76};
        for (int i = 0; i < 6; ++i)
            tabs_->SetItemText(i, GetText(ids[i]));
    });
    // Layout 56 is the settings page, shown only through OpenSettings.
    Control(56)->SetVisible(false);
}

// Must run after Build: the font sizes come from frame_, so Layout scales nothing before this
// call.
void FramePage::BuildOverPages() {
    // Created after the device pages so that it lies above them.
    MControl* picture = win_.CreateControl("MPicture", 31, {}, "");
    picture->SetVisible(false);
    frame_.push_back(picture);
    // Index 0 is the home item, so this starts on the home page with the strip hidden.
    SelectTab(0);
    // The design sizes of the frame's texts, scaled at every layout.
    for (MControl* c : frame_)
        baseFonts_.emplace_back(c, c->GetFont().size);
}

void FramePage::Layout(const MRect& client, double s) {
    // The whole frame follows the scale of the pages: a smaller window shrinks
    // caption, sidebar and status line with them, a larger one grows them;
    // edges stay anchored to the window's edges.
    const int right = client.right;
    const int bottom = client.bottom;
    auto S = [s](int v) { return Scaled(v, s); };
    const MRect content = ContentBox(client, s);
    UpdateMaximizeImage();
    win_.SetContentScale(s);
    // A scaled text size never drops below 8.
    for (const auto& [control, size] : baseFonts_)
        control->SetFontSize(std::max(8, S(size)));
    Control(30)->SetRect(client);
    // The model's picture (31) is placed by the key page, over its mouse.
    if (MControl* logo = Control(34)) {
        const MSize size = logo->GetImageSize();
        // The logo is placed only when its image is wider than one pixel; otherwise it keeps its
        // rectangle.
        if (size.cx > 1)
            logo->SetRect(S(10), S(70), S(10) + S(size.cx), S(70) + S(size.cy));
    }
    Control(32)->SetRect(1, 1, right - 1, S(50));
    Control(33)->SetRect(1, bottom - S(50), right - 1, bottom - 1);
    Control(38)->SetRect(right - S(50), S(10), right - S(20), S(40));
    Control(39)->SetRect(right - S(82), S(10), right - S(52), S(40));
    Control(40)->SetRect(right - S(114), S(10), right - S(84), S(40));
    // A frameless window has no other way to be maximised: the button sits
    // left of the settings button.
    Control(41)->SetRect(right - S(146), S(10), right - S(116), S(40));
    Control(35)->SetRect(Centered(client.left, right, S(260), S(10), S(40)));
    Control(36)->SetRect(S(25), bottom - S(38), S(225), bottom - S(12));
    Control(37)->SetRect(Centered(client.left, right, S(800), bottom - S(38), bottom - S(12)));
    Control(43)->SetRect(right - S(130), S(50), right - S(35), S(80));
    Control(44)->SetRect(S(25), S(11), S(125), S(38));
    Control(45)->SetRect(right - S(170), bottom - S(38), right - S(20), bottom - S(12));
    Control(47)->SetRect(1, S(50), S(201), bottom - S(50));
    Control(48)->SetRect(1, S(120), S(191), S(480));
    tabs_->SetItemSize(S(190), S(60));
    for (int id : {50, 52, 53, 54, 55})
        Control(id)->SetRect(S(200), S(80), right - S(20), bottom - S(50));
    Control(49)->SetRect(S(20), S(80), right - S(20), bottom - S(50));
    // The key page's function panel (51) starts right of the content box's left edge plus the
    // scaled 230 and 250.
    const int panelLeft = content.left + S(230) + S(250);
    Control(51)->SetRect(panelLeft, S(80) + S(50), panelLeft + S(600), bottom - S(50));
    Control(56)->SetRect(1, S(50), right - 1, bottom - S(40));
    Control(57)->SetRect(S(200), S(200), right - S(200), bottom - S(100));
    const MRect notice = Centered(client.left, right, S(500), S(200), S(200) + S(80));
    Control(58)->SetRect(notice);
    Control(59)->SetRect(notice);
    // The reset button sits beside the profile button on the status line.
    Control(46)->SetRect(right - S(330), bottom - S(40), right - S(180), bottom - S(10));
    // Previous and next flank the device list.
    const int mid = (S(200) + bottom - S(100)) / 2;
    Control(60)->SetRect(S(150), mid - S(20), S(190), mid + S(20));
    Control(61)->SetRect(right - S(190), mid - S(20), right - S(150), mid + S(20));
}

void FramePage::UpdateMaximizeImage() {
    Control(ids::kMaximizeButton)
        ->SetSkin(win_.IsMaximized() ? "sysbtn_restore.png" : "sysbtn_maximize.png", 4);
}

// Ids with no control are skipped.
void FramePage::SetShown(std::initializer_list<int> controls, bool shown) {
    for (int id : controls)
        if (MControl* c = Control(id))
            c->SetVisible(shown);
}

// The field is kept so the Composed lambda for control 36 can set the same text again.
void FramePage::SetVersionText(const std::string& text) {
    versionText_ = text;
    Control(ids::kVersionText)->SetTitle(text);
    // The settings page repeats the version.
    if (MControl* copy = win_.GetControl(ids::kSettingsVersion))
        copy->SetTitle(text);
}

// The picture shows only when the current item's tab id is the key tab's (2) and the settings page
// is closed.
void FramePage::ShowPictureForTab() {
    // The model picture belongs beside the button markers of the key page;
    // on the other pages it would cover their groups.
    Control(ids::kMousePicture)
        ->SetVisible(tabs_->GetItemTabId(tabs_->GetCurSel()) == kKeyTab && !SettingsShown());
}

void FramePage::SelectTab(int index) {
    tabs_->SelectItem(index);
    // The home tab hides the strip, the profile and reset buttons and the battery. Other tabs only
    // bring the battery back; ShowDevicePanels shows the rest.
    if (tabs_->GetItemTabId(index) == kHomeTab) {
        SetShown({ids::kTabBackground, ids::kTabStrip, ids::kProfileButton, ids::kFactoryResetButton,
                  ids::kBattery},
                 false);
        // A mouse that went away says so on the home page whichever way it
        // went (cable pulled or off its receiver); a connected one's state
        // shows with its pages.
        const bool connected =
            connectionText_ == texts::kWiredConnection || connectionText_ == texts::kWirelessConnection;
        SetShown({ids::kStateText}, !connected);
    } else
        SetShown({ids::kBattery}, true);
    ShowPictureForTab();
}

// Calls SelectItem directly instead of SelectTab, then fixes every visibility itself.
void FramePage::ShowNoDevice() {
    connectionText_ = texts::kNoDevice;
    Control(ids::kStateText)->SetTitle(GetText(texts::kNoDevice));
    tabs_->SelectItem(0);
    SetShown({ids::kTabBackground, ids::kTabStrip, ids::kMousePicture, ids::kDeviceList, ids::kPreviousDevice,
              ids::kNextDevice, ids::kSettingsPage, ids::kProfileButton, ids::kFactoryResetButton,
              ids::kBattery},
             false);
    SetShown({ids::kHomePage, ids::kNoDeviceBackground, ids::kNoDeviceNotice, ids::kSettingsButton,
              ids::kMaximizeButton, ids::kStateText},
             true);
}

void FramePage::ShowConnected(int connectionKind) {
    // Any kind other than wireless is worded as wired.
    connectionText_ =
        connectionKind == kConnectionWireless ? texts::kWirelessConnection : texts::kWiredConnection;
    Control(ids::kStateText)->SetTitle(GetText(connectionText_));
    SetShown({ids::kNoDeviceBackground, ids::kNoDeviceNotice, ids::kSettingsPage}, false);
    SetShown({ids::kDeviceList, ids::kPreviousDevice, ids::kNextDevice, ids::kSettingsButton,
              ids::kMaximizeButton},
             true);
    ShowDevicePanels();
}

// The details fill the text's %s through FormatTexts, both now and whenever the notice lambda runs
// again.
void FramePage::SetNotice(int textId, std::vector<std::string> details) {
    noticeText_ = textId;
    noticeDetails_ = std::move(details);
    Control(ids::kNoDeviceNotice)->SetTitle(NoticeText());
}

std::string FramePage::NoticeText() const {
    return FormatTexts(GetText(noticeText_), noticeDetails_);
}

void FramePage::SetStateText(int textId) {
    connectionText_ = textId;
    Control(ids::kStateText)->SetTitle(GetText(textId));
}

void FramePage::ShowDeviceList(bool shown) {
    SetShown({ids::kDeviceList, ids::kPreviousDevice, ids::kNextDevice}, shown);
    SetShown({ids::kNoDeviceBackground, ids::kNoDeviceNotice}, !shown);
}

void FramePage::HideDevicePanels() {
    SelectTab(0);
    Control(ids::kMousePicture)->SetVisible(false);
}

void FramePage::ShowDevicePanels() {
    SetShown({ids::kTabBackground, ids::kTabStrip, ids::kStateText, ids::kProfileButton,
              ids::kFactoryResetButton, ids::kBattery},
             true);
    // Item index 1 is the key page in the order Build adds the items.
    tabs_->SelectItem(1);
    ShowPictureForTab();
}

bool FramePage::SettingsShown() const {
    return Control(ids::kSettingsPage)->IsVisible();
}

void FramePage::OpenSettings() {
    SetShown({ids::kTabBackground, ids::kTabStrip, ids::kMousePicture, ids::kBattery, ids::kSettingsButton,
              ids::kMaximizeButton},
             false);
    SetShown({ids::kSettingsPage}, true);
    // The callback runs after the page is visible, so it fills controls that are already shown.
    if (onSettingsOpened)
        onSettingsOpened();
}

// Without the back button (a tab click), only the page and the two caption buttons are restored,
// because OnTabChange selects the tab next.
void FramePage::LeaveSettings(bool backButton) {
    SetShown({ids::kSettingsPage}, false);
    SetShown({ids::kSettingsButton, ids::kMaximizeButton}, true);
    if (!backButton)
        return;
    // With a present device and a tab other than home selected, the view returns to item 1 with
    // the strip. Otherwise it returns to the home page.
    if (win_.Connection().DevicePresent() && tabs_->GetCurSel() != 0) {
        tabs_->SelectItem(1);
        SetShown({ids::kTabBackground, ids::kTabStrip, ids::kBattery}, true);
        ShowPictureForTab();
    } else {
        SelectTab(0);
    }
}

LRESULT FramePage::OnTabChange(int index) {
    // An index outside the strip (a click between items) has no tab id.
    if (tabs_->GetItemTabId(index) == 0)
        return 0;
    if (SettingsShown())
        LeaveSettings(false);
    SelectTab(index);
    return 1;
}

LRESULT FramePage::OnDeviceChosen() {
    const int type = deviceList_->GetSelectDevice();
    DeviceManager& devices = win_.Devices();
    // A card whose type is not present opens a box titled with the card's name, or with text 57
    // when the name is empty, and the page stays as it is.
    if (!devices.IsPresent(type)) {
        // The card names the model: the box says that this one is not
        // connected, not that there is no mouse at all.
        const auto entry = deviceList_->GetDevice(deviceList_->GetSelectIndex());
        win_.Shell().MessageBox(win_, GetText(texts::kNotConnected),
                                entry && !entry->name.empty() ? entry->name
                                                              : GetText(texts::kNotConnectedTitle),
                                CUIMessageBox::kModeOk);
        return 0;
    }
    // The worker switches model, database and profiles in the order of its
    // queue; the window only says what was chosen.
    if (type != win_.lastChosenType_) {
        win_.lastChosenType_ = type;
        win_.Connection().ChooseModel(type);
    }
    // Only a wireless type queues a device read here.
    if (devices.ConnectionKindOfType(type) == kConnectionWireless) {
        connectionText_ = texts::kWirelessConnection;
        win_.Queue().Push(kTaskReadDevice);
    } else {
        connectionText_ = texts::kWiredConnection;
    }
    Control(ids::kStateText)->SetTitle(GetText(connectionText_));
    ShowDevicePanels();
    return 0;
}

LRESULT FramePage::ConfirmFactoryReset() {
    if (!win_.Connection().ModelPresent()) {
        win_.Shell().MessageBox(win_, GetText(texts::kNotConnectedTitle), GetText(texts::kNoMouseTitle),
                                CUIMessageBox::kModeOk);
        return 1;
    }
    // A result of 2 stops here; any other result goes on to queue the reset.
    if (win_.Shell().MessageBox(win_, GetText(texts::kFactoryResetQuestion),
                                GetText(texts::kFactoryResetTitle), CUIMessageBox::kModeOkCancel) == 2)
        return 1;
    // The window's record of configuration reads is dropped before the reset task is queued, and
    // the wait is shown after it.
    win_.ForgetConfigurationReads();
    win_.Queue().Push(kTaskFactoryReset);
    win_.ShowSaveWait();
    return 1;
}

LRESULT FramePage::OnProfileButton() {
    win_.OpenProfileChooser();
    return 1;
}

LRESULT FramePage::OnNotify(int id, int code, WPARAM param, LPARAM /*extra*/) {
    switch (id) {
    case 37:
        // An empty website opens nothing, but the click still counts as handled.
        if (!win_.Catalogue().Software().website.empty())
            win_.Shell().OpenUrl(win_.Catalogue().Software().website);
        return 1;
    case 38:
        win_.OnUserCloseWindow();
        return 1;
    case 39:
        win_.OnMinimize();
        return 1;
    case 40:
        OpenSettings();
        return 1;
    case 41:
        win_.OnMaximize();
        UpdateMaximizeImage();
        return 1;
    case 45:
        return OnProfileButton();
    case 46:
        return ConfirmFactoryReset();
    case 48:
        // Only clicks change the tab; param carries the item index.
        return code == NOTIFY_CLICK ? OnTabChange(static_cast<int>(param)) : 0;
    case 57:
        return OnDeviceChosen();
    case 60:
    case 61:
        // The selection is cleared before the visible window of cards moves by one: next (61)
        // moves it forward, previous (60) moves it back.
        deviceList_->SetSelectIndex(-1);
        // The cards that do not fit come into view one at a time.
        deviceList_->SetFirstVisible(deviceList_->GetFirstVisible() + (id == 61 ? 1 : -1));
        return 1;
    default:
        return 0;
    }
}

} // namespace korvanel
