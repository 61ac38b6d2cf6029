#include "ui/main/pages/KeyPage.h"

#include <string>
#include <tuple>

#include "devices/ModelDescription.h"
#include "shell/Language.h"

namespace korvanel {

using namespace DUI;

void KeyPage::Build() {
    UseContainer(50);
    AddPageFrame(62, 63, 64, 100);

    BeginGroup({15, 50});
    Add<MPicture>(65, {0, 0, 250, 560})->SetSkin("img_area2.png");
    AddLabel(66, {10, 5, 240, 35}, 101, 16);
    AddButton(67, {10, 515, 240, 549}, 102, 14);
    // The key list's height follows its rows; its rectangle comes from the
    // description loader and is recomputed on every layout.
    keys_ = container_->Create<MouseKeyCtrl>(68, {});
    keys_->SetSkin("img_list_bkg.png", 4);
    mouse_ = container_->Create<MouseCtrl>(108, {});
    mouse_->SetSkin("img_key_bkg.png");

    // The function panel lives in its own container, placed by the frame.
    panel_ = static_cast<MTabLayout*>(host_.GetControl(51, MTabLayout::kClassName));
    MTabLayout* page = container_;
    container_ = panel_;
    panelGroup_ = BeginGroup({0, 0});
    Add<MPicture>(69, {0, 0, 600, 560})->SetSkin("img_area_content.png");
    AddLabel(70, {20, 10, 500, 40}, 103, 16);
    auto* restore = Add<CImageButton>(71, {565, 15, 585, 35});
    restore->SetSkin("btn_reset.png", 4);
    Tip(restore, 104);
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

void KeyPage::SetKeyListDesign(const MRect& rect) {
    keys_->SetRect(rect);
}

void KeyPage::Layout(const MRect& client, double s) {
    // The page's own groups from the page origin, the function panel's from
    // the panel container's corner.
    LayoutFilled(s);
    PlaceGroups(s, Origin(client), 0, panelGroup_);
    PlaceGroups(s, MPoint{panel_->GetRect().left, panel_->GetRect().top}, panelGroup_);
    const ModelRect list = KeyListRect(mouse_->GetItemCount(), s);
    // The list's design corner (230, 80) moves with the page origin.
    const MPoint origin = Origin(client);
    const int dx = origin.x - 230, dy = origin.y - 80;
    keys_->SetRect(list.left + dx, list.top + dy, list.right + dx, list.bottom + dy);
    mouse_->SetScale(static_cast<float>(s));
    const int x = client.right - Scaled(530, s);
    const int y = (client.top + client.bottom) / 2 - Scaled(245, s);
    mouse_->SetRect(x, y, x + Scaled(500, s), y + Scaled(280, s));
}

} // namespace korvanel
