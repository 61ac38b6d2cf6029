// Value controls: progress bars, the battery, sliders and the palette.
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "ui/skin/Controls.h"

namespace DUI {

namespace {

// Fills `r` as a pill in a fixed dark grey: the corner radius is half the height, so both ends are
// semicircles. Progress bars use it when their skin draws nothing, and sliders always draw it.
void DrawTrack(QPainter& p, const QRectF& r) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2A, 0x2E, 0x36));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
}

} // namespace

// ---------------------------------------------------------------- progress

void MProgress::SetRange(int minimum, int maximum) {
    {
        // The maximum is raised to the minimum when it is lower, so SetRange(10, 5) gives the
        // range 10..10; the position is clamped into the new range. Changed() runs only after the
        // lock is released.
        std::lock_guard lock(m_mutex);
        m_min = minimum;
        m_max = std::max(minimum, maximum);
        m_pos = std::clamp(m_pos, m_min, m_max);
    }
    Changed();
}

// Reads the current minimum and lets the lock go before SetRange takes the same mutex again.
void MProgress::SetMax(int maximum) {
    int minimum;
    {
        std::lock_guard lock(m_mutex);
        minimum = m_min;
    }
    SetRange(minimum, maximum);
}

int MProgress::GetMax() const {
    return Read(m_max);
}

int MProgress::GetMin() const {
    return Read(m_min);
}

// Out-of-range positions are clamped: with 0..100, SetPos(150) stores 100. An unchanged position
// returns early, so no Changed() and no repaint follow.
void MProgress::SetPos(int pos) {
    {
        std::lock_guard lock(m_mutex);
        pos = std::clamp(pos, m_min, m_max);
        if (pos == m_pos)
            return;
        m_pos = pos;
    }
    Changed();
}

int MProgress::GetPos() const {
    return Read(m_pos);
}

void MProgress::SetBarColor(ARGB color) {
    Assign(m_bar, color);
}

// Copies the state under the lock and draws without it, so another thread may call SetPos while
// painting.
void MProgress::Paint(QPainter& p, const QRect& r) {
    int minimum, maximum, pos;
    ARGB bar;
    {
        std::lock_guard lock(m_mutex);
        minimum = m_min;
        maximum = m_max;
        pos = m_pos;
        bar = m_bar;
    }
    // The track is the middle half of the height: a 20 px high control gets a track from 5 to 15.
    QRectF t = QRectF(r).adjusted(0, r.height() * 0.25, 0, -r.height() * 0.25);
    if (!DrawSkin(p, r, GetSkin(), 1, 0))
        DrawTrack(p, t);
    // An empty range (maximum equal to minimum) draws no fill. Example: range 0..200 at position
    // 50 gives f = 0.25, so a 100 px track fills 25 px.
    double f = maximum > minimum ? double(pos - minimum) / (maximum - minimum) : 0.0;
    if (f > 0) {
        QRectF fill = t;
        // The fill is never narrower than the track is high, so its rounded ends still fit at
        // small fractions.
        fill.setWidth(std::max(t.height(), t.width() * f));
        p.setPen(Qt::NoPen);
        // A bar colour of 0 means none was set, and the shared selection colour is used.
        p.setBrush(bar ? FromArgb(bar) : SelectColor());
        p.drawRoundedRect(fill, t.height() / 2, t.height() / 2);
    }
    DrawTitle(p, r, GetTitle());
}

// Each call restarts the animation from offset 0, step +1, and reduces the direction to its sign.
// The control joins the window's animation list only when starting. Stopping leaves it listed, and
// OnMTimer then returns at once.
void MProgress2::SetRun(bool run, int direction) {
    {
        std::lock_guard lock(m_mutex);
        m_run = run;
        m_direction = direction < 0 ? -1 : 1;
        m_step = 1;
        m_offset = 0;
    }
    // The window's animation timer drives us while we run.
    if (GetWindow()) {
        if (run)
            GetWindow()->AddMTimer(this);
    }
    Changed();
}

bool MProgress2::IsRunning() const {
    return Read(m_run);
}

int MProgress2::GetRunOffset() const {
    return Read(m_offset);
}

// The offset runs from 0 to 1000 in steps of 8 per tick. Going forward it wraps: 1000 becomes
// 1008, which resets to 0. Going backward it bounces: on reaching 1000 the step flips to -8 and
// the offset is clamped, then it runs back down to 0 and flips again.
void MProgress2::OnMTimer() {
    {
        std::lock_guard lock(m_mutex);
        if (!m_run)
            return;
        m_offset += 8 * m_step;
        if (m_direction > 0) {
            if (m_offset > 1000)
                m_offset = 0;
        } else if (m_offset >= 1000 || m_offset <= 0) {
            m_step = -m_step;
            m_offset = std::clamp(m_offset, 0, 1000);
        }
    }
    Changed();
}

// Without running it paints as a plain progress bar. Running, it draws a glowing block 30% of the
// track wide that slides across, with transparent ends and the selection colour in the middle.
void MProgress2::Paint(QPainter& p, const QRect& r) {
    bool run;
    int offset;
    {
        std::lock_guard lock(m_mutex);
        run = m_run;
        offset = m_offset;
    }
    if (!run) {
        MProgress::Paint(p, r);
        return;
    }
    QRectF t = QRectF(r).adjusted(0, r.height() * 0.25, 0, -r.height() * 0.25);
    if (!DrawSkin(p, r, GetSkin(), 1, 0))
        DrawTrack(p, t);
    double block = t.width() * 0.3;
    // Offset 0 puts the block fully left of the track and 1000 puts it fully right of it. Example:
    // a track 200 px wide gives a block of 60 px; at offset 500, x = left + 260 * 0.5 - 60 = left
    // + 70.
    double x = t.left() + (t.width() + block) * offset / 1000.0 - block;
    // The block is clipped to the track on both sides, so it appears and disappears at the ends.
    // When nothing is left inside, no block is drawn.
    QRectF b(std::max(t.left(), x), t.top(), 0, t.height());
    b.setRight(std::min(t.right(), x + block));
    if (b.width() > 0) {
        QLinearGradient g(QPointF(x, 0), QPointF(x + block, 0));
        g.setColorAt(0, QColor(0, 0, 0, 0));
        g.setColorAt(0.5, SelectColor());
        g.setColorAt(1, QColor(0, 0, 0, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(b, t.height() / 2, t.height() / 2);
    }
}

// ----------------------------------------------------------------- battery

void BatteryCtrl::SetBatteryInfo(int level, bool charging) {
    {
        // The level is clamped to 0..100. Every call asks for the animation timer; AddMTimer
        // ignores a control that is already listed, so repeated calls register it only once.
        std::lock_guard lock(m_mutex);
        m_level = std::clamp(level, 0, 100);
        m_charging = charging;
    }
    if (GetWindow())
        GetWindow()->AddMTimer(this);
    Changed();
}

int BatteryCtrl::GetBatteryLevel() const {
    return Read(m_level);
}

bool BatteryCtrl::IsCharging() const {
    return Read(m_charging);
}

void BatteryCtrl::SetImages(const std::string& background, const std::string& value,
                            const std::string& charge) {
    {
        std::lock_guard lock(m_mutex);
        m_bkImage = background;
        m_valueImage = value;
        m_chargeImage = charge;
    }
    Changed();
}

void BatteryCtrl::SetColor(ARGB color) {
    Assign(m_color, color);
}

ARGB BatteryCtrl::GetColor() const {
    return Read(m_color);
}

// The phase advances 0..99 and wraps, but only while charging. A battery that is not charging
// neither advances nor repaints.
void BatteryCtrl::OnMTimer() {
    {
        std::lock_guard lock(m_mutex);
        if (!m_charging)
            return;
        m_phase = (m_phase + 1) % 100;
    }
    Changed();
}

// Level 0 is not drawn as low, and neither is a battery that is charging.
bool BatteryDrawnLow(int level, bool charging) {
    return !charging && level > 0 && level <= kBatteryLowMark;
}

QColor BatteryWarningColor() {
    return QColor(0xE8, 0x4A, 0x3C);
}

// Draws the battery body, its fill and, when charging, a bolt. It returns the x at which the
// caller's percentage text may start. Theme images are used when they load; otherwise grey
// outlines and flat colours are drawn.
int DrawBattery(QPainter& p, const QRect& r, int shown, int level, bool charging, const BatteryImages& images,
                QColor fill) {
    QImage bkImg = ImageCache::Get(images.background);
    // The default body is half the height, vertically centred, and as wide as half the control or
    // twice its height, whichever is less. A 100 x 20 rectangle gives a body 40 x 10 at top + 5.
    QRect body(r.left(), r.top() + r.height() / 4, std::min(r.width() / 2, r.height() * 2), r.height() / 2);
    if (!bkImg.isNull()) {
        body = QRect(r.left(), r.top() + (r.height() - bkImg.height()) / 2, bkImg.width(), bkImg.height());
        p.drawImage(body, bkImg);
    } else {
        p.setPen(QPen(QColor(0x8A, 0x92, 0x9E), 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(body).adjusted(0.5, 0.5, -3.5, -0.5), 2, 2);
        // The 3 px strip at the right stands for the battery's terminal; the outline above stops
        // 3.5 px short of it.
        p.fillRect(QRectF(body.right() - 3, body.top() + body.height() * 0.3, 3, body.height() * 0.4),
                   QColor(0x8A, 0x92, 0x9E));
    }
    // The theme's outline has its inside at (3, 3), 25 x 12.
    QRect inner = !bkImg.isNull() ? QRect(body.left() + 3, body.top() + 3, std::min(25, body.width() - 6),
                                          std::min(12, body.height() - 6))
                                  : body.adjusted(3, 3, -6, -3);
    QImage valImg = ImageCache::Get(images.value);
    shown = std::clamp(shown, 0, 100);
    // Example: a 25 px inside at 40% fills 10 px. Zero width draws no fill at all.
    int w = inner.width() * shown / 100;
    if (w > 0) {
        QRect part(inner.left(), inner.top(), w, inner.height());
        if (BatteryDrawnLow(level, charging))
            p.fillRect(part, BatteryWarningColor());
        else if (!valImg.isNull())
            p.drawImage(part, valImg, QRect(0, 0, valImg.width() * shown / 100, valImg.height()));
        else
            p.fillRect(part, fill);
    }
    if (!charging)
        return body.right() + 6;
    QImage bolt = ImageCache::Get(images.charge);
    // The fallback bolt box is 10 x 14, 4 px right of the body and centred vertically. A bolt
    // image replaces it with the image's own size.
    QRect br(body.right() + 4, r.top() + (r.height() - 14) / 2, 10, 14);
    if (!bolt.isNull()) {
        br = QRect(body.right() + 4, r.top() + (r.height() - bolt.height()) / 2, bolt.width(), bolt.height());
        p.drawImage(br, bolt);
    } else {
        QPolygonF z;
        z << QPointF(br.left() + 6, br.top()) << QPointF(br.left(), br.center().y() + 1)
          << QPointF(br.left() + 5, br.center().y() + 1) << QPointF(br.left() + 3, br.bottom())
          << QPointF(br.right(), br.center().y() - 1) << QPointF(br.left() + 5, br.center().y() - 1);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xF0, 0xC0, 0x30));
        p.drawPolygon(z);
    }
    // The text goes 6 px after the bolt when charging, or 6 px after the body otherwise.
    return br.right() + 6;
}

// Paints from a snapshot of the state taken under the lock. The flat fill colour is the control
// colour made lighter, and the percentage text turns the warning colour when the battery is drawn
// low.
void BatteryCtrl::Paint(QPainter& p, const QRect& r) {
    int level, phase;
    bool charging;
    BatteryImages images;
    ARGB color;
    {
        std::lock_guard lock(m_mutex);
        level = m_level;
        phase = m_phase;
        charging = m_charging;
        images = {m_bkImage, m_valueImage, m_chargeImage};
        color = m_color;
    }
    // While charging the bar fills up from the level again and again.
    int shown = charging ? level + (100 - level) * (phase % 25) / 24 : level;
    int textLeft = DrawBattery(p, r, shown, level, charging, images, FromArgb(color).lighter(220));
    p.setFont(MakeQFont());
    p.setPen(BatteryDrawnLow(level, charging) ? BatteryWarningColor() : FromArgb(GetTextColor()));
    p.drawText(QRect(textLeft, r.top(), r.right() - textLeft, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
               QString("%1%").arg(level));
}

// ----------------------------------------------------------------- sliders

void MSliderBase::SetStepCount(int steps) {
    {
        // At least one step is kept, so a fraction can always be computed. The progress is clamped
        // to 0..steps.
        std::lock_guard lock(m_mutex);
        m_steps = std::max(1, steps);
        m_progress = std::clamp(m_progress, 0, m_steps);
    }
    Changed();
}

int MSliderBase::GetStepCount() const {
    return Read(m_steps);
}

// Clamped to 0..steps. An unchanged position returns early without Changed().
void MSliderBase::SetProgress(int position) {
    {
        std::lock_guard lock(m_mutex);
        position = std::clamp(position, 0, m_steps);
        if (position == m_progress)
            return;
        m_progress = position;
    }
    Changed();
}

int MSliderBase::GetProgress() const {
    return Read(m_progress);
}

void MSliderBase::SetThumbImage(const std::string& image) {
    Assign(m_thumb, image);
}

// A 6 px high strip centred vertically, inset on both sides by a third of the height but at least
// 8 px. A 30 px high control gets a 10 px inset.
QRect MSliderBase::Track(const QRect& r) const {
    int pad = std::max(8, r.height() / 3);
    return QRect(r.left() + pad, r.top() + r.height() / 2 - 3, r.width() - 2 * pad, 6);
}

int MSliderBase::PositionAt(int x) const {
    if (!GetWidget())
        return GetProgress();
    QRect t = Track(GetWidget()->rect());
    int steps = GetStepCount();
    double f = std::clamp(double(x - t.left()) / std::max(1, t.width()), 0.0, 1.0);
    return int(f * steps + 0.5);
}

// Only a left press on an enabled slider starts a drag. The value jumps to the pressed point, and
// NOTIFY_CHANGING goes out only if that changed it.
void MSliderBase::MousePress(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !IsEnabled())
        return;
    m_dragging = true;
    int pos = PositionAt(int(e->position().x()));
    if (pos != GetProgress()) {
        SetProgress(pos);
        Notify(NOTIFY_CHANGING, WPARAM(pos));
    }
}

// Moves matter only during a drag, and each one notifies only when the step changes.
void MSliderBase::MouseMove(QMouseEvent* e) {
    if (!m_dragging)
        return;
    int pos = PositionAt(int(e->position().x()));
    if (pos != GetProgress()) {
        SetProgress(pos);
        Notify(NOTIFY_CHANGING, WPARAM(pos));
    }
}

// Always ends with NOTIFY_CLICK carrying the final value, even when the release did not move it.
void MSliderBase::MouseRelease(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !m_dragging)
        return;
    m_dragging = false;
    SetProgress(PositionAt(int(e->position().x())));
    Notify(NOTIFY_CLICK, WPARAM(GetProgress()));
}

void MSliderBase::Wheel(QWheelEvent* e) {
    // One notch is 120 units, and integer division drops partial deltas, so angleDelta 240 moves
    // two steps while 60 does nothing. SetProgress clamps the result, and NOTIFY_CLICK goes out
    // even when the value was already at an end.
    int steps = e->angleDelta().y() / 120;
    if (steps == 0 || !IsEnabled())
        return;
    SetProgress(GetProgress() + steps);
    // A wheel turn is a complete movement.
    Notify(NOTIFY_CLICK, WPARAM(GetProgress()));
}

// Draws the track, a fill from its left edge to the current fraction, and the thumb centred on
// that point. A disabled slider uses grey instead of the selection colour.
void MSliderBase::PaintSlider(QPainter& p, const QRect& r, const QRect& t) {
    int steps = GetStepCount(), pos = GetProgress();
    std::string thumb;
    {
        std::lock_guard lock(m_mutex);
        thumb = m_thumb;
    }
    double f = double(pos) / std::max(1, steps);
    DrawTrack(p, QRectF(t));
    QRectF fill(t.left(), t.top(), t.width() * f, t.height());
    bool enabled = IsEnabled();
    QColor acc = enabled ? SelectColor() : QColor(0x50, 0x55, 0x5E);
    if (fill.width() > 0) {
        p.setBrush(acc);
        p.drawRoundedRect(fill, t.height() / 2.0, t.height() / 2.0);
    }
    QPointF c(t.left() + t.width() * f, t.center().y() + 0.5);
    QImage img = ImageCache::Get(thumb);
    if (!img.isNull()) {
        p.drawImage(QPointF(c.x() - img.width() / 2.0, c.y() - img.height() / 2.0), img);
    } else {
        // The drawn thumb has a radius of at most 9 px and at least 1 px less than half the
        // control height.
        double rad = std::min(9.0, r.height() / 2.0 - 1);
        p.setPen(QPen(acc, 2));
        p.setBrush(QColor(0x15, 0x17, 0x1C));
        p.drawEllipse(c, rad, rad);
    }
}

void DPISlider::SetMode(int mode) {
    // Stores the mode without Changed(), so nothing repaints.
    std::lock_guard lock(m_mutex);
    m_mode = mode;
}

int DPISlider::GetMode() const {
    return Read(m_mode);
}

void DPISlider::SetDPIDesc(const std::string& minText, const std::string& maxText) {
    {
        std::lock_guard lock(m_mutex);
        m_minText = minText;
        m_maxText = maxText;
    }
    Changed();
}

std::pair<std::string, std::string> DPISlider::GetDPIDesc() const {
    std::lock_guard lock(m_mutex);
    return {m_minText, m_maxText};
}

// When a range text is set, the track lies between the two texts. Each text takes its width plus
// 12 px, the same box Paint draws it in, plus an 8 px gap. A text that is empty still leaves 20 px
// at its end.
QRect DPISlider::Track(const QRect& r) const {
    QRect t = MSliderBase::Track(r);
    auto [lo, hi] = GetDPIDesc();
    if (lo.empty() && hi.empty())
        return t;
    // The range texts sit at both ends; the track fills the middle, for the
    // drawing and for the pointer alike.
    QFontMetrics fm(MakeQFont());
    t.setLeft(r.left() + fm.horizontalAdvance(QString::fromUtf8(lo.c_str())) + 12 + 8);
    t.setRight(r.right() - fm.horizontalAdvance(QString::fromUtf8(hi.c_str())) - 12 - 8);
    return t;
}

void DPISlider::Paint(QPainter& p, const QRect& r) {
    QRect t = Track(r);
    // Ticks below the track from its first position to its last (the
    // theme's bar image holds ticks over only the middle of its width):
    // twenty steps, every fifth taller.
    p.save();
    // 21 marks at i = 0..20. Those at 0, 5, 10, 15 and 20 are 8 px long and brighter; the rest are
    // 4 px. save/restore keeps the tick pen away from the later drawing.
    constexpr int kTickSteps = 20;
    for (int i = 0; i <= kTickSteps; ++i) {
        const double x = t.left() + t.width() * double(i) / kTickSteps;
        const bool major = i % 5 == 0;
        p.setPen(QPen(QColor(0x8A, 0x92, 0x9E, major ? 200 : 120), 1));
        p.drawLine(QPointF(x, t.bottom() + 8), QPointF(x, t.bottom() + (major ? 16 : 12)));
    }
    p.restore();
    auto [lo, hi] = GetDPIDesc();
    QFont font = MakeQFont();
    QFontMetrics fm(font);
    int lw = fm.horizontalAdvance(QString::fromUtf8(lo.c_str())) + 12;
    int hw = fm.horizontalAdvance(QString::fromUtf8(hi.c_str())) + 12;
    // Each text is centred in a box of its width plus 12 px at its end of the control, matching
    // the gaps Track leaves.
    if (!lo.empty() || !hi.empty()) {
        p.setFont(font);
        p.setPen(FromArgb(GetTextColor()));
        p.drawText(QRect(r.left(), r.top(), lw, r.height()), Qt::AlignCenter, QString::fromUtf8(lo.c_str()));
        p.drawText(QRect(r.right() - hw, r.top(), hw, r.height()), Qt::AlignCenter,
                   QString::fromUtf8(hi.c_str()));
    }
    PaintSlider(p, r, t);
}

void LightSlider::Paint(QPainter& p, const QRect& r) {
    // The skin is drawn whether or not it succeeds; the slider is then painted on the base track.
    DrawSkin(p, r, GetSkin(), 1, 0);
    PaintSlider(p, r, Track(r));
}

// ----------------------------------------------------------------- palette

namespace {

// Hue across, saturation falling towards the bottom, full value.
QColor PaletteColorAt(double fx, double fy) {
    // Hue is kept just below 1. Saturation is 1 at the top and 0 at the bottom, and value is
    // always full, so no dark colour can be picked.
    return QColor::fromHsvF(std::clamp(fx, 0.0, 0.9999), std::clamp(1.0 - fy, 0.0, 1.0), 1.0);
}

// Keeps red, green and blue only; alpha is dropped.
COLORREF ToColorRef(const QColor& c) {
    return RGB(c.red(), c.green(), c.blue());
}

} // namespace

void MPalette::SetColor(COLORREF color) {
    Assign(m_color, color);
}

COLORREF MPalette::GetColor() const {
    return Read(m_color);
}

// Converts the point to fractions of the widget's size and picks that colour. Points dragged
// outside the widget clamp to its edges. Example: width 200 and x = 50 give hue 0.25. The stored
// value, not `c`, is what is sent with `code`.
void MPalette::PickAt(QPoint pt, int code) {
    if (!GetWidget())
        return;
    QRect r = GetWidget()->rect();
    QColor c = PaletteColorAt(double(pt.x() - r.left()) / std::max(1, r.width()),
                              double(pt.y() - r.top()) / std::max(1, r.height()));
    SetColor(ToColorRef(c));
    Notify(code, WPARAM(GetColor()));
}

void MPalette::MousePress(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !IsEnabled())
        return;
    // Starts a drag and picks at once, so a single press already reports a colour as
    // NOTIFY_CHANGING.
    m_dragging = true;
    PickAt(e->position().toPoint(), NOTIFY_CHANGING);
}

void MPalette::MouseMove(QMouseEvent* e) {
    if (m_dragging)
        PickAt(e->position().toPoint(), NOTIFY_CHANGING);
}

void MPalette::MouseRelease(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !m_dragging)
        return;
    // Only the release after a drag sends NOTIFY_CLICK with the final colour.
    m_dragging = false;
    PickAt(e->position().toPoint(), NOTIFY_CLICK);
}

void MPalette::Paint(QPainter& p, const QRect& r) {
    // The field is rebuilt pixel by pixel on every paint, at the control's size but at least 1 x
    // 1.
    QImage field(std::max(1, r.width()), std::max(1, r.height()), QImage::Format_RGB32);
    for (int y = 0; y < field.height(); ++y)
        for (int x = 0; x < field.width(); ++x)
            field.setPixelColor(x, y, PaletteColorAt(double(x) / field.width(), double(y) / field.height()));
    p.drawImage(r.topLeft(), field);
    // Mark where the current colour lies in the field.
    QColor c = FromColorRef(GetColor());
    // Qt gives -1 as the hue of greys, so they are marked at the left edge. Value is ignored, so a
    // dark colour marks the same spot as its bright version.
    double h = std::max(0.0, double(c.hsvHueF()));
    double s = c.hsvSaturationF();
    QPointF m(r.left() + h * r.width(), r.top() + (1.0 - s) * r.height());
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(m, 5, 5);
    p.setPen(QPen(QColor(0x3A, 0x40, 0x4C), 1));
    p.drawRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace DUI
