/*
 * Exposes the skin's controls to Qt accessibility. MakeControlAccessible wraps one MControl in a
 * ControlAccessible whose role comes from the control's dynamic type; its name comes from the
 * title, the tool tip or the nearest label, and its value from a slider, progress bar, battery or
 * list selection. Actions and value changes first change the control, then send NOTIFY_CLICK as a
 * user's click would. Rows of lists, tabs and device cards become ItemAccessible children
 * registered with QAccessible; SyncItems rebuilds them when the item count changes, and the owner
 * deletes them on a rebuild or on its own destruction.
 */
#include "ui/skin/Accessibility.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QWidget>

#include <memory>
#include <vector>

#include "ui/skin/Control.h"
#include "ui/skin/Controls.h"

namespace DUI {

namespace {

// The size is passed explicitly, so the whole byte string is converted, embedded zero bytes
// included.
QString Utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The first matching cast wins, so radio buttons are tested ahead of check buttons, and both ahead
// of MButton; a type matching none is reported as a grouping.
QAccessible::Role RoleOf(MControl* c) {
    if (dynamic_cast<CRadioButton*>(c))
        return QAccessible::RadioButton;
    if (dynamic_cast<CCheckButton*>(c))
        return QAccessible::CheckBox;
    if (dynamic_cast<MButton*>(c))
        return QAccessible::Button;
    if (dynamic_cast<MTabCtrl*>(c))
        return QAccessible::PageTabList;
    if (dynamic_cast<MComboBox*>(c))
        return QAccessible::ComboBox;
    if (dynamic_cast<MListBase*>(c) || dynamic_cast<CDeviceList*>(c))
        return QAccessible::List;
    if (dynamic_cast<MSliderBase*>(c))
        return QAccessible::Slider;
    if (dynamic_cast<MProgress*>(c) || dynamic_cast<BatteryCtrl*>(c))
        return QAccessible::ProgressBar;
    if (dynamic_cast<MText*>(c))
        return QAccessible::StaticText;
    if (dynamic_cast<MPicture*>(c))
        return QAccessible::Graphic;
    return QAccessible::Grouping;
}

} // namespace

// Finds the nearest shown MText with a non-empty title under the same parent, either to the left
// on an overlapping row or above. Example with the settings page: label {130,240,300,270} and
// combo box {310,238,490,268} overlap in rows, and the label ends at 300, within 314, giving
// distance 10. A distance of 240 or more, a missing window or no candidate gives an empty string;
// on a tie the first text found is kept.
std::string LabelBeside(const MControl* control) {
    const MWindow* window = control->GetWindow();
    if (!window)
        return {};
    const MRect r = control->GetRect();
    const MText* best = nullptr;
    int bestDistance = 240; // farther than this is no longer "beside"
    for (MControl* c : window->GetControls()) {
        const auto* text = dynamic_cast<const MText*>(c);
        if (!text || c == control || c->GetParent() != control->GetParent() || !c->IsShown() ||
            c->GetTitle().empty())
            continue;
        const MRect t = c->GetRect();
        const bool rowOverlap = t.top < r.bottom && r.top < t.bottom;
        const bool columnOverlap = t.left < r.right && r.left < t.right;
        int distance = -1;
        // Left: the text may reach up to 4 pixels past the control's left edge. Above: its bottom
        // may reach 4 pixels below the control's top, and the columns must overlap, or the text
        // must start no more than 40 pixels to the right of the control and less than 200 to its
        // left.
        if (rowOverlap && t.right <= r.left + 4)
            distance = r.left - t.right; // to the left on the same row
        else if (t.bottom <= r.top + 4 && (columnOverlap || (t.left <= r.left + 40 && r.left - t.left < 200)))
            distance = r.top - t.bottom; // above: a caption over it or over its group
        // The lower bound rejects the -1 left when neither case applies, and allows an overlap of
        // up to 4 pixels.
        if (distance >= -4 && distance < bestDistance) {
            bestDistance = distance;
            best = text;
        }
    }
    return best ? best->GetTitle() : std::string();
}

// The interface of one control. Friend of MControl: an action sends the
// same notification the user's click sends.
class ControlAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    // The role is fixed at construction from the control's type and never recomputed.
    ControlAccessible(QWidget* widget, MControl* control)
        : QAccessibleWidget(widget, RoleOf(control)), control_(control) {}
    ~ControlAccessible() override { DropItems(); }

    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name:
            return Name();
        case QAccessible::Description: {
            // The tool tip, unless it already serves as the name.
            const QString tip = Utf8(control_->GetToolTip());
            // When the name fell back to the tool tip, the description stays empty rather than
            // repeating it.
            return tip == Name() ? QString() : tip;
        }
        case QAccessible::Value:
            return Value();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    // Check buttons are always checkable and report their check; other buttons become checkable
    // only while GetCheck is true. Disabled follows IsEnabled for every control.
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (dynamic_cast<CCheckButton*>(control_)) {
            s.checkable = true;
            s.checked = control_->GetCheck();
        } else if (auto* button = dynamic_cast<MButton*>(control_)) {
            // A button that shows the current choice (a report rate tile,
            // a colour slot) says so as "checked".
            (void)button;
            if (control_->GetCheck()) {
                s.checkable = true;
                s.checked = true;
            }
        }
        if (!control_->IsEnabled())
            s.disabled = true;
        return s;
    }

    // The value interface is offered only for sliders; every other request goes to the base class.
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface && Slider())
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // ---- actions
    QStringList actionNames() const override {
        // A disabled control offers no action at all, not even focus. A radio button is kept out
        // of toggle and falls through to the later branches.
        QStringList names;
        if (!control_->IsEnabled())
            return names;
        if (dynamic_cast<CCheckButton*>(control_) && !dynamic_cast<CRadioButton*>(control_))
            names << toggleAction();
        else if (dynamic_cast<MButton*>(control_))
            names << pressAction();
        else if (Slider())
            names << increaseAction() << decreaseAction();
        else if (Combo())
            names << showMenuAction();
        if (widget()->focusPolicy() != Qt::NoFocus)
            names << setFocusAction();
        return names;
    }

    // Every action is ignored while the control is disabled, matching actionNames.
    void doAction(const QString& action) override {
        if (!control_->IsEnabled())
            return;
        if (action == pressAction() || action == toggleAction()) {
            if (auto* button = dynamic_cast<MButton*>(control_)) {
                button->ApplyClick();
                control_->Notify(NOTIFY_CLICK);
            }
        } else if (action == increaseAction() || action == decreaseAction()) {
            if (MSliderBase* slider = Slider()) {
                // A slider moves one step, and the notification carries the progress read back
                // after SetProgress, not the requested value.
                slider->SetProgress(slider->GetProgress() + (action == increaseAction() ? 1 : -1));
                control_->Notify(NOTIFY_CLICK, WPARAM(slider->GetProgress()));
            }
        } else if (action == showMenuAction() && Combo()) {
            // GetComboBox may return null, in which case nothing pops up.
            if (QComboBox* box = static_cast<MComboBox*>(control_)->GetComboBox())
                box->showPopup();
        } else {
            QAccessibleWidget::doAction(action);
        }
    }

    // ---- value (sliders)
    QVariant currentValue() const override { return Slider() ? Slider()->GetProgress() : 0; }
    // Ignored for a disabled control or one that is not a slider; otherwise it notifies just as a
    // drag would, with the progress read back.
    void setCurrentValue(const QVariant& value) override {
        if (MSliderBase* slider = Slider(); slider && control_->IsEnabled()) {
            slider->SetProgress(value.toInt());
            control_->Notify(NOTIFY_CLICK, WPARAM(slider->GetProgress()));
        }
    }
    // The exposed range runs from 0 to GetStepCount in steps of 1.
    QVariant maximumValue() const override { return Slider() ? Slider()->GetStepCount() : 0; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

    // ---- rows and tabs as children
    int childCount() const override {
        // Each child query syncs first, so the children follow the current items.
        SyncItems();
        return static_cast<int>(items_.size());
    }
    QAccessibleInterface* child(int index) const override {
        SyncItems();
        if (index < 0 || index >= static_cast<int>(items_.size()))
            return nullptr;
        return QAccessible::accessibleInterface(items_[static_cast<size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        SyncItems();
        for (size_t i = 0; i < items_.size(); ++i) {
            if (QAccessible::accessibleInterface(items_[i]) == child)
                return static_cast<int>(i);
        }
        return -1;
    }
    // There is no hit test by point; children are reached only by index.
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    // An item's part (GUI thread).
    MListBase* List() const { return dynamic_cast<MListBase*>(control_); }
    CDeviceList* Cards() const { return dynamic_cast<CDeviceList*>(control_); }
    bool Combo() const { return dynamic_cast<MComboBox*>(control_) != nullptr; }

    // The rows of a list, the tabs of a tab list, the model cards of home.
    std::vector<std::string> ItemTexts() const {
        // A card whose device is null still gets an empty text, so indexes stay aligned with the
        // cards.
        std::vector<std::string> texts;
        if (MListBase* list = List()) {
            for (const MListItem& item : list->GetItems())
                texts.push_back(item.text);
        } else if (CDeviceList* cards = Cards()) {
            for (int i = 0; i < cards->GetDeviceCount(); ++i)
                texts.push_back(cards->GetDevice(i) ? cards->GetDevice(i)->name : std::string());
        }
        return texts;
    }
    std::string ItemText(int index) const {
        const auto texts = ItemTexts();
        return index >= 0 && index < static_cast<int>(texts.size()) ? texts[static_cast<size_t>(index)]
                                                                    : std::string();
    }
    // Only lists and device cards report a selection; any other control reports none.
    bool ItemSelected(int index) const {
        if (MListBase* list = List())
            return list->GetCurSel() == index;
        if (CDeviceList* cards = Cards())
            return cards->GetSelectIndex() == index;
        return false;
    }
    // What a click on the item does.
    void SelectItem(int index) {
        // Sets the selection by control type, then sends NOTIFY_CLICK with the index as a click on
        // the item would.
        if (!control_->IsEnabled())
            return;
        if (auto* tabs = dynamic_cast<MTabCtrl*>(control_))
            tabs->SelectItem(index);
        else if (MListBase* list = List())
            list->SetCurSel(index);
        else if (CDeviceList* cards = Cards())
            cards->SetSelectIndex(index);
        control_->Notify(NOTIFY_CLICK, WPARAM(index));
    }

private:
    MSliderBase* Slider() const { return dynamic_cast<MSliderBase*>(control_); }
    // Pictures and texts are not named after their neighbours.
    bool Actionable() const {
        switch (role()) {
        case QAccessible::Graphic:
        case QAccessible::StaticText:
        case QAccessible::Grouping:
            return false;
        default:
            return true;
        }
    }

    // Name order: the title (a combo box uses the label beside it instead), then the tool tip,
    // then the nearest label for actionable controls, and last a hex name for a colour button.
    // Example: COLORREF 0x0000FF swaps to rgb 0xFF0000 and reads "#FF0000".
    QString Name() const {
        // A combo box's text is its value; its name is the label beside it.
        QString name = Combo() ? QString() : Utf8(control_->GetTitle());
        if (Combo())
            name = Utf8(LabelBeside(control_));
        if (name.trimmed().isEmpty())
            name = Utf8(control_->GetToolTip());
        if (name.trimmed().isEmpty() && Actionable())
            name = Utf8(LabelBeside(control_));
        if (name.trimmed().isEmpty()) {
            if (auto* colour = dynamic_cast<CColorButton*>(control_)) {
                // COLORREF: red in the low byte.
                const unsigned c = static_cast<unsigned>(colour->GetColor());
                const unsigned rgb = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
                name = QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper();
            }
        }
        return name;
    }

    // A list's value is the text of its selected row; with no row selected, or for any other
    // control type, the value is empty.
    QString Value() const {
        if (MSliderBase* slider = Slider())
            return QString::number(slider->GetProgress());
        if (auto* progress = dynamic_cast<MProgress*>(control_))
            return QString::number(progress->GetPos());
        if (auto* battery = dynamic_cast<BatteryCtrl*>(control_))
            return QStringLiteral("%1 %").arg(battery->GetBatteryLevel());
        if (MListBase* list = List(); list && list->GetCurSel() >= 0)
            return Utf8(list->GetItemText(list->GetCurSel()));
        return {};
    }

    void SyncItems() const;
    // Unregisters and deletes every child interface and forgets its ids; it is const because
    // items_ is mutable.
    void DropItems() const {
        for (QAccessible::Id id : items_)
            QAccessible::deleteAccessibleInterface(id);
        items_.clear();
    }

    MControl* control_;
    mutable std::vector<QAccessible::Id> items_;
};

namespace {

// A row of a list or a tab of a tab list.
class ItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The index is fixed at creation; the item reads its text and selection through the owner each
    // time it is asked.
    ItemAccessible(ControlAccessible* owner, int index) : owner_(owner), index_(index) {}
    // Shown and enabled as its list is.

    bool isValid() const override { return owner_->isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return owner_->window(); }
    QAccessibleInterface* parent() const override { return owner_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    // Only the name is given; every other text is empty.
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name)
            return {};
        return Utf8(owner_->ItemText(index_));
    }
    void setText(QAccessible::Text, const QString&) override {}
    // Items have no geometry of their own and report the whole control's rectangle.
    QRect rect() const override { return owner_->rect(); }
    QAccessible::Role role() const override {
        return owner_->role() == QAccessible::PageTabList ? QAccessible::PageTab : QAccessible::ListItem;
    }
    // Visibility and the disabled flag are copied from the owner; selected is asked of the owner
    // for this index.
    QAccessible::State state() const override {
        QAccessible::State s;
        const QAccessible::State owner = owner_->state();
        s.invisible = owner.invisible;
        s.offscreen = owner.offscreen;
        s.disabled = owner.disabled;
        s.selectable = true;
        s.selected = owner_->ItemSelected(index_);
        return s;
    }
    // Only the action interface is offered, for pressing the item.
    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action == pressAction())
            owner_->SelectItem(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    ControlAccessible* owner_;
    int index_;
};

} // namespace

// Only the counts are compared: with the same count, the existing items are kept, and since they
// read their texts live they still show the current ones. When the count differs, every old item
// is deleted and all are registered again, so their ids change.
void ControlAccessible::SyncItems() const {
    const std::vector<std::string> texts = ItemTexts();
    if (texts.size() == items_.size())
        return;
    DropItems();
    for (size_t i = 0; i < texts.size(); ++i) {
        // const_cast lets the const child queries build items that call back into the owner's
        // non-const SelectItem.
        auto* item = new ItemAccessible(const_cast<ControlAccessible*>(this), static_cast<int>(i));
        items_.push_back(QAccessible::registerAccessibleInterface(item));
    }
}

QAccessibleInterface* MakeControlAccessible(QWidget* widget, MControl* control) {
    return new ControlAccessible(widget, control);
}

} // namespace DUI
