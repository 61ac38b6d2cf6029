#include "ui/main/pages/MacroPage.h"

#include <string>
#include <tuple>

#include "devices/ModelDescription.h"
#include "shell/Language.h"

namespace korvanel {

using namespace DUI;

void MacroPage::Build() {
    UseContainer(53);
    AddPageFrame(150, 151, 152, 350);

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
    AddRadios(174, {15, 98, 210, 126}, "IDC_MACRO_STC_DELAYSET", {361, 362, 363}, 1);
    Add<CArea>(177, {15, 196, 210, 226});
    auto* fixed = Add<NumberEdit>(178, {40, 196, 140, 226}, 14);
    fixed->SetSkin("img_edit.png", 4);
    fixed->SetTitle("10");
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

} // namespace korvanel
