// Pictures, texts, areas and the button family.
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "ui/skin/Controls.h"

namespace DUI {

// ---------------------------------------------------------------- pictures

void MPicture::Paint(QPainter& p, const QRect& r) {
    // The top byte of an ARGB value is its alpha, so a zero alpha skips the fill: 0xFF202020 fills
    // the rectangle, 0x00202020 leaves it untouched.
    ARGB bk = GetBkColor();
    if (bk >> 24)
        p.fillRect(r, FromArgb(bk));
    // A missing picture draws nothing: pictures are backgrounds and
    // decorations, and the window behind them is already dark.
    DrawSkin(p, r, GetSkin(), GetSkinStates(), 0);
    // The title is drawn last so it sits above the fill and the picture.
    DrawTitle(p, r, GetTitle());
}

// The order is background, then the skin's first state image, then the title, each painted over
// the one before.
void MText::Paint(QPainter& p, const QRect& r) {
    ARGB bk = GetBkColor();
    if (bk >> 24)
        p.fillRect(r, FromArgb(bk));
    DrawSkin(p, r, GetSkin(), GetSkinStates(), 0);
    DrawTitle(p, r, GetTitle());
}

// A notice starts hidden and only appears through ShowFor; its text keeps to the left edge and the
// vertical centre.
MNotice::MNotice() {
    m_visible = false;
    m_align = DT_LEFT | DT_VCENTER;
}

// Every call counts as one show, including one that re-shows a notice already visible; the
// window's control timer later calls OnControlTimer, which hides it. With no window no timer is
// set, so the notice stays until Hide.
void MNotice::ShowFor(UINT ms) {
    {
        // The braces release the lock before SetVisible and the timer call run, so it is never
        // held across them.
        std::lock_guard lock(m_mutex);
        ++m_shows;
    }
    SetVisible(true);
    if (MWindow* w = GetWindow())
        w->SetControlTimer(*this, ms);
}

// The timer is killed before hiding, so a notice hidden by hand has no expiry left pending from
// ShowFor.
void MNotice::Hide() {
    if (MWindow* w = GetWindow())
        w->KillControlTimer(*this);
    SetVisible(false);
}

int MNotice::GetShowCount() const {
    return Read(m_shows);
}

void MNotice::OnControlTimer() {
    Hide();
}

// The ends of the pill are fully round because the corner radius is half its height; the
// half-pixel inset keeps the 1-pixel border inside r.
void MNotice::Paint(QPainter& p, const QRect& r) {
    const QColor accent = SelectColor();
    const QRectF pill = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(QColor(accent.red(), accent.green(), accent.blue(), 110), 1));
    p.setBrush(QColor(0x1E, 0x21, 0x28, 230));
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    // For a height of 24 the dot is 6 across, with pad = 12: it is drawn at left + 9 and top + 9,
    // and the title runs from left + 18 to right - 6.
    const int d = std::max(4, r.height() / 4);
    const int pad = r.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawEllipse(QRect(r.left() + pad - d / 2, r.top() + (r.height() - d) / 2, d, d));
    DrawTitle(p, r.adjusted(pad + d, 0, -pad / 2, 0), GetTitle());
}

void CDeviceState::Paint(QPainter& p, const QRect& r) {
    // Without a skin the strip is always drawn in the flat normal look, whatever the hover or
    // enabled state.
    if (!DrawSkin(p, r, GetSkin(), GetSkinStates(), 0))
        DrawFlat(p, r, PaintState::Normal);
    // The state text sits in the middle of its strip.
    DrawTitle(p, r.adjusted(6, 0, -6, 0), GetTitle());
}

void CArea::SetColor(COLORREF color) {
    Assign(m_color, color);
}

// Unlike SetColor(black), an empty colour makes Paint skip the swatch entirely, so only the base
// control's background, skin and title remain.
void CArea::ClearColor() {
    {
        std::lock_guard lock(m_mutex);
        m_color.reset();
    }
    Changed();
}

std::optional<COLORREF> CArea::GetColor() const {
    return Read(m_color);
}

// The swatch goes under whatever MControl::Paint then adds (background fill, skin, title).
void CArea::Paint(QPainter& p, const QRect& r) {
    if (auto c = GetColor()) {
        p.setPen(QColor(0x3A, 0x40, 0x4C));
        p.setBrush(FromColorRef(*c));
        p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
    MControl::Paint(p, r);
}

void CRoundArea::SetColor(ARGB color) {
    Assign(m_dot, color);
}

ARGB CRoundArea::GetColor() const {
    return Read(m_dot);
}

void CRoundArea::Paint(QPainter& p, const QRect& r) {
    // The dot is the largest circle centred in r: for 30x20, d = 20, the square starts at left +
    // 5, and the 1-pixel inset leaves a circle 18 across; the alpha of the ARGB colour is kept.
    int d = std::min(r.width(), r.height());
    QRectF dot(r.left() + (r.width() - d) / 2.0, r.top() + (r.height() - d) / 2.0, d, d);
    p.setPen(Qt::NoPen);
    p.setBrush(FromArgb(GetColor()));
    p.drawEllipse(dot.adjusted(1, 1, -1, -1));
}

// ----------------------------------------------------------------- buttons

MButton::MButton() {
    m_align = DT_CENTER | DT_VCENTER;
    // Four side-by-side images, one per paint state, indexed by int(CurrentState()) in
    // PaintButton.
    m_skinStates = 4;
}

void MButton::Enter() {
    MControl::Enter();
    // MControl::Enter runs first so the hover flag and repaint are set even when disabled; only
    // the notification is held back.
    if (IsEnabled())
        Notify(NOTIFY_HOVER);
}

void MButton::MousePress(QMouseEvent* e) {
    // Only a left press on an enabled button arms m_pressed, and only an armed button can click on
    // release.
    if (e->button() != Qt::LeftButton || !IsEnabled())
        return;
    m_pressed = true;
    if (GetWidget())
        GetWidget()->update();
}

void MButton::MouseRelease(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    if (GetWidget())
        GetWidget()->update();
    QPoint pos = e->position().toPoint();
    // Releasing outside the widget cancels the click; with no widget the release counts as inside.
    bool inside = GetWidget() ? GetWidget()->rect().contains(pos) : true;
    if (!inside || !IsEnabled())
        return;
    // Clicked runs before the notification, so a listener already sees the new state, for example
    // the toggled check of MButton3.
    Clicked();
    Notify(NOTIFY_CLICK);
}

bool MButton::KeyPress(QKeyEvent* e) {
    const int key = e->key();
    // Other keys return false so the widget passes them on to Qt's default handling.
    if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    if (IsEnabled()) {
        Clicked();
        Notify(NOTIFY_CLICK);
    }
    // The key is consumed even when disabled, so it does not fall through to the parent.
    return true;
}

void MButton::PaintButton(QPainter& p, const QRect& r, bool accent) {
    PaintState st = CurrentState();
    bool checked = GetCheck();
    int states = GetSkinStates();
    // With eight images the checked look is the second row of four.
    int index = int(st) + (checked && states >= 8 ? 4 : 0);
    if (!DrawSkin(p, r, GetSkin(), states, index))
        DrawFlat(p, r, st, accent, checked);
    // With fewer than eight images the skin cannot show checking, so a bar marks it, drawn over
    // the skin or over the flat look.
    if (checked && states < 8) {
        // The checked mark is a bar on the leading edge, unlike the outline
        // of the focus or the pointer.
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(SelectColor());
        // The bar is 4 pixels wide, inset 5 at top and bottom, and at least 4 tall.
        p.drawRoundedRect(QRectF(r.left() + 2, r.top() + 5, 4, std::max(4, r.height() - 10)), 2, 2);
        p.restore();
    }
}

void MButton::Paint(QPainter& p, const QRect& r) {
    PaintButton(p, r, true);
    DrawTitle(p, r.adjusted(4, 0, -4, 0), GetTitle());
}

void MButton3::Clicked() {
    SetCheck(!GetCheck());
}

CTextButton::CTextButton() {
    m_textColor = 0xFF9AA3B0u;
}

// No background or skin: only text, underlined and in the accent colour while hovered; vertical
// alignment is always centred and the text is never shrunk or cut, unlike DrawTitle.
void CTextButton::Paint(QPainter& p, const QRect& r) {
    MFont f = GetFont();
    QFont font = Manager::MakeFont(f.name, f.size, f.bold, f.underline || m_hover);
    UINT align = GetTextAlign();
    int flags = Qt::AlignVCenter | ((align & DT_CENTER)  ? Qt::AlignHCenter
                                    : (align & DT_RIGHT) ? Qt::AlignRight
                                                         : Qt::AlignLeft);
    p.setFont(font);
    p.setPen(m_hover ? SelectColor() : FromArgb(GetTextColor()));
    p.drawText(r, flags, QString::fromUtf8(GetTitle().c_str()));
}

void CImageButton::Paint(QPainter& p, const QRect& r) {
    PaintState st = CurrentState();
    if (DrawSkin(p, r, GetSkin(), GetSkinStates(), int(st)))
        return;
    // No image: a round flat button with a glyph guessed from the image
    // name, so the frame's system buttons stay recognisable.
    std::string skin = GetSkin();
    QColor fg =
        st == PaintState::Hover || st == PaintState::Pressed ? SelectColor() : QColor(0xB8, 0xBE, 0xC8);
    if (st == PaintState::Disabled)
        fg = QColor(0x50, 0x55, 0x5E);
    // A background is drawn only while hovered or pressed.
    if (st != PaintState::Normal && st != PaintState::Disabled) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2A, 0x30, 0x3A));
        p.drawRoundedRect(QRectF(r), 4, 4);
    }
    // The glyph fills the middle 40% of each side: a 30x30 button gets a 12x12 glyph from 9 to 21.
    QRectF g = QRectF(r).adjusted(r.width() * 0.3, r.height() * 0.3, -r.width() * 0.3, -r.height() * 0.3);
    p.setPen(QPen(fg, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    auto has = [&](const char* word) { return skin.find(word) != std::string::npos; };
    if (has("close")) {
        p.drawLine(g.topLeft(), g.bottomRight());
        p.drawLine(g.topRight(), g.bottomLeft());
    } else if (has("min")) {
        p.drawLine(QPointF(g.left(), g.center().y()), QPointF(g.right(), g.center().y()));
    } else if (has("maximize")) {
        p.drawRect(g);
    } else if (has("restore")) {
        p.drawRect(g.adjusted(0, g.height() * 0.3, -g.width() * 0.3, 0));
        p.drawLine(QPointF(g.left() + g.width() * 0.3, g.top()), g.topRight());
        p.drawLine(g.topRight(), QPointF(g.right(), g.bottom() - g.height() * 0.3));
    } else if (has("setting")) {
        p.drawEllipse(g.center(), g.width() / 2, g.height() / 2);
        p.drawEllipse(g.center(), g.width() / 5, g.height() / 5);
    } else if (has("pre") || has("return")) {
        p.drawLine(QPointF(g.right(), g.top()), QPointF(g.left(), g.center().y()));
        p.drawLine(QPointF(g.left(), g.center().y()), g.bottomRight());
    } else if (has("next")) {
        p.drawLine(g.topLeft(), QPointF(g.right(), g.center().y()));
        p.drawLine(QPointF(g.right(), g.center().y()), g.bottomLeft());
    } else if (has("reset")) {
        // Qt arc angles are in sixteenths of a degree: a 300-degree arc from 40 degrees leaves a
        // 60-degree gap.
        p.drawArc(g, 40 * 16, 300 * 16);
    } else if (has("up")) {
        p.drawLine(g.bottomLeft(), QPointF(g.center().x(), g.top()));
        p.drawLine(QPointF(g.center().x(), g.top()), g.bottomRight());
    } else if (has("down")) {
        p.drawLine(g.topLeft(), QPointF(g.center().x(), g.bottom()));
        p.drawLine(QPointF(g.center().x(), g.bottom()), g.topRight());
    } else {
        p.drawEllipse(g);
    }
    DrawTitle(p, r, GetTitle());
}

void CIconButton::SetIcon(const std::string& image) {
    Assign(m_icon, image);
}

std::string CIconButton::GetIcon() const {
    return Read(m_icon);
}

void CIconButton::Paint(QPainter& p, const QRect& r) {
    PaintButton(p, r, true);
    QImage icon = ImageCache::Get(GetIcon());
    QRect text = r.adjusted(6, 0, -6, 0);
    if (!icon.isNull()) {
        // The icon keeps its aspect at no more than the face's height minus 6: a 40x40 icon on a
        // 24-high face is drawn 18x18, a 32x16 one stays 32x16.
        int h = std::min(icon.height(), r.height() - 6);
        int w = icon.height() > 0 ? icon.width() * h / icon.height() : 0;
        QRect ir(r.right() - 8 - w, r.top() + (r.height() - h) / 2, w, h);
        // Right to left the icon moves 8 pixels in from the left edge and the text starts 4 pixels
        // after it; otherwise the text ends 4 pixels before the icon.
        if (RightToLeft()) {
            ir.moveLeft(r.left() + 8);
            text.setLeft(ir.right() + 4);
        } else {
            text.setRight(ir.left() - 4);
        }
        p.drawImage(ir, icon);
    }
    // A title longer than the face (a long profile name) ends in an
    // ellipsis instead of running under the icon at both ends.
    const QString title = QString::fromUtf8(GetTitle().c_str());
    const QString fitted =
        QFontMetrics(MakeQFont()).elidedText(title, Qt::ElideRight, std::max(0, text.width()));
    DrawTitle(p, text, fitted.toStdString());
}

void CHelpButton::SetTitle(const std::string& title) {
    // The title is the help text: show it as the tool tip, not on the face.
    MControl::SetTitle(title);
    // MControl::SetTitle keeps the text for GetTitle, but Paint never draws it.
    SetToolTip(title);
}

void CHelpButton::Paint(QPainter& p, const QRect& r) {
    PaintState st = CurrentState();
    if (DrawSkin(p, r, GetSkin(), GetSkinStates(), int(st)))
        return;
    // The circle is 2 pixels smaller than the shorter side, and the bold "?" is two thirds of that
    // size, never below 8.
    int d = std::min(r.width(), r.height()) - 2;
    QRectF c(r.left() + (r.width() - d) / 2.0, r.top() + (r.height() - d) / 2.0, d, d);
    QColor fg = st == PaintState::Hover ? SelectColor() : QColor(0x8A, 0x92, 0x9E);
    p.setPen(QPen(fg, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c);
    QFont f = Manager::MakeFont("", std::max(8, d * 2 / 3), true, false);
    p.setFont(f);
    p.drawText(c, Qt::AlignCenter, "?");
}

CCheckButton::CCheckButton() {
    m_align = DT_LEFT | DT_VCENTER;
    // The first half of the images are the unchecked states and the second half the checked ones,
    // which is why PaintBox adds states / 2.
    m_skinStates = 8;
}

void CCheckButton::Clicked() {
    SetCheck(!GetCheck());
}

void CCheckButton::PaintBox(QPainter& p, const QRect& r, bool round) {
    PaintState st = CurrentState();
    bool checked = GetCheck();
    MSize one = GetImageSize();
    // The box grows and shrinks with the window's layout, like its text.
    const double k = GetWindow() ? GetWindow()->ContentScale() : 1.0;
    // The side is one state image's width (16 if there is no skin) times the window's scale,
    // capped at the height: a 16-pixel image at scale 1.5 in a 20-high control gives 24, capped to
    // 20.
    int side = std::min(static_cast<int>((one.cx > 0 ? one.cx : 16) * k), r.height());
    const bool mirrored = RightToLeft();
    QRect box(mirrored ? r.right() + 1 - side : r.left(), r.top() + (r.height() - side) / 2, side, side);
    int states = GetSkinStates();
    int index = int(st) + (checked ? states / 2 : 0);
    if (!DrawSkin(p, box, GetSkin(), states, index)) {
        QColor line = st == PaintState::Hover ? SelectColor() : QColor(0x5A, 0x62, 0x70);
        if (st == PaintState::Disabled)
            line = QColor(0x3A, 0x3E, 0x46);
        QRectF b = QRectF(box).adjusted(1, 1, -1, -1);
        p.setPen(QPen(line, 1.4));
        p.setBrush(QColor(0x1C, 0x1F, 0x25));
        if (round)
            p.drawEllipse(b);
        else
            p.drawRoundedRect(b, 3, 3);
        if (checked) {
            QColor mark = st == PaintState::Disabled ? QColor(0x50, 0x55, 0x5E) : SelectColor();
            if (round) {
                p.setPen(Qt::NoPen);
                p.setBrush(mark);
                p.drawEllipse(
                    b.adjusted(b.width() * 0.28, b.height() * 0.28, -b.width() * 0.28, -b.height() * 0.28));
            } else {
                p.setPen(QPen(mark, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                QPainterPath tick;
                // The tick's three points are fractions of the box, so it scales with it.
                tick.moveTo(b.left() + b.width() * 0.22, b.top() + b.height() * 0.52);
                tick.lineTo(b.left() + b.width() * 0.42, b.top() + b.height() * 0.72);
                tick.lineTo(b.left() + b.width() * 0.78, b.top() + b.height() * 0.30);
                p.setBrush(Qt::NoBrush);
                p.drawPath(tick);
            }
        }
    }
    // The title takes the rest of the width beyond the box plus an 8-pixel gap, on the opposite
    // side when mirrored.
    DrawTitle(p, mirrored ? r.adjusted(0, 0, -(side + 8), 0) : r.adjusted(side + 8, 0, 0, 0), GetTitle());
}

void CCheckButton::Paint(QPainter& p, const QRect& r) {
    PaintBox(p, r, false);
}

void CRadioButton::Paint(QPainter& p, const QRect& r) {
    PaintBox(p, r, true);
}

// A click on a radio always checks it; SetCheck clears its group.
void CRadioButton::Clicked() {
    SetCheck(true);
}

void CColorButton::SetColor(COLORREF color) {
    Assign(m_color, color);
}

COLORREF CColorButton::GetColor() const {
    return Read(m_color);
}

void CColorButton::Clicked() {
    // A click only ever checks; SetCheck returns early when already checked, and checking clears
    // the others in the same group.
    SetCheck(true);
}

void CColorButton::Paint(QPainter& p, const QRect& r) {
    QRectF sw = QRectF(r).adjusted(3, 3, -3, -3);
    p.setPen(QPen(QColor(0x3A, 0x40, 0x4C), 1));
    p.setBrush(FromColorRef(GetColor()));
    p.drawRoundedRect(sw, 3, 3);
    // The outer ring is white when checked and in the accent colour when only hovered; the swatch
    // itself is inset 3 pixels so the ring clears it.
    if (GetCheck() || m_hover) {
        p.setPen(QPen(GetCheck() ? QColor(Qt::white) : SelectColor(), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), 4, 4);
    }
}

} // namespace DUI
