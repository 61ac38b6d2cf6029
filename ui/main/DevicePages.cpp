// The four device pages: their controls, texts and layout. What the
// controls do arrives with the features behind each page; until then their
// notifications reach the page and do nothing.
#include <string>
#include <tuple>

#include "devices/ModelDescription.h"
#include "shell/Language.h"
#include "ui/main/DeviceMainDlg.h"
#include "ui/main/MainPages.h"

namespace korvanel {

using namespace DUI;

namespace {

// A caption, a help button and a reset button on a group background; the
// usual head of a settings group.
struct GroupHead {
    // Control ids (background, caption, help, reset) and language text ids (captionText,
    // resetTip). A help or reset left at 0 leaves that button out, because the performance page's
    // head lambda creates each one only when it is non-zero.
    int background;
    int caption;
    int captionText;
    int help = 0;
    int reset = 0;
    int resetTip = 0;
};

} // namespace

// ------------------------------------------------------------- key page

void KeyPage::Build() {
    UseContainer(50);
    AddPageFrame(62, 63, 64, 100);

    // Controls added after BeginGroup are positioned relative to the origin given here. Layout
    // places the groups begun before panelGroup_ from the key page's origin.
    BeginGroup({15, 50});
    Add<MPicture>(65, {0, 0, 250, 560})->SetSkin("img_area2.png");
    AddLabel(66, {10, 5, 240, 35}, 101, 16);
    AddButton(67, {10, 515, 240, 549}, 102, 14);
    // The key list's height follows its rows; its rectangle comes from the
    // description loader and is recomputed on every layout.
    keys_ = container_->Create<MouseKeyCtrl>(68, {});
    keys_->SetSkin("img_list_bkg.png", 4);
    // Like the key list, the mouse picture starts with an empty rectangle; Layout gives it its
    // place and scale on every layout.
    mouse_ = container_->Create<MouseCtrl>(108, {});
    mouse_->SetSkin("img_key_bkg.png");

    // The function panel lives in its own container, placed by the frame.
    panel_ = static_cast<MTabLayout*>(win_.GetControl(51, MTabLayout::kClassName));
    MTabLayout* page = container_;
    container_ = panel_;
    // The index of the first group in the panel. Layout splits the groups at this index: those
    // before it follow the page origin, and it and the later ones follow the panel's corner.
    panelGroup_ = BeginGroup({0, 0});
    Add<MPicture>(69, {0, 0, 600, 560})->SetSkin("img_area_content.png");
    AddLabel(70, {20, 10, 500, 40}, 103, 16);
    auto* restore = Add<CImageButton>(71, {565, 15, 585, 35});
    restore->SetSkin("btn_reset.png", 4);
    Tip(restore, 104);
    // One label-and-combo row: the label's control id, the box's control id, the label's text id,
    // and the text ids of the box's items. An empty item list gives a box with no items.
    struct Row {
        int label;
        int box;
        int labelText;
        std::initializer_list<int> items;
    };
    const Row rows[] = {
        {72, 73, 105, {106, 107, 108, 109, 110, 180}},
        {74, 75, 116, {117, 118, 119, 120, 121, 122, 123, 124}},
        {76, 77, 125, {}},
        {79, 79, 126, {127, 128, 129, 130, 131, 132, 133, 134, 31, 36, 32}},
    };
    // y runs on through every row of the panel, 45 apart: the four combo rows sit at 55, 100, 145
    // and 190. The DPI row is at 235 and the special row at 280. The three button rows are at 325,
    // 370 and 415, all inside the 560-high background.
    int y = 55;
    for (const Row& row : rows) {
        Text(Add<MText>(row.label, {20, y, 200, y + 30}, 14), row.labelText);
        auto* box = Add<MComboBox2>(row.box, {210, y, 480, y + 30}, 14);
        box->SetSkin("img_combobox.png", 4);
        Items(box, row.items);
        y += 45;
    }
    AddLabel(80, {20, y, 200, y + 30}, 140, 14);
    auto* dpiBox = Add<MComboBox2>(81, {210, y, 480, y + 30}, 14);
    dpiBox->SetSkin("img_combobox.png", 4);
    // Only item 0 carries language text, so the Composed callback rewrites just that item. The DPI
    // + and DPI - items keep their fixed text and item data 1 and 2.
    dpiBox->AddItem(GetText(142), 142);
    dpiBox->AddItem("DPI +", 1);
    dpiBox->AddItem("DPI -", 2);
    Composed([dpiBox] { dpiBox->SetItemText(0, GetText(142)); });
    y += 45;
    AddLabel(82, {20, y, 200, y + 30}, 150, 14);
    auto* special = Add<MComboBox2>(83, {210, y, 480, y + 30}, 14);
    special->SetSkin("img_combobox.png", 4);
    Items(special, {151, 181});
    y += 45;
    // Each tuple is label id, button id, label text id and button text id. The first two buttons
    // share text 11.
    for (auto [label, button, labelText, buttonText] :
         {std::tuple{84, 85, 160, 11}, std::tuple{86, 87, 182, 11}, std::tuple{88, 89, 139, 139}}) {
        Text(Add<MText>(label, {20, y, 200, y + 30}, 14), labelText);
        auto* b = Add<MButton2>(button, {210, y, 330, y + 30}, 14);
        b->SetSkin("img_button2.png", 4);
        Text(b, buttonText);
        y += 45;
    }

    // The key-combination panel, hidden until opened.
    const int combo = BeginGroup({0, 60});
    Add<MPicture>(90, {0, 0, 600, 340})->SetSkin("img_area_content.png");
    auto* close = Add<CImageButton>(91, {570, 10, 590, 30});
    close->SetSkin("btn_close.png", 4);
    Tip(close, 183);
    AddLabel(92, {20, 15, 500, 45}, 160, 16);
    auto* capture = Add<MEdit>(93, {20, 60, 580, 92}, 14);
    capture->SetSkin("img_edit.png", 4);
    Composed([capture] { capture->SetHint(GetText(162)); });
    const char* toggles[] = {"Ctrl", "Win", "Alt", "Shift"};
    for (int i = 0; i < 4; ++i) {
        // Four buttons with ids 94 to 97, each 90 wide and 100 apart. For example, i = 3 gives
        // {320, 110, 410, 140}.
        auto* t = Add<MButton3>(94 + i, {20 + i * 100, 110, 110 + i * 100, 140}, 14);
        t->SetSkin("img_button2.png", 4);
        t->SetTitle(toggles[i]);
    }
    AddButton(98, {440, 290, 580, 324}, 38, 14);
    SetGroupShown(combo, false);

    // The repeat panel, hidden until opened.
    const int repeat = BeginGroup({0, 60});
    Add<MPicture>(99, {0, 0, 600, 340})->SetSkin("img_area_content.png");
    AddLabel(100, {20, 15, 500, 45}, 182, 16);
    AddLabel(101, {20, 70, 300, 100}, 185, 10);
    auto* times = Add<NumberEdit>(102, {310, 70, 420, 100}, 14);
    times->SetSkin("img_edit.png", 4);
    AddLabel(103, {430, 70, 580, 100}, 186, 10);
    AddLabel(104, {20, 120, 300, 150}, 187, 10);
    auto* interval = Add<NumberEdit>(105, {310, 120, 420, 150}, 14);
    interval->SetSkin("img_edit.png", 4);
    AddButton(106, {440, 290, 580, 324}, 38, 14);
    auto* repeatClose = Add<CImageButton>(107, {570, 10, 590, 30});
    repeatClose->SetSkin("btn_close.png", 4);
    Tip(repeatClose, 183);
    SetGroupShown(repeat, false);
    container_ = page;
}

// Sets the list's rectangle as given. The next Layout replaces it with the one computed from
// KeyListRect.
void KeyPage::SetKeyListDesign(const MRect& rect) {
    keys_->SetRect(rect);
}

void KeyPage::Layout(const MRect& client, double s) {
    // The page's own groups from the page origin, the function panel's from
    // the panel container's corner.
    LayoutFilled(s);
    PlaceGroups(s, Origin(client), 0, panelGroup_);
    PlaceGroups(s, MPoint{panel_->GetRect().left, panel_->GetRect().top}, panelGroup_);
    // The list's rectangle is computed from the item count of the mouse picture control, not from
    // the list's own rows.
    const ModelRect list = KeyListRect(mouse_->GetItemCount(), s);
    keys_->SetRect(list.left, list.top, list.right, list.bottom);
    mouse_->SetScale(static_cast<float>(s));
    // The picture is 500 x 280 design units, right-aligned 30 units in from the client's right
    // edge and raised above the vertical centre. At s = 1 with a 1300 x 788 client, x = 770 and y
    // = 394 - 245 = 149, giving {770, 149, 1270, 429}.
    const int x = client.right - Scaled(530, s);
    const int y = (client.top + client.bottom) / 2 - Scaled(245, s);
    mouse_->SetRect(x, y, x + Scaled(500, s), y + Scaled(280, s));
}

// ----------------------------------------------------- performance page

void PerformancePage::Build() {
    UseContainer(52);
    AddPageFrame(109, 110, 111, 250);
    // Returns the group's help button (null without one) for the caller to
    // give its text.
    auto head = [this](GroupHead h, int width, int height) {
        // The head's parts are placed from the group width. The caption ends 70 short of the right
        // edge, help spans width-60 to width-40, and reset spans width-32 to width-12. For width
        // 330 that puts help at 270..290 and reset at 298..318.
        Add<MPicture>(h.background, {0, 0, width, height})->SetSkin("img_area_content.png");
        Text(Add<MText>(h.caption, {15, 8, width - 70, 36}, 16), h.captionText);
        CHelpButton* help = nullptr;
        if (h.help) {
            help = Add<CHelpButton>(h.help, {width - 60, 12, width - 40, 32});
            help->SetSkin("img_help.png", 4);
        }
        if (h.reset) {
            auto* reset = Add<CImageButton>(h.reset, {width - 32, 12, width - 12, 32});
            reset->SetSkin("btn_reset.png", 4);
            Tip(reset, h.resetTip);
        }
        return help;
    };

    dpi_ = BeginGroup({15, 56});
    // This head has both a help button and a reset button, so the returned help button is non-null
    // and receives text 252.
    Text(head({112, 113, 251, 114, 115, 253}, 1020, 230), 252);
    auto* stages = Add<DPIControl>(116, {15, 45, 1005, 125}, 14);
    const COLORREF colours[] = {RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(0, 0, 255),
                                RGB(255, 255, 0), RGB(255, 0, 255), RGB(0, 255, 255)};
    const int values[] = {400, 800, 1600, 3200, 6400, 12800};
    // Six stages are preset: 400 up to 12800 DPI, each with its own colour. The first stage is
    // selected.
    for (int i = 0; i < 6; ++i)
        stages->AddItem(values[i], colours[i]);
    stages->SetSelectItem(0);
    auto* slider = Add<DPISlider>(117, {15, 135, 700, 185}, 12);
    slider->SetSkin("img_dpi_bar.png");
    AddButton(118, {865, 190, 1005, 222}, 254, 14);
    AddLabel(119, {720, 145, 850, 175}, 260, 14);
    auto* count = Add<MComboBox>(120, {860, 145, 1005, 175}, 14);
    count->SetSkin("img_combobox.png", 4);
    for (int i = 1; i <= 6; ++i)
        count->AddItem(std::to_string(i), i);
    // Index 5 is the item "6" (data 6), matching the six stages added above.
    count->SetCurSel(5);

    // An empty origin; Arrange assigns the origin of this group and the other small groups before
    // each layout.
    rate_ = BeginGroup({});
    Text(head({121, 122, 255, 123, 124, 257}, 330, 160), 256);
    // Seven rates share the row when the mouse offers them all.
    auto* rate = Add<ReporteCtrl>(125, {15, 60, 315, 110}, 10);
    const int rates[] = {125, 250, 500, 1000};
    for (int i = 0; i < 4; ++i)
        rate->AddItem(std::to_string(rates[i]), rates[i], RGB(25, 211, 255));

    lod_ = BeginGroup({});
    // The lift-off group has a help button (128) but no reset, so only help text 502 is given.
    Text(head({126, 127, 501, 128}, 330, 160), 502);
    auto* low = Add<CRadioButton>(129, {15, 60, 150, 90}, 14);
    auto* high = Add<CRadioButton>(130, {165, 60, 300, 90}, 14);
    low->SetTitle("1.0mm");
    high->SetTitle("2.0mm");
    // Both radios share the group name, which ties them together as one choice. The 1.0mm radio
    // starts checked.
    for (auto* r : {low, high}) {
        r->SetSkin("btn_radiobox.png", 8);
        r->SetGroup("IDC_PER_STC_LOD");
    }
    low->SetCheck(true);

    sensor_ = BeginGroup({});
    CHelpButton* sensorHelp = head({131, 132, 503, 133}, 330, 160);
    // The help text joins eight language texts with single and double line breaks. It is rebuilt
    // through Composed so that it follows the current language.
    Composed([sensorHelp] {
        sensorHelp->SetTitle(GetText(503) + "\n" + GetText(505) + "\n" + GetText(506) + "\n" + GetText(509) +
                             "\n\n" + GetText(507) + "\n" + GetText(508) + "\n\n" + GetText(511) + "\n" +
                             GetText(512));
    });
    const int options[] = {515, 516, 517};
    for (int i = 0; i < 3; ++i) {
        auto* box = Add<CCheckButton>(134, {15, 45 + i * 35, 315, 75 + i * 35}, 14);
        box->SetSkin("btn_checkbox.png", 8);
        Text(box, options[i]);
        // The three boxes stack 35 apart (y 45, 80, 115). Only the third, text 517, starts
        // checked.
        box->SetCheck(i == 2);
    }

    response_ = BeginGroup({});
    // Only a background and caption: help and reset stay 0, so no buttons are made and the null
    // result is ignored.
    head({137, 138, 525}, 330, 160);
    auto* response = Add<NumberEdit>(139, {15, 60, 135, 92}, 14);
    response->SetSkin("img_edit.png", 4);

    sleep_ = BeginGroup({});
    head({140, 141, 531}, 330, 160);
    AddLabel(142, {15, 45, 130, 75}, 532, 14);
    auto* sleepBox = Add<MComboBox>(145, {140, 45, 315, 75}, 14);
    sleepBox->SetSkin("img_combobox.png", 4);
    // The list is rebuilt from scratch on each call, keeping the selected index. Each item's data
    // is the minutes times 6, so "5" gets data 30 and "30" gets data 180.
    Composed([sleepBox] {
        const int minutes[] = {1, 2, 5, 6, 10, 15, 20, 30};
        const int selected = sleepBox->GetCurSel();
        sleepBox->DeleteAllItems();
        for (int m : minutes)
            sleepBox->AddItem(std::to_string(m) + " " + GetText(537), m * 6);
        sleepBox->SetCurSel(selected);
    });
    auto* wake = Add<CCheckButton>(143, {15, 85, 315, 115}, 14);
    auto* lightOff = Add<CCheckButton>(144, {15, 120, 315, 150}, 14);
    wake->SetSkin("btn_checkbox.png", 8);
    lightOff->SetSkin("btn_checkbox.png", 8);
    Text(wake, 533);
    Text(lightOff, 534);

    system_ = BeginGroup({});
    head({146, 147, 535}, 330, 160);
    Add<MPicture>(148, {15, 63, 39, 87})->SetSkin("icon//icon_windows.png");
    AddButton(149, {55, 60, 215, 94}, 536, 14);
    // Gives the small groups their grid origins before the first layout.
    Arrange();
}

// Shows or hides the three optional groups, then re-arranges them so the shown ones close up in
// the grid.
void PerformancePage::SetOptionalGroups(bool liftOff, bool sensor, bool responseTime) {
    SetGroupShown(lod_, liftOff);
    SetGroupShown(sensor_, sensor);
    SetGroupShown(response_, responseTime);
    Arrange();
}

// Finds a group by the id of its first control, which is each group's background picture. For
// example, 126 finds the lift-off group. It returns false when no group matches.
bool PerformancePage::GroupShown(int firstId) const {
    for (const auto& g : groups_)
        if (!g.controls.empty() && g.controls.front().control->GetID() == firstId)
            return g.shown;
    return false;
}

void PerformancePage::Arrange() {
    // The small groups fill a three-column grid below the DPI group in a
    // fixed order, closing up the places of the hidden ones.
    int slot = 0;
    for (int g : {rate_, lod_, sensor_, response_, sleep_, system_}) {
        if (!groups_[g].shown)
            continue;
        // Columns are 345 apart (a 330-wide group plus a 15 gap) and rows 175 apart (160 plus 15).
        // With every group shown: rate (15,300), lift-off (360,300), sensor (705,300), response
        // (15,475), sleep (360,475), system (705,475). With lift-off hidden, sensor moves up to
        // (360,300).
        groups_[g].origin = {15 + (slot % 3) * 345, 300 + (slot / 3) * 175};
        ++slot;
    }
}

void PerformancePage::Layout(const MRect& client, double s) {
    // The origins must be current before the base layout places the groups from them.
    Arrange();
    MainPage::Layout(client, s);
}

LRESULT PerformancePage::OnNotify(int id, int code, WPARAM /*param*/, LPARAM /*extra*/) {
    // Only a click on the system group's button (149) is handled, returning 1; every other
    // notification returns 0, unhandled.
    if (id == 149 && code == NOTIFY_CLICK) {
        win_.OpenDesktopMouseSettings();
        return 1;
    }
    return 0;
}

// ----------------------------------------------------------- macro page

void MacroPage::Build() {
    UseContainer(53);
    AddPageFrame(150, 151, 152, 350);

    // Left column: the macro list with add and remove buttons along its foot.
    BeginGroup({15, 56});
    Add<MPicture>(153, {0, 0, 300, 574})->SetSkin("img_area_content.png");
    AddLabel(154, {15, 8, 285, 36}, 352, 16);
    Add<MPicture>(155, {10, 44, 290, 510})->SetSkin("img_area2.png");
    auto* list = Add<MacroList>(156, {15, 49, 285, 505}, 14);
    list->SetSkin("img_list_bkg.png", 4);
    list->SetEditImage("btn_more.png");
    auto* add = Add<MButton>(157, {10, 525, 145, 559}, 14);
    auto* remove = Add<MButton>(158, {155, 525, 290, 559}, 14);
    add->SetSkin("img_button.png", 4);
    remove->SetSkin("img_button.png", 4);
    Text(add, 353);
    Text(remove, 30);

    BeginGroup({330, 56});
    Add<MPicture>(159, {0, 0, 470, 574})->SetSkin("img_area_content.png");
    AddLabel(160, {15, 8, 455, 36}, 355, 16);
    Add<MPicture>(161, {10, 44, 460, 510})->SetSkin("img_area2.png");
    Add<MPicture>(162, {15, 49, 455, 77})->SetSkin("img_eventcaption.png");
    AddLabel(163, {50, 49, 200, 77}, 388, 14);
    AddLabel(164, {200, 49, 330, 77}, 389, 14);
    AddLabel(165, {330, 49, 455, 77}, 390, 14);
    auto* records = Add<CRecordList>(166, {15, 79, 455, 505}, 14);
    records->SetImages("icon\\icon_list.png", "img_list_bkg.png", "btn_more.png");
    // Pairs of control id and text id. The three buttons are 144 wide, starting at x 10, 162 and
    // 314.
    const std::pair<int, int> itemButtons[] = {{167, 39}, {168, 357}, {169, 404}};
    for (int i = 0; i < 3; ++i) {
        auto* b = Add<MButton>(itemButtons[i].first, {10 + i * 152, 525, 154 + i * 152, 559}, 14);
        b->SetSkin("img_button.png", 4);
        Text(b, itemButtons[i].second);
    }

    BeginGroup({815, 56});
    Add<MPicture>(170, {0, 0, 225, 574})->SetSkin("img_area_content.png");
    auto* record = Add<CIconButton>(172, {15, 15, 210, 49}, 14);
    record->SetSkin("img_button.png", 4);
    record->SetIcon("icon\\icon_rec.png");
    Text(record, 358);
    AddLabel(173, {15, 65, 210, 93}, 360, 14);
    // Three radio items under one group name, taking text ids 361 to 363.
    AddRadios(174, {15, 98, 210, 126}, "IDC_MACRO_STC_DELAYSET", {361, 362, 363}, 1);
    Add<CArea>(177, {15, 196, 210, 226});
    auto* fixed = Add<NumberEdit>(178, {40, 196, 140, 226}, 14);
    fixed->SetSkin("img_edit.png", 4);
    fixed->SetTitle("10");
    // The delay edit starts at "10" and disabled.
    fixed->SetEnabled(false);
    Add<MText>(179, {148, 196, 210, 226}, 12)->SetTitle("ms");
    AddLabel(180, {15, 250, 210, 278}, 364, 14);
    AddRadios(181, {15, 283, 210, 311}, "IDC_MACRO_RADIO_LOOP1", {365, 366, 367}, 2);
    auto* plays = Add<NumberEdit>(184, {40, 381, 140, 411}, 14);
    plays->SetSkin("img_edit.png", 4);
    plays->SetTitle("1");

    // The item editor, hidden until an item is edited.
    const int editor = BeginGroup({815, 440});
    Add<MPicture>(171, {0, 0, 225, 190})->SetSkin("img_area2.png");
    AddLabel(185, {10, 10, 90, 38}, 391, 14);
    auto* kind = Add<MComboBox>(186, {95, 10, 215, 38}, 14);
    kind->SetSkin("img_combobox.png", 4);
    AddLabel(189, {10, 48, 90, 76}, 392, 14);
    auto* button = Add<MComboBox>(188, {95, 48, 215, 76}, 14);
    button->SetSkin("img_combobox.png", 4);
    Items(button, {106, 107, 108, 109, 110});
    auto* value = Add<MEdit>(187, {95, 86, 215, 114}, 14);
    value->SetSkin("img_edit.png", 4);
    auto* up = Add<CImageButton>(190, {95, 130, 119, 154});
    auto* down = Add<CImageButton>(191, {130, 130, 154, 154});
    up->SetSkin("img_recorditem_up.png", 4);
    down->SetSkin("img_recorditem_down.png", 4);
    SetGroupShown(editor, false);
}

// -------------------------------------------------------- lighting page

void LightingPage::Build() {
    UseContainer(54);
    AddPageFrame(192, 193, 194, 265);

    BeginGroup({15, 56});
    Add<MPicture>(195, {0, 0, 500, 140})->SetSkin("img_area_content.png");
    AddLabel(196, {15, 8, 485, 36}, 266, 16);
    auto* mode = Add<MComboBox>(197, {15, 60, 300, 92}, 14);
    mode->SetSkin("img_combobox.png", 4);

    BeginGroup({15, 211});
    Add<MPicture>(198, {0, 0, 500, 419})->SetSkin("img_area_content.png");
    AddLabel(200, {15, 8, 440, 36}, 267, 16);
    auto* reset = Add<CImageButton>(201, {468, 12, 488, 32});
    reset->SetSkin("btn_reset.png", 4);
    // Each row holds the label id, value text id, slider id and label text id. The rows start at y
    // 60 and y 130, and each slider lies 30 below its label.
    const int sliderRows[][4] = {{202, 203, 204, 268}, {205, 206, 207, 269}};
    for (int i = 0; i < 2; ++i) {
        const int y = 60 + i * 70;
        Text(Add<MText>(sliderRows[i][0], {15, y, 200, y + 28}, 14), sliderRows[i][3]);
        Add<MText>(sliderRows[i][1], {420, y, 485, y + 28}, 14)->SetTextAlign(DT_RIGHT | DT_VCENTER);
        auto* slider = Add<LightSlider>(sliderRows[i][2], {15, y + 30, 485, y + 56});
        slider->SetThumbImage("img_slider_bar.png");
    }
    AddLabel(208, {15, 210, 485, 238}, 270, 14);
    const COLORREF presets[] = {RGB(255, 0, 0),   RGB(255, 128, 0), RGB(255, 255, 0), RGB(0, 255, 0),
                                RGB(0, 255, 255), RGB(0, 0, 255),   RGB(128, 0, 255), RGB(255, 255, 255)};
    for (int i = 0; i < 8; ++i) {
        // Eight preset buttons with ids 209 to 216, 56 apart. The last one spans x 407..447.
        auto* c = Add<CColorButton>(209 + i, {15 + i * 56, 245, 55 + i * 56, 275});
        c->SetGroup("DEFAULTCOLOR");
        c->SetColor(presets[i]);
    }
    AddLabel(217, {15, 300, 485, 328}, 272, 14);
    for (int i = 0; i < 7; ++i) {
        // Seven value buttons with ids 218 to 224 take the first seven presets; white is not among
        // them.
        auto* c = Add<CColorButton>(218 + i, {15 + i * 56, 335, 55 + i * 56, 365});
        c->SetGroup("COLORVALUE");
        c->SetColor(presets[i]);
    }

    BeginGroup({530, 56});
    Add<MPicture>(199, {0, 0, 510, 574})->SetSkin("img_area_content.png");
    AddLabel(225, {15, 8, 495, 36}, 271, 16);
    auto* palette = Add<MPalette>(226, {15, 50, 495, 330});
    palette->SetColor(RGB(255, 0, 0));
    auto* preview = Add<CArea>(227, {15, 350, 115, 450});
    preview->SetColor(RGB(255, 0, 0));
    const char* channels[] = {"R", "G", "B"};
    for (int i = 0; i < 3; ++i) {
        const int y = 350 + i * 40;
        Add<MText>(228 + i, {140, y, 170, y + 30}, 14)->SetTitle(channels[i]);
        // The three channel edits, ids 231 to 233, sit 40 apart at y 350, 390 and 430, beside the
        // 100 x 100 preview.
        auto* edit = Add<MEdit>(231 + i, {175, y, 275, y + 30}, 14);
        edit->SetSkin("img_edit.png", 4);
        edit->SetTitle("255");
    }
}

} // namespace korvanel
