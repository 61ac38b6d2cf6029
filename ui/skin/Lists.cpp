// Item lists: the base, combo boxes, list boxes, the report-rate selector,
// the tab strip and the page container.
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QWheelEvent>
#include <algorithm>

#include "ui/skin/Controls.h"
#include "ui/skin/EditField.h"

namespace DUI {

namespace {

// Draws only a thumb, no track, and only when the rows overflow. Its height is proportional to the
// visible share, at least 16 px. Its offset is proportional to top over the largest possible top.
// Example: a 204 px list with 5 of 20 rows shown and top 15 gives track 200 and thumb 50, at
// r.top()+2+150*15/15 = r.top()+152, flush with the bottom.
void PaintScrollBar(QPainter& p, const QRect& r, int top, int visible, int count) {
    if (count <= visible || count <= 0)
        return;
    int track = r.height() - 4;
    int h = std::max(16, track * visible / count);
    // std::max keeps the divisor at 1 or more, although the early return already guarantees count
    // > visible.
    int y = r.top() + 2 + (track - h) * top / std::max(1, count - visible);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4A, 0x50, 0x5C));
    p.drawRoundedRect(QRectF(r.right() - 5, y, 3, h), 1.5, 1.5);
}

} // namespace

// ------------------------------------------------------------------ base

int MListBase::AddItem(const std::string& text, std::intptr_t data) {
    // Items are added visible. ItemsChanged runs while the lock is held, so subclasses can resize
    // their parallel vectors in step with m_items before any reader sees the new count. Changed
    // runs after the lock is released.
    int index;
    {
        std::lock_guard lock(m_mutex);
        m_items.push_back({text, data, true});
        ++m_itemsRevision;
        index = int(m_items.size()) - 1;
        ItemsChanged();
    }
    Changed();
    return index;
}

int MListBase::InsertItem(int index, const std::string& text, std::intptr_t data) {
    {
        std::lock_guard lock(m_mutex);
        // An out-of-range index appends or prepends instead of failing.
        index = std::clamp(index, 0, int(m_items.size()));
        m_items.insert(m_items.begin() + index, {text, data, true});
        // Shifts the selection so it stays on the same item. Example: selection 2, insert at 1,
        // selection becomes 3. A selection of -1 never changes, because index is at least 0.
        if (m_cursel >= index)
            ++m_cursel;
        ++m_itemsRevision;
        ItemsChanged();
    }
    Changed();
    return index;
}

bool MListBase::DeleteItem(int index) {
    {
        std::lock_guard lock(m_mutex);
        if (index < 0 || index >= int(m_items.size()))
            return false;
        m_items.erase(m_items.begin() + index);
        // Deleting the selected item clears the selection. A selection after the deleted item
        // moves up by one so it still names the same item.
        if (m_cursel == index)
            m_cursel = -1;
        else if (m_cursel > index)
            --m_cursel;
        ++m_itemsRevision;
        ItemsChanged();
    }
    Changed();
    return true;
}

void MListBase::DeleteAllItems() {
    {
        std::lock_guard lock(m_mutex);
        m_items.clear();
        m_cursel = -1;
        ++m_itemsRevision;
        ItemsChanged();
    }
    Changed();
}

int MListBase::GetCount() const {
    std::lock_guard lock(m_mutex);
    return int(m_items.size());
}

std::string MListBase::GetItemText(int index) const {
    std::lock_guard lock(m_mutex);
    return index >= 0 && index < int(m_items.size()) ? m_items[index].text : std::string();
}

// The revision is bumped so MComboBox::SyncWidget rebuilds its popup. ItemsChanged is not called,
// because the count is unchanged.
bool MListBase::SetItemText(int index, const std::string& text) {
    {
        std::lock_guard lock(m_mutex);
        if (index < 0 || index >= int(m_items.size()))
            return false;
        m_items[index].text = text;
        ++m_itemsRevision;
    }
    Changed();
    return true;
}

std::intptr_t MListBase::GetItemData(int index) const {
    std::lock_guard lock(m_mutex);
    return index >= 0 && index < int(m_items.size()) ? m_items[index].data : 0;
}

// Does not call Changed, since item data is never drawn.
bool MListBase::SetItemData(int index, std::intptr_t data) {
    std::lock_guard lock(m_mutex);
    if (index < 0 || index >= int(m_items.size()))
        return false;
    m_items[index].data = data;
    return true;
}

// Linear search that returns the first match, so with duplicate data values the lowest index wins.
int MListBase::FindItemData(std::intptr_t data) const {
    std::lock_guard lock(m_mutex);
    for (int i = 0; i < int(m_items.size()); ++i)
        if (m_items[i].data == data)
            return i;
    return -1;
}

int MListBase::GetCurSel() const {
    return Read(m_cursel);
}

// Any out-of-range index, negative or too large, clears the selection. Setting the current value
// again returns early, without Changed.
void MListBase::SetCurSel(int index) {
    {
        std::lock_guard lock(m_mutex);
        int sel = index >= 0 && index < int(m_items.size()) ? index : -1;
        if (sel == m_cursel)
            return;
        m_cursel = sel;
    }
    Changed();
}

// The lookup and the selection take the lock separately, one after the other.
bool MListBase::SelectItemData(std::intptr_t data) {
    int index = FindItemData(data);
    if (index < 0)
        return false;
    SetCurSel(index);
    return true;
}

// Returns a copy, so painters can walk the items without holding the lock.
std::vector<MListItem> MListBase::GetItems() const {
    return Read(m_items);
}

// -------------------------------------------------------------- combo box

class ComboField : public QComboBox {
public:
    // Paints the closed box through its owner MComboBox and reports hover to it. The popup keeps
    // Qt's list view, restyled.
    ComboField(MComboBox* owner, QWidget* parent) : QComboBox(parent), m_owner(owner) {
        setView(new QListView);
        // The plain delegate: the style's menu delegate indents the current
        // item for a check mark the theme does not draw.
        setItemDelegate(new QStyledItemDelegate(this));
        setMaxVisibleItems(12);
        // Items start where the box draws its own text (8 px in).
        view()->setStyleSheet(
            "QListView { background: #1E2128; color: #DCDFE4; border: none; outline: 0; } "
            "QListView::item { min-height: 24px; padding: 0 0 0 8px; border: none; margin: 0; } "
            "QListView::item:selected { background: #2E6F8A; color: white; padding: 0 0 0 8px; "
            "border: none; margin: 0; }");
        setAttribute(Qt::WA_Hover);
    }

    void showPopup() override {
        QComboBox::showPopup();
        // The frame around the list belongs to the style; give it the theme's
        // border instead of the style's light one.
        if (QWidget* frame = view()->parentWidget(); frame && frame->styleSheet().isEmpty())
            frame->setStyleSheet("background: #1E2128; border: 1px solid #3A404C;");
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        m_owner->Paint(p, rect());
    }
    void enterEvent(QEnterEvent* e) override {
        QComboBox::enterEvent(e);
        m_owner->Enter();
    }
    void leaveEvent(QEvent* e) override {
        QComboBox::leaveEvent(e);
        m_owner->Leave();
    }

private:
    MComboBox* m_owner;
};

MComboBox::MComboBox() {
    // The combo skin is drawn with four states; Paint passes the current PaintState as the state
    // index.
    m_skinStates = 4;
}

QComboBox* MComboBox::GetComboBox() const {
    return m_combo;
}

QWidget* MComboBox::MakeWidget(QWidget* parent) {
    auto* box = new ComboField(this, parent);
    m_combo = box;
    // A user choice writes the selection straight into m_cursel under the lock, repaints the box
    // and notifies the owner with the index. Out-of-range indexes are ignored.
    QObject::connect(box, &QComboBox::activated, [this](int index) {
        {
            std::lock_guard lock(m_mutex);
            if (index < 0 || index >= int(m_items.size()))
                return;
            m_cursel = index;
        }
        if (GetWidget())
            GetWidget()->update();
        Notify(NOTIFY_CLICK, WPARAM(index));
    });
    return box;
}

// Pushes the model into the Qt combo box. The item list is rebuilt only when m_itemsRevision has
// moved past the revision last shown, so repeated syncs with unchanged items only touch the font
// and the current index.
void MComboBox::SyncWidget() {
    MControl::SyncWidget();
    if (!m_combo)
        return;
    std::vector<MListItem> items;
    int sel, revision;
    {
        std::lock_guard lock(m_mutex);
        revision = m_itemsRevision;
        // Items are copied under the lock and handed to Qt after it is released.
        if (revision != m_shownRevision)
            items = m_items;
        sel = m_cursel;
    }
    // Blocks the combo box's signals while clear and setCurrentIndex run, so these programmatic
    // changes emit no index signals.
    QSignalBlocker block(m_combo);
    if (revision != m_shownRevision) {
        m_combo->clear();
        for (const auto& it : items)
            m_combo->addItem(QString::fromUtf8(it.text.c_str()));
        m_shownRevision = revision;
    }
    QFont font = MakeQFont();
    if (m_combo->font() != font) {
        m_combo->setFont(font);
        m_combo->view()->setFont(font);
    }
    // A selection of -1 clears the box's current index.
    if (m_combo->currentIndex() != sel)
        m_combo->setCurrentIndex(sel);
}

void MComboBox::Paint(QPainter& p, const QRect& r) {
    PaintState st = CurrentState();
    // An open box uses the pressed look.
    if (m_combo && m_combo->view()->isVisible())
        st = PaintState::Pressed;
    const bool mirrored = RightToLeft();
    // Mirrored, the arrow stands on the left: the box is drawn as the
    // mirror image of itself, the text then placed normally.
    p.save();
    // The translation followed by the flip maps x to 2*left+width-x, so the left and right edges
    // swap in place. Example: left 10, width 100 sends x 10 to 110.
    if (mirrored) {
        p.translate(2 * r.left() + r.width(), 0);
        p.scale(-1, 1);
    }
    const bool skinned = DrawSkin(p, r, GetSkin(), GetSkinStates(), int(st));
    if (!skinned) {
        DrawFlat(p, r, st, false, GetCheck());
        // The drop-down arrow.
        QPointF c(r.right() - 14, r.center().y() + 1);
        p.setPen(QPen(st == PaintState::Disabled ? QColor(0x50, 0x55, 0x5E) : QColor(0xB8, 0xBE, 0xC8), 1.6,
                      Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(-4, -2), c + QPointF(0, 2));
        p.drawLine(c + QPointF(0, 2), c + QPointF(4, -2));
    }
    // The transform is undone here, so the check bar and the text are drawn unmirrored.
    p.restore();
    // The mark of the current choice is a bar on the leading edge, unlike
    // the outline of the focus or the pointer.
    const bool checked = GetCheck();
    if (checked) {
        QColor tint = SelectColor();
        tint.setAlpha(40);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), 4, 4);
        p.setBrush(SelectColor());
        // The bar sits 3 px inside the leading edge, or 6 px from the right edge when mirrored,
        // for its 4 px width.
        const qreal bar = mirrored ? r.right() - 6 : r.left() + 3;
        p.drawRoundedRect(QRectF(bar, r.top() + 4, 4, std::max(4, r.height() - 8)), 2, 2);
    }
    int sel = GetCurSel();
    // With the check bar shown, the text starts at 14 px instead of 8 px to clear it. 26 px stay
    // free on the trailing side for the arrow drawn 14 px from the edge.
    const int lead = checked ? 14 : 8;
    DrawTitle(p, mirrored ? r.adjusted(26, 0, -lead, 0) : r.adjusted(lead, 0, -26, 0),
              sel >= 0 ? GetItemText(sel) : GetTitle());
}

// --------------------------------------------------------------- list box

DListBox::DListBox() {
    m_align = DT_LEFT | DT_VCENTER;
}

void DListBox::SetEditable(bool editable) {
    std::lock_guard lock(m_mutex);
    m_editable = editable;
}

void DListBox::SetItemHeight(int height) {
    {
        std::lock_guard lock(m_mutex);
        // The floor of 8 keeps the row height nonzero; SetTopIndex and ItemAt divide by it.
        m_itemHeight = std::max(8, height);
    }
    Changed();
}

int DListBox::GetItemHeight() const {
    return Read(m_itemHeight);
}

int DListBox::GetTopIndex() const {
    return Read(m_top);
}

// Clamps the top so the last page stays full. Example: a 100 px list with 20 px rows shows 5 rows;
// with 12 items the top stays between 0 and 7.
void DListBox::SetTopIndex(int index) {
    {
        std::lock_guard lock(m_mutex);
        int visible = std::max(1, m_rect.Height() / m_itemHeight);
        m_top = std::clamp(index, 0, std::max(0, int(m_items.size()) - visible));
    }
    Changed();
}

// Maps a widget y to an item index. Example: top 3, row height 20, y 45 gives 3+2 = 5. Returns -1
// below the last item.
int DListBox::ItemAt(int y) const {
    std::lock_guard lock(m_mutex);
    if (y < 0)
        return -1;
    int index = m_top + y / m_itemHeight;
    return index < int(m_items.size()) ? index : -1;
}

void DListBox::MousePress(QMouseEvent* e) {
    int index = ItemAt(int(e->position().y()));
    if (e->button() == Qt::LeftButton && index >= 0) {
        SetCurSel(index);
        Notify(NOTIFY_CLICK, WPARAM(index));
    }
}

void DListBox::MouseDoubleClick(QMouseEvent* e) {
    int index = ItemAt(int(e->position().y()));
    bool editable;
    {
        std::lock_guard lock(m_mutex);
        editable = m_editable;
    }
    if (e->button() == Qt::LeftButton && index >= 0 && editable)
        EditItem(index);
}

void DListBox::ContextMenu(QContextMenuEvent* e) {
    int index = ItemAt(e->pos().y());
    if (index >= 0)
        SetCurSel(index);
    // The global pointer position is packed as x in the low 16 bits and y shifted into the bits
    // above. Index -1 is sent for a click below the items.
    Notify(NOTIFY_RCLICK, WPARAM(index), LPARAM(e->globalPos().x()) | (LPARAM(e->globalPos().y()) << 16));
}

void DListBox::Wheel(QWheelEvent* e) {
    // One step per 120 units of angle delta, which is one standard wheel notch; smaller deltas
    // round to 0 and do nothing. A positive delta (wheel away from the user) lowers the top index,
    // scrolling toward the first item.
    int steps = e->angleDelta().y() / 120;
    if (steps != 0)
        SetTopIndex(GetTopIndex() - steps);
}

void DListBox::EditItem(int index) {
    if (!GetWidget() || index < 0 || index >= GetCount())
        return;
    // Any editor already open is committed before the new one replaces it.
    FinishEdit(true);
    auto* editor = new EditField(GetWidget());
    m_editor = editor;
    m_editIndex = index;
    int h = GetItemHeight();
    // Lays the editor over the item's row, inset 2 px, at the row's position relative to the
    // current top.
    editor->setGeometry(2, (index - GetTopIndex()) * h + 2, GetWidget()->width() - 4, h - 4);
    editor->setFont(MakeQFont());
    editor->SetTextColor(Qt::white);
    editor->onPaintBackground = [](QPainter& p, const QRect& r) {
        p.setPen(QPen(SelectColor(), 1));
        p.setBrush(QColor(0x1E, 0x21, 0x28));
        p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    };
    editor->setText(QString::fromUtf8(GetItemText(index).c_str()));
    editor->selectAll();
    // Losing focus commits the edit; the cancel callback discards it.
    editor->onFocusOut = [this] { FinishEdit(true); };
    editor->onCancel = [this] { FinishEdit(false); };
    editor->show();
    editor->setFocus();
}

// Clears m_editor and the callbacks before hiding the editor. Hiding a focused editor can deliver
// a focus-out that would otherwise call FinishEdit again. The editor is freed with deleteLater,
// since this may run from inside one of the editor's own handlers.
void DListBox::FinishEdit(bool commit) {
    if (!m_editor)
        return;
    QLineEdit* editor = m_editor;
    int index = m_editIndex;
    m_editor = nullptr;
    m_editIndex = -1;
    static_cast<EditField*>(editor)->onFocusOut = nullptr;
    static_cast<EditField*>(editor)->onCancel = nullptr;
    std::string text = editor->text().toStdString();
    editor->hide();
    editor->deleteLater();
    // Commits only a real change. Unchanged text sends no notification; a changed text sends
    // NOTIFY_KILLFOCUS with the row index.
    if (commit && index >= 0 && text != GetItemText(index)) {
        SetItemText(index, text);
        Notify(NOTIFY_KILLFOCUS, WPARAM(index));
    }
}

void DListBox::Paint(QPainter& p, const QRect& r) {
    ARGB bk = GetBkColor();
    // Only a colour with nonzero alpha fills the background.
    if (bk >> 24)
        p.fillRect(r, FromArgb(bk));
    std::vector<MListItem> items = GetItems();
    int sel = GetCurSel(), top = GetTopIndex(), h = GetItemHeight();
    std::string skin = GetSkin();
    int states = GetSkinStates();
    int visible = std::max(1, r.height() / h);
    // Paints one row past the rows that fit, so a partly shown bottom row is drawn too.
    for (int i = top; i < int(items.size()) && i < top + visible + 1; ++i) {
        QRect row(r.left(), r.top() + (i - top) * h, r.width(), h);
        bool selected = i == sel;
        // A skin with more than one state uses state 2 for the selected row. Without a skin image,
        // flat rounded rows are drawn instead, with a bar on the selected one.
        if (!DrawSkin(p, row.adjusted(2, 1, -2, -1), skin, states, selected && states > 1 ? 2 : 0)) {
            p.setPen(Qt::NoPen);
            p.setBrush(selected ? SelectColor().darker(250) : QColor(0x1E, 0x21, 0x28));
            p.drawRoundedRect(QRectF(row.adjusted(2, 1, -2, -1)), 3, 3);
            if (selected) {
                p.setBrush(SelectColor());
                p.drawRect(QRectF(row.left() + 2, row.top() + 4, 3, h - 8));
            }
        }
        // A row longer than the list ends in an ellipsis.
        const QRect textRect = row.adjusted(12, 0, -8, 0);
        const QString fitted = QFontMetrics(MakeQFont())
                                   .elidedText(QString::fromUtf8(items[i].text.c_str()), Qt::ElideRight,
                                               std::max(0, textRect.width()));
        DrawTitle(p, textRect, fitted.toStdString());
    }
    PaintScrollBar(p, r, top, visible, int(items.size()));
}

MacroList::MacroList() {
    // Editable from the start, so a double-click renames a macro.
    m_editable = true;
}

void MacroList::SetEditImage(const std::string& image) {
    Assign(m_editImage, image);
}

void MacroList::MousePress(QMouseEvent* e) {
    const int index = ItemAt(int(e->position().y()));
    // The mark occupies a square strip one row-height wide at the widget's right edge.
    const bool onMark = GetWidget() && e->position().x() >= GetWidget()->width() - GetItemHeight();
    // Only the selected row draws the mark.
    if (e->button() != Qt::LeftButton || index < 0 || index != GetCurSel() || !onMark) {
        DListBox::MousePress(e);
        return;
    }
    const QPoint at = e->globalPosition().toPoint();
    // A left click on the mark of the selected row opens the item menu at the global pointer
    // position, packed as in ContextMenu. It does not change the selection.
    Notify(NOTIFY_ITEM_MENU, WPARAM(index), LPARAM(at.x()) | (LPARAM(at.y()) << 16));
}

void MacroList::Paint(QPainter& p, const QRect& r) {
    DListBox::Paint(p, r);
    int sel = GetCurSel(), top = GetTopIndex(), h = GetItemHeight();
    std::string image;
    {
        std::lock_guard lock(m_mutex);
        image = m_editImage;
    }
    // Draws nothing when there is no selection or the selected row is above the top. The mark is
    // drawn one item-height square in from the right, inset to h-12 px.
    if (sel < top || sel < 0)
        return;
    // A pencil mark on the selected row tells that it can be renamed.
    QRect mark(r.right() - h + 4, r.top() + (sel - top) * h + 6, h - 12, h - 12);
    // Without the skin image, a single diagonal stroke stands in for the pencil.
    if (!DrawSkin(p, mark, image, 1, 0)) {
        p.setPen(QPen(QColor(0xB8, 0xBE, 0xC8), 1.4));
        p.drawLine(mark.bottomLeft() + QPoint(3, -3), mark.topRight() + QPoint(-3, 3));
    }
}

// ------------------------------------------------------------- report rate

namespace {

// The choice boxes: up to four share one row in the middle of the control;
// more take two rows of half its height, so that seven rates keep labels of a
// readable size instead of a squeezed single row.
QRect ReportRateCell(const QRect& r, int index, int count) {
    // Example: 7 items in a 300x80 control give 2 rows of 4 columns, cells 75x40; index 5 is row
    // 1, column 1, at (75,40). Example: 3 items give 1 row of 3 cells 100x40, centred at y 20.
    const int rows = count > 4 ? 2 : 1;
    const int columns = (count + rows - 1) / rows;
    const int rowHeight = r.height() / 2;
    const int top = r.top() + (r.height() - rows * rowHeight) / 2;
    const int width = r.width() / std::max(1, columns);
    const int row = index / columns;
    const int column = index % columns;
    return QRect(r.left() + column * width, top + row * rowHeight, width, rowHeight);
}

} // namespace

int ReporteCtrl::AddItem(const std::string& text, int key, COLORREF color) {
    // The base AddItem has already grown m_colors through ItemsChanged under its lock, so the
    // bounds check normally holds. The colour is written under a second lock.
    int index = MListBase::AddItem(text, key);
    std::lock_guard lock(m_mutex);
    if (index < int(m_colors.size()))
        m_colors[index] = color;
    return index;
}

void ReporteCtrl::ItemsChanged() {
    // New items get the default colour; existing items keep theirs.
    m_colors.resize(m_items.size(), RGB(0x2E, 0xC8, 0xF0));
}

int ReporteCtrl::GetSelectKey() const {
    std::lock_guard lock(m_mutex);
    // Returns the data of the selected item as the key, or -1 when nothing is selected.
    return m_cursel >= 0 ? int(m_items[m_cursel].data) : -1;
}

bool ReporteCtrl::SelectKey(int key) {
    return SelectItemData(key);
}

COLORREF ReporteCtrl::GetItemColor(int index) const {
    std::lock_guard lock(m_mutex);
    // Out-of-range indexes read as colour 0.
    return index >= 0 && index < int(m_colors.size()) ? m_colors[index] : 0;
}

void ReporteCtrl::MousePress(QMouseEvent* e) {
    int n = GetCount();
    // A disabled or empty control ignores clicks.
    if (e->button() != Qt::LeftButton || n == 0 || !GetWidget() || !IsEnabled())
        return;
    const QPoint at = e->position().toPoint();
    int index = 0;
    // Tests the cells in order against the same layout Paint uses. A click in no cell leaves index
    // at n and is ignored; examples are the margins above and below a single row or the width lost
    // to integer division.
    while (index < n && !ReportRateCell(GetWidget()->rect(), index, n).contains(at))
        ++index;
    if (index >= n)
        return;
    SetCurSel(index);
    Notify(NOTIFY_CLICK, WPARAM(index));
}

void ReporteCtrl::Paint(QPainter& p, const QRect& r) {
    std::vector<MListItem> items = GetItems();
    int sel = GetCurSel();
    int n = int(items.size());
    if (n == 0)
        return;
    for (int i = 0; i < n; ++i) {
        // Each cell is inset 3 px on every side to leave gaps between tiles.
        QRectF box = QRectF(ReportRateCell(r, i, n)).adjusted(3, 3, -3, -3);
        bool selected = i == sel;
        QColor c = FromColorRef(GetItemColor(i));
        // A dark rate colour (the deep blue of 2000 Hz) is lifted for the
        // chosen tile's edge, so it stands out against the dark page.
        if (c.lightnessF() < 0.6)
            c = QColor::fromHslF(std::max(0.0f, c.hslHueF()), c.hslSaturationF(), 0.6f);
        p.setPen(QPen(selected ? c : QColor(0x3A, 0x40, 0x4C), selected ? 2 : 1));
        p.setBrush(selected ? c.darker(300) : QColor(0x1E, 0x21, 0x28));
        p.drawRoundedRect(box, 5, 5);
        p.setFont(MakeQFont());
        p.setPen(selected ? QColor(Qt::white) : FromArgb(GetTextColor()));
        p.drawText(box, Qt::AlignCenter, QString::fromUtf8(items[i].text.c_str()));
    }
}

// ---------------------------------------------------------------- tab strip

int MTabCtrl::AddItem(const std::string& text, const std::string& icon, MControl* page, int tabId) {
    // The tab id doubles as the item data, so SelectItemData and FindItemData look items up by tab
    // id.
    int index = MListBase::AddItem(text, tabId);
    {
        std::lock_guard lock(m_mutex);
        if (index < int(m_extra.size()))
            m_extra[index] = {icon, page, tabId};
    }
    // A new page stays hidden until its item is selected.
    if (page && GetCurSel() != index)
        page->SetVisible(false);
    return index;
}

void MTabCtrl::ItemsChanged() {
    // Runs under the list lock and keeps m_extra the same length as m_items. New entries are
    // default-constructed.
    m_extra.resize(m_items.size());
}

void MTabCtrl::SetItemVisible(int index, bool visible) {
    {
        std::lock_guard lock(m_mutex);
        if (index < 0 || index >= int(m_items.size()))
            return;
        // Hiding an item leaves the selection and the pages alone; it only changes layout and hit
        // testing.
        m_items[index].visible = visible;
    }
    Changed();
}

bool MTabCtrl::IsItemVisible(int index) const {
    std::lock_guard lock(m_mutex);
    return index >= 0 && index < int(m_items.size()) && m_items[index].visible;
}

void MTabCtrl::SetItemSize(int width, int height) {
    {
        std::lock_guard lock(m_mutex);
        m_itemWidth = width;
        // Height is kept at 1 or more; width is stored unchecked.
        m_itemHeight = std::max(1, height);
    }
    Changed();
}

void MTabCtrl::SetItemBkImage(const std::string& image) {
    Assign(m_itemBk, image);
}

std::string MTabCtrl::GetItemIcon(int index) const {
    std::lock_guard lock(m_mutex);
    return index >= 0 && index < int(m_extra.size()) ? m_extra[index].icon : std::string();
}

int MTabCtrl::GetItemTabId(int index) const {
    std::lock_guard lock(m_mutex);
    return index >= 0 && index < int(m_extra.size()) ? m_extra[index].tabId : 0;
}

MControl* MTabCtrl::GetItemPage(int index) const {
    std::lock_guard lock(m_mutex);
    return index >= 0 && index < int(m_extra.size()) ? m_extra[index].page : nullptr;
}

// After SetCurSel the stored selection is read back, because an out-of-range index becomes -1 and
// then every page is hidden. Pages are shown or hidden from a copy made outside the lock, so
// SetVisible never runs under it.
void MTabCtrl::SelectItem(int index) {
    SetCurSel(index);
    std::vector<Extra> extra;
    int sel;
    {
        std::lock_guard lock(m_mutex);
        extra = m_extra;
        sel = m_cursel;
    }
    for (int i = 0; i < int(extra.size()); ++i)
        if (extra[i].page)
            extra[i].page->SetVisible(i == sel);
}

int MTabCtrl::ItemAt(MPoint p) const {
    std::lock_guard lock(m_mutex);
    // Hidden items take no room: the rest move up.
    int y = 0;
    for (int i = 0; i < int(m_items.size()); ++i) {
        if (!m_items[i].visible)
            continue;
        // Example: with 40 px items and item 0 hidden, y 0 to 39 hits item 1.
        if (p.y >= y && p.y < y + m_itemHeight)
            return i;
        y += m_itemHeight;
    }
    return -1;
}

void MTabCtrl::MousePress(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !IsEnabled())
        return;
    int index = ItemAt({int(e->position().x()), int(e->position().y())});
    if (index < 0)
        return;
    SelectItem(index);
    Notify(NOTIFY_CLICK, WPARAM(index));
}

void MTabCtrl::Paint(QPainter& p, const QRect& r) {
    std::vector<MListItem> items = GetItems();
    std::vector<Extra> extra;
    int sel, ih;
    std::string bk;
    {
        std::lock_guard lock(m_mutex);
        extra = m_extra;
        sel = m_cursel;
        ih = m_itemHeight;
        bk = m_itemBk;
    }
    int y = r.top();
    for (int i = 0; i < int(items.size()); ++i) {
        if (!items[i].visible)
            continue;
        QRect cell(r.left(), y, r.width(), ih);
        y += ih;
        bool selected = i == sel;
        // When the background skin draws, an unselected cell gets nothing more. A selected cell,
        // or any cell whose skin is missing, falls through; only the selected cell gets the
        // gradient and the 3 px leading bar.
        if (!DrawSkin(p, cell, bk, 1, 0) || selected) {
            if (selected) {
                QLinearGradient g(cell.topLeft(), cell.topRight());
                g.setColorAt(0, SelectColor().darker(260));
                g.setColorAt(1, QColor(0x1A, 0x1D, 0x23));
                p.fillRect(cell, g);
                p.fillRect(QRect(cell.left(), cell.top() + 8, 3, ih - 16), SelectColor());
            }
        }
        QImage icon = ImageCache::Get(i < int(extra.size()) ? extra[i].icon : std::string());
        // Icon and margins follow the window's layout scale, as the item
        // height and the font do.
        const double k = GetWindow() ? GetWindow()->ContentScale() : 1.0;
        int textLeft = cell.left() + static_cast<int>(24 * k);
        if (!icon.isNull()) {
            // The icon is the smallest of its own scaled height, the row height minus 20 scaled
            // px, and 32 scaled px. Example: scale 1, row 56, 48 px icon gives 32, centred 12 px
            // down.
            int s = std::min({static_cast<int>(icon.height() * k), ih - static_cast<int>(20 * k),
                              static_cast<int>(32 * k)});
            QRect ir(cell.left() + static_cast<int>(22 * k), cell.top() + (ih - s) / 2, s, s);
            p.drawImage(ir, icon);
            // The text starts 14 scaled px after the icon. Without an icon it starts 24 scaled px
            // in.
            textLeft = ir.right() + static_cast<int>(14 * k);
        }
        p.setFont(MakeQFont());
        p.setPen(selected ? QColor(Qt::white) : FromArgb(GetTextColor()));
        p.drawText(QRect(textLeft, cell.top(), cell.right() - textLeft, ih), Qt::AlignVCenter | Qt::AlignLeft,
                   QString::fromUtf8(items[i].text.c_str()));
    }
}

// ----------------------------------------------------------- page container

MControl* MTabLayout::CreateControl(const std::string& className, int id, const MRect& rect,
                                    const std::string& title, int flag1, int flag2) {
    // Child controls are created through the window with this container as parent. Without a
    // window the result is null.
    return GetWindow() ? GetWindow()->CreateControl(className, id, rect, title, flag1, flag2, this) : nullptr;
}

void MTabLayout::Paint(QPainter& p, const QRect& r) {
    ARGB bk = GetBkColor();
    // As in DListBox, a zero alpha byte skips the fill, and a skin image, if one is set, is drawn
    // over it.
    if (bk >> 24)
        p.fillRect(r, FromArgb(bk));
    DrawSkin(p, r, GetSkin(), GetSkinStates(), 0);
}

} // namespace DUI
