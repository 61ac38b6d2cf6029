#include "ui/main/pages/KeyPage.h"

#include <algorithm>
#include <string>
#include <tuple>

#include "devices/ModelDescription.h"
#include "profiles/MacroEditing.h"
#include "shell/Language.h"

namespace korvanel {

using namespace DUI;

namespace {

// Design widths: the button list's column, the function area beside it, and
// the gap before the mouse picture, which takes what is left of the page.
constexpr int kListLeft = 15;
constexpr int kAreaLeft = 280;
constexpr int kAreaWidth = 400;
constexpr int kAreaHeight = 560;
constexpr int kPictureLeft = kAreaLeft + kAreaWidth + 10;
constexpr int kTop = 50;
constexpr int kPictureWidth = 500;
constexpr int kPictureHeight = 280;
// The model's picture (a frame control shown with this page) and where its
// top lies inside the marker panel.
constexpr int kModelPicture = 31;
constexpr int kImageTop = 40;
// The key list's design text size and row height.
constexpr int kKeyListText = 14;
constexpr int kKeyListRow = 44;
// What a function list shows while the button's function is elsewhere.
constexpr const char* kNoChoice = "\xE2\x80\x94";

} // namespace

KeyPage::KeyPage(MWindow& host)
    : MainPage(host), logic_(KeyAssignment::Dependencies{nullptr, this, [](int id) { return GetText(id); },
                                                         [] { return CurrentLanguage(); }, nullptr}) {}

KeyPage::~KeyPage() {
    Retire();
    capture_.StopCapture();
}

void KeyPage::SetHooks(Hooks hooks) {
    hooks_ = std::move(hooks);
    logic_ = KeyAssignment(KeyAssignment::Dependencies{hooks_.store.get(), this,
                                                       [](int id) { return GetText(id); },
                                                       [] { return CurrentLanguage(); }, hooks_.usageOf});
}

void KeyPage::Build() {
    UseContainer(50);
    AddPageFrame(62, 63, 64, 100);

    BeginGroup({kListLeft, kTop});
    Add<MPicture>(65, {0, 0, 250, 560})->SetSkin("img_area2.png");
    AddLabel(66, {10, 5, 240, 35}, 101, 16);
    AddButton(67, {10, 515, 240, 549}, 102, 14);
    // The key list's height follows its rows; its rectangle comes from the
    // description loader and is recomputed on every layout.
    keys_ = container_->Create<MouseKeyCtrl>(68, {});
    keys_->SetSkin("img_list_bkg.png", 4);
    mouse_ = container_->Create<MouseCtrl>(108, {});
    mouse_->SetSkin("img_key_bkg.png");

    // The function area lives in its own container beside the list.
    panel_ = static_cast<MTabLayout*>(host_.GetControl(51, MTabLayout::kClassName));
    MTabLayout* page = container_;
    container_ = panel_;
    panelGroup_ = BeginGroup({0, 0});
    Add<MPicture>(69, {0, 0, kAreaWidth, kAreaHeight})->SetSkin("img_area_content.png");
    AddLabel(70, {20, 10, 340, 40}, 103, 16);
    auto* restore = Add<CImageButton>(71, {365, 15, 385, 35});
    restore->SetSkin("btn_reset.png", 4);
    Tip(restore, 104);
    struct Row {
        int label;
        int box;
        int labelText;
        std::initializer_list<int> items;
        MComboBox2** list;
    };
    const Row rows[] = {
        {72, 73, 105, {106, 107, 108, 109, 110, 180}, &mouseList_},
        {74, 75, 116, {117, 118, 119, 120, 121, 122, 123, 124}, &mediaList_},
        {76, 77, 125, {}, &macroList_},
        {79, 79, 126, {127, 128, 129, 130, 131, 132, 133, 134, 31, 36, 32}, &shortcutList_},
    };
    int y = 55;
    for (const Row& row : rows) {
        Text(Add<MText>(row.label, {20, y, 150, y + 30}, 14), row.labelText);
        auto* box = Add<MComboBox2>(row.box, {155, y, 385, y + 30}, 14);
        box->SetSkin("img_combobox.png", 4);
        // Item data is the stored value; the macro list's is the macro id.
        Items(box, row.items);
        *row.list = box;
        y += 45;
    }
    const std::pair<KeyFunctionType, MComboBox2*> valued[] = {{KeyFunctionType::Mouse, mouseList_},
                                                              {KeyFunctionType::Media, mediaList_},
                                                              {KeyFunctionType::Shortcut, shortcutList_}};
    for (auto [type, box] : valued) {
        const auto& choices = FunctionChoices(type);
        for (std::size_t i = 0; i < choices.size(); ++i)
            box->SetItemData(static_cast<int>(i), choices[i].value);
    }
    AddLabel(80, {20, y, 150, y + 30}, 140, 14);
    dpiList_ = Add<MComboBox2>(81, {155, y, 385, y + 30}, 14);
    dpiList_->SetSkin("img_combobox.png", 4);
    for (const FunctionChoice& c : FunctionChoices(KeyFunctionType::Dpi))
        dpiList_->AddItem(ChoiceText(c, [](int id) { return GetText(id); }), c.value);
    Composed([this] { dpiList_->SetItemText(0, GetText(142)); });
    dpiList_->SetCurSel(0);
    y += 45;
    // A list that does not hold the button's function shows a dash.
    for (MComboBox2* list : {mouseList_, mediaList_, macroList_, shortcutList_, dpiList_})
        list->SetTitle(kNoChoice);
    AddLabel(82, {20, y, 150, y + 30}, 150, 14);
    specialList_ = Add<MComboBox2>(83, {155, y, 385, y + 30}, 14);
    specialList_->SetSkin("img_combobox.png", 4);
    Items(specialList_, {151, 181});
    specialList_->SetItemData(0, 1);
    specialList_->SetItemData(1, 2);
    specialList_->SetCurSel(0);
    specialList_->SetTitle(kNoChoice);
    y += 45;
    for (auto [label, button, labelText, buttonText] :
         {std::tuple{84, 85, 160, 11}, std::tuple{86, 87, 182, 11}, std::tuple{88, 89, 139, 139}}) {
        // Taller than the button, so a long caption can take two lines.
        Text(Add<MText>(label, {20, y - 5, 150, y + 35}, 14), labelText);
        auto* b = Add<MButton2>(button, {155, y, 275, y + 30}, 14);
        b->SetSkin("img_button2.png", 4);
        Text(b, buttonText);
        y += 45;
    }

    // The key-combination panel, hidden until opened.
    comboGroup_ = BeginGroup({0, 50});
    Add<MPicture>(90, {0, 0, kAreaWidth, 352})->SetSkin("img_area_content.png");
    auto* close = Add<CImageButton>(91, {370, 10, 390, 30});
    close->SetSkin("btn_close.png", 4);
    Tip(close, 183);
    AddLabel(92, {20, 15, 340, 45}, 160, 16);
    captureBox_ = Add<MEdit>(93, {20, 60, 380, 92}, 14);
    captureBox_->SetSkin("img_edit.png", 4);
    captureBox_->SetMaxLength(20);
    Composed([this] { captureBox_->SetHint(GetText(162)); });
    const char* toggles[] = {"Ctrl", "Win", "Alt", "Shift"};
    for (int i = 0; i < 4; ++i) {
        auto* t = Add<MButton3>(94 + i, {20 + i * 90, 110, 100 + i * 90, 140}, 14);
        t->SetSkin("img_button2.png", 4);
        t->SetTitle(toggles[i]);
    }
    AddButton(98, {240, 290, 380, 324}, 38, 14);
    SetGroupShown(comboGroup_, false);

    // The repeat panel, hidden until opened.
    repeatGroup_ = BeginGroup({0, 50});
    Add<MPicture>(99, {0, 0, kAreaWidth, 352})->SetSkin("img_area_content.png");
    AddLabel(100, {20, 15, 340, 45}, 182, 16);
    AddLabel(101, {20, 70, 200, 100}, 185, 14);
    repeatSecond_ = Add<NumberEdit>(102, {210, 70, 330, 100}, 14);
    repeatSecond_->SetSkin("img_edit.png", 4);
    AddLabel(103, {20, 115, 200, 145}, 186, 14);
    repeatFirst_ = Add<NumberEdit>(105, {210, 115, 330, 145}, 14);
    repeatFirst_->SetSkin("img_edit.png", 4);
    AddLabel(104, {20, 160, 380, 190}, 187, 10);
    AddButton(106, {240, 290, 380, 324}, 38, 14);
    auto* repeatClose = Add<CImageButton>(107, {370, 10, 390, 30});
    repeatClose->SetSkin("btn_close.png", 4);
    Tip(repeatClose, 183);
    SetGroupShown(repeatGroup_, false);
    container_ = page;
}

void KeyPage::SetKeyListDesign(const MRect& rect) {
    keys_->SetRect(rect);
}

void KeyPage::Layout(const MRect& client, double s) {
    scale_ = s;
    // The page's own groups from the page origin; the function area's
    // container sits beside the list and its groups from its corner.
    LayoutFilled(s);
    const MPoint origin = Origin(client);
    PlaceGroups(s, origin, 0, panelGroup_);
    const int areaX = origin.x + Scaled(kAreaLeft, s);
    const int areaY = origin.y + Scaled(kTop, s);
    panel_->SetRect(areaX, areaY, areaX + Scaled(kAreaWidth, s), areaY + Scaled(kAreaHeight, s));
    PlaceGroups(s, MPoint{areaX, areaY}, panelGroup_);
    const ModelRect list = KeyListRect(mouse_->GetItemCount(), s);
    // The list's design corner (230, 80) moves with the page origin.
    const int dx = origin.x - 230, dy = origin.y - 80;
    keys_->SetRect(list.left + dx, list.top + dy, list.right + dx, list.bottom + dy);
    // The rows and their text grow and shrink with the window, as every
    // other text of the page does.
    keys_->SetFontSize(std::max(9, Scaled(kKeyListText, s)));
    keys_->SetItemHeight(std::max(28, Scaled(kKeyListRow, s)));
    // The picture takes the rest of the page's width, never more than its
    // design size at this scale, and keeps its proportions. The model's
    // picture lies inside it, under the button markers, and the panel is
    // tall enough to hold it.
    MControl* model = host_.GetControl(kModelPicture);
    const MSize image = model ? model->GetImageSize() : MSize{};
    const bool hasImage = image.cx > 1 && image.cy > 1;
    const int designHeight = hasImage ? std::max(kPictureHeight, kImageTop + image.cy + 20) : kPictureHeight;
    const int left = origin.x + Scaled(kPictureLeft, s);
    const int room = std::max(0, client.right - 30 - left);
    const int roomHeight = std::max(0, client.bottom - 60 - areaY);
    const double ps = std::min(
        {s, static_cast<double>(room) / kPictureWidth, static_cast<double>(roomHeight) / designHeight});
    mouse_->SetScale(static_cast<float>(ps));
    const int width = static_cast<int>(kPictureWidth * ps);
    const int height = static_cast<int>(designHeight * ps);
    const int x = left + (room - width) / 2;
    mouse_->SetRect(x, areaY, x + width, areaY + height);
    if (hasImage) {
        // Centred between the buttons' marker points, which lie on the mouse.
        int low = kPictureWidth, high = 0;
        for (const MouseMarker& m : mouse_->GetItems()) {
            low = std::min(low, m.first.x);
            high = std::max(high, m.first.x);
        }
        const int centre = low <= high ? (low + high) / 2 : kPictureWidth / 2;
        const int imageLeft = std::clamp(centre - image.cx / 2, 0, std::max(0, kPictureWidth - image.cx));
        const int ix = x + static_cast<int>(imageLeft * ps);
        const int iy = areaY + static_cast<int>(kImageTop * ps);
        model->SetRect(ix, iy, ix + static_cast<int>(image.cx * ps), iy + static_cast<int>(image.cy * ps));
    }
}

// ------------------------------------------------------------ showing

void KeyPage::ShowRows(int profile, std::vector<KeyButton> buttons, std::vector<KeyMacroRecord> rows,
                       std::vector<MacroChoice> macros) {
    Manager::RunOnGui(
        [this, alive = alive_, profile, buttons = std::move(buttons), rows = std::move(rows),
         macros = std::move(macros)]() mutable {
            // Rows handed over while the window closes find no controls.
            if (!*alive)
                return;
            logic_.SetProfile(profile);
            logic_.SetButtons(std::move(buttons));
            logic_.SetMacroChoices(std::move(macros));
            FillMacroList();
            logic_.Refresh(rows);
            // The names may have changed with the language.
            ShowButtonName();
        },
        alive_);
}

void KeyPage::RefreshMacroChoices() {
    if (hooks_.macros)
        logic_.SetMacroChoices(hooks_.macros());
    FillMacroList();
    logic_.ShowCurrent();
}

void KeyPage::FillMacroList() {
    macroList_->DeleteAllItems();
    for (const MacroChoice& m : logic_.MacroChoices())
        macroList_->AddItem(MacroListName(m.name, GetText(351), GetText(31)), m.id);
    macroList_->SetCurSel(macroList_->GetCount() > 0 ? 0 : -1);
}

void KeyPage::SyncProfile() {
    if (hooks_.profile)
        logic_.SetProfile(hooks_.profile());
}

void KeyPage::SelectButton(int index) {
    // The function area belongs to a current button.
    panel_->SetVisible(index >= 0);
    keys_->SetSelectItem(index);
    mouse_->SetSelectItem(index);
    ShowButtonName();
}

void KeyPage::ShowButtonName() {
    MControl* name = host_.GetControl(70);
    if (!name)
        return; // the window's controls are gone
    const auto item = keys_->GetItem(keys_->GetSelectItem());
    name->SetTitle(item ? item->name : std::string());
}

void KeyPage::SetDescription(int index, const std::string& text) {
    keys_->SetItemDesc(index, text);
}

MComboBox2* KeyPage::ListOf(KeyFunctionType type) const {
    switch (type) {
    case KeyFunctionType::Mouse:
        return mouseList_;
    case KeyFunctionType::Media:
        return mediaList_;
    case KeyFunctionType::Macro:
        return macroList_;
    case KeyFunctionType::Shortcut:
        return shortcutList_;
    case KeyFunctionType::Dpi:
        return dpiList_;
    case KeyFunctionType::Special:
        return specialList_;
    default:
        return nullptr;
    }
}

void KeyPage::ShowFunction(const KeyFunctionShown& shown) {
    ShowPanel(shown.panel);
    // Only the list holding the button's function shows a choice; the others
    // show their empty mark, so no other row looks chosen.
    const std::pair<KeyFunctionType, int> lists[] = {
        {KeyFunctionType::Mouse, shown.mouseIndex},
        {KeyFunctionType::Media, shown.mediaIndex},
        {KeyFunctionType::Macro, macroList_->GetCount() > 0 ? shown.macroIndex : -1},
        {KeyFunctionType::Shortcut, shown.shortcutIndex},
        {KeyFunctionType::Dpi, shown.dpiIndex},
        {KeyFunctionType::Special, shown.specialIndex}};
    for (auto [type, index] : lists) {
        MComboBox2* list = ListOf(type);
        const bool current = shown.checked == type;
        if (!current)
            list->SetCurSel(-1);
        else if (index >= 0)
            list->SetCurSel(index);
        list->SetCheck(current);
    }
    host_.GetControl(85, MButton2::kClassName)->SetCheck(shown.checked == KeyFunctionType::Keyboard);
    host_.GetControl(87, MButton2::kClassName)->SetCheck(shown.checked == KeyFunctionType::Repeat);
    host_.GetControl(89, MButton2::kClassName)->SetCheck(shown.checked == KeyFunctionType::Disabled);
    if (shown.repeatValues) {
        repeatFirst_->SetNumber(shown.repeatFirst);
        repeatSecond_->SetNumber(shown.repeatSecond);
    }
}

void KeyPage::ShowPanel(KeyPanel panel) {
    if (panel != KeyPanel::Combination) {
        capture_.StopCapture();
        for (int id = 94; id <= 97; ++id)
            host_.GetControl(id)->SetCheck(false);
    }
    SetGroupShown(comboGroup_, panel == KeyPanel::Combination);
    SetGroupShown(repeatGroup_, panel == KeyPanel::Repeat);
    PlaceGroups(scale_, MPoint{panel_->GetRect().left, panel_->GetRect().top}, panelGroup_);
}

void KeyPage::ShowCapturedKey(const std::string& name) {
    captureBox_->SetTitle(name);
}

bool KeyPage::Confirm(int titleText, int messageText) {
    return hooks_.confirm ? hooks_.confirm(titleText, messageText) : false;
}

void KeyPage::Download(int macroSlot) {
    if (hooks_.download)
        hooks_.download(macroSlot);
}

int KeyPage::ModifierBits() const {
    int bits = 0;
    const std::pair<int, int> toggles[] = {{94, kModCtrl}, {95, kModWin}, {96, kModAlt}, {97, kModShift}};
    for (auto [id, bit] : toggles)
        if (host_.GetControl(id)->GetCheck())
            bits |= bit;
    return bits;
}

void KeyPage::SetModifierToggles(int bits) {
    const std::pair<int, int> toggles[] = {{94, kModCtrl}, {95, kModWin}, {96, kModAlt}, {97, kModShift}};
    for (auto [id, bit] : toggles)
        host_.GetControl(id)->SetCheck((bits & bit) != 0);
}

// ------------------------------------------------------------ handlers

LRESULT KeyPage::OnNotify(int id, int code, WPARAM param, LPARAM /*extra*/) {
    SyncProfile();
    const int index = static_cast<int>(param);
    auto fromList = [&](KeyFunctionType type) -> LRESULT {
        MComboBox2* list = ListOf(type);
        list->SetCurSel(index);
        logic_.AssignFromList(type, index);
        // A choice the left button's question refused goes back to what is
        // stored.
        logic_.ShowCurrent(true);
        return 1;
    };
    switch (id) {
    case 67:
        logic_.RestoreAllKeys();
        return 1;
    case 68:
    case 108:
        // The macros may have changed since the last read: the list shows
        // the ones stored now.
        if (hooks_.macros)
            logic_.SetMacroChoices(hooks_.macros());
        FillMacroList();
        logic_.Select(index);
        return 1;
    case 71:
        logic_.RestoreKey();
        return 1;
    case 73:
        return fromList(KeyFunctionType::Mouse);
    case 75:
        return fromList(KeyFunctionType::Media);
    case 77:
        return fromList(KeyFunctionType::Macro);
    case 79:
        return fromList(KeyFunctionType::Shortcut);
    case 81:
        return fromList(KeyFunctionType::Dpi);
    case 83:
        return fromList(KeyFunctionType::Special);
    case 85:
        logic_.OpenKeyPanel();
        return 1;
    case 87:
        logic_.OpenRepeatPanel();
        return 1;
    case 89:
        logic_.AssignDisabled();
        return 1;
    case 91:
    case 107:
        logic_.ClosePanel();
        return 1;
    case 93:
        if (code == NOTIFY_SETFOCUS) {
            logic_.BeginCapture();
            capture_.StartCapture(host_, kCaptureKeyAssign, [this](const RawKeyEvent& e) {
                // The modifiers held with the key set the toggles, so
                // Ctrl+Shift+A typed is Ctrl+Shift+A stored.
                if (logic_.TakeCapturedKey(e.vk, e.name) && e.up == 0)
                    SetModifierToggles(e.modifiers);
            });
        } else if (code == NOTIFY_KILLFOCUS) {
            capture_.StopCapture();
        }
        return 1;
    case 98:
        logic_.AssignKeyCombination(ModifierBits());
        return 1;
    case 102:
        if (code == NOTIFY_KILLFOCUS)
            repeatSecond_->SetNumber(ClampRepeatSecond(repeatSecond_->GetTitle()));
        return 1;
    case 105:
        if (code == NOTIFY_KILLFOCUS)
            repeatFirst_->SetNumber(ClampRepeatFirst(repeatFirst_->GetTitle()));
        return 1;
    case 106:
        logic_.AssignRepeat(repeatFirst_->GetTitle(), repeatSecond_->GetTitle());
        return 1;
    default:
        return 0;
    }
}

} // namespace korvanel
