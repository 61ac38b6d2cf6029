// Text fields: MEdit, NumberEdit.
#include <QKeyEvent>
#include <QPainter>

#include "ui/skin/Controls.h"
#include "ui/skin/EditField.h"

namespace DUI {

EditField::EditField(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setTextMargins(6, 0, 6, 0);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Highlight, QColor(0x2E, 0x6F, 0x8A));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    pal.setColor(QPalette::PlaceholderText, QColor(0x70, 0x76, 0x80));
    setPalette(pal);
    // setText clears the modified state before it reports the change; typing
    // sets it first.
    QObject::connect(this, &QLineEdit::textChanged, [this](const QString& text) {
        // setText clears the modified flag before textChanged fires, so program-set text replaces
        // the Escape snapshot. Typed text leaves the flag set and the snapshot alone.
        if (!isModified())
            m_entryText = text;
    });
}

// SyncWidget calls this on every sync, so the palette is only replaced when the active text colour
// really differs; an unchanged colour costs no setPalette.
void EditField::SetTextColor(const QColor& color) {
    QPalette pal = palette();
    if (pal.color(QPalette::Active, QPalette::Text) != color) {
        pal.setColor(QPalette::Active, QPalette::Text, color);
        pal.setColor(QPalette::Inactive, QPalette::Text, color);
        // A disabled field must look disabled: its text goes grey.
        pal.setColor(QPalette::Disabled, QPalette::Text, QColor(0x6A, 0x70, 0x7A));
        setPalette(pal);
    }
}

void EditField::focusInEvent(QFocusEvent* e) {
    // Each new entry starts from the text shown at focus-in, and the modified flag is reset so
    // only typing from here on counts as the user's.
    m_entryText = text();
    setModified(false);
    QLineEdit::focusInEvent(e);
    if (onFocusIn)
        onFocusIn();
}

void EditField::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    if (onFocusOut)
        onFocusOut();
}

void EditField::keyPressEvent(QKeyEvent* e) {
    // Enter ends the entry the way leaving the field does; Escape takes it
    // back and commits nothing.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        clearFocus();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        const QString before = m_entryText;
        // The restore is reported through textEdited only when the text differs, so MEdit's
        // handler writes the old text back into its title just as it would for typing.
        if (text() != before) {
            setText(before);
            emit textEdited(before);
        }
        // onFocusOut is parked while the focus is cleared, so a cancelled entry sends no
        // NOTIFY_KILLFOCUS, and then it is put back for the next entry.
        std::function<void()> leave = std::move(onFocusOut);
        onFocusOut = nullptr;
        clearFocus();
        onFocusOut = std::move(leave);
        // A copy: the owner may drop its handlers while it runs.
        if (std::function<void()> cancel = onCancel)
            cancel();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void EditField::paintEvent(QPaintEvent* e) {
    // The skin face is drawn first and QLineEdit paints its text and cursor over it; the Base
    // colour is transparent, so the face stays visible.
    if (onPaintBackground) {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        onPaintBackground(p, rect());
    }
    QLineEdit::paintEvent(e);
}

// -------------------------------------------------------------------- MEdit

MEdit::MEdit() {
    // A one-image skin by default; Paint only picks a state image when the skin has at least four.
    m_skinStates = 1;
}

QWidget* MEdit::MakeWidget(QWidget* parent) {
    // m_line is kept for SyncWidget and Paint, and the field's focus and paint hooks become this
    // control's notifications and skin painting.
    auto* field = new EditField(parent);
    m_line = field;
    field->onFocusIn = [this] { Notify(NOTIFY_SETFOCUS); };
    field->onFocusOut = [this] { Notify(NOTIFY_KILLFOCUS); };
    field->onPaintBackground = [this](QPainter& p, const QRect& r) { Paint(p, r); };
    QObject::connect(field, &QLineEdit::textEdited, [this, field](const QString& text) {
        std::string t = text.toStdString();
        // setText does not emit textEdited, so putting the stored title back cannot re-enter this
        // handler. Accepted text goes straight into m_title without Changed().
        if (!AcceptsText(t)) {
            // Put back what the state holds (the validator-free way keeps
            // paste and input methods intact for accepted text).
            field->setText(QString::fromUtf8(GetTitle().c_str()));
            return;
        }
        std::lock_guard lock(m_mutex);
        m_title = t;
    });
    return field;
}

void MEdit::SyncWidget() {
    MControl::SyncWidget();
    if (!m_line)
        return;
    // The state is copied under the lock and applied outside it. Each widget setter runs only on a
    // real difference, so a sync with equal text does not reset the cursor or selection.
    std::string title, hint;
    int maxLength;
    bool readOnly;
    {
        std::lock_guard lock(m_mutex);
        title = m_title;
        hint = m_hint;
        maxLength = m_maxLength;
        readOnly = m_readOnly;
    }
    if (m_line->maxLength() != maxLength)
        m_line->setMaxLength(maxLength);
    QString text = QString::fromUtf8(title.c_str());
    if (m_line->text() != text)
        m_line->setText(text);
    QString qhint = QString::fromUtf8(hint.c_str());
    if (m_line->placeholderText() != qhint)
        m_line->setPlaceholderText(qhint);
    if (m_line->isReadOnly() != readOnly)
        m_line->setReadOnly(readOnly);
    QFont font = MakeQFont();
    if (m_line->font() != font)
        m_line->setFont(font);
    static_cast<EditField*>(m_line)->SetTextColor(FromArgb(GetTextColor()));
    UINT align = GetTextAlign();
    // Vertical centring is fixed, so DT_BOTTOM has no effect. DT_CENTER wins over DT_RIGHT; for
    // example, NumberEdit's DT_CENTER | DT_VCENTER gives AlignHCenter | AlignVCenter.
    Qt::Alignment a = Qt::AlignVCenter | ((align & DT_CENTER)  ? Qt::AlignHCenter
                                          : (align & DT_RIGHT) ? Qt::AlignRight
                                                               : Qt::AlignLeft);
    if (m_line->alignment() != a)
        m_line->setAlignment(a);
}

void MEdit::SetTitle(const std::string& title) {
    {
        std::lock_guard lock(m_mutex);
        std::string t = title;
        // Keep the limit on text set by the program too, counted in
        // characters as the field counts them.
        QString q = QString::fromUtf8(t.c_str());
        // With a limit of 3, "abcdef" is stored as "abc"; if that equals the current title,
        // nothing is reported.
        if (q.size() > m_maxLength)
            t = q.left(m_maxLength).toStdString();
        if (m_title == t)
            return;
        m_title = t;
    }
    Changed();
}

void MEdit::SetMaxLength(int length) {
    {
        std::lock_guard lock(m_mutex);
        // A limit of 0 or below becomes 1, and a longer title is cut at once. Changed() fires even
        // when nothing moved.
        m_maxLength = std::max(1, length);
        QString q = QString::fromUtf8(m_title.c_str());
        if (q.size() > m_maxLength)
            m_title = q.left(m_maxLength).toStdString();
    }
    Changed();
}

int MEdit::GetMaxLength() const {
    return Read(m_maxLength);
}

void MEdit::SetHint(const std::string& hint) {
    Assign(m_hint, hint);
}

std::string MEdit::GetHint() const {
    return Read(m_hint);
}

void MEdit::SetReadOnly(bool readOnly) {
    Assign(m_readOnly, readOnly);
}

bool MEdit::IsReadOnly() const {
    return Read(m_readOnly);
}

QLineEdit* MEdit::GetLineEdit() const {
    return m_line;
}

bool MEdit::AcceptsText(const std::string&) const {
    return true;
}

void MEdit::Paint(QPainter& p, const QRect& r) {
    PaintState st = CurrentState();
    // The theme's edit shows the focus in its pressed image.
    if (m_line && m_line->hasFocus())
        st = PaintState::Pressed;
    // Skins with fewer than four images always draw image 0. If DrawSkin fails, a rounded box is
    // drawn; the half-pixel inset keeps its 1-pixel outline sharp.
    if (!DrawSkin(p, r, GetSkin(), GetSkinStates(), GetSkinStates() >= 4 ? int(st) : 0)) {
        QColor fill = st == PaintState::Disabled ? QColor(0x1A, 0x1C, 0x21) : QColor(0x1E, 0x21, 0x28);
        QColor line = st == PaintState::Hover ? SelectColor() : QColor(0x3A, 0x40, 0x4C);
        p.setPen(QPen(line, 1));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    } else if (st == PaintState::Disabled) {
        // Themes whose disabled image looks like the normal one: dim it.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x10, 0x12, 0x16, 150));
        p.drawRoundedRect(QRectF(r), 4, 4);
    }
}

// --------------------------------------------------------------- NumberEdit

NumberEdit::NumberEdit() {
    m_align = DT_CENTER | DT_VCENTER;
}

bool NumberEdit::AcceptsText(const std::string& text) const {
    // all_of is true for an empty string, so the field can be cleared; only a string made entirely
    // of ASCII digits passes.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int NumberEdit::GetNumber() const {
    std::string t = GetTitle();
    // Empty text gives 0, and so does text longer than nine digits, which keeps stoi inside int
    // range: "999999999" parses, while a ten-digit string yields 0. Leading zeros drop, so "007"
    // gives 7.
    if (t.empty() || !AcceptsText(t) || t.size() > 9)
        return 0;
    return std::stoi(t);
}

void NumberEdit::SetNumber(int value) {
    SetTitle(std::to_string(value));
}

} // namespace DUI
