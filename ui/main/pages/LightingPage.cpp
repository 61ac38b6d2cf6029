/*
 * Builds and runs the lighting page: an effect list, a settings box with brightness and speed
 * sliders, preset colours and colour slots, and a colour-choice box with palette, preview and
 * R/G/B fields. The current profile's rows are kept in rows_ under rowsMutex_ and filled into the
 * effect list, and ShowEffect shows the active effect's groups and values. Each edit goes to the
 * database through a free function (ApplyColour, StoreBrightness, StoreSpeed, ChooseEffect,
 * RestoreLighting), is mirrored into rows_ or reloaded, and its outcome is passed to
 * services.CarryOut. Layout and ShowGroups share client_ and scale_ under layoutMutex_, so groups
 * can be restacked and laid out again at any time.
 */
#include "ui/main/pages/LightingPage.h"

#include <string>
#include <tuple>

#include "devices/ModelDescription.h"
#include "shell/Language.h"
#include "store/DeviceDatabase.h"
#include "ui/main/pages/ControlIds.h"

namespace korvanel {

using namespace DUI;

namespace {

// Language text numbers for the slider captions, read through GetText.
constexpr int kBrightnessText = 278;
constexpr int kSpeedText = 279;
// Design heights of a slider row and a colour row of the settings box.
constexpr int kSliderRowHeight = 70;
constexpr int kColourRowHeight = 90;
// Language text numbers for the restore confirmation; the title also serves as the reset button's
// tip.
constexpr int kRestoreQuestion = 275;
constexpr int kRestoreTitle = 276;
// Control id of the settings background picture; ShowGroups finds it by this id to change its
// height.
constexpr int kSettingsBackground = 198;

} // namespace

void LightingPage::Build() {
    using namespace ids;
    UseContainer(54);
    AddPageFrame(ids::kLightBackground, 193, 194, 265);

    // The effect list's group sits at design point (15, 56); the rects given to Add after it are
    // positioned relative to that origin.
    BeginGroup({15, 56});
    Add<MPicture>(195, {0, 0, 500, 140})->SetSkin("img_area_content.png");
    AddLabel(196, {15, 8, 485, 36}, 266, 16);
    auto* mode = Add<MComboBox>(kLightModes, {15, 60, 300, 92}, 14);
    mode->SetSkin("img_combobox.png", 4);

    // The settings group and the brightness, speed, preset and slot groups all start at (15, 211),
    // so ShowGroups can move each one up by changing only its origin.
    settingsGroup_ = BeginGroup({15, 211});
    Add<MPicture>(kSettingsBackground, {0, 0, 500, 419})->SetSkin("img_area_content.png");
    AddLabel(200, {15, 8, 440, 36}, 267, 16);
    auto* reset = Add<CImageButton>(kLightRestore, {468, 12, 488, 32});
    reset->SetSkin("btn_reset.png", 4);
    Tip(reset, kRestoreTitle);
    // Brightness and speed: a caption with the value, a slider of four steps.
    const int sliderRows[][3] = {{202, 203, kBrightness}, {205, 206, kSpeed}};
    for (int i = 0; i < 2; ++i) {
        // Rows are 70 apart, matching kSliderRowHeight: brightness at y 60, speed at y 130.
        const int y = 60 + i * 70;
        (i == 0 ? brightnessGroup_ : speedGroup_) = BeginGroup({15, 211});
        Add<MText>(sliderRows[i][1], {15, y, 485, y + 28}, 14);
        auto* slider = Add<LightSlider>(sliderRows[i][2], {15, y + 30, 485, y + 56});
        slider->SetThumbImage("img_slider_bar.png");
        slider->SetStepCount(kLightSteps);
    }
    // Starting positions until a profile's rows are shown.
    Find<MSliderBase>(kBrightness)->SetProgress(4);
    Find<MSliderBase>(kSpeed)->SetProgress(2);
    // The captions are written from the sliders' progress, so they carry the value text rather
    // than being empty.
    Composed([this] {
        ShowBrightness(Find<MSliderBase>(ids::kBrightness)->GetProgress());
        ShowSpeed(Find<MSliderBase>(ids::kSpeed)->GetProgress());
    });

    presetGroup_ = BeginGroup({15, 211});
    // The preset row (label at y 210) and the slot row (label at y 300) are 90 apart, matching
    // kColourRowHeight.
    AddLabel(kPresetLabel, {15, 210, 485, 238}, 270, 14);
    const COLORREF presets[] = {RGB(255, 0, 0),   RGB(255, 128, 0), RGB(255, 255, 0), RGB(0, 255, 0),
                                RGB(0, 255, 255), RGB(0, 0, 255),   RGB(128, 0, 255), RGB(255, 255, 255)};
    for (int i = 0; i < kPresetColours; ++i) {
        // Buttons are 40 wide at a 56 step: button 0 spans x 15 to 55, button 7 spans x 407 to
        // 447.
        auto* c = Add<CColorButton>(kFirstPresetColour + i, {15 + i * 56, 245, 55 + i * 56, 275});
        c->SetGroup("DEFAULTCOLOR");
        c->SetColor(presets[i]);
    }
    slotGroup_ = BeginGroup({15, 211});
    AddLabel(kSlotLabel, {15, 300, 485, 328}, 272, 14);
    for (int i = 0; i < kLightColours; ++i) {
        auto* c = Add<CColorButton>(kFirstLightColour + i, {15 + i * 56, 335, 55 + i * 56, 365});
        c->SetGroup("COLORVALUE");
        c->SetColor(presets[i]);
    }
    // The first slot starts checked so SelectedSlot has a slot to report.
    Find(kFirstLightColour)->SetCheck(true);

    colourGroup_ = BeginGroup({530, 56});
    Add<MPicture>(199, {0, 0, 510, 574})->SetSkin("img_area_content.png");
    AddLabel(kColourCaption, {15, 8, 495, 36}, 271, 16);
    auto* palette = Add<MPalette>(kLightPalette, {15, 50, 495, 330});
    palette->SetColor(RGB(255, 0, 0));
    auto* preview = Add<CArea>(kLightPreview, {15, 350, 115, 450});
    preview->SetColor(RGB(255, 0, 0));
    const char* channels[] = {"R", "G", "B"};
    for (int i = 0; i < 3; ++i) {
        const int y = 350 + i * 40;
        Add<MText>(228 + i, {140, y, 170, y + 30}, 14)->SetTitle(channels[i]);
        // Digits only, at most three: the value is limited to 255 when
        // editing ends.
        auto* edit = Add<NumberEdit>(kRedField + i, {175, y, 275, y + 30}, 14);
        edit->SetSkin("img_edit.png", 4);
        edit->SetMaxLength(3);
    }
    ShowColourFields(RGB(255, 0, 0));
}

void LightingPage::Layout(const MRect& client, double s) {
    // The client rect and scale are kept so ShowGroups can repeat the layout after restacking.
    std::lock_guard lock(layoutMutex_);
    client_ = client;
    scale_ = s;
    MainPage::Layout(client, s);
}

void LightingPage::ShowGroups(const LightGroups& groups) {
    std::lock_guard lock(layoutMutex_);
    SetGroupShown(brightnessGroup_, groups.brightness);
    SetGroupShown(speedGroup_, groups.speed);
    SetGroupShown(slotGroup_, groups.slotColours);
    SetGroupShown(presetGroup_, groups.colourChoice);
    SetGroupShown(colourGroup_, groups.colourChoice);
    // The groups shown close up under one another (no gap where a hidden
    // one stood), and the settings background ends below the last of them;
    // an effect with nothing to set shows no settings box at all.
    int shift = 0;
    // Worked example: brightness hidden, the rest shown. Brightness keeps origin 211 and shift
    // becomes -70; speed gets 141, so its row at 130 lands at 271 where brightness stood. The
    // presets and slots also move up by 70, and the background height is 349.
    const std::pair<int, bool> stack[] = {{brightnessGroup_, groups.brightness},
                                          {speedGroup_, groups.speed},
                                          {presetGroup_, groups.colourChoice},
                                          {slotGroup_, groups.slotColours}};
    for (auto [group, shown] : stack) {
        // The origin is set before this group's own shift is applied, so a hidden group only moves
        // the groups below it.
        groups_[group].origin = {15, 211 + shift};
        if (!shown)
            shift -= group == brightnessGroup_ || group == speedGroup_ ? kSliderRowHeight : kColourRowHeight;
    }
    SetGroupShown(settingsGroup_,
                  groups.brightness || groups.speed || groups.slotColours || groups.colourChoice);
    const int height = 419 + shift;
    // Only the bottom of the background moves; its top stays at the design value.
    for (Group& g : groups_)
        for (Placed& p : g.controls)
            if (p.control->GetID() == kSettingsBackground)
                p.design.bottom = p.design.top + height;
    // Repeats the layout so the new origins take effect, but only once a positive scale has been
    // stored.
    if (scale_ > 0)
        MainPage::Layout(client_, scale_);
}

void LightingPage::ShowBrightness(int value) {
    Find(ids::kBrightnessLabel)
        ->SetTitle(GetText(kBrightnessText) + ": " + std::to_string(BrightnessPercent(value)) + "%");
}

void LightingPage::ShowSpeed(int value) {
    Find(ids::kSpeedLabel)->SetTitle(GetText(kSpeedText) + ": " + std::to_string(value));
}

void LightingPage::ShowColourFields(Colour colour) {
    const int channels[] = {RedOf(colour), GreenOf(colour), BlueOf(colour)};
    for (int i = 0; i < 3; ++i)
        Find(ids::kRedField + i)->SetTitle(std::to_string(channels[i]));
}

// Rows for profile 0 or below are ignored and leave the shown rows untouched.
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

// Callers hold rowsMutex_ while calling Fill. Each list item carries its mode as item data, which
// is how a selection maps back to an effect.
void LightingPage::Fill(const std::vector<LightRecord>& rows) {
    auto* modes = Find<MListBase>(ids::kLightModes);
    if (!modes)
        return;
    modes->DeleteAllItems();
    for (const LightListEntry& entry : LightListOf(rows)) {
        // Default rows keep their effect's language text number; the stored
        // name is the fall-back for rows without one.
        const std::string text = entry.text > 0 ? GetText(entry.text) : std::string();
        modes->AddItem(text.empty() ? entry.name : text, entry.mode);
    }
    // With no active mode the list is filled but nothing is selected, and the settings keep their
    // old values.
    const std::optional<int> active = ActiveLightMode(rows);
    if (!active)
        return;
    modes->SelectItemData(*active);
    ShowEffect(rows, *active);
}

void LightingPage::ShowEffect(const std::vector<LightRecord>& rows, int mode) {
    using namespace ids;
    const LightRecord* row = nullptr;
    // If several rows share the mode, the last one wins. If none matches, nothing changes and
    // mode_ keeps its old effect.
    for (const LightRecord& r : rows)
        if (r.mode == mode)
            row = &r;
    if (!row)
        return;
    // mode_ is the effect that later slider, palette and colour edits are stored against.
    mode_.store(mode);
    const LightView view = LightViewOf(*row);
    ShowGroups(view.groups);
    Find<MSliderBase>(kBrightness)->SetProgress(view.brightness);
    ShowBrightness(view.brightness);
    Find<MSliderBase>(kSpeed)->SetProgress(view.speed);
    ShowSpeed(view.speed);
    for (int i = 0; i < kLightColours; ++i) {
        auto* slot = Find<CColorButton>(kFirstLightColour + i);
        slot->SetColor(static_cast<COLORREF>(view.slotColours[i]));
        // Slot 0 is checked only when slots are shown; other slots' check states are not changed
        // here.
        if (view.groups.slotColours && i == 0)
            slot->SetCheck(true);
    }
    // The colour choice starts from the effect's (selected) colour.
    Find<MPalette>(kLightPalette)->SetColor(static_cast<COLORREF>(view.colour));
    Find<CArea>(kLightPreview)->SetColor(static_cast<COLORREF>(view.colour));
    ShowColourFields(view.colour);
}

// The database is read before the lock is taken; the lock covers only swapping the rows in and
// filling the list.
void LightingPage::Reload() {
    if (!services.Ready())
        return;
    std::vector<LightRecord> rows;
    services.db->SelectLightRows(services.profile(), rows);
    std::lock_guard lock(rowsMutex_);
    rows_ = std::move(rows);
    Fill(rows_);
}

// Returns the first checked slot, or 0 when none is checked.
int LightingPage::SelectedSlot() const {
    for (int i = 0; i < ids::kLightColours; ++i)
        if (Find(ids::kFirstLightColour + i)->GetCheck())
            return i;
    return 0;
}

void LightingPage::Apply(Colour colour) {
    // The preview follows the colour even when the services are not ready to store it.
    Find<CArea>(ids::kLightPreview)->SetColor(static_cast<COLORREF>(colour));
    if (!services.Ready())
        return;
    const int mode = mode_.load();
    const int slot = SelectedSlot();
    const EditOutcome outcome = ApplyColour(*services.db, services.profile(), mode, colour, slot);
    // When nothing was stored, rows_ and the slot buttons stay as they were.
    if (outcome.Nothing())
        return;
    bool slotColours = false;
    {
        // Keep the rows the page shows equal to the store.
        std::lock_guard lock(rowsMutex_);
        for (LightRecord& r : rows_)
            if (r.mode == mode) {
                r = WithColour(r, colour, slot);
                // The slot button is repainted only when the edited effect uses slot colours, as
                // shown by kLightColourSlotsBit in its config_func.
                slotColours = (r.config_func & kLightColourSlotsBit) != 0;
            }
    }
    if (slotColours)
        Find<CColorButton>(ids::kFirstLightColour + slot)->SetColor(static_cast<COLORREF>(colour));
    services.CarryOut(outcome);
}

LRESULT LightingPage::OnChannel(int id) {
    MControl* field = Find(id);
    // When the commit changes the typed value (for example, a value over 255 is limited), the
    // field is rewritten. The colour is then composed from all three fields, not just the edited
    // one.
    const ChannelCommit commit = CommitChannel(field->GetTitle());
    if (commit.rewritten)
        field->SetTitle(std::to_string(commit.value));
    const int r = ChannelFromText(Find(ids::kRedField)->GetTitle());
    const int g = ChannelFromText(Find(ids::kRedField + 1)->GetTitle());
    const int b = ChannelFromText(Find(ids::kRedField + 2)->GetTitle());
    const Colour colour = ComposeColour(r, g, b);
    Find<MPalette>(ids::kLightPalette)->SetColor(static_cast<COLORREF>(colour));
    Apply(colour);
    return 1;
}

LRESULT LightingPage::OnNotify(int id, int code, WPARAM param, LPARAM /*extra*/) {
    using namespace ids;
    // Every slider notification updates the caption, but only NOTIFY_CLICK stores the value and
    // updates the matching row in rows_.
    if (id == kBrightness || id == kSpeed) {
        const int value = Find<MSliderBase>(id)->GetProgress();
        // While dragging only the label follows; the release stores.
        id == kBrightness ? ShowBrightness(value) : ShowSpeed(value);
        if (code != NOTIFY_CLICK || !services.Ready())
            return 1;
        const int profile = services.profile();
        const EditOutcome outcome = id == kBrightness
                                        ? StoreBrightness(*services.db, profile, mode_.load(), value)
                                        : StoreSpeed(*services.db, profile, mode_.load(), value);
        {
            std::lock_guard lock(rowsMutex_);
            for (LightRecord& r : rows_)
                if (r.mode == mode_.load())
                    (id == kBrightness ? r.brightness : r.speed) = value;
        }
        services.CarryOut(outcome);
        return 1;
    }
    if (id == kLightPalette) {
        // While the palette is changing, only the fields and preview follow; a click also stores
        // the colour. Preset checks are cleared because the colour may no longer match a preset.
        if (code != NOTIFY_CHANGING && code != NOTIFY_CLICK)
            return 0;
        for (int i = 0; i < kPresetColours; ++i)
            Find(kFirstPresetColour + i)->SetCheck(false);
        const Colour colour = Find<MPalette>(kLightPalette)->GetColor();
        ShowColourFields(colour);
        Find<CArea>(kLightPreview)->SetColor(static_cast<COLORREF>(colour));
        if (code == NOTIFY_CLICK)
            Apply(colour);
        return 1;
    }
    // Channel fields act only when they lose focus, so partly typed values are not applied.
    if (id >= kRedField && id < kRedField + 3)
        return code == NOTIFY_KILLFOCUS ? OnChannel(id) : 0;
    if (code != NOTIFY_CLICK)
        return 0;
    if (id >= kFirstPresetColour && id < kFirstPresetColour + kPresetColours) {
        // Only the low 24 bits (the red, green and blue bytes) of the button colour are used.
        const Colour colour = Find<CColorButton>(id)->GetColor() & 0xFFFFFF;
        ShowColourFields(colour);
        Find<MPalette>(kLightPalette)->SetColor(static_cast<COLORREF>(colour));
        Apply(colour);
        return 1;
    }
    // Choosing a slot stores nothing; the next colour edit is applied to that slot through
    // SelectedSlot.
    if (id >= kFirstLightColour && id < kFirstLightColour + kLightColours) {
        // A slot chosen: the colour choice shows its colour to edit.
        const Colour colour = Find<CColorButton>(id)->GetColor() & 0xFFFFFF;
        ShowColourFields(colour);
        Find<MPalette>(kLightPalette)->SetColor(static_cast<COLORREF>(colour));
        Find<CArea>(kLightPreview)->SetColor(static_cast<COLORREF>(colour));
        return 1;
    }
    if (!services.Ready())
        return 0;
    if (id == kLightModes) {
        auto* modes = Find<MListBase>(kLightModes);
        // The effect picked comes as the parameter (shown already when the
        // user picked it).
        if (int(param) >= 0 && int(param) < modes->GetCount() && int(param) != modes->GetCurSel())
            modes->SetCurSel(int(param));
        const int sel = modes->GetCurSel();
        if (sel < 0)
            return 1;
        const EditOutcome outcome =
            ChooseEffect(*services.db, services.profile(), int(modes->GetItemData(sel)));
        // The list is reloaded from the database so rows_ and the shown effect reflect the new
        // active effect.
        Reload();
        services.CarryOut(outcome);
        return 1;
    }
    if (id == kLightRestore) {
        // A confirm result of 2 cancels the restore; without a confirm hook the restore goes
        // ahead.
        if (services.confirm && services.confirm(kRestoreQuestion, kRestoreTitle) == 2)
            return 1;
        const MouseModelFacts model = services.model ? services.model() : MouseModelFacts{};
        // Restore runs only when the model reports lighting; when there is no model hook, default
        // facts are used.
        if (!model.lighting)
            return 1;
        const EditOutcome outcome =
            RestoreLighting(*services.db, services.profile(), model.lightEnable, model.defaultLight);
        Reload();
        services.CarryOut(outcome);
        return 1;
    }
    return 0;
}

} // namespace korvanel
