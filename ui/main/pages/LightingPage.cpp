#include "ui/main/pages/LightingPage.h"

#include <string>
#include <tuple>

#include "devices/ModelDescription.h"
#include "shell/Language.h"
#include "ui/main/pages/ControlIds.h"

namespace korvanel {

using namespace DUI;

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
        auto* c = Add<CColorButton>(209 + i, {15 + i * 56, 245, 55 + i * 56, 275});
        c->SetGroup("DEFAULTCOLOR");
        c->SetColor(presets[i]);
    }
    AddLabel(217, {15, 300, 485, 328}, 272, 14);
    for (int i = 0; i < 7; ++i) {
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
        auto* edit = Add<MEdit>(231 + i, {175, y, 275, y + 30}, 14);
        edit->SetSkin("img_edit.png", 4);
        edit->SetTitle("255");
    }
}

void LightingPage::ShowRows(const ProfileSettings& settings) {
    if (settings.profile <= 0)
        return;
    std::lock_guard lock(rowsMutex_);
    rows_ = settings.lightRows;
    Fill(rows_);
}

void LightingPage::RefreshRowTexts() {
    std::lock_guard lock(rowsMutex_);
    Fill(rows_);
}

void LightingPage::Fill(const std::vector<LightRecord>& rows) {
    using namespace ids;
    auto* modes = Find<MListBase>(kLightModes);
    if (!modes)
        return;
    modes->DeleteAllItems();
    const LightRecord* active = nullptr;
    for (const LightRecord& row : rows) {
        // Default rows keep their effect's language text number; the stored
        // name is the fall-back for rows without one.
        const std::string text = row.reserved > 0 ? GetText(row.reserved) : std::string();
        modes->AddItem(text.empty() ? row.name : text, row.mode);
        if (row.status == 1 && !active)
            active = &row;
    }
    if (!active)
        return;
    modes->SelectItemData(active->mode);
    const std::pair<int, int> sliders[] = {{kBrightness, active->brightness}, {kSpeed, active->speed}};
    for (auto [id, value] : sliders) {
        if (auto* slider = Find<MSliderBase>(id))
            slider->SetProgress(value);
        Find(id - 1)->SetTitle(std::to_string(value));
    }
    for (int i = 0; i < kLightColours; ++i)
        if (auto* colour = Find<CColorButton>(kFirstLightColour + i))
            colour->SetColor(static_cast<COLORREF>(active->color_value[i]));
}

} // namespace korvanel
