/*
 * Builds, lays out and re-words the main window's controls page by page. MainPage keeps each
 * page's controls in groups, each with its design rectangle and font size; Layout scales them by s
 * and places them from the page's origin, while controls that fill their container are sized on
 * their own. Every text set through Text, Tip, Items or Composed is also kept as a closure, so
 * RefreshTexts can re-apply all of them after a language change. FramePage owns the window-wide
 * controls (title bar, tab strip, device list, notices) and switches their visibility as the
 * device comes and goes, while SettingsPage and DeviceInfoPage handle their own clicks. MainPages
 * builds the pages in stacking order and forwards Layout and RefreshTexts to each one.
 */
#include "ui/main/MainPages.h"

#include "link/DeviceConnection.h"
#include "link/DeviceManager.h"
#include "link/Tasks.h"
#include "shell/AppOptions.h"
#include "shell/Language.h"
#include "shell/Settings.h"
#include "shell/Startup.h"
#include "ui/dialogs/UIMessageBox.h"
#include "ui/main/DeviceMainDlg.h"

namespace korvanel {

using namespace DUI;

// ------------------------------------------------------------------ base

MControl* MainPage::Add(const char* className, int id, MRect design, int fontSize) {
    // A control goes into the container that UseContainer found, or straight onto the window when
    // there is none.
    MControl* c = container_ ? container_->CreateControl(className, id, design, "")
                             : win_.CreateControl(className, id, design, "");
    if (!c)
        return nullptr;
    // Controls added before any BeginGroup land in a default-constructed group, so there is always
    // a group to take them.
    if (groups_.empty())
        groups_.push_back({});
    groups_.back().controls.push_back({c, design, fontSize});
    // A fontSize of 0 or less keeps the control's own font, and PlaceGroups skips such a control
    // when it scales fonts.
    if (fontSize > 0)
        c->SetFontSize(fontSize);
    return c;
}

int MainPage::BeginGroup(MPoint origin) {
    // A new group starts shown, and the returned index is the value SetGroupShown takes.
    groups_.push_back({origin, {}, true});
    return static_cast<int>(groups_.size()) - 1;
}

void MainPage::SetGroupShown(int group, bool shown) {
    // An index outside the group list is ignored.
    if (group < 0 || group >= static_cast<int>(groups_.size()))
        return;
    groups_[group].shown = shown;
    // Only visibility changes here; the next PlaceGroups also gives a hidden group's controls an
    // empty rectangle.
    for (auto& p : groups_[group].controls)
        p.control->SetVisible(shown);
}

void MainPage::Text(MControl* control, int textId) {
    Composed([control, textId] { control->SetTitle(GetText(textId)); });
}

void MainPage::Tip(MControl* control, int textId) {
    Composed([control, textId] { control->SetToolTip(GetText(textId)); });
}

// Items are added in the given order with their text id as item data. The kept closure renames
// them by position, so it relies on the list still holding them at indices 0 onward.
void MainPage::Items(MListBase* list, std::initializer_list<int> textIds) {
    std::vector<int> ids(textIds);
    for (int id : ids)
        list->AddItem(GetText(id), id);
    texts_.push_back([list, ids] {
        for (size_t i = 0; i < ids.size(); ++i)
            list->SetItemText(static_cast<int>(i), GetText(ids[i]));
    });
}

void MainPage::Composed(std::function<void()> apply) {
    // The text is applied once now and then kept, so the first build and every later RefreshTexts
    // run the same code.
    apply();
    texts_.push_back(std::move(apply));
}

void MainPage::RefreshTexts() {
    for (auto& apply : texts_)
        apply();
}

MPoint MainPage::Origin(const MRect& client) const {
    // Device pages start a little inside their container (200, 80).
    (void)client;
    // The client rectangle is not used: every page that does not override this method starts at
    // the fixed, unscaled point {230, 80}.
    return {230, 80};
}

void MainPage::AddPageFrame(int backgroundId, int captionId, int titleId, int titleText) {
    // Background and caption strip cover the container at any size; the
    // title is placed like any page control.
    auto* bk = container_->Create<MPicture>(backgroundId, {});
    bk->SetSkin("img_area_bkg.png");
    // Height 0 in filled_ tells LayoutFilled to give this control the whole container area.
    filled_.push_back({bk, 0});
    auto* caption = container_->Create<MPicture>(captionId, {});
    caption->SetSkin("img_area_caption.png");
    // Height 46 limits the caption strip to the top 46 units of the container, scaled by s.
    filled_.push_back({caption, 46});
    Text(Add<MText>(titleId, {0, 8, 500, 38}, 18), titleText);
}

MText* MainPage::AddLabel(int id, MRect design, int textId, int fontSize) {
    auto* label = Add<MText>(id, design, fontSize);
    Text(label, textId);
    return label;
}

MButton* MainPage::AddButton(int id, MRect design, int textId, int fontSize) {
    auto* button = Add<MButton>(id, design, fontSize);
    button->SetSkin("img_button.png", 4);
    Text(button, textId);
    return button;
}

void MainPage::AddRadios(int firstId, MRect first, const char* group, std::initializer_list<int> textIds,
                         int checked) {
    // Each radio sits 32 design units below the one before it. Only the radio at index checked
    // starts checked, so a checked value outside the range leaves all of them unchecked.
    int i = 0;
    for (int text : textIds) {
        const MRect r{first.left, first.top + i * 32, first.right, first.bottom + i * 32};
        auto* radio = Add<CRadioButton>(firstId + i, r, 14);
        radio->SetSkin("btn_radiobox.png", 8);
        radio->SetGroup(group);
        Text(radio, text);
        radio->SetCheck(i == checked);
        ++i;
    }
}

void MainPage::UseContainer(int id) {
    // dynamic_cast leaves container_ null when the id does not name an MTabLayout, and Add then
    // falls back to the window.
    container_ = dynamic_cast<MTabLayout*>(win_.GetControl(id, MTabLayout::kClassName));
}

void MainPage::PlaceGroups(double s, MPoint origin, int first, int last) {
    // A negative last means the groups run through the final one.
    if (last < 0)
        last = static_cast<int>(groups_.size());
    for (int i = first; i < last; ++i) {
        const Group& g = groups_[i];
        for (const auto& p : g.controls) {
            if (!g.shown) {
                // A hidden group's controls get an empty rectangle instead of keeping their old
                // position.
                p.control->SetRect(MRect{});
                continue;
            }
            // The group origin and the design offset are added before scaling, and the unscaled
            // page origin is added afterwards: origin {230, 80}, group {0, 0}, design left 40 and
            // s = 1.5 give x = 230 + Scaled(40, 1.5).
            const int x = origin.x + Scaled(g.origin.x + p.design.left, s);
            const int y = origin.y + Scaled(g.origin.y + p.design.top, s);
            // Width and height are scaled from the design size rather than taken from the scaled
            // corners.
            p.control->SetRect(
                MRect{x, y, x + Scaled(p.design.Width(), s), y + Scaled(p.design.Height(), s)});
            if (p.fontSize > 0)
                p.control->SetFontSize(Scaled(p.fontSize, s));
        }
    }
}

void MainPage::LayoutFilled(double s) {
    if (!container_)
        return;
    const MRect area = container_->GetRect();
    for (const auto& f : filled_) {
        MRect r = area;
        // A height of 0 fills the whole container, while a positive height keeps the top edge and
        // scales only the height.
        if (f.height > 0)
            r.bottom = r.top + Scaled(f.height, s);
        f.control->SetRect(r);
    }
}

void MainPage::Layout(const MRect& client, double s) {
    // Filled controls are sized first, then the groups are placed from the page's origin.
    LayoutFilled(s);
    PlaceGroups(s, Origin(client));
}

// ----------------------------------------------------------------- frame

namespace {

// Tab ids of the strip's items (their indices shift when one hides).
constexpr int kHomeTab = 1;
// Compared against GetItemTabId and not against an item index, so the test still holds when items
// are hidden.
constexpr int kKeyTab = 2;

MRect Centered(int left, int right, int width, int top, int bottom) {
    // Example: left 0, right 1280 and width 260 give x = 510, so the rectangle is {510, top, 770,
    // bottom}. A width larger than the span gives a negative offset.
    const int x = left + (right - left - width) / 2;
    return {x, top, x + width, bottom};
}

} // namespace

MControl* FramePage::Control(int id) const {
    // Searches the controls this page created first; any other id falls back to the window's own
    // lookup.
    for (MControl* c : frame_)
        if (c->GetID() == id)
            return c;
    return win_.GetControl(id);
}

void FramePage::Build() {
    // Each frame control is created with an empty rectangle and remembered in frame_; Layout
    // places it later.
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
    // Close, minimise, settings and maximise buttons, each with its own skin image and tooltip
    // text.
    for (SysButton b : {SysButton{38, "sysbtn_close.png", 5}, SysButton{39, "sysbtn_min.png", 6},
                        SysButton{40, "sysbtn_setting.png", 11}, SysButton{41, "sysbtn_maximize.png", 7}}) {
        MControl* c = add("CImageButton", b.id);
        c->SetSkin(b.image, 4);
        Tip(c, b.tip);
    }
    auto* battery = static_cast<BatteryCtrl*>(add("BatteryCtrl", 43));
    battery->SetImages("icon\\icon_battery_bkg.png", "icon\\icon_batteryvalue.png", "icon\\icon_charge.png");
    battery->SetColor(0xFF3E556Du);
    // A charging battery animates its level with the window's timer.
    win_.AddMTimer(battery);
    MControl* state = add("CDeviceState", 44);
    state->SetSkin("img_area.png");
    state->SetTextAlign(DT_CENTER | DT_VCENTER);
    // The state text is kept as an id in connectionText_, so a language change re-words whatever
    // connection text is showing.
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
    // Ids 49 to 56 are page containers on the window, except 51, which is created inside container
    // 50.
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
    Composed([this] { deviceList_->SetVersionLabel(GetText(15)); });
    frame_.push_back(deviceList_);
    auto* noticeBk = home->Create<MPicture>(58, {});
    noticeBk->SetSkin("img_area3.png");
    noticeBk->SetVisible(false);
    frame_.push_back(noticeBk);
    auto* notice = home->Create<MText>(59, {});
    notice->SetFontSize(20);
    notice->SetTextAlign(DT_CENTER | DT_VCENTER | DT_WORDBREAK);
    notice->SetVisible(false);
    Text(notice, 56);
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
    for (TabItem t : {TabItem{1, 71, "icon\\tab_home.png", 49}, TabItem{2, 72, "icon\\tab_key.png", 50},
                      TabItem{3, 73, "icon\\tab_dpi.png", 52}, TabItem{4, 74, "icon\\tab_macro.png", 53},
                      TabItem{5, 75, "icon\\tab_light.png", 54}, TabItem{7, 76, "icon\\tab_set.png", 55}}) {
        // Each item gets its page container and its tab id. The tab ids 1, 2, 3, 4, 5 and 7 differ
        // from the indices 0 to 5, which is why checks use GetItemTabId.
        tabs_->AddItem(GetText(t.text), t.icon, Control(t.page), t.tabId);
    }
    // Re-words the items by index in the order they were added, so these six ids must stay in step
    // with the list above.
    texts_.push_back([this] {
        const int ids[] = {71, 72, 73, 74, 75, 76};
        for (int i = 0; i < 6; ++i)
            tabs_->SetItemText(i, GetText(ids[i]));
    });
    // Container 56 starts hidden, and SettingsShown tests its visibility.
    Control(56)->SetVisible(false);
}

void FramePage::BuildOverPages() {
    // Created after the device pages so that it lies above them.
    MControl* picture = win_.CreateControl("MPicture", 31, {}, "");
    // Picture 31 starts hidden; ShowPictureForTab decides later when it shows.
    picture->SetVisible(false);
    frame_.push_back(picture);
    // Selecting index 0 here applies the home-tab hiding once all the frame controls exist.
    SelectTab(0);
}

void FramePage::Layout(const MRect& client, double s) {
    const int right = client.right;
    const int bottom = client.bottom;
    UpdateMaximizeImage();
    Control(30)->SetRect(client);
    if (MControl* picture = Control(31)) {
        const MSize size = picture->GetImageSize();
        // Placed only once an image is loaded, that is, wider than 1. Example: right 1280 and an
        // image 300 wide give a left edge of 830 and a right edge of 1130, 150 in from the edge.
        if (size.cx > 1)
            picture->SetRect(right - size.cx - 150, 135, right - 150, 135 + size.cy);
    }
    if (MControl* logo = Control(34)) {
        const MSize size = logo->GetImageSize();
        if (size.cx > 1)
            logo->SetRect(10, 70, 10 + size.cx, 70 + size.cy);
    }
    Control(32)->SetRect(1, 1, right - 1, 50);
    Control(33)->SetRect(1, bottom - 50, right - 1, bottom - 1);
    // The system buttons are 30 wide with 2 between them and run leftwards from the right edge:
    // close at right-50, minimise at right-82, settings at right-114.
    Control(38)->SetRect(right - 50, 10, right - 20, 40);
    Control(39)->SetRect(right - 82, 10, right - 52, 40);
    Control(40)->SetRect(right - 114, 10, right - 84, 40);
    // A frameless window has no other way to be maximised: the button sits
    // left of the settings button.
    Control(41)->SetRect(right - 146, 10, right - 116, 40);
    Control(35)->SetRect(Centered(client.left, right, 260, 10, 40));
    Control(36)->SetRect(25, bottom - 38, 225, bottom - 12);
    Control(37)->SetRect(Centered(client.left, right, 800, bottom - 38, bottom - 12));
    Control(43)->SetRect(right - 130, 50, right - 35, 80);
    Control(44)->SetRect(25, 11, 125, 38);
    Control(45)->SetRect(right - 170, bottom - 38, right - 20, bottom - 12);
    Control(47)->SetRect(1, 50, 201, bottom - 50);
    Control(48)->SetRect(1, 120, 191, 480);
    // The device pages share one area, while the home page (49) starts further left at 20.
    for (int id : {50, 52, 53, 54, 55})
        Control(id)->SetRect(200, 80, right - 20, bottom - 50);
    Control(49)->SetRect(20, 80, right - 20, bottom - 50);
    // The function panel's offset scales with s, but its width stays at 600 unscaled.
    Control(51)->SetRect(230 + Scaled(250, s), 80 + Scaled(50, s), 230 + Scaled(250, s) + 600, bottom - 50);
    Control(56)->SetRect(1, 50, right - 1, bottom - 40);
    Control(57)->SetRect(200, 200, right - 200, bottom - 100);
    // The notice box and its text share one rectangle: 500 by 80 scaled, centred across the
    // client, with its top at 200 scaled.
    const MRect notice =
        Centered(client.left, right, Scaled(500, s), Scaled(200, s), Scaled(200, s) + Scaled(80, s));
    Control(58)->SetRect(notice);
    Control(59)->SetRect(notice);
    // The reset button sits beside the profile button on the status line.
    Control(46)->SetRect(right - 330, bottom - 40, right - 180, bottom - 10);
    // Previous and next flank the device list.
    const int mid = (200 + bottom - 100) / 2;
    Control(60)->SetRect(150, mid - 20, 190, mid + 20);
    Control(61)->SetRect(right - 190, mid - 20, right - 150, mid + 20);
}

void FramePage::UpdateMaximizeImage() {
    // The image follows the window's current state, so it is right after either a maximise or a
    // restore.
    Control(41)->SetSkin(win_.IsMaximized() ? "sysbtn_restore.png" : "sysbtn_maximize.png", 4);
}

void FramePage::SetShown(std::initializer_list<int> ids, bool shown) {
    // Ids that find no control are skipped.
    for (int id : ids)
        if (MControl* c = Control(id))
            c->SetVisible(shown);
}

void FramePage::SetVersionText(const std::string& text) {
    // The text is kept so that the composed version label and the settings page can read it again
    // after a language change.
    versionText_ = text;
    Control(36)->SetTitle(text);
    // The settings page repeats the version.
    if (MControl* copy = win_.GetControl(274))
        copy->SetTitle(text);
}

void FramePage::ShowPictureForTab() {
    // The model picture belongs beside the button markers of the key page;
    // on the other pages it would cover their groups.
    Control(31)->SetVisible(tabs_->GetItemTabId(tabs_->GetCurSel()) == kKeyTab && !SettingsShown());
}

void FramePage::SelectTab(int index) {
    tabs_->SelectItem(index);
    // The home tab hides the tab strip, its background, and the state, profile, reset and battery
    // controls. Any other tab brings back only the battery and leaves the rest to
    // ShowDevicePanels.
    if (tabs_->GetItemTabId(index) == kHomeTab)
        SetShown({47, 48, 44, 45, 46, 43}, false);
    else
        SetShown({43}, true);
    ShowPictureForTab();
}

void FramePage::ShowNoDevice() {
    connectionText_ = 50;
    Control(44)->SetTitle(GetText(50));
    // Item 0 is selected directly rather than through SelectTab; the visibility sets below then
    // show the notice pair and the home container and hide the list, its arrows and the tab
    // controls.
    tabs_->SelectItem(0);
    SetShown({47, 48, 31, 57, 60, 61, 56, 45, 46, 43}, false);
    SetShown({49, 58, 59, 40, 41, 44}, true);
}

void FramePage::ShowConnected(int connectionKind) {
    // Wireless connections get text 52, and all others get 51, the same choice OnDeviceChosen
    // makes.
    connectionText_ = connectionKind == kConnectionWireless ? 52 : 51;
    Control(44)->SetTitle(GetText(connectionText_));
    SetShown({58, 59, 56}, false);
    SetShown({57, 60, 61, 40, 41}, true);
    ShowDevicePanels();
}

void FramePage::SetStateText(int textId) {
    connectionText_ = textId;
    Control(44)->SetTitle(GetText(textId));
}

void FramePage::ShowDeviceList(bool shown) {
    // The device list with its arrows and the notice pair never show together.
    SetShown({57, 60, 61}, shown);
    SetShown({58, 59}, !shown);
}

void FramePage::HideDevicePanels() {
    // SelectTab(0) hides the strip and the side controls, and the picture is hidden explicitly as
    // well.
    SelectTab(0);
    Control(31)->SetVisible(false);
}

void FramePage::ShowDevicePanels() {
    SetShown({47, 48, 44, 45, 46, 43}, true);
    // Item 1 is selected without SelectTab, so the home-tab hiding is not applied again.
    tabs_->SelectItem(1);
    ShowPictureForTab();
}

bool FramePage::SettingsShown() const {
    return Control(56)->IsVisible();
}

void FramePage::OpenSettings() {
    // The settings container covers the tab area: the tab controls, picture, battery, settings
    // button and maximise button hide, and the options are re-read so the page shows the stored
    // values.
    SetShown({47, 48, 31, 43, 40, 41}, false);
    SetShown({56}, true);
    win_.Pages().settings.LoadOptions();
}

void FramePage::LeaveSettings(bool backButton) {
    SetShown({56}, false);
    SetShown({40, 41}, true);
    // When another tab was clicked, nothing more happens here, because OnTabChange selects the
    // clicked tab afterwards.
    if (!backButton)
        return;
    // With a device present and a non-home item selected, the strip comes back at item 1;
    // otherwise the home view is shown.
    if (win_.Connection().DevicePresent() && tabs_->GetCurSel() != 0) {
        tabs_->SelectItem(1);
        SetShown({47, 48, 43}, true);
        ShowPictureForTab();
    } else {
        SelectTab(0);
    }
}

LRESULT FramePage::OnTabChange(int index) {
    // An index outside the strip (a click between items) has no tab id.
    if (tabs_->GetItemTabId(index) == 0)
        return 0;
    // The settings close without choosing a tab, because SelectTab below picks the clicked one.
    if (SettingsShown())
        LeaveSettings(false);
    SelectTab(index);
    return 1;
}

LRESULT FramePage::OnDeviceChosen() {
    const int type = deviceList_->GetSelectDevice();
    DeviceManager& devices = win_.Devices();
    // A card whose device is not present shows a message, and nothing else changes.
    if (!devices.IsPresent(type)) {
        win_.Shell().MessageBox(win_, GetText(56), GetText(57), CUIMessageBox::kModeOk);
        return 0;
    }
    // A new type resets the active device, stores the choice and reloads the model description;
    // choosing the same card again skips all of that.
    if (type != win_.lastChosenType_) {
        win_.lastChosenType_ = type;
        devices.SetCurrentDeviceType(type);
        devices.ClearActive();
        win_.Connection().SetWindowDeviceType(type);
        win_.SaveDeviceType(type);
        win_.LoadDeviceDescription(type);
    }
    // A wireless connection also queues a read of the device.
    if (devices.CurrentConnectionKind() == kConnectionWireless) {
        connectionText_ = 52;
        win_.Queue().Push(kTaskReadDevice);
    } else {
        connectionText_ = 51;
    }
    Control(44)->SetTitle(GetText(connectionText_));
    ShowDevicePanels();
    return 0;
}

LRESULT FramePage::OnFactoryReset() {
    if (!win_.Connection().ModelPresent()) {
        win_.Shell().MessageBox(win_, GetText(57), GetText(576), CUIMessageBox::kModeOk);
        return 1;
    }
    // A result of 2 from the OK/Cancel box returns before anything is forgotten or queued.
    if (win_.Shell().MessageBox(win_, GetText(571), GetText(570), CUIMessageBox::kModeOkCancel) == 2)
        return 1;
    // The reads are forgotten before the reset task is queued, and the wait notice is shown last.
    win_.ForgetConfigurationReads();
    win_.Queue().Push(kTaskFactoryReset);
    win_.ShowSaveWait();
    return 1;
}

LRESULT FramePage::OnProfileButton() {
    if (!win_.Connection().ModelPresent()) {
        win_.Shell().MessageBox(win_, GetText(57), GetText(576), CUIMessageBox::kModeOk);
        return 1;
    }
    // The profile chooser comes with the profiles feature.
    return 0;
}

LRESULT FramePage::OnNotify(int id, int code, WPARAM param, LPARAM /*extra*/) {
    switch (id) {
    case 37:
        // With an empty website the click still counts as handled, but nothing opens.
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
        // The image is swapped at once instead of waiting for the next layout.
        UpdateMaximizeImage();
        return 1;
    case 45:
        return OnProfileButton();
    case 46:
        return OnFactoryReset();
    case 48:
        // Only clicks change the tab, and param carries the clicked index.
        return code == NOTIFY_CLICK ? OnTabChange(static_cast<int>(param)) : 0;
    case 57:
        return OnDeviceChosen();
    case 60:
    case 61:
        // The selection is cleared first. SetFirstVisible then gets the current first card plus 1
        // for next or minus 1 for previous, with no bounds checked here.
        deviceList_->SetSelectIndex(-1);
        // The cards that do not fit come into view one at a time.
        deviceList_->SetFirstVisible(deviceList_->GetFirstVisible() + (id == 61 ? 1 : -1));
        return 1;
    default:
        return 0;
    }
}

// -------------------------------------------------------- settings page

MPoint SettingsPage::Origin(const MRect& /*client*/) const {
    // Settings controls are placed from the container's own top-left corner instead of a fixed
    // origin.
    const MRect area = container_->GetRect();
    return {area.left, area.top};
}

void SettingsPage::Build() {
    // Uses container 56, which FramePage::Build creates, so the frame must be built first.
    UseContainer(56);
    auto* bk = container_->Create<MPicture>(272, {});
    bk->SetSkin("img_area_bkg.png");
    // The background fills the whole container (height 0).
    filled_.push_back({bk, 0});

    auto* back = Add<CImageButton>(273, {20, 15, 52, 47});
    back->SetSkin("img_return.png", 4);
    Add<CArea>(283, {100, 70, 600, 330});
    Add<CArea>(284, {700, 70, 1200, 330});
    auto* version = Add<MText>(274, {130, 90, 580, 120}, 16);
    // The version comes from the frame's stored text rather than from a text id, so re-wording
    // keeps the version shown.
    Composed([this, version] { version->SetTitle(win_.Pages().frame.VersionText()); });
    AddLabel(275, {130, 130, 580, 160}, 580, 16);
    AddButton(276, {130, 180, 300, 214}, 612, 16);
    AddButton(277, {320, 180, 490, 214}, 611, 16);
    AddLabel(278, {130, 240, 300, 270}, 600, 16);
    language_ = Add<MComboBox>(279, {310, 238, 490, 268}, 14);
    language_->SetSkin("img_combobox.png", 4);
    AddLabel(280, {730, 90, 1170, 120}, 603, 16);
    login_ = Add<CCheckButton>(281, {730, 130, 1170, 160}, 16);
    login_->SetSkin("btn_checkbox.png", 8);
    Text(login_, 604);
    minimized_ = Add<CCheckButton>(282, {760, 170, 1170, 200}, 16);
    minimized_->SetSkin("btn_checkbox.png", 8);
    Text(minimized_, 605);
    AddLabel(285, {730, 220, 1170, 250}, 607, 16);
    hide_ = Add<CRadioButton>(286, {730, 260, 1170, 290}, 16);
    exit_ = Add<CRadioButton>(287, {730, 300, 1170, 330}, 16);
    for (auto [radio, text] : {std::pair{hide_, 608}, std::pair{exit_, 609}}) {
        radio->SetSkin("btn_radiobox.png", 8);
        radio->SetGroup("IDC_SET_STC_EXITMODE");
        Text(radio, text);
    }
    auto* links = Add<MText>(288, {100, 380, 1200, 410}, 16);
    links->SetTextAlign(DT_CENTER | DT_VCENTER);
    Text(links, 2);
    const int linkTexts[] = {3, 615, 616};
    for (int i = 0; i < 3; ++i) {
        // Three links, each 330 wide, placed 370 apart: 100 to 430, 470 to 800 and 840 to 1170.
        auto* link = Add<CTextButton>(289 + i, {100 + i * 370, 430, 430 + i * 370, 470}, 20);
        link->SetTextAlign(DT_CENTER | DT_VCENTER);
        link->SetUnderline(true);
        Text(link, linkTexts[i]);
    }
    // On re-wording, the language box is refilled rather than renamed, and the current language is
    // selected again.
    texts_.push_back([this] { FillLanguageBox(); });
    // Options are loaded at build time, so the page holds the stored values before it is first
    // opened.
    LoadOptions();
}

void SettingsPage::FillLanguageBox() {
    language_->DeleteAllItems();
    for (const auto& choice : LanguageBoxItems(OfferedLanguages()))
        language_->AddItem(std::string(choice.name), choice.lcid);
    language_->SelectItemData(CurrentLanguage());
}

void SettingsPage::LoadOptions() {
    FillLanguageBox();
    const AppOptions options = ReadAppOptions(win_.Settings());
    login_->SetCheck(options.startWithLogin);
    // Enabled state and check come from separate stored options, so the box can be checked while
    // disabled.
    minimized_->SetEnabled(options.startMinimizedEnabled);
    minimized_->SetCheck(options.startMinimized);
    hide_->SetCheck(options.closeHides);
    exit_->SetCheck(!options.closeHides);
}

LRESULT SettingsPage::OnNotify(int id, int /*code*/, WPARAM /*param*/, LPARAM /*extra*/) {
    const SoftwareInfo& links = win_.Catalogue().Software();
    switch (id) {
    case 273:
        win_.Pages().frame.LeaveSettings(true);
        return 1;
    case 276:
        win_.Queue().Push(kTaskCheckAppUpdate);
        return 1;
    case 277:
        // Reuses the frame's reset handler by passing it a click on control 46, which brings its
        // model check and confirmation.
        return win_.Pages().frame.OnNotify(46, NOTIFY_CLICK, 0, 0);
    case 279: {
        // The item data holds the lcid, and a value of 0 or less is ignored.
        const int lcid = static_cast<int>(language_->GetItemData(language_->GetCurSel()));
        if (lcid > 0)
            win_.ChangeLanguageTo(lcid);
        return 1;
    }
    case 281:
        SetStartWithLogin(win_.Settings(), login_->GetCheck(), win_.ExecutablePath());
        // The options are re-read after the change, so every box reflects what was stored,
        // including whether the minimised box is enabled.
        LoadOptions();
        return 1;
    case 282:
        SetStartMinimized(win_.Settings(), minimized_->GetCheck());
        return 1;
    case 286:
    case 287:
        SetCloseHides(win_.Settings(), id == 286);
        return 1;
    case 289:
    case 290:
    case 291: {
        // Each link id picks its own URL, and an empty URL opens nothing.
        const std::string& url = id == 289 ? links.website : id == 290 ? links.feedback : links.qa;
        if (!url.empty())
            win_.Shell().OpenUrl(url);
        return 1;
    }
    default:
        return 0;
    }
}

// ------------------------------------------------ device-information page

void DeviceInfoPage::Build() {
    UseContainer(55);
    AddPageFrame(192, 193, 194, 76);
    // A single group at {0, 0} holds all of this page's controls, placed from the page origin.
    BeginGroup({0, 0});
    for (auto [id, r] : {std::pair{237, MRect{15, 60, 515, 300}}, std::pair{238, MRect{535, 60, 1035, 300}},
                         std::pair{239, MRect{15, 320, 515, 560}}})
        Add<MPicture>(id, r)->SetSkin("img_area_content.png");
    for (auto [id, r] : {std::pair{237, MRect{40, 92, 52, 104}}, std::pair{238, MRect{560, 92, 572, 104}},
                         std::pair{242, MRect{40, 352, 52, 364}}})
        Add<CRoundArea>(id, r);
    AddLabel(243, {62, 82, 500, 114}, 551, 16);
    AddLabel(244, {582, 82, 1020, 114}, 552, 16);
    AddLabel(245, {62, 342, 500, 374}, 558, 16);
    AddLabel(246, {62, 130, 500, 160}, 580, 16);
    AddLabel(247, {582, 130, 1020, 160}, 580, 16);
    AddButton(248, {40, 230, 260, 266}, 578, 16);
    AddButton(249, {560, 230, 780, 266}, 578, 16);
    AddButton(250, {40, 490, 300, 526}, 558, 16);
}

LRESULT DeviceInfoPage::OnNotify(int id, int /*code*/, WPARAM /*param*/, LPARAM /*extra*/) {
    switch (id) {
    case 248:
        // Without a firmware URL for the model, no check is queued and a message box shows
        // instead.
        if (!win_.ModelFirmwareUrl().empty())
            win_.Queue().Push(kTaskCheckFirmwareUpdate);
        else
            win_.Shell().MessageBox(win_, GetText(580), GetText(551), CUIMessageBox::kModeOk);
        return 1;
    case 249:
        win_.Shell().MessageBox(win_, GetText(580), GetText(552), CUIMessageBox::kModeOk);
        return 1;
    case 250:
        return win_.Pages().frame.OnNotify(46, NOTIFY_CLICK, 0, 0);
    default:
        return 0;
    }
}

// -------------------------------------------------------------- all pages

MainPages::MainPages(DeviceMainDlg& window)
    : frame(window), settings(window), info(window), keys(window), performance(window), macros(window),
      lighting(window) {
    // all_ fixes the order in which Layout and RefreshTexts visit the pages; building follows its
    // own order.
    all_ = {&frame, &settings, &info, &keys, &performance, &macros, &lighting};
}

void MainPages::Build() {
    // Creation order is stacking order: the model picture lies above the
    // device pages, and the settings page above everything it covers.
    frame.Build();
    // The device pages come after the frame, whose containers they fill, and before
    // BuildOverPages.
    for (MainPage* page :
         {static_cast<MainPage*>(&info), static_cast<MainPage*>(&keys), static_cast<MainPage*>(&performance),
          static_cast<MainPage*>(&macros), static_cast<MainPage*>(&lighting)})
        page->Build();
    frame.BuildOverPages();
    // The settings page is built last, so its controls lie above everything it covers.
    settings.Build();
}

void MainPages::Layout(const MRect& client, double s) {
    for (MainPage* page : all_)
        page->Layout(client, s);
}

void MainPages::RefreshTexts() {
    for (MainPage* page : all_)
        page->RefreshTexts();
}

} // namespace korvanel
