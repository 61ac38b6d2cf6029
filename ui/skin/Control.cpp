#include "ui/skin/Control.h"

#include <QAccessible>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QWheelEvent>

#include <map>

#include "ui/skin/Accessibility.h"

namespace DUI {

QColor FromArgb(ARGB c) {
    return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, (c >> 24) & 0xFF);
}

QColor FromColorRef(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

QColor SelectColor() {
    return FromArgb(Manager::m_select_color.load());
}

// ------------------------------------------------------------------ widget

namespace {

// The widget of a control: paints through the control and hands it the
// mouse. Lives on the GUI thread only.
class ControlWidget : public QWidget {
public:
    ControlWidget(MControl* control, QWidget* parent, bool keyboard) : QWidget(parent), m_control(control) {
        setMouseTracking(true);
        setAttribute(Qt::WA_Hover);
        // Tab reaches it, a click does not take the focus from a field.
        if (keyboard)
            setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        m_control->Paint(p, rect());
        if (hasFocus() && m_keyboardFocus) {
            // The focus mark: a dotted outline in the accent colour.
            p.setPen(QPen(SelectColor(), 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
        }
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (!m_control->KeyPress(e))
            QWidget::keyPressEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override {
        QWidget::focusInEvent(e);
        // The mark is for who moves with the keyboard: the focus a window
        // hands its first control when it opens shows none.
        m_keyboardFocus = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
        update();
    }
    void focusOutEvent(QFocusEvent* e) override {
        QWidget::focusOutEvent(e);
        update();
    }
    void mousePressEvent(QMouseEvent* e) override { m_control->MousePress(e); }
    void mouseReleaseEvent(QMouseEvent* e) override { m_control->MouseRelease(e); }
    void mouseMoveEvent(QMouseEvent* e) override { m_control->MouseMove(e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { m_control->MouseDoubleClick(e); }
    void wheelEvent(QWheelEvent* e) override { m_control->Wheel(e); }
    void contextMenuEvent(QContextMenuEvent* e) override { m_control->ContextMenu(e); }
    void enterEvent(QEnterEvent*) override { m_control->Enter(); }
    void leaveEvent(QEvent*) override { m_control->Leave(); }

public:
    MControl* Control() const { return m_control; }

private:
    MControl* m_control;
    bool m_keyboardFocus = false;
};

// Describes the painted widgets to assistive technology; the widgets with
// real Qt controls inside (edits, combo boxes) describe themselves.
QAccessibleInterface* ControlAccessibleFactory(const QString&, QObject* object) {
    if (auto* widget = dynamic_cast<ControlWidget*>(object))
        return MakeControlAccessible(widget, widget->Control());
    auto* widget = qobject_cast<QWidget*>(object);
    // The control's own widget, or a Qt field inside it (an edit's line).
    MControl* control = nullptr;
    for (QWidget* w = widget; w && !control; w = w == widget ? w->parentWidget() : nullptr)
        control = static_cast<MControl*>(w->property("duiControl").value<void*>());
    if (!control)
        return nullptr;
    // A combo box: the items are ours (the box shows a copy), and its name
    // is the label beside it, not its current text.
    if (qobject_cast<QComboBox*>(widget))
        return MakeControlAccessible(widget, control);
    // An edit field is Qt's own; it is named after the label beside it (or
    // its tool tip). The label's text is set after the field is made and
    // follows the language, so the name is taken again each time the field
    // shows (an event filter on it).
    static struct Namer : QObject {
        static void Name(QWidget* field, const MControl* control) {
            std::string label = LabelBeside(control);
            if (label.empty())
                label = control->GetToolTip();
            field->setAccessibleName(QString::fromStdString(label));
        }
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Show) {
                auto* field = static_cast<QWidget*>(watched);
                QWidget* owner = field->property("duiControl").isValid() ? field : field->parentWidget();
                if (auto* c = owner ? static_cast<MControl*>(owner->property("duiControl").value<void*>())
                                    : nullptr)
                    Name(field, c);
            }
            return false;
        }
    } namer;
    if (!widget->property("duiNamed").toBool()) {
        widget->setProperty("duiNamed", true);
        widget->installEventFilter(&namer);
        Namer::Name(widget, control);
    }
    return nullptr;
}

// Tool tips in the theme's colours instead of the desktop's pale yellow
// (GUI thread, once, before the first tip is set).
void UseThemeToolTips() {
    static bool done = false;
    if (done)
        return;
    done = true;
    QPalette pal = QToolTip::palette();
    pal.setColor(QPalette::ToolTipBase, QColor(0x23, 0x27, 0x2F));
    pal.setColor(QPalette::ToolTipText, QColor(0xDC, 0xDF, 0xE4));
    pal.setColor(QPalette::Window, QColor(0x23, 0x27, 0x2F));
    pal.setColor(QPalette::WindowText, QColor(0xDC, 0xDF, 0xE4));
    QToolTip::setPalette(pal);
    QToolTip::setFont(Manager::MakeFont("", 13, false, false));
}

} // namespace

// ----------------------------------------------------------------- control

MControl::~MControl() {
    *m_alive = false;
    if (MWindow* w = m_window.load())
        w->RemoveMTimer(this);
    delete m_widget;
}

void MControl::DetachFromWindow() {
    m_window = nullptr;
    if (m_widget)
        m_widget->hide();
}

void MControl::Attach(MWindow* window, MControl* parent, int id, const std::string& className,
                      const MRect& rect, const std::string& title) {
    m_window = window;
    m_parent = parent;
    m_id = id;
    m_className = className;
    {
        std::lock_guard lock(m_mutex);
        m_rect = rect;
        m_title = title;
    }
    static const bool factory = [] {
        QAccessible::installFactory(ControlAccessibleFactory);
        return true;
    }();
    (void)factory;
    m_widget = MakeWidget(window->GetWidget());
    m_widget->setProperty("duiControl", QVariant::fromValue(static_cast<void*>(this)));
    if (Passive())
        m_widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    SyncNow();
}

QWidget* MControl::MakeWidget(QWidget* parent) {
    return new ControlWidget(this, parent, TakesKeyboardFocus());
}

void MControl::Changed() {
    if (Manager::IsGuiThread()) {
        SyncNow();
        return;
    }
    // Many setters from the worker collapse into one repaint.
    if (m_syncPending.exchange(true))
        return;
    Manager::RunOnGui([this] { SyncNow(); }, m_alive);
}

void MControl::SyncNow() {
    m_syncPending = false;
    if (m_widget)
        SyncWidget();
}

void MControl::SyncWidget() {
    MRect r;
    std::string tip;
    bool enabled;
    {
        std::lock_guard lock(m_mutex);
        r = m_rect;
        tip = m_tooltip;
        enabled = m_enabled;
    }
    QWidget* w = m_widget;
    QRect g(r.left, r.top, std::max(0, r.Width()), std::max(0, r.Height()));
    // Right to left the window is laid out as its mirror image: rectangles
    // stay in the design's coordinates, the widget goes to the mirrored place.
    if (QWidget* parent = w->parentWidget(); parent && parent->isRightToLeft())
        g.moveLeft(parent->width() - r.right);
    if (w->geometry() != g)
        w->setGeometry(g);
    // A title shown cut has its whole text as the tip unless the control
    // has a tip of its own.
    QString qtip = QString::fromUtf8((tip.empty() ? m_autoTip : tip).c_str());
    if (w->toolTip() != qtip) {
        UseThemeToolTips();
        w->setToolTip(qtip);
    }
    if (w->isEnabled() != enabled)
        w->setEnabled(enabled);
    bool shown = IsShown() && !r.IsEmpty();
    if (w->isVisibleTo(w->parentWidget()) != shown)
        w->setVisible(shown);
    w->update();
    for (MControl* child : m_children)
        child->SyncNow();
}

LRESULT MControl::Notify(int code, WPARAM param, LPARAM extra) {
    MWindow* w = m_window.load();
    return w ? w->NotifyControl(m_id, code, param, extra) : 0;
}

void MControl::Invalidate() {
    Changed();
}

void MControl::SetRect(const MRect& rect) {
    Assign(m_rect, rect);
}

MRect MControl::GetRect() const {
    return Read(m_rect);
}

void MControl::SetVisible(bool visible) {
    Assign(m_visible, visible);
}

bool MControl::IsVisible() const {
    return Read(m_visible);
}

bool MControl::IsShown() const {
    // One lock at a time: never hold ours while asking the container.
    return IsVisible() && (!m_parent || m_parent->IsShown());
}

void MControl::SetEnabled(bool enabled) {
    Assign(m_enabled, enabled);
}

bool MControl::IsEnabled() const {
    return Read(m_enabled);
}

void MControl::SetToolTip(const std::string& tip) {
    Assign(m_tooltip, tip);
}

std::string MControl::GetToolTip() const {
    return Read(m_tooltip);
}

void MControl::SetTitle(const std::string& title) {
    Assign(m_title, title);
}

std::string MControl::GetTitle() const {
    return Read(m_title);
}

void MControl::SetFont(const std::string& name, int size, bool bold, bool underline) {
    {
        std::lock_guard lock(m_mutex);
        m_font = {name, size, bold, underline};
    }
    Changed();
}

void MControl::SetFontSize(int size) {
    {
        std::lock_guard lock(m_mutex);
        m_font.size = size;
    }
    Changed();
}

void MControl::SetFontBold(bool bold) {
    {
        std::lock_guard lock(m_mutex);
        m_font.bold = bold;
    }
    Changed();
}

void MControl::SetUnderline(bool underline) {
    {
        std::lock_guard lock(m_mutex);
        m_font.underline = underline;
    }
    Changed();
}

MFont MControl::GetFont() const {
    return Read(m_font);
}

void MControl::SetTextAlign(UINT flags) {
    Assign(m_align, flags);
}

UINT MControl::GetTextAlign() const {
    return Read(m_align);
}

void MControl::SetTextColor(ARGB color) {
    Assign(m_textColor, color);
}

ARGB MControl::GetTextColor() const {
    return Read(m_textColor);
}

void MControl::SetBkColor(ARGB color) {
    Assign(m_bkColor, color);
}

ARGB MControl::GetBkColor() const {
    return Read(m_bkColor);
}

void MControl::SetSkin(const std::string& image, int states) {
    {
        std::lock_guard lock(m_mutex);
        m_skin = image;
        m_skinStates = std::max(1, states);
    }
    Changed();
}

std::string MControl::GetSkin() const {
    return Read(m_skin);
}

int MControl::GetSkinStates() const {
    return Read(m_skinStates);
}

MSize MControl::GetImageSize() const {
    std::string skin;
    int states;
    {
        std::lock_guard lock(m_mutex);
        skin = m_skin;
        states = m_skinStates;
    }
    MSize s = ImageCache::SizeOf(skin);
    // State images lie side by side.
    if (states > 1)
        s.cx /= states;
    return s;
}

void MControl::SetCheck(bool checked) {
    {
        std::lock_guard lock(m_mutex);
        if (m_checked == checked)
            return;
        m_checked = checked;
    }
    if (checked)
        UncheckGroupSiblings();
    Changed();
}

void MControl::UncheckGroupSiblings() {
    std::string group = GetGroup();
    MWindow* window = m_window.load();
    if (group.empty() || !window)
        return;
    for (MControl* other : window->GetControls()) {
        if (other != this && other->GetGroup() == group && other->GetCheck()) {
            {
                std::lock_guard lock(other->m_mutex);
                other->m_checked = false;
            }
            other->Changed();
        }
    }
}

bool MControl::GetCheck() const {
    return Read(m_checked);
}

void MControl::SetGroup(const std::string& group) {
    std::lock_guard lock(m_mutex);
    m_group = group;
}

std::string MControl::GetGroup() const {
    return Read(m_group);
}

void MControl::SetData(std::intptr_t data) {
    std::lock_guard lock(m_mutex);
    m_data = data;
}

std::intptr_t MControl::GetData() const {
    return Read(m_data);
}

// ----------------------------------------------------------- input (GUI)

void MControl::MousePress(QMouseEvent*) {}
void MControl::MouseRelease(QMouseEvent*) {}
void MControl::MouseMove(QMouseEvent*) {}
void MControl::MouseDoubleClick(QMouseEvent* e) {
    MousePress(e);
}
void MControl::Wheel(QWheelEvent* e) {
    e->ignore();
}
void MControl::ContextMenu(QContextMenuEvent* e) {
    e->ignore();
}

void MControl::Enter() {
    m_hover = true;
    if (m_widget)
        m_widget->update();
}

void MControl::Leave() {
    m_hover = false;
    m_pressed = false;
    if (m_widget)
        m_widget->update();
}

PaintState MControl::CurrentState() const {
    if (!IsEnabled())
        return PaintState::Disabled;
    if (m_pressed)
        return PaintState::Pressed;
    if (m_hover)
        return PaintState::Hover;
    return PaintState::Normal;
}

// ---------------------------------------------------------------- drawing

void DrawNineSlice(QPainter& p, const QRect& dest, const QImage& img, const QRect& src, int l, int t, int r,
                   int b) {
    if (l + r >= dest.width() || t + b >= dest.height() || l + r >= src.width() || t + b >= src.height()) {
        p.drawImage(dest, img, src);
        return;
    }
    int xs[4] = {src.left(), src.left() + l, src.left() + src.width() - r, src.left() + src.width()};
    int ys[4] = {src.top(), src.top() + t, src.top() + src.height() - b, src.top() + src.height()};
    int xd[4] = {dest.left(), dest.left() + l, dest.left() + dest.width() - r, dest.left() + dest.width()};
    int yd[4] = {dest.top(), dest.top() + t, dest.top() + dest.height() - b, dest.top() + dest.height()};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            p.drawImage(QRect(xd[i], yd[j], xd[i + 1] - xd[i], yd[j + 1] - yd[j]), img,
                        QRect(xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]));
}

bool MControl::DrawSkin(QPainter& p, const QRect& dest, const std::string& image, int states, int index) {
    QImage img = ImageCache::Get(image);
    if (img.isNull() || dest.isEmpty())
        return false;
    states = std::max(1, states);
    index = std::clamp(index, 0, states - 1);
    int w = img.width() / states, h = img.height();
    if (w <= 0)
        return false;
    QRect src(index * w, 0, w, h);
    // Small state images (icons, marks, thumbs) scale plainly; larger ones
    // keep their corners so frames stay crisp at any size. The combo box
    // keeps its arrow unstretched.
    if (w <= 40 && h <= 40) {
        p.drawImage(dest, img, src);
        return true;
    }
    int m = std::min({16, w / 3, h / 3});
    bool combo = image.size() >= 16 && image.compare(image.size() - 16, 16, "img_combobox.png") == 0;
    if (!combo) {
        DrawNineSlice(p, dest, img, src, m, m, m, m);
        return true;
    }
    // The combo box keeps its arrow whole at any height. Its frame needs
    // only its rounded corners kept, so the rows above and below the
    // arrow are short; the arrow's column is filled from its first plain
    // row, and the arrow (without the separator on its left and the border
    // on its right) drawn over it at its own size, or scaled evenly when
    // the box is lower than the image: a squeezed middle leaves only the
    // arrow's two ends, "- -".
    const int right = std::min(28, w / 2);
    const int mv = std::min(6, h / 4);
    DrawNineSlice(p, dest, img, src, m, mv, right, mv);
    if (dest.width() > right && dest.height() > 2 * mv && right > 6) {
        const int x = dest.left() + dest.width() - right;
        const QRect column(x, dest.top() + mv, right, dest.height() - 2 * mv);
        p.drawImage(column, img, QRect(src.left() + w - right, src.top() + mv, right, 1));
        const QRect arrow(src.left() + w - right + 2, src.top() + mv, right - 4, h - 2 * mv);
        const double k = std::min(1.0, double(column.height()) / arrow.height());
        const QSizeF size(arrow.width() * k, arrow.height() * k);
        const QRectF target(x + 2 + (arrow.width() - size.width()) / 2,
                            column.top() + (column.height() - size.height()) / 2, size.width(),
                            size.height());
        p.drawImage(target, img, arrow);
    }
    return true;
}

void MControl::DrawFlat(QPainter& p, const QRect& r, PaintState state, bool accent, bool checked) {
    QColor fill(0x24, 0x28, 0x30), line(0x3A, 0x40, 0x4C);
    QColor sel = SelectColor();
    if (accent || checked) {
        fill = checked ? sel.darker(230) : QColor(0x2A, 0x30, 0x3A);
        line = sel.darker(checked ? 110 : 160);
    }
    switch (state) {
    case PaintState::Hover:
        fill = fill.lighter(125);
        line = sel;
        break;
    case PaintState::Pressed:
        fill = fill.darker(130);
        line = sel;
        break;
    case PaintState::Disabled:
        fill = QColor(0x1C, 0x1E, 0x23);
        line = QColor(0x2A, 0x2D, 0x33);
        break;
    default:
        break;
    }
    p.save();
    p.setPen(QPen(line, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    p.restore();
}

QFont MControl::MakeQFont() const {
    MFont f = GetFont();
    return Manager::MakeFont(f.name, f.size, f.bold, f.underline);
}

void MControl::DrawTitle(QPainter& p, const QRect& r, const std::string& text) const {
    auto* self = const_cast<MControl*>(this);
    if (text.empty() || r.width() <= 0 || r.height() <= 0) {
        self->SetAutoTip({});
        self->m_textFit = TextFit::None;
        return;
    }
    UINT align = GetTextAlign();
    int flags = 0;
    flags |= (align & DT_CENTER) ? Qt::AlignHCenter : (align & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    flags |= (align & DT_VCENTER) ? Qt::AlignVCenter : (align & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    const QString qtext = QString::fromUtf8(text.c_str());
    const bool breaks = align & DT_WORDBREAK || text.find('\n') != std::string::npos;
    QColor color = FromArgb(GetTextColor());
    if (!IsEnabled())
        color = color.darker(180);
    p.save();
    p.setPen(color);
    // The text must fit its place in every language: as it is; else a
    // little smaller; else on two or more lines when the place is high
    // enough; else cut at the end with the whole text as the tool tip.
    QFont font = MakeQFont();
    auto fits = [&](const QFont& f, int extra) {
        const QRect need = QFontMetrics(f).boundingRect(r, flags | extra, qtext);
        return need.width() <= r.width() && need.height() <= r.height() + 1;
    };
    const int wrap = breaks ? Qt::TextWordWrap : 0;
    TextFit fit = TextFit::Whole;
    if (!fits(font, wrap)) {
        QFont smaller = font;
        const int size = font.pixelSize();
        bool done = false;
        for (int px = size - 1; px >= std::max(8, size * 85 / 100) && !done; --px) {
            smaller.setPixelSize(px);
            done = fits(smaller, wrap);
        }
        if (done) {
            font = smaller;
            fit = TextFit::Smaller;
        } else if (!breaks && fits(font, Qt::TextWordWrap)) {
            flags |= Qt::TextWordWrap;
            fit = TextFit::Wrapped;
        } else {
            fit = TextFit::Elided;
        }
    }
    p.setFont(font);
    if (fit == TextFit::Elided) {
        // One line cut at its end (the first line of a text with breaks).
        const QFontMetrics m(font);
        const QString line = qtext.section('\n', 0, 0);
        p.drawText(r, flags & ~Qt::TextWordWrap, m.elidedText(line, Qt::ElideRight, r.width()));
        self->SetAutoTip(text);
    } else {
        p.drawText(r, flags | wrap, qtext);
        self->SetAutoTip({});
    }
    self->m_textFit = fit;
    p.restore();
}

void MControl::SetAutoTip(const std::string& tip) {
    if (m_autoTip == tip)
        return;
    m_autoTip = tip;
    if (m_widget && GetToolTip().empty()) {
        UseThemeToolTips();
        m_widget->setToolTip(QString::fromUtf8(tip.c_str()));
    }
}

void MControl::Paint(QPainter& p, const QRect& r) {
    ARGB bk = GetBkColor();
    if (bk >> 24)
        p.fillRect(r, FromArgb(bk));
    std::string skin = GetSkin();
    DrawSkin(p, r, skin, GetSkinStates(), 0);
    DrawTitle(p, r, GetTitle());
}

// ---------------------------------------------------------------- registry

namespace {

struct ClassRegistry {
    std::mutex mutex;
    std::map<std::string, ControlFactory> factories;
};

ClassRegistry& Classes() {
    static ClassRegistry r;
    return r;
}

} // namespace

void RegisterBuiltinControls(std::map<std::string, ControlFactory>& table); // Controls.cpp

static void EnsureBuiltins(ClassRegistry& r) {
    if (r.factories.empty())
        RegisterBuiltinControls(r.factories);
}

void RegisterControlClass(const std::string& className, ControlFactory factory) {
    auto& r = Classes();
    std::lock_guard lock(r.mutex);
    EnsureBuiltins(r);
    r.factories[className] = std::move(factory);
}

std::unique_ptr<MControl> MakeControl(const std::string& className) {
    ControlFactory f;
    {
        auto& r = Classes();
        std::lock_guard lock(r.mutex);
        EnsureBuiltins(r);
        auto it = r.factories.find(className);
        if (it == r.factories.end())
            return nullptr;
        f = it->second;
    }
    return f();
}

std::vector<std::string> ControlClassNames() {
    auto& r = Classes();
    std::lock_guard lock(r.mutex);
    EnsureBuiltins(r);
    std::vector<std::string> names;
    for (const auto& [name, f] : r.factories)
        names.push_back(name);
    return names;
}

} // namespace DUI
