/*
 * Gives every page its controls, texts and placement. Add creates each control in the page
 * container, or in the host window when there is none, and records it with its design rectangle
 * and font size in the last group. The text helpers apply each binding at once and keep it in
 * texts_, so RefreshTexts can replay them all after a language change. Layout first stretches the
 * filled controls over the container, then PlaceGroups scales every group's controls from the page
 * origin. AddPageFrame needs a container set by UseContainer beforehand.
 */
#include "ui/main/pages/MainPage.h"

#include "shell/Language.h"

namespace korvanel {

using namespace DUI;

MControl* MainPage::Add(const char* className, int id, MRect design, int fontSize) {
    // A failed creation returns null and records nothing. Controls added before any BeginGroup go
    // into a group made here, at origin zero and shown.
    MControl* c = container_ ? container_->CreateControl(className, id, design, "")
                             : host_.CreateControl(className, id, design, "");
    if (!c)
        return nullptr;
    if (groups_.empty())
        groups_.push_back({});
    groups_.back().controls.push_back({c, design, fontSize});
    // Set at design size for now; PlaceGroups sets the scaled size on each layout.
    if (fontSize > 0)
        c->SetFontSize(fontSize);
    return c;
}

int MainPage::BeginGroup(MPoint origin) {
    // Later Add calls fill this group until the next BeginGroup.
    groups_.push_back({origin, {}, true});
    return static_cast<int>(groups_.size()) - 1;
}

void MainPage::SetGroupShown(int group, bool shown) {
    // An unknown index is ignored. PlaceGroups reads the flag and gives hidden controls an empty
    // rectangle.
    if (group < 0 || group >= static_cast<int>(groups_.size()))
        return;
    groups_[group].shown = shown;
    for (auto& p : groups_[group].controls)
        p.control->SetVisible(shown);
}

void MainPage::Text(MControl* control, int textId) {
    Composed([control, textId] { control->SetTitle(GetText(textId)); });
}

void MainPage::Tip(MControl* control, int textId) {
    Composed([control, textId] { control->SetToolTip(GetText(textId)); });
}

void MainPage::Items(MListBase* list, std::initializer_list<int> textIds) {
    // Each item's data is its text number. The refresh rewrites items by position, so it expects
    // these to stay the list's first items, in this order.
    std::vector<int> ids(textIds);
    for (int id : ids)
        list->AddItem(GetText(id), id);
    texts_.push_back([list, ids] {
        for (size_t i = 0; i < ids.size(); ++i)
            list->SetItemText(static_cast<int>(i), GetText(ids[i]));
    });
}

void MainPage::Composed(std::function<void()> apply) {
    // Runs at once and again on every RefreshTexts.
    apply();
    texts_.push_back(std::move(apply));
}

void MainPage::RefreshTexts() {
    for (auto& apply : texts_)
        apply();
}

MPoint MainPage::Origin(const MRect& client) const {
    // Device pages start a little inside their container (200, 80 at
    // scale 1), from the left of the box they are laid out in.
    return {client.left + Scaled(230, layoutScale_), client.top + Scaled(80, layoutScale_)};
}

void MainPage::AddPageFrame(int backgroundId, int captionId, int titleId, int titleText) {
    // Background and caption strip cover the container at any size; the
    // title is placed like any page control.
    auto* bk = container_->Create<MPicture>(backgroundId, {});
    // Height 0 makes the background fill the container; the caption is a strip 46 design units
    // high.
    bk->SetSkin("img_area_bkg.png");
    filled_.push_back({bk, 0});
    auto* caption = container_->Create<MPicture>(captionId, {});
    caption->SetSkin("img_area_caption.png");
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
    int i = 0;
    for (int text : textIds) {
        // Each radio moves down 32 units per index, so the third (i = 2) sits 64 lower. A
        // `checked` outside the range leaves none ticked.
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
    // Null when the control is missing or not a tab layout, and Add then creates in the host
    // window.
    container_ = dynamic_cast<MTabLayout*>(host_.GetControl(id, MTabLayout::kClassName));
}

void MainPage::PlaceGroups(double s, MPoint origin, int first, int last) {
    if (last < 0)
        last = static_cast<int>(groups_.size());
    for (int i = first; i < last; ++i) {
        const Group& g = groups_[i];
        for (const auto& p : g.controls) {
            if (!g.shown) {
                p.control->SetRect(MRect{});
                continue;
            }
            // Group origin and design offset are added before scaling. Group x 15 plus left 10 at
            // s = 1.5 gives Scaled(25) = 37, not 22 + 15.
            const int x = origin.x + Scaled(g.origin.x + p.design.left, s);
            const int y = origin.y + Scaled(g.origin.y + p.design.top, s);
            // Width and height are scaled on their own, so the right edge may differ by a pixel
            // from a scaled right coordinate.
            p.control->SetRect(
                MRect{x, y, x + Scaled(p.design.Width(), s), y + Scaled(p.design.Height(), s)});
            if (p.fontSize > 0)
                p.control->SetFontSize(Scaled(p.fontSize, s));
        }
    }
}

void MainPage::LayoutFilled(double s) {
    // Without a container there is nothing to fill.
    if (!container_)
        return;
    const MRect area = container_->GetRect();
    for (const auto& f : filled_) {
        MRect r = area;
        if (f.height > 0)
            r.bottom = r.top + Scaled(f.height, s);
        f.control->SetRect(r);
    }
}

void MainPage::Layout(const MRect& client, double s) {
    // Filled controls first, so they take the container's current rectangle before the groups are
    // placed over them.
    LayoutFilled(s);
    PlaceGroups(s, Origin(client));
}

} // namespace korvanel
