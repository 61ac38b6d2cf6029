// Controls that mostly carry the program's data: DPI stages, the button
// list, the mouse picture, macro rows and the device list.
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cstdio>

#include "ui/skin/Controls.h"
#include "ui/skin/EditField.h"

namespace DUI {

namespace {

QString Q(const std::string& s) {
    return QString::fromUtf8(s.c_str());
}

} // namespace

// ------------------------------------------------------------- DPI stages

int DPIControl::AddItem(int value, COLORREF color) {
    return Append({value, color});
}

// Refills the edit text from the newly selected stage, or empties it when nothing is selected. It
// also marks the text dirty, so the next SyncWidget pushes it into the field even while the field
// has focus.
void DPIControl::Selected() {
    // The edit shows the selected stage's value.
    m_editText = m_select >= 0 ? std::to_string(m_items[m_select].value) : std::string();
    m_editTextDirty = true;
}

// A negative index asks for the selected stage. An index that is still out of range, including
// when nothing is selected, yields 0 rather than failing.
int DPIControl::GetDPIValue(int index) const {
    std::lock_guard lock(m_mutex);
    if (index < 0)
        index = m_select;
    return index >= 0 && index < int(m_items.size()) ? m_items[index].value : 0;
}

// Changing the selected stage's value also rewrites the edit text and marks it dirty, so the field
// shows the new number on the next sync. Changed runs only after the lock is released.
bool DPIControl::SetDPIValue(int index, int value) {
    {
        std::lock_guard lock(m_mutex);
        if (index < 0 || index >= int(m_items.size()))
            return false;
        m_items[index].value = value;
        if (index == m_select) {
            m_editText = std::to_string(value);
            m_editTextDirty = true;
        }
    }
    Changed();
    return true;
}

COLORREF DPIControl::GetItemColor(int index) const {
    std::lock_guard lock(m_mutex);
    return index >= 0 && index < int(m_items.size()) ? m_items[index].color : 0;
}

// An index out of range returns false, leaves every item as it was and sends no change.
bool DPIControl::SetItemColor(int index, COLORREF color) {
    {
        std::lock_guard lock(m_mutex);
        if (index < 0 || index >= int(m_items.size()))
            return false;
        m_items[index].color = color;
    }
    Changed();
    return true;
}

std::string DPIControl::GetEditText() const {
    return Read(m_editText);
}

// The dirty flag makes SyncWidget overwrite the field even while the user is typing in it.
void DPIControl::SetEditText(const std::string& text) {
    {
        std::lock_guard lock(m_mutex);
        m_editText = text;
        m_editTextDirty = true;
    }
    Changed();
}

QLineEdit* DPIControl::GetLineEdit() const {
    return m_line;
}

// Splits the client width evenly among all stages, with 10 pixels between them, each at full
// height. With a width of 500 and three stages, each box is (500 - 20) / 3 = 160 wide and stage 1
// starts 170 pixels from the left. With no stages the count is taken as 1, so there is no division
// by zero.
QRect DPIControl::ItemRect(int index, const QRect& client) const {
    int n = std::max(1, GetItemCount());
    int gap = 10;
    int w = (client.width() - gap * (n - 1)) / n;
    return QRect(client.left() + index * (w + gap), client.top(), w, client.height());
}

// The colour bar takes the lower fifth of a stage box.
static QRect ColorBar(const QRect& box) {
    // A box 60 high gets a bar 12 high whose top is 18 pixels above the box bottom. The bar is
    // never under 6 high and is inset 8 pixels on each side.
    int h = std::max(6, box.height() / 5);
    return QRect(box.left() + 8, box.bottom() - h - 6, box.width() - 16, h);
}

// The middle third of a stage box, inset 6 pixels on each side. Unselected stages paint their
// value here, and the edit field is laid over the same area for the selected stage.
static QRect ValueArea(const QRect& box) {
    return QRect(box.left() + 6, box.top() + box.height() / 3, box.width() - 12, box.height() / 3);
}

// The field starts hidden; SyncWidget places and shows it. Focus changes report the selected
// stage's index. Qt emits textEdited only for user typing, not for setText, so the text stored
// here is not marked dirty and SyncWidget will not write it back over the field.
QWidget* DPIControl::MakeWidget(QWidget* parent) {
    QWidget* w = MControl::MakeWidget(parent);
    auto* field = new EditField(w);
    m_line = field;
    field->setAlignment(Qt::AlignCenter);
    field->setMaxLength(6);
    field->hide();
    field->onFocusIn = [this] { Notify(NOTIFY_SETFOCUS, WPARAM(GetSelectItem())); };
    field->onFocusOut = [this] { Notify(NOTIFY_KILLFOCUS, WPARAM(GetSelectItem())); };
    QObject::connect(field, &QLineEdit::textEdited, [this](const QString& text) {
        std::lock_guard lock(m_mutex);
        m_editText = text.toStdString();
    });
    return w;
}

// Copies the selection and text under the lock and clears the dirty flag in the same step. A
// change made by another thread after the copy therefore stays dirty for the next sync.
void DPIControl::SyncWidget() {
    MControl::SyncWidget();
    if (!m_line)
        return;
    int sel;
    std::string text;
    bool dirty;
    {
        std::lock_guard lock(m_mutex);
        sel = m_select;
        text = m_editText;
        dirty = m_editTextDirty;
        m_editTextDirty = false;
    }
    // With no stage selected there is nothing to edit, so the field is hidden.
    if (sel < 0) {
        m_line->hide();
        return;
    }
    QRect box = ItemRect(sel, GetWidget()->rect());
    m_line->setGeometry(ValueArea(box));
    // The field uses the same bold, enlarged font that Paint uses for unselected values, so the
    // typed value looks like the painted ones.
    m_line->setFont(Manager::MakeFont(GetFont().name, std::max(12, GetFont().size + 4), true, false));
    static_cast<EditField*>(m_line)->SetTextColor(Qt::white);
    // While the user types in the focused field, only a dirty text (one set by the program)
    // replaces it. Comparing first avoids resetting the cursor and selection when the text is
    // unchanged.
    if (dirty || !m_line->hasFocus()) {
        if (m_line->text() != Q(text))
            m_line->setText(Q(text));
    }
    m_line->show();
}

// Scans the stage boxes for the one under the pointer. A click on the colour bar, widened by 4
// pixels above and below, asks for the item menu only when that stage is already selected. Any
// other click inside a box selects that stage.
void DPIControl::MousePress(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !IsEnabled() || !GetWidget())
        return;
    QPoint pt = e->position().toPoint();
    int n = GetItemCount();
    for (int i = 0; i < n; ++i) {
        QRect box = ItemRect(i, GetWidget()->rect());
        if (!box.contains(pt))
            continue;
        if (ColorBar(box).adjusted(0, -4, 0, 4).contains(pt) && i == GetSelectItem()) {
            Notify(NOTIFY_ITEM_MENU, WPARAM(i));
            return;
        }
        // A value typed into the stage left behind is committed to that
        // stage before another is chosen.
        if (m_line && m_line->hasFocus() && i != GetSelectItem())
            m_line->clearFocus();
        // Focus is cleared before this call, so the focus-out handler set in MakeWidget still
        // reports the stage being left.
        SetSelectItem(i);
        Notify(NOTIFY_CLICK, WPARAM(i));
        // One click makes the stage's value ready for typing.
        if (m_line && GetSelectItem() == i && m_line->isVisible()) {
            m_line->setFocus(Qt::MouseFocusReason);
            m_line->selectAll();
        }
        return;
    }
}

// Paints every stage box from a copy of the items. The selected box gets the select colour and a
// 2-pixel border, and its value is left unpainted because the edit field covers ValueArea there.
void DPIControl::Paint(QPainter& p, const QRect& r) {
    std::vector<Item> items = GetItems();
    int sel = GetSelectItem();
    QFont small = Manager::MakeFont(GetFont().name, std::max(10, GetFont().size - 2), false, false);
    QFont big = Manager::MakeFont(GetFont().name, std::max(12, GetFont().size + 4), true, false);
    for (int i = 0; i < int(items.size()); ++i) {
        QRect box = ItemRect(i, r);
        bool selected = i == sel;
        QColor c = FromColorRef(items[i].color);
        p.setPen(QPen(selected ? SelectColor() : QColor(0x3A, 0x40, 0x4C), selected ? 2 : 1));
        p.setBrush(selected ? QColor(0x22, 0x2A, 0x33) : QColor(0x1E, 0x21, 0x28));
        p.drawRoundedRect(QRectF(box).adjusted(1, 1, -1, -1), 6, 6);
        p.setFont(small);
        p.setPen(QColor(0x8A, 0x92, 0x9E));
        // The caption is numbered from 1 and fills the top third of the box, above the value area.
        p.drawText(QRect(box.left(), box.top() + 4, box.width(), box.height() / 3 - 4), Qt::AlignCenter,
                   QString("DPI %1").arg(i + 1));
        if (!selected) {
            p.setFont(big);
            p.setPen(QColor(0xDC, 0xDF, 0xE4));
            p.drawText(ValueArea(box), Qt::AlignCenter, QString::number(items[i].value));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(ColorBar(box)), 3, 3);
    }
}

// ------------------------------------------------------------- button list

int MouseKeyCtrl::AddItem(const std::string& name, const std::string& desc, int key) {
    return Append({name, desc, key});
}

// An index out of range returns false and sends no change.
bool MouseKeyCtrl::SetItemDesc(int index, const std::string& desc) {
    {
        std::lock_guard lock(m_mutex);
        if (index < 0 || index >= int(m_items.size()))
            return false;
        m_items[index].desc = desc;
    }
    Changed();
    return true;
}

// Returns the first row whose key matches, or -1 when none does.
int MouseKeyCtrl::FindKey(int key) const {
    std::lock_guard lock(m_mutex);
    for (int i = 0; i < int(m_items.size()); ++i)
        if (m_items[i].key == key)
            return i;
    return -1;
}

// The height is kept at 8 or more, which also keeps the division in MousePress away from zero.
void MouseKeyCtrl::SetItemHeight(int height) {
    {
        std::lock_guard lock(m_mutex);
        m_itemHeight = std::max(8, height);
    }
    Changed();
}

int MouseKeyCtrl::GetItemHeight() const {
    return Read(m_itemHeight);
}

void MouseKeyCtrl::MousePress(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !IsEnabled())
        return;
    // Rows start at the top with no scrolling, so the row is the y position divided by the row
    // height: y 75 with rows 30 high gives row 2. Positions past the last row are ignored.
    int index = int(e->position().y()) / GetItemHeight();
    if (index < 0 || index >= GetItemCount())
        return;
    SetSelectItem(index);
    Notify(NOTIFY_CLICK, WPARAM(index));
}

// Paints one row per item from a snapshot taken under the lock. A row falls back to a plain
// rounded rectangle when DrawSkin returns false.
void MouseKeyCtrl::Paint(QPainter& p, const QRect& r) {
    std::vector<Item> items;
    int sel, h;
    {
        std::lock_guard lock(m_mutex);
        items = m_items;
        sel = m_select;
        h = m_itemHeight;
    }
    std::string skin = GetSkin();
    QFont name = MakeQFont();
    // The function text uses a font two points smaller than the control's font, but never under 9.
    QFont desc = Manager::MakeFont(GetFont().name, std::max(9, GetFont().size - 2), false, false);
    for (int i = 0; i < int(items.size()); ++i) {
        QRect row(r.left(), r.top() + i * h, r.width(), h);
        bool selected = i == sel;
        if (!DrawSkin(p, row.adjusted(0, 2, 0, -2), skin, GetSkinStates(), selected ? 2 : 0)) {
            p.setPen(Qt::NoPen);
            p.setBrush(selected ? SelectColor().darker(250) : QColor(0x1E, 0x21, 0x28));
            p.drawRoundedRect(QRectF(row.adjusted(0, 2, 0, -2)), 4, 4);
        }
        // The name stands at the start of the row with its whole width (up
        // to three fifths of the row), the function at the end in what is
        // left, cut when too long. Right to left the places are mirrored
        // (the alignments follow the painter's direction by themselves).
        const bool mirrored = RightToLeft();
        // inner leaves 12 pixels of padding at each end of the row. For a row 300 wide, inner is
        // 276 and the name may take at most 165 of it.
        const int inner = row.width() - 24;
        const int nameWidth =
            std::min(QFontMetrics(name).horizontalAdvance(Q(items[i].name)) + 2, inner * 3 / 5);
        // Reflects a rect about the row's middle. In a row running from 0 to 299, a rect from 12
        // to 111 becomes one from 188 to 287, again 12 pixels from the nearer edge.
        auto side = [&](QRect r) {
            return mirrored ? QRect(row.left() + row.right() - r.right(), r.top(), r.width(), r.height()) : r;
        };
        // The name rect is the measured name plus 2 pixels. The function rect takes what is left
        // of inner after an 8-pixel gap.
        const QRect first = side(QRect(row.left() + 12, row.top(), nameWidth, row.height()));
        const QRect second =
            side(QRect(row.left() + 12 + nameWidth + 8, row.top(), inner - nameWidth - 8, row.height()));
        // The selected row gets a 3-pixel marker along its leading edge, which is the right edge
        // when mirrored. The marker is inset 6 pixels from the top and bottom.
        if (selected)
            p.fillRect(QRect(mirrored ? row.right() - 2 : row.left(), row.top() + 6, 3, h - 12),
                       SelectColor());
        p.setFont(name);
        p.setPen(selected ? QColor(Qt::white) : FromArgb(GetTextColor()));
        p.drawText(first, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(name).elidedText(Q(items[i].name), Qt::ElideRight, first.width()));
        p.setFont(desc);
        p.setPen(selected ? SelectColor() : QColor(0x8A, 0x92, 0x9E));
        p.drawText(second, Qt::AlignVCenter | Qt::AlignRight,
                   QFontMetrics(desc).elidedText(Q(items[i].desc), Qt::ElideRight, second.width()));
    }
}

// ------------------------------------------------------------ mouse picture

int MouseCtrl::AddItem(const std::string& name, int key, int direction, MPoint first, MPoint second,
                       bool dashed) {
    return Append({name, key, direction, first, second, dashed});
}

// A zero or negative scale falls back to 1.0, so label sizes and positions never collapse or flip.
void MouseCtrl::SetScale(float scale) {
    {
        std::lock_guard lock(m_mutex);
        m_scale = scale > 0 ? scale : 1.0f;
    }
    Changed();
}

float MouseCtrl::GetScale() const {
    return Read(m_scale);
}

// Places a label of 110 by 26, times the scale, at the line's second point and centred on it
// vertically. Direction 0 puts the label to the left of the point; any other value puts it to the
// right. At scale 1.5 the label is 165 by 39. An index out of range gives an empty rect, which no
// point is inside.
QRect MouseCtrl::LabelRect(int index) const {
    std::lock_guard lock(m_mutex);
    if (index < 0 || index >= int(m_items.size()))
        return {};
    const Item& it = m_items[index];
    int w = int(110 * m_scale), h = int(26 * m_scale);
    int x = int(it.second.x * m_scale), y = int(it.second.y * m_scale);
    QRect label = it.direction == 0 ? QRect(x - w, y - h / 2, w, h) : QRect(x, y - h / 2, w, h);
    // A label whose line ends near an edge is pushed inside instead of cut.
    int maxX = std::max(0, m_rect.Width() - w), maxY = std::max(0, m_rect.Height() - h);
    // In a control 400 wide, a label 165 wide can start at x 235 at most. If the control is
    // narrower than the label, the label stays at 0.
    label.moveTo(std::clamp(label.left(), 0, maxX), std::clamp(label.top(), 0, maxY));
    return label;
}

// The first label containing the click wins, so where labels overlap the lower index is taken.
void MouseCtrl::MousePress(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !IsEnabled())
        return;
    QPoint pt = e->position().toPoint();
    int n = GetItemCount();
    for (int i = 0; i < n; ++i) {
        if (LabelRect(i).contains(pt)) {
            SetSelectItem(i);
            Notify(NOTIFY_CLICK, WPARAM(i));
            return;
        }
    }
}

void MouseCtrl::Paint(QPainter& p, const QRect& r) {
    // A picture with its labels where the mouse's buttons are: it is not
    // mirrored for a right-to-left language.
    p.setLayoutDirection(Qt::LeftToRight);
    // The picture skin is drawn with one state, state 0, over the whole control before any lines
    // or labels.
    DrawSkin(p, r, GetSkin(), 1, 0);
    std::vector<Item> items;
    int sel;
    float s;
    {
        std::lock_guard lock(m_mutex);
        items = m_items;
        sel = m_select;
        s = m_scale;
    }
    // The label font grows with the scale but is never under 9.
    QFont font = Manager::MakeFont(GetFont().name, std::max(9, int(GetFont().size * s)), false, false);
    for (int i = 0; i < int(items.size()); ++i) {
        const Item& it = items[i];
        bool selected = i == sel;
        QColor line = selected ? SelectColor() : QColor(0x8A, 0x92, 0x9E);
        // Item points are in unscaled picture units and are multiplied by the scale here, as
        // LabelRect does, so each line ends at its label.
        QPointF a(it.first.x * s, it.first.y * s), b(it.second.x * s, it.second.y * s);
        p.setPen(QPen(line, 1.2, it.dashed ? Qt::DashLine : Qt::SolidLine));
        p.drawLine(a, b);
        p.setPen(Qt::NoPen);
        p.setBrush(line);
        // A dot of radius 3 marks the line's first point. The label is drawn afterwards at the
        // second point, so it covers that end of the line.
        p.drawEllipse(a, 3, 3);
        QRect label = LabelRect(i);
        p.setPen(QPen(line, 1));
        p.setBrush(selected ? SelectColor().darker(250) : QColor(0x1E, 0x21, 0x28));
        p.drawRoundedRect(QRectF(label).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        p.setFont(font);
        p.setPen(selected ? QColor(Qt::white) : FromArgb(GetTextColor()));
        p.drawText(label, Qt::AlignCenter, Q(it.name));
    }
}

// -------------------------------------------------------------- macro rows

int CRecordList::AddItem(const std::string& text, int type, int value, std::uint32_t time) {
    return Append({text, type, value, time});
}

// Out-of-range indices are clamped, so -1 inserts at the front and any index past the end appends;
// the return is where the row landed. A selection at or after the insert point moves down one to
// stay on its row: with row 3 selected, inserting at 3 leaves row 4 selected. No selection (-1)
// stays as it is.
int CRecordList::InsertItem(int index, const Row& row) {
    {
        std::lock_guard lock(m_mutex);
        index = std::clamp(index, 0, int(m_items.size()));
        m_items.insert(m_items.begin() + index, row);
        if (m_select >= index)
            ++m_select;
    }
    Changed();
    return index;
}

bool CRecordList::SetItem(int index, const Row& row) {
    {
        std::lock_guard lock(m_mutex);
        if (index < 0 || index >= int(m_items.size()))
            return false;
        m_items[index] = row;
    }
    Changed();
    return true;
}

// Deleting the selected row clears the selection, and a selection after it moves up one. The top
// row is pulled back so it never points past the last row; it becomes 0 for an empty list.
bool CRecordList::DeleteItem(int index) {
    {
        std::lock_guard lock(m_mutex);
        if (index < 0 || index >= int(m_items.size()))
            return false;
        m_items.erase(m_items.begin() + index);
        if (m_select == index)
            m_select = -1;
        else if (m_select > index)
            --m_select;
        m_top = std::min(m_top, std::max(0, int(m_items.size()) - 1));
    }
    Changed();
    return true;
}

// Counts the rows that are not delays.
int CRecordList::GetEventCount() const {
    std::lock_guard lock(m_mutex);
    return int(
        std::count_if(m_items.begin(), m_items.end(), [](const Row& r) { return r.type != kDelayType; }));
}

// Returns the first row matching both time and type, or -1 when none does.
int CRecordList::FindItem(std::uint32_t time, int type) const {
    std::lock_guard lock(m_mutex);
    for (int i = 0; i < int(m_items.size()); ++i)
        if (m_items[i].time == time && m_items[i].type == type)
            return i;
    return -1;
}

bool CRecordList::SwapItems(int a, int b) {
    {
        std::lock_guard lock(m_mutex);
        int n = int(m_items.size());
        if (a < 0 || b < 0 || a >= n || b >= n)
            return false;
        std::swap(m_items[a], m_items[b]);
        // The selection follows its row.
        if (m_select == a)
            m_select = b;
        else if (m_select == b)
            m_select = a;
    }
    Changed();
    return true;
}

// Removes the row and reinserts it at the target, so the rows in between shift by one and a
// selection among them shifts too. Moving 1 to 4 with row 3 selected leaves row 2 selected. Moving
// 4 to 1 with row 2 selected leaves row 3 selected.
bool CRecordList::MoveItem(int from, int to) {
    {
        std::lock_guard lock(m_mutex);
        int n = int(m_items.size());
        if (from < 0 || from >= n || to < 0 || to >= n)
            return false;
        Row row = m_items[from];
        m_items.erase(m_items.begin() + from);
        m_items.insert(m_items.begin() + to, row);
        if (m_select == from)
            m_select = to;
        else if (from < m_select && m_select <= to)
            --m_select;
        else if (to <= m_select && m_select < from)
            ++m_select;
    }
    Changed();
    return true;
}

// Scrolls the newly selected row into view.
void CRecordList::Selected() {
    if (m_select >= 0)
        EnsureVisible(m_select);
}

// An emptied list scrolls back to the top.
void CRecordList::ItemsCleared() {
    m_top = 0;
}

void CRecordList::SetImages(const std::string& icon, const std::string& rowImage,
                            const std::string& moreImage) {
    {
        std::lock_guard lock(m_mutex);
        m_icon = icon;
        m_rowImage = rowImage;
        m_moreImage = moreImage;
    }
    Changed();
}

void CRecordList::SetItemHeight(int height) {
    {
        std::lock_guard lock(m_mutex);
        // At least 8, which keeps the divisions by the row height in EnsureVisible, ItemAt, Wheel
        // and Paint away from zero.
        m_itemHeight = std::max(8, height);
    }
    Changed();
}

int CRecordList::GetTopIndex() const {
    return Read(m_top);
}

// Scrolls as little as possible. A row above the top becomes the new top; a row below the last one
// that fits becomes the bottom row. With a height of 200 and rows 30 high, six rows fit, so from
// top 0 row 8 sets the top to 3. At least one row always counts as visible. No change notification
// is sent here.
void CRecordList::EnsureVisible(int index) {
    std::lock_guard lock(m_mutex);
    int visible = std::max(1, m_rect.Height() / m_itemHeight);
    if (index < m_top)
        m_top = index;
    else if (index >= m_top + visible)
        m_top = index - visible + 1;
}

// Maps a y position to a row, counting from the scrolled top. Negative positions and positions
// below the last row give -1.
int CRecordList::ItemAt(int y) const {
    std::lock_guard lock(m_mutex);
    if (y < 0)
        return -1;
    int index = m_top + y / m_itemHeight;
    return index < int(m_items.size()) ? index : -1;
}

void CRecordList::MousePress(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !IsEnabled())
        return;
    int index = ItemAt(int(e->position().y()));
    if (index < 0)
        return;
    SetSelectItem(index);
    Notify(NOTIFY_CLICK, WPARAM(index));
}

// Unlike a click, a menu is requested even when the pointer is below every row, with index -1. The
// global position is packed with x in the low bits and y shifted up by 16.
void CRecordList::ContextMenu(QContextMenuEvent* e) {
    int index = ItemAt(e->pos().y());
    if (index >= 0)
        SetSelectItem(index);
    Notify(NOTIFY_ITEM_MENU, WPARAM(index), LPARAM(e->globalPos().x()) | (LPARAM(e->globalPos().y()) << 16));
}

// One notch is 120 units of angle delta. Smaller deltas, as some fine-grained wheels send, give 0
// steps and are ignored. Scrolling up gives positive steps, which lower the top index. The top is
// clamped so the last page stays full: with 40 rows and 10 visible, it ranges from 0 to 30.
void CRecordList::Wheel(QWheelEvent* e) {
    int steps = e->angleDelta().y() / 120;
    if (steps == 0)
        return;
    {
        std::lock_guard lock(m_mutex);
        int visible = std::max(1, m_rect.Height() / m_itemHeight);
        m_top = std::clamp(m_top - steps, 0, std::max(0, int(m_items.size()) - visible));
    }
    Changed();
}

void CRecordList::Paint(QPainter& p, const QRect& r) {
    std::vector<Row> rows;
    int sel, top, h;
    std::string icon, rowImage;
    {
        std::lock_guard lock(m_mutex);
        rows = m_items;
        sel = m_select;
        top = m_top;
        h = m_itemHeight;
        icon = m_icon;
        rowImage = m_rowImage;
    }
    // The loop draws up to top + visible, one row more than fits, so a partial row can show at the
    // bottom.
    int visible = std::max(1, r.height() / h);
    QFont font = MakeQFont();
    QImage iconImg = ImageCache::Get(icon);
    for (int i = top; i < int(rows.size()) && i <= top + visible; ++i) {
        // Rows stop 8 pixels short of the right edge, which leaves room for the scroll thumb drawn
        // at r.right() - 5.
        QRect row(r.left(), r.top() + (i - top) * h, r.width() - 8, h);
        bool selected = i == sel;
        // Row images hold the four button states; the selected row is "pressed".
        if (!DrawSkin(p, row.adjusted(0, 1, 0, -1), rowImage, 4, selected ? 2 : 0)) {
            p.setPen(Qt::NoPen);
            p.setBrush(selected ? SelectColor().darker(250)
                                : (i % 2 ? QColor(0x1C, 0x1F, 0x25) : QColor(0x20, 0x23, 0x2A)));
            p.drawRect(row.adjusted(0, 1, 0, -1));
        }
        // The columns under the page's captions "No.", "Event" and "Time":
        // the number, an event's icon and text, a delay's length.
        const int eventX = r.left() + r.width() * kEventColumn / kColumnsWidth;
        const int timeX = r.left() + r.width() * kTimeColumn / kColumnsWidth;
        p.setFont(font);
        p.setPen(QColor(0x8A, 0x92, 0x9E));
        const int numberX = r.left() + r.width() * kNumberColumn / kColumnsWidth;
        p.drawText(QRect(numberX, row.top(), eventX - numberX, h), Qt::AlignVCenter | Qt::AlignLeft,
                   QString::number(i + 1));
        // Delay rows get no icon and show their text in the time column, in grey unless selected.
        const bool delay = rows[i].type == kDelayType;
        if (!iconImg.isNull() && !delay) {
            // The icon is square and no taller than its image or the row minus 8. It ends 8 pixels
            // before the event column.
            int s = std::min(iconImg.height(), h - 8);
            p.drawImage(QRect(eventX - s - 8, row.top() + (h - s) / 2, s, s), iconImg);
        }
        const int x = delay ? timeX : eventX;
        p.setPen(selected ? QColor(Qt::white) : delay ? QColor(0x8A, 0x92, 0x9E) : FromArgb(GetTextColor()));
        p.drawText(QRect(x, row.top(), row.right() - x, h), Qt::AlignVCenter | Qt::AlignLeft,
                   Q(rows[i].text));
    }
    // The thumb shows only when rows overflow. Its length is the visible share of the track, at
    // least 16, and its offset is the top row's share of the scroll range. With 40 rows, 10
    // visible and a height of 304, the track is 300 and the thumb 75; at top 15 the offset is 225
    // * 15 / 30 = 112.
    if (int(rows.size()) > visible) {
        int track = r.height() - 4;
        int bh = std::max(16, track * visible / int(rows.size()));
        int y = r.top() + 2 + (track - bh) * top / std::max(1, int(rows.size()) - visible);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x4A, 0x50, 0x5C));
        p.drawRoundedRect(QRectF(r.right() - 5, y, 3, bh), 1.5, 1.5);
    }
}

// -------------------------------------------------------------- device list

void CDeviceList::ClearList() {
    {
        std::lock_guard lock(m_mutex);
        m_entries.clear();
        m_select = -1;
        m_first = 0;
    }
    Changed();
}

// Fields other than name, type and picture keep the Entry defaults. The return is the new entry's
// index.
int CDeviceList::AddDevice(const std::string& name, int type, const std::string& picture) {
    int index;
    {
        std::lock_guard lock(m_mutex);
        Entry e;
        e.name = name;
        e.type = type;
        e.picture = picture;
        m_entries.push_back(e);
        index = int(m_entries.size()) - 1;
    }
    Changed();
    return index;
}

int CDeviceList::GetDeviceCount() const {
    std::lock_guard lock(m_mutex);
    return int(m_entries.size());
}

std::optional<CDeviceList::Entry> CDeviceList::GetDevice(int index) const {
    std::lock_guard lock(m_mutex);
    if (index < 0 || index >= int(m_entries.size()))
        return std::nullopt;
    return m_entries[index];
}

// Returns the first entry with that type, or -1 when none has it.
int CDeviceList::FindDevice(int type) const {
    std::lock_guard lock(m_mutex);
    for (int i = 0; i < int(m_entries.size()); ++i)
        if (m_entries[i].type == type)
            return i;
    return -1;
}

// Every entry with the type is updated, not only the first. Changed fires only when at least one
// entry matched, and the return says whether any did.
bool CDeviceList::SetDeviceState(int type, int kind, int state) {
    bool found = false;
    {
        std::lock_guard lock(m_mutex);
        for (auto& e : m_entries)
            if (e.type == type) {
                e.kind = kind;
                e.state = state;
                found = true;
            }
    }
    if (found)
        Changed();
    return found;
}

// State 0 is what Paint treats as disconnected, so every card turns dim and gets the grey dot.
void CDeviceList::SetAllDisconnected() {
    {
        std::lock_guard lock(m_mutex);
        for (auto& e : m_entries)
            e.state = 0;
    }
    Changed();
}

bool CDeviceList::SetDeviceBattery(int type, bool charging, int level) {
    bool found = false;
    {
        std::lock_guard lock(m_mutex);
        for (auto& e : m_entries)
            if (e.type == type) {
                e.charging = charging;
                e.battery = level;
                found = true;
            }
    }
    if (found)
        Changed();
    return found;
}

bool CDeviceList::SetDeviceVersion(int type, int version) {
    bool found = false;
    {
        std::lock_guard lock(m_mutex);
        for (auto& e : m_entries)
            if (e.type == type) {
                e.version = version;
                found = true;
            }
    }
    if (found)
        Changed();
    return found;
}

// Returns the selected entry's type rather than its index, or 0 when no valid entry is selected.
int CDeviceList::GetSelectDevice() const {
    std::lock_guard lock(m_mutex);
    return m_select >= 0 && m_select < int(m_entries.size()) ? m_entries[m_select].type : 0;
}

int CDeviceList::GetSelectIndex() const {
    return Read(m_select);
}

// An index out of range clears the selection to -1.
void CDeviceList::SetSelectIndex(int index) {
    {
        std::lock_guard lock(m_mutex);
        m_select = index >= 0 && index < int(m_entries.size()) ? index : -1;
    }
    Changed();
}

void CDeviceList::SetImages(const std::string& card, const std::string& modeImage,
                            const std::string& batteryBk, const std::string& batteryValue,
                            const std::string& charge) {
    {
        std::lock_guard lock(m_mutex);
        m_card = card;
        m_mode = modeImage;
        m_batBk = batteryBk;
        m_batValue = batteryValue;
        m_charge = charge;
    }
    Changed();
}

void CDeviceList::SetVersionLabel(const std::string& label) {
    Assign(m_versionLabel, label);
}

void CDeviceList::SetOfflineLabel(const std::string& label) {
    Assign(m_offlineLabel, label);
}

std::string CDeviceList::GetOfflineLabel() const {
    return Read(m_offlineLabel);
}

// The first visible card is kept between 0 and the last entry, so scrolling never moves past the
// end of the list.
void CDeviceList::SetFirstVisible(int index) {
    {
        std::lock_guard lock(m_mutex);
        m_first = std::clamp(index, 0, std::max(0, int(m_entries.size()) - 1));
    }
    Changed();
}

int CDeviceList::GetFirstVisible() const {
    return Read(m_first);
}

// Cards take the full client height and are three quarters as wide as they are high, at least 220
// but no wider than the client, with 24 pixels between them. Only the cards from the first visible
// one, up to as many as fit, get a rect; the rest get an empty rect, which Paint skips and clicks
// never hit. In an 800 by 360 client, cards are 270 wide and two fit, centred with 118 pixels on
// each side. A single remaining card starts at 265.
QRect CDeviceList::CardRect(int index, const QRect& client) const {
    int first = GetFirstVisible();
    int h = client.height();
    int w = std::min(client.width(), std::max(220, h * 3 / 4));
    int gap = 24;
    int perRow = std::max(1, (client.width() + gap) / (w + gap));
    int slot = index - first;
    if (slot < 0 || slot >= perRow)
        return {};
    int total = perRow * w + (perRow - 1) * gap;
    int n = std::min(perRow, GetDeviceCount() - first);
    if (n < perRow) // a short row sits in the middle
        total = n * w + (n - 1) * gap;
    int left = client.left() + (client.width() - total) / 2;
    return QRect(left + slot * (w + gap), client.top(), w, h);
}

void CDeviceList::MousePress(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !IsEnabled() || !GetWidget())
        return;
    QPoint pt = e->position().toPoint();
    int n = GetDeviceCount();
    for (int i = 0; i < n; ++i) {
        if (CardRect(i, GetWidget()->rect()).contains(pt)) {
            SetSelectIndex(i);
            Notify(NOTIFY_CLICK, WPARAM(i));
            return;
        }
    }
}

// The list scrolls one card per wheel notch, and SetFirstVisible clamps the result.
void CDeviceList::Wheel(QWheelEvent* e) {
    int steps = e->angleDelta().y() / 120;
    if (steps != 0)
        SetFirstVisible(GetFirstVisible() - steps);
}

std::string ReleaseText(int release) {
    // The hexadecimal digits with a dot before the last two; short numbers
    // are padded so there always is a digit before the dot.
    char hex[16];
    // Only the low 16 bits are printed. 0x105 prints as 105 and becomes 1.05; 5 is padded to 005
    // and becomes 0.05; 0x1234 becomes 12.34.
    std::snprintf(hex, sizeof hex, "%x", unsigned(release) & 0xFFFFu);
    std::string s = hex;
    if (s.size() < 3)
        s.insert(0, 3 - s.size(), '0');
    return s.substr(0, s.size() - 2) + "." + s.substr(s.size() - 2);
}

// Paints from a snapshot of the entries and image names taken under one lock.
void CDeviceList::Paint(QPainter& p, const QRect& r) {
    std::vector<Entry> entries;
    std::string card, mode, batBk, batValue, charge, label, offline;
    int sel;
    {
        std::lock_guard lock(m_mutex);
        entries = m_entries;
        card = m_card;
        mode = m_mode;
        batBk = m_batBk;
        batValue = m_batValue;
        charge = m_charge;
        label = m_versionLabel;
        offline = m_offlineLabel;
        sel = m_select;
    }
    QFont nameFont = Manager::MakeFont(GetFont().name, std::max(14, GetFont().size + 4), true, false);
    QFont small = Manager::MakeFont(GetFont().name, std::max(10, GetFont().size - 1), false, false);
    for (int i = 0; i < int(entries.size()); ++i) {
        QRect box = CardRect(i, r);
        if (box.isEmpty())
            continue;
        const Entry& e = entries[i];
        bool selected = i == sel;
        bool connected = e.state != 0;
        // Card images hold the four button states; the chosen card is "pressed".
        if (!DrawSkin(p, box, card, 4, selected ? 2 : 0)) {
            p.setPen(QPen(selected ? SelectColor() : QColor(0x3A, 0x40, 0x4C), selected ? 2 : 1));
            p.setBrush(QColor(0x1C, 0x1F, 0x25));
            p.drawRoundedRect(QRectF(box).adjusted(1, 1, -1, -1), 10, 10);
        }
        // Model picture in the upper part, dimmed when not connected.
        QImage pic = ImageCache::GetPath(e.picture);
        // The picture area leaves a 20-pixel margin at the top and sides, and keeps the lower two
        // fifths of the card for text.
        QRect picArea = box.adjusted(20, 20, -20, -box.height() * 2 / 5);
        if (!pic.isNull()) {
            // The picture is scaled to fit while keeping its shape, then centred in the area.
            // Opacity is reset afterwards so the text is not dimmed.
            QSize s = pic.size().scaled(picArea.size(), Qt::KeepAspectRatio);
            QRect pr(picArea.left() + (picArea.width() - s.width()) / 2,
                     picArea.top() + (picArea.height() - s.height()) / 2, s.width(), s.height());
            p.setOpacity(connected ? 1.0 : 0.45);
            p.drawImage(pr, pic);
            p.setOpacity(1.0);
        }
        int y = picArea.bottom() + 10;
        p.setFont(nameFont);
        p.setPen(connected ? QColor(Qt::white) : QColor(0x9A, 0xA0, 0xAA));
        p.drawText(QRect(box.left() + 8, y, box.width() - 16, 30), Qt::AlignCenter, Q(e.name));
        y += 34;
        // Connection mode: image slice 0 wired, 1 wireless; or a dot.
        QRect modeRect(box.left() + 20, y, 24, 24);
        // A disconnected device always gets a grey dot. A connected device gets the mode image
        // slice chosen by kind, or a green dot when DrawSkin returns false.
        if (!connected || !DrawSkin(p, modeRect, mode, 2, e.kind)) {
            p.setPen(Qt::NoPen);
            p.setBrush(connected ? QColor(0x40, 0xD0, 0x80) : QColor(0x5A, 0x62, 0x70));
            p.drawEllipse(QRectF(modeRect).adjusted(7, 7, -7, -7));
        }
        p.setFont(small);
        p.setPen(QColor(0x9A, 0xA0, 0xAA));
        // The battery shows only for connected devices of kind 1 with a level of 0 or more.
        // DrawBattery returns where the percentage text starts, and the text takes the warning
        // colour when BatteryDrawnLow says so.
        if (connected && e.kind == 1 && e.battery >= 0) {
            QRect bat(box.right() - 100, y, 80, 24);
            int textLeft = DrawBattery(p, bat, e.battery, e.battery, e.charging, {batBk, batValue, charge},
                                       QColor(0x40, 0xD0, 0x80));
            p.setPen(BatteryDrawnLow(e.battery, e.charging) ? BatteryWarningColor()
                                                            : QColor(0x9A, 0xA0, 0xAA));
            p.drawText(QRect(textLeft, bat.top(), bat.right() - textLeft, 24),
                       Qt::AlignVCenter | Qt::AlignLeft, QString("%1%").arg(e.battery));
        }
        // For a disconnected device, the offline label sits beside the dot in the mode row.
        if (!connected && !offline.empty())
            p.drawText(QRect(modeRect.right() + 8, y, box.right() - modeRect.right() - 28, 24),
                       Qt::AlignVCenter | Qt::AlignLeft, Q(offline));
        y += 30;
        // The battery's warning colour is its own, not the version's.
        p.setPen(QColor(0x9A, 0xA0, 0xAA));
        // The version shows only when positive, as "v1.05" with no label, or as the label followed
        // by ": v1.05".
        if (e.version > 0)
            p.drawText(QRect(box.left() + 8, y, box.width() - 16, 22), Qt::AlignCenter,
                       Q(label + (label.empty() ? "v" : ": v") + ReleaseText(e.version)));
    }
}

} // namespace DUI
