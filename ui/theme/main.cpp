// korvanel-themegen: draws every image of the default theme into a folder.
//
//   korvanel-themegen <output folder>
//
// The images are committed under data/skins/default/; this program is how they
// were made and how they are remade when the look changes. Everything is drawn
// with QPainter from the table in imageTable(), so the look lives in one place. After
// writing, every file is read back and its size compared with the table; any
// missing or wrong file makes the program exit with status 1.
//
// State images lie side by side, left to right, each one state wide: 4 states
// are normal, hover, pressed, disabled; 8 states are those four unchecked and
// then checked. data/skins/default/README.md describes the convention for the
// code that slices them.

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Palette: one dark surface family, one accent.

namespace col {
// Opaque colours given as red, green and blue bytes. The surfaces step from sunken (0x12), through
// page (0x19) and group (0x1f), to raised (0x26) and raisedHover (0x2e).
const QColor page(0x19, 0x1c, 0x22);
const QColor group(0x1f, 0x22, 0x29);
const QColor sunken(0x12, 0x14, 0x19);
const QColor raised(0x26, 0x2a, 0x33);
const QColor raisedHover(0x2e, 0x33, 0x3d);
const QColor disabledFill(0x1b, 0x1d, 0x22);
const QColor border(0x2c, 0x31, 0x3a);
const QColor borderStrong(0x3e, 0x45, 0x51);
const QColor borderDisabled(0x26, 0x29, 0x30);
const QColor text(0xc8, 0xcc, 0xd4);
const QColor textBright(0xee, 0xf1, 0xf5);
const QColor textDim(0x8b, 0x93, 0x9f);
const QColor textDisabled(0x4b, 0x51, 0x5b);
const QColor accent(0x19, 0xd3, 0xff);
const QColor accentDeep(0x0a, 0x5f, 0x78);
const QColor accentMuted(0x2a, 0x55, 0x62);
const QColor danger(0xe0, 0x47, 0x4c);
const QColor record(0xff, 0x4d, 0x5e);

// Takes the colour by value, so the shared constant is never changed. alpha runs from 0, which is
// invisible, to 255, which is opaque.
QColor withAlpha(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}
} // namespace col

// The position of a state inside a strip. Eight-state strips use 4 to 7 for the checked versions,
// which callers reduce with state % 4.
enum State { Normal = 0, Hover = 1, Pressed = 2, Disabled = 3 };

// Colours of one state of a control face.
struct Look {
    // A border with alpha 0 means no outline at all, because roundPanel and iconButton switch to
    // Qt::NoPen for it.
    QColor fill;
    QColor border;
    QColor glyph;
};

// Framed push buttons, edits and combo boxes.
Look faceLook(int state) {
    // state % 4 gives the checked states 4 to 7 the same colours as states 0 to 3.
    switch (state % 4) {
    case Hover:
        return {col::raisedHover, col::withAlpha(col::accent, 140), col::textBright};
    case Pressed:
        return {col::accentDeep, col::accent, col::textBright};
    case Disabled:
        return {col::disabledFill, col::borderDisabled, col::textDisabled};
    default:
        return {col::raised, col::borderStrong, col::text};
    }
}

// Borderless icon buttons: the face appears only under the pointer.
Look iconLook(int state) {
    // The normal and disabled fills are transparent, so iconButton skips the face for them and
    // draws only the glyph.
    switch (state % 4) {
    case Hover:
        return {col::raisedHover, Qt::transparent, col::textBright};
    case Pressed:
        return {col::withAlpha(col::accentDeep, 200), Qt::transparent, col::accent};
    case Disabled:
        return {Qt::transparent, Qt::transparent, col::textDisabled};
    default:
        return {Qt::transparent, Qt::transparent, col::textDim};
    }
}

// ---------------------------------------------------------------------------
// Drawing helpers

QPen strokePen(const QColor& c, qreal width) {
    // Round caps and joins let a zero-length line, as drawn by drawPoint, come out as a round dot.
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A rounded rectangle whose 1-pixel border lands on whole pixels.
void roundPanel(QPainter& p, const QRectF& r, qreal radius, const QBrush& fill, const QColor& border,
                qreal borderWidth = 1.0) {
    // The pen straddles the path, so the rectangle is pulled in by half the pen width. With width
    // 1 on a 30-pixel button, the path runs at 0.5 and 29.5 and the stroke covers exactly pixels 0
    // and 29. With width 2, the inset is 1 and the stroke covers pixels 0 to 1.
    const qreal inset = borderWidth / 2.0;
    // A transparent border turns the pen off. The fill still uses the inset rectangle, so a
    // borderless panel stops half a pixel short of each edge.
    p.setPen(border.alpha() ? QPen(border, borderWidth) : Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r.adjusted(inset, inset, -inset, -inset), radius, radius);
}

QLinearGradient verticalGradient(const QRectF& r, const QColor& top, const QColor& bottom) {
    // The gradient runs down the left edge. A linear gradient does not vary across its axis, so
    // every column gets the same top-to-bottom blend.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

void polyline(QPainter& p, std::initializer_list<QPointF> points) {
    // drawPolyline wants a pointer and a count, so the points are copied into contiguous storage
    // first.
    std::vector<QPointF> v(points);
    p.drawPolyline(v.data(), static_cast<int>(v.size()));
}

// Chevron pointing in a direction (0 up, 1 right, 2 down, 3 left), centred on c.
void chevron(QPainter& p, QPointF c, qreal size, int direction) {
    // The arms span the full size across the direction of the point and half the size along it.
    // With size 9 and direction 2, the points are (-4.5, -2.25), (0, 2.25) and (4.5, -2.25) from
    // the centre.
    const qreal h = size / 2.0;
    const qreal q = size / 4.0;
    switch (direction) {
    case 0:
        polyline(p, {c + QPointF(-h, q), c + QPointF(0, -q), c + QPointF(h, q)});
        break;
    case 1:
        polyline(p, {c + QPointF(-q, -h), c + QPointF(q, 0), c + QPointF(-q, h)});
        break;
    case 2:
        polyline(p, {c + QPointF(-h, -q), c + QPointF(0, q), c + QPointF(h, -q)});
        break;
    default:
        polyline(p, {c + QPointF(q, -h), c + QPointF(-q, 0), c + QPointF(q, h)});
        break;
    }
}

QPainterPath gearPath(QPointF c, qreal outer, qreal inner, int teeth) {
    QPainterPath path;
    // Four points per tooth. With 8 teeth there are 32 points, 11.25 degrees apart.
    const int steps = teeth * 4;
    // The loop runs to steps inclusive, so the last point repeats the first point's angle and
    // radius, closing the outline on itself before closeSubpath.
    for (int i = 0; i <= steps; ++i) {
        // Each tooth: rise, top, fall, valley, with the top a little narrower.
        const qreal a = (i - 0.5) * 2.0 * M_PI / steps;
        // Points 1 and 2 of each group of four sit on the outer circle and points 0 and 3 on the
        // inner one. The steps between the circles form the tooth flanks.
        const qreal r = (i % 4 == 1 || i % 4 == 2) ? outer : inner;
        const QPointF pt(c.x() + r * qCos(a), c.y() + r * qSin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

// A small icon button: optional face (circle or rounded square) and a glyph
// drawn with the state's pen.
enum class Face { None, Circle, Square };

// Draws with the state's look: first the face, if there is one and it has any visible fill or
// border, then the glyph with the look's glyph colour and no brush. Glyph functions receive r
// unchanged, which starts at (0, 0) for each state, so several glyphs use fixed coordinates sized
// for their image.
void iconButton(QPainter& p, const QRectF& r, int state, Face face, qreal glyphWidth,
                const std::function<void(QPainter&, const QRectF&)>& glyph,
                std::function<Look(int)> lookOf = iconLook) {
    const Look look = lookOf(state);
    if (face != Face::None && (look.fill.alpha() || look.border.alpha())) {
        p.setPen(look.border.alpha() ? QPen(look.border, 1.0) : Qt::NoPen);
        p.setBrush(look.fill);
        // Pulled in by half a pixel so the 1-pixel outline lands on whole pixels.
        const QRectF f = r.adjusted(0.5, 0.5, -0.5, -0.5);
        if (face == Face::Circle)
            p.drawEllipse(f);
        else
            p.drawRoundedRect(f, r.width() / 5.0, r.height() / 5.0);
    }
    p.setPen(strokePen(look.glyph, glyphWidth));
    p.setBrush(Qt::NoBrush);
    glyph(p, r);
}

// Icon buttons that sit on a group background keep a visible outline.
Look outlinedIconLook(int state) {
    // The normal state gets a semi-transparent raised fill, a border and normal text colour, where
    // iconLook had none of these. The other states keep iconLook's fill and glyph but gain a
    // border, so a disabled button shows an outline only.
    Look look = iconLook(state);
    if (state % 4 == Normal)
        look = {col::withAlpha(col::raised, 160), col::border, col::text};
    if (state % 4 == Disabled)
        look.border = col::borderDisabled;
    if (state % 4 == Hover)
        look.border = col::withAlpha(col::accent, 120);
    if (state % 4 == Pressed)
        look.border = col::accent;
    return look;
}

// ---------------------------------------------------------------------------
// The product mark and wordmark, drawn as strokes so they look the same on
// every machine, whatever fonts are installed.

// Letters on a unit box 0.75 wide and 1 high, chamfered corners.
const std::vector<std::vector<QPointF>>& letter(char ch) {
    // Each inner vector is one polyline stroke in unit coordinates, which wordmark scales by the
    // letter height. The chamfered letters cut their corners with short diagonals instead of arcs.
    static const std::vector<std::vector<QPointF>> k{
        {{0, 0}, {0, 1}}, {{0.72, 0}, {0.05, 0.56}}, {{0.3, 0.4}, {0.72, 1}}};
    static const std::vector<std::vector<QPointF>> o{
        {{0.2, 0}, {0.55, 0}, {0.75, 0.2}, {0.75, 0.8}, {0.55, 1}, {0.2, 1}, {0, 0.8}, {0, 0.2}, {0.2, 0}}};
    static const std::vector<std::vector<QPointF>> r{
        {{0, 1}, {0, 0}, {0.55, 0}, {0.72, 0.17}, {0.72, 0.38}, {0.55, 0.55}, {0, 0.55}},
        {{0.36, 0.55}, {0.72, 1}}};
    static const std::vector<std::vector<QPointF>> v{{{0, 0}, {0.375, 1}, {0.75, 0}}};
    static const std::vector<std::vector<QPointF>> a{{{0, 1}, {0.375, 0}, {0.75, 1}},
                                                     {{0.16, 0.64}, {0.59, 0.64}}};
    static const std::vector<std::vector<QPointF>> n{{{0, 1}, {0, 0}, {0.75, 1}, {0.75, 0}}};
    static const std::vector<std::vector<QPointF>> e{{{0.7, 0}, {0, 0}, {0, 1}, {0.7, 1}},
                                                     {{0, 0.5}, {0.56, 0.5}}};
    static const std::vector<std::vector<QPointF>> l{{{0, 0}, {0, 1}, {0.66, 1}}};
    switch (ch) {
    case 'K':
        return k;
    case 'O':
        return o;
    case 'R':
        return r;
    case 'V':
        return v;
    case 'A':
        return a;
    case 'N':
        return n;
    case 'E':
        return e;
    // Any character not listed falls back to the last letter's strokes.
    default:
        return l;
    }
}

// The pen is 0.15 of the height wide and each letter advances by 0.75 of the height plus the gap.
// With height 16 and gap 6.5, the pen is 2.4, the advance is 18.5 and the eight letters from x 50
// end near 191.5.
void wordmark(QPainter& p, QPointF origin, qreal height, qreal gap, const QColor& c) {
    p.setPen(QPen(c, height * 0.15, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    qreal x = origin.x();
    // Iterating a std::string visits only its eight characters, never the terminating null.
    for (char ch : std::string("KORVANEL")) {
        for (const auto& stroke : letter(ch)) {
            std::vector<QPointF> pts;
            for (const QPointF& u : stroke)
                pts.emplace_back(x + u.x() * height, origin.y() + u.y() * height);
            p.drawPolyline(pts.data(), static_cast<int>(pts.size()));
        }
        x += 0.75 * height + gap;
    }
}

// The mark: a hexagon outline holding a forward-leaning chevron, in the
// accent. With a tile, it sits on a dark rounded square (the application icon).
void mark(QPainter& p, const QRectF& r, bool tile) {
    // Everything scales with the shorter side s and is centred on r, so a non-square r still gets
    // a square mark.
    const qreal s = qMin(r.width(), r.height());
    const QPointF c = r.center();
    if (tile) {
        // The tile is a square of side s with corners of 0.22 s. Its border is at least 1 pixel
        // and grows as s/48, so the 256-pixel icon gets about 5.3 pixels and the 16-pixel icon
        // gets 1.
        roundPanel(p, QRectF(c.x() - s / 2, c.y() - s / 2, s, s), s * 0.22,
                   verticalGradient(r, QColor(0x22, 0x26, 0x2e), QColor(0x12, 0x14, 0x19)),
                   col::withAlpha(col::accent, 90), qMax(1.0, s / 48.0));
    }
    // The hexagon shrinks inside a tile to leave the tile's margin. For a 256-pixel tile the
    // radius is 92.16, and without a tile it would be 117.76.
    const qreal rad = s * (tile ? 0.36 : 0.46);
    QPolygonF hex;
    for (int i = 0; i < 6; ++i) {
        // Vertices start at 30 degrees and step by 60. With y pointing down, this puts vertices at
        // the top and bottom and flat sides left and right.
        const qreal a = M_PI / 6.0 + i * M_PI / 3.0;
        hex << QPointF(c.x() + rad * qCos(a), c.y() + rad * qSin(a));
    }
    // The pen widths are floored at 1.2 so the outline and strokes stay visible in the 16-pixel
    // icon, where 0.07 s would be only 1.12.
    p.setPen(QPen(col::accent, qMax(1.2, s * 0.07), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(col::withAlpha(col::accent, 28));
    p.drawPolygon(hex);
    // A "K" reduced to a stem and a chevron.
    const qreal u = rad * 0.46;
    p.setPen(QPen(col::textBright, qMax(1.2, s * 0.085), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawLine(QPointF(c.x() - u * 0.75, c.y() - u), QPointF(c.x() - u * 0.75, c.y() + u));
    p.setPen(QPen(col::accent, qMax(1.2, s * 0.085), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    polyline(p, {QPointF(c.x() + u * 0.7, c.y() - u), QPointF(c.x() - u * 0.2, c.y()),
                 QPointF(c.x() + u * 0.7, c.y() + u)});
}

// ---------------------------------------------------------------------------
// Backgrounds

void mainBackground(QPainter& p, const QRectF& r, int) {
    p.fillRect(r, verticalGradient(r, col::page, QColor(0x11, 0x13, 0x17)));
    // A faint accent glow behind where the model picture stands.
    QRadialGradient glow(QPointF(r.width() * 0.74, r.height() * 0.36), r.height() * 0.55);
    glow.setColorAt(0, col::withAlpha(col::accent, 16));
    glow.setColorAt(1, col::withAlpha(col::accent, 0));
    // The glow fades from alpha 16 to 0, so it only lifts the gradient beneath it.
    p.fillRect(r, glow);
}

void captionStrip(QPainter& p, const QRectF& r, int) {
    roundPanel(p, r, 6, verticalGradient(r, QColor(0x21, 0x25, 0x2c), QColor(0x1a, 0x1d, 0x23)), col::border);
    p.setPen(QPen(col::withAlpha(col::accent, 70), 1));
    p.drawLine(QPointF(8, r.bottom() - 1.5), QPointF(r.right() - 8, r.bottom() - 1.5));
}

void pageBackground(QPainter& p, const QRectF& r, int) {
    roundPanel(p, r, 10, col::page, col::border);
}

void groupBackground(QPainter& p, const QRectF& r, int) {
    roundPanel(p, r, 8, verticalGradient(r, QColor(0x21, 0x24, 0x2b), col::group), col::border);
}

void sunkenBackground(QPainter& p, const QRectF& r, int) {
    roundPanel(p, r, 6, col::sunken, QColor(0x29, 0x2d, 0x35));
}

void noticeBackground(QPainter& p, const QRectF& r, int) {
    roundPanel(p, r, 10, verticalGradient(r, QColor(0x1f, 0x23, 0x2a), QColor(0x19, 0x1c, 0x22)),
               col::withAlpha(col::accent, 110));
}

void statePill(QPainter& p, const QRectF& r, int) {
    roundPanel(p, r, 7, QColor(0x1e, 0x22, 0x29), col::border);
}

void tabStrip(QPainter& p, const QRectF& r, int) {
    p.fillRect(r, QColor(0x17, 0x19, 0x1e));
    p.setPen(QPen(col::border, 1));
    // For the 200-pixel strip the line lies at x 199.5, so the 1-pixel pen fills exactly the last
    // column.
    p.drawLine(QPointF(r.right() - 0.5, 0), QPointF(r.right() - 0.5, r.bottom()));
}

// The tab strip paints the selected item itself; the item background only
// separates the items.
void tabItem(QPainter& p, const QRectF& r, int) {
    // White at alpha 10 is barely visible. The rest of the item stays transparent, so the strip
    // painted beneath shows through.
    p.setPen(QPen(QColor(255, 255, 255, 10), 1));
    p.drawLine(QPointF(16, r.bottom() - 0.5), QPointF(r.right() - 16, r.bottom() - 0.5));
}

void eventCaption(QPainter& p, const QRectF& r, int) {
    roundPanel(p, r, 5, QColor(0x23, 0x27, 0x2f), col::border);
    p.setPen(QPen(col::withAlpha(col::accent, 90), 1));
    p.drawLine(QPointF(5, r.bottom() - 1.5), QPointF(r.right() - 5, r.bottom() - 1.5));
}

void keyBackdrop(QPainter& p, const QRectF& r, int) {
    QRadialGradient g(r.center(), r.width() * 0.5);
    g.setColorAt(0, QColor(0x1f, 0x24, 0x2c));
    g.setColorAt(1, QColor(0x15, 0x17, 0x1c));
    roundPanel(p, r, 10, g, col::border);
    // A sparse dot grid gives the markers something to stand on.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 14));
    // Dots every 20 pixels, stopping 10 pixels short of the far edges. The 500 x 280 backdrop gets
    // 24 columns (x 20 to 480) and 13 rows (y 20 to 260).
    for (int y = 20; y < r.height() - 10; y += 20)
        for (int x = 20; x < r.width() - 10; x += 20)
            p.drawEllipse(QPointF(x, y), 0.9, 0.9);
}

// Shared by two table entries of different sizes, so everything is placed from r's width.
void dialogBackground(QPainter& p, const QRectF& r, int) {
    roundPanel(p, r, 12, verticalGradient(r, QColor(0x1f, 0x22, 0x29), QColor(0x16, 0x18, 0x1d)),
               QColor(0x33, 0x39, 0x44));
    p.setPen(QPen(col::accent, 2, Qt::SolidLine, Qt::RoundCap));
    // A 2-pixel accent line along the top, 24 pixels in from each end. At y 1.5 it covers pixels
    // 0.5 to 2.5, just inside the rounded border.
    p.drawLine(QPointF(24, 1.5), QPointF(r.width() - 24, 1.5));
}

// Ignores its rectangle and draws at fixed positions for the 260 x 40 image. The 16-pixel letters
// span y 12 to 28, centred on the image's middle line of 20, like the 36-pixel mark at (2, 2).
void logo(QPainter& p, const QRectF&, int) {
    mark(p, QRectF(2, 2, 36, 36), false);
    wordmark(p, QPointF(50, 12), 16, 6.5, col::textBright);
}

// States are compared directly, because this image has exactly four.
void deviceCard(QPainter& p, const QRectF& r, int state) {
    QColor top(0x21, 0x25, 0x2c), bottom(0x19, 0x1c, 0x21), border = col::border;
    qreal bw = 1;
    if (state == Hover)
        border = col::withAlpha(col::accent, 130);
    if (state == Pressed) {
        border = col::accent;
        // The wider pen also gets a 1-pixel inset from roundPanel, so it stays inside the card.
        bw = 2;
        top = QColor(0x1d, 0x2e, 0x36);
    }
    if (state == Disabled) {
        top = bottom = QColor(0x17, 0x19, 0x1d);
        border = col::borderDisabled;
    }
    roundPanel(p, r, 14, verticalGradient(r, top, bottom), border, bw);
}

void deviceMode(QPainter& p, const QRectF&, int state) {
    p.setPen(strokePen(col::accent, 1.8));
    p.setBrush(Qt::NoBrush);
    // State 0 draws the plug and every other state draws the waves. The table gives this image two
    // states.
    if (state == 0) {
        // A plug on a cable.
        p.drawRoundedRect(QRectF(7, 4, 10, 9), 2, 2);
        p.drawLine(QPointF(10, 1.5), QPointF(10, 4));
        p.drawLine(QPointF(14, 1.5), QPointF(14, 4));
        QPainterPath cable;
        cable.moveTo(12, 13);
        cable.cubicTo(12, 19, 6, 17, 6, 22.5);
        p.drawPath(cable);
    } else {
        // A receiver's radio waves.
        p.setBrush(col::accent);
        p.drawEllipse(QPointF(12, 17), 2, 2);
        p.setBrush(Qt::NoBrush);
        for (int i = 1; i <= 2; ++i) {
            const qreal rad = 4.0 * i + 1.0;
            // Qt arc angles are in sixteenths of a degree, counted anticlockwise from three
            // o'clock. So 45*16 to 135*16 is the upper quarter of each ring, of radius 5 and 9
            // around (12, 17).
            p.drawArc(QRectF(12 - rad, 17 - rad, 2 * rad, 2 * rad), 45 * 16, 90 * 16);
        }
    }
}

// ---------------------------------------------------------------------------
// Control faces

void pushButton(QPainter& p, const QRectF& r, int state) {
    const Look look = faceLook(state);
    // The pressed fill is the deep accent, so it is lightened more (125 percent) than the others
    // (112 percent) to keep the top of its gradient visible.
    const QColor lighter = state == Pressed ? look.fill.lighter(125) : look.fill.lighter(112);
    roundPanel(p, r, 6, verticalGradient(r, lighter, look.fill), look.border);
}

void editFace(QPainter& p, const QRectF& r, int state) {
    QColor border = QColor(0x33, 0x39, 0x44);
    QColor fill = col::sunken;
    if (state == Hover)
        border = col::withAlpha(col::accent, 150);
    if (state == Pressed)
        border = col::accent;
    if (state == Disabled) {
        border = col::borderDisabled;
        fill = QColor(0x17, 0x19, 0x1e);
    }
    roundPanel(p, r, 5, fill, border);
}

void comboFace(QPainter& p, const QRectF& r, int state) {
    // The edit face comes first, then the divider and arrow over its right end.
    editFace(p, r, state);
    const Look look = faceLook(state);
    p.setPen(QPen(state == Disabled ? col::borderDisabled : col::border, 1));
    // For the 140-pixel combo box, the divider lies at x 112.5. The half pixel keeps the 1-pixel
    // line sharp.
    p.drawLine(QPointF(r.right() - 27.5, 6), QPointF(r.right() - 27.5, r.bottom() - 6));
    p.setPen(strokePen(state == Pressed ? col::accent : look.glyph, 1.8));
    // The chevron is centred 14 pixels from the right edge. It points up and turns accent while
    // pressed, and points down in every other state.
    chevron(p, QPointF(r.right() - 14, r.center().y()), 9, state == Pressed ? 0 : 2);
}

void listRow(QPainter& p, const QRectF& r, int state) {
    // Hover gets only a faint white fill, because a transparent border turns the pen off in
    // roundPanel.
    if (state == Hover)
        roundPanel(p, r.adjusted(1, 1, -1, -1), 4, QColor(255, 255, 255, 12), Qt::transparent);
    if (state == Pressed) {
        roundPanel(p, r.adjusted(1, 1, -1, -1), 4, col::withAlpha(col::accent, 40),
                   col::withAlpha(col::accent, 90));
        // A 3-pixel accent bar at the left edge, 7 pixels short of the top and bottom. For a
        // 32-pixel row it runs from y 7 to 25.
        p.fillRect(QRectF(1, 7, 3, r.height() - 14), col::accent);
    }
    // Resting rows draw only a separator line along the bottom, so a stack of rows reads as a
    // list.
    if (state == Normal || state == Disabled) {
        p.setPen(QPen(QColor(0x23, 0x27, 0x2f), 1));
        p.drawLine(QPointF(6, r.bottom() - 0.5), QPointF(r.right() - 6, r.bottom() - 0.5));
    }
}

void boxMark(QPainter& p, const QRectF& r, int state, bool round) {
    // The second half of an eight-state strip is the checked set. For example, state 6 is checked
    // and pressed: the border turns accent, and the fill then becomes accent as well, since 6 % 4
    // is neither Hover nor Disabled.
    const bool checked = state >= 4;
    const int s = state % 4;
    QColor fill = col::sunken, border = QColor(0x4a, 0x52, 0x5f), mark = QColor(0x0d, 0x10, 0x14);
    if (s == Hover)
        border = col::withAlpha(col::accent, 170);
    if (s == Pressed) {
        border = col::accent;
        fill = QColor(0x0c, 0x2a, 0x33);
    }
    if (s == Disabled) {
        fill = QColor(0x17, 0x19, 0x1e);
        border = col::borderDisabled;
    }
    // A checked square box fills with the accent and draws its tick in a dark colour. When
    // disabled, it fills with a muted accent and uses a grey tick.
    if (checked && !round) {
        fill = s == Disabled ? col::accentMuted : (s == Hover ? col::accent.lighter(115) : col::accent);
        border = fill;
        if (s == Disabled)
            mark = QColor(0x8b, 0x93, 0x9f);
    }
    // A checked radio keeps its fill and shows its check as an accent ring plus a dot. When
    // disabled, the ring stays the disabled border and the dot is muted.
    if (checked && round && s != Disabled)
        border = col::accent;
    const QRectF box = r.adjusted(1, 1, -1, -1);
    if (round) {
        p.setPen(QPen(border, 1.4));
        p.setBrush(fill);
        // The ring is pulled in another 0.7 pixels, half of its 1.4-pixel pen, so it stays inside
        // the 18-pixel cell.
        p.drawEllipse(box.adjusted(0.7, 0.7, -0.7, -0.7));
        if (checked) {
            p.setPen(Qt::NoPen);
            p.setBrush(s == Disabled ? col::accentMuted : col::accent);
            p.drawEllipse(box.center(), 3.8, 3.8);
        }
        return;
    }
    roundPanel(p, box, 3.5, fill, border, 1.4);
    if (checked) {
        p.setPen(strokePen(mark, 2.2));
        // The tick's points are fixed for the 18-pixel cell.
        polyline(p, {QPointF(4.8, 9.2), QPointF(7.6, 12.0), QPointF(13.2, 6.0)});
    }
}

void checkBox(QPainter& p, const QRectF& r, int state) {
    boxMark(p, r, state, false);
}

void radioBox(QPainter& p, const QRectF& r, int state) {
    boxMark(p, r, state, true);
}

// Lies behind the DPI slider, which paints its own track, fill and thumb: a
// ruler of fine ticks along the bottom edge, clear of the range texts at both ends.
void dpiRuler(QPainter& p, const QRectF& r, int) {
    const int ticks = 20;
    for (int i = 0; i <= ticks; ++i) {
        // Twenty-one ticks run from 15 percent to 85 percent of the width, leaving both ends
        // clear. For 400 pixels they lie at x 60, 74, ..., 340, plus 0.5 to keep each line sharp.
        const qreal x = qRound(r.width() * (0.15 + 0.7 * i / ticks)) + 0.5;
        // Every fifth tick, at i 0, 5, 10, 15 and 20, is 9 pixels tall and brighter. The others
        // are 5 pixels.
        const bool major = i % 5 == 0;
        p.setPen(QPen(QColor(255, 255, 255, major ? 50 : 22), 1));
        p.drawLine(QPointF(x, r.bottom() - (major ? 9 : 5)), QPointF(x, r.bottom() - 2));
    }
}

// The lighting sliders draw this thumb at its own size over their track.
void sliderThumb(QPainter& p, const QRectF& r, int) {
    p.setPen(QPen(col::accent, 2.5));
    p.setBrush(col::textBright);
    // A radius of 6.5 plus half of the 2.5-pixel pen reaches 7.75 from the centre, which stays
    // inside the 18-pixel image.
    p.drawEllipse(r.center(), 6.5, 6.5);
}

// ---------------------------------------------------------------------------
// Glyphs of icon buttons

void closeGlyph(QPainter& p, const QRectF& r) {
    // The arms reach 0.17 of the width from the centre: 5.1 pixels on a 30-pixel button and 3.4 on
    // a 20-pixel one.
    const qreal d = r.width() * 0.17;
    const QPointF c = r.center();
    p.drawLine(c + QPointF(-d, -d), c + QPointF(d, d));
    p.drawLine(c + QPointF(-d, d), c + QPointF(d, -d));
}

void sysClose(QPainter& p, const QRectF& r, int state) {
    // The close button alone turns red under the pointer, as a warning.
    iconButton(p, r, state, Face::Square, 1.6, closeGlyph, [](int s) {
        Look look = iconLook(s);
        if (s == Hover)
            look = {col::danger, Qt::transparent, Qt::white};
        if (s == Pressed)
            look = {col::danger.darker(130), Qt::transparent, Qt::white};
        return look;
    });
}

void sysMin(QPainter& p, const QRectF& r, int state) {
    iconButton(p, r, state, Face::Square, 1.6, [](QPainter& q, const QRectF& b) {
        // The line's ends are fixed for the 30-pixel button. Only its height follows the centre of
        // b.
        q.drawLine(QPointF(10, b.center().y() + 0.5), QPointF(20, b.center().y() + 0.5));
    });
}

void sysMaximize(QPainter& p, const QRectF& r, int state) {
    iconButton(p, r, state, Face::Square, 1.5,
               [](QPainter& q, const QRectF&) { q.drawRoundedRect(QRectF(10, 10, 10, 10), 1.5, 1.5); });
}

void sysRestore(QPainter& p, const QRectF& r, int state) {
    iconButton(p, r, state, Face::Square, 1.5, [](QPainter& q, const QRectF&) {
        q.drawRoundedRect(QRectF(9, 12, 9, 9), 1.5, 1.5);
        polyline(q, {QPointF(12, 12), QPointF(12, 9), QPointF(21, 9), QPointF(21, 18), QPointF(18, 18)});
    });
}

void sysSetting(QPainter& p, const QRectF& r, int state) {
    iconButton(p, r, state, Face::Square, 1.5, [](QPainter& q, const QRectF& b) {
        // Eight teeth between radii 6 and 8, around a hub ring of radius 2.6.
        q.drawPath(gearPath(b.center(), 8.0, 6.0, 8));
        q.drawEllipse(b.center(), 2.6, 2.6);
    });
}

void pagePrev(QPainter& p, const QRectF& r, int state) {
    iconButton(
        p, r, state, Face::Circle, 2.2,
        [](QPainter& q, const QRectF& b) { chevron(q, b.center() - QPointF(1.5, 0), 14, 3); },
        outlinedIconLook);
}

void pageNext(QPainter& p, const QRectF& r, int state) {
    iconButton(
        p, r, state, Face::Circle, 2.2,
        [](QPainter& q, const QRectF& b) { chevron(q, b.center() + QPointF(1.5, 0), 14, 1); },
        outlinedIconLook);
}

void returnButton(QPainter& p, const QRectF& r, int state) {
    iconButton(
        p, r, state, Face::Circle, 2.0,
        [](QPainter& q, const QRectF& b) {
            const QPointF c = b.center();
            q.drawLine(c + QPointF(-7, 0), c + QPointF(7, 0));
            polyline(q, {c + QPointF(-1.5, -5.5), c + QPointF(-7, 0), c + QPointF(-1.5, 5.5)});
        },
        outlinedIconLook);
}

void panelClose(QPainter& p, const QRectF& r, int state) {
    iconButton(p, r, state, Face::Circle, 1.6, closeGlyph);
}

void resetButton(QPainter& p, const QRectF& r, int state) {
    iconButton(p, r, state, Face::Circle, 1.6, [](QPainter& q, const QRectF& b) {
        const QPointF c = b.center();
        // The arc starts at 100 degrees and turns 290, ending at 30. This leaves a gap at the
        // upper right, and the head below sits at the 100-degree end, near (-1, -5.4) from the
        // centre.
        q.drawArc(QRectF(c.x() - 5.5, c.y() - 5.5, 11, 11), 100 * 16, 290 * 16);
        // Arrow head at the open end of the arc, pointing along it.
        polyline(q, {c + QPointF(-3.5, -7.5), c + QPointF(-0.5, -5.5), c + QPointF(-3.2, -3.0)});
    });
}

// A question mark built from an arc and a stem.
void helpButton(QPainter& p, const QRectF& r, int state) {
    iconButton(
        p, r, state, Face::Circle, 1.6,
        [](QPainter& q, const QRectF& b) {
            const QPointF c = b.center();
            QPainterPath path;
            path.moveTo(c + QPointF(-2.8, -2.2));
            path.cubicTo(c + QPointF(-2.8, -6.2), c + QPointF(3.2, -6.2), c + QPointF(3.0, -2.6));
            path.cubicTo(c + QPointF(2.9, -0.6), c + QPointF(0, 0), c + QPointF(0, 2.0));
            q.drawPath(path);
            // With the round-cap pen, the single point becomes the dot under the hook.
            q.drawPoint(c + QPointF(0, 5.0));
        },
        outlinedIconLook);
}

// The image has one state, so the state argument is ignored and the normal look is always used.
void moreButton(QPainter& p, const QRectF& r, int) {
    iconButton(
        p, r, Normal, Face::Circle, 2.4,
        [](QPainter& q, const QRectF& b) {
            for (int i = -1; i <= 1; ++i)
                q.drawPoint(b.center() + QPointF(4.5 * i, 0));
        },
        outlinedIconLook);
}

void itemUp(QPainter& p, const QRectF& r, int state) {
    iconButton(
        p, r, state, Face::Square, 2.0, [](QPainter& q, const QRectF& b) { chevron(q, b.center(), 11, 0); },
        outlinedIconLook);
}

void itemDown(QPainter& p, const QRectF& r, int state) {
    iconButton(
        p, r, state, Face::Square, 2.0, [](QPainter& q, const QRectF& b) { chevron(q, b.center(), 11, 2); },
        outlinedIconLook);
}

// ---------------------------------------------------------------------------
// Icons (one state, light grey line pictograms)

void lineIcon(QPainter& p, qreal width = 2.0) {
    // Sets the common pen and empty brush of the line icons. Icons that add an accent change the
    // pen after this call.
    p.setPen(strokePen(col::text, width));
    p.setBrush(Qt::NoBrush);
}

void tabHome(QPainter& p, const QRectF&, int) {
    lineIcon(p);
    polyline(p, {QPointF(4, 13.5), QPointF(14, 5), QPointF(24, 13.5)});
    polyline(p, {QPointF(7.5, 11.5), QPointF(7.5, 23), QPointF(20.5, 23), QPointF(20.5, 11.5)});
    // The door's sides stand on the house's base line at y 23.
    polyline(p, {QPointF(12, 23), QPointF(12, 17), QPointF(16, 17), QPointF(16, 23)});
}

void tabKey(QPainter& p, const QRectF&, int) {
    lineIcon(p);
    p.drawRoundedRect(QRectF(7.5, 3.5, 13, 21), 6.5, 6.5);
    p.drawLine(QPointF(14, 3.5), QPointF(14, 11));
    p.drawLine(QPointF(7.5, 11.5), QPointF(20.5, 11.5));
    // The accent pen changes only the short mark drawn after it. The outline above stays in the
    // text colour.
    p.setPen(strokePen(col::accent, 2.0));
    p.drawLine(QPointF(14, 6.5), QPointF(14, 8.5));
}

void tabDpi(QPainter& p, const QRectF&, int) {
    lineIcon(p);
    const QRectF dial(4, 6, 20, 20);
    // The dial opens at the bottom: the arc runs 240 degrees from -30 to 210.
    p.drawArc(dial, -30 * 16, 240 * 16);
    p.setPen(strokePen(col::accent, 2.0));
    p.drawLine(dial.center(), dial.center() + QPointF(5.5, -5.5));
    p.setPen(Qt::NoPen);
    p.setBrush(col::text);
    p.drawEllipse(dial.center(), 2.0, 2.0);
}

void tabMacro(QPainter& p, const QRectF&, int) {
    lineIcon(p);
    p.drawLine(QPointF(4, 8), QPointF(15, 8));
    p.drawLine(QPointF(4, 14), QPointF(12, 14));
    p.drawLine(QPointF(4, 20), QPointF(15, 20));
    p.setPen(strokePen(col::accent, 2.0));
    QPolygonF play;
    play << QPointF(17.5, 9) << QPointF(24.5, 14) << QPointF(17.5, 19);
    p.drawPolygon(play);
}

void tabLight(QPainter& p, const QRectF&, int) {
    lineIcon(p);
    const QPointF c(14, 14);
    p.drawEllipse(c, 4.5, 4.5);
    for (int i = 0; i < 8; ++i) {
        const qreal a = i * M_PI / 4.0;
        const QPointF dir(qCos(a), qSin(a));
        p.drawLine(c + dir * 8.0, c + dir * 11.0);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(col::accent);
    p.drawEllipse(c, 2.0, 2.0);
}

void tabSet(QPainter& p, const QRectF&, int) {
    lineIcon(p);
    // knobs[i] is the x of the knob on slider line i. The lines lie at y 7.5, 14 and 20.5.
    const qreal knobs[] = {17, 9, 14};
    for (int i = 0; i < 3; ++i) {
        const qreal y = 7.5 + i * 6.5;
        p.drawLine(QPointF(4, y), QPointF(24, y));
    }
    // The knob fill matches the tab strip's colour, so each knob hides the line under it and reads
    // as a ring. The outline still comes from lineIcon's pen.
    p.setBrush(QColor(0x17, 0x19, 0x1e));
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(knobs[i], 7.5 + i * 6.5), 2.6, 2.6);
}

void arrowUpIcon(QPainter& p, const QRectF& r, int) {
    lineIcon(p, 1.6);
    // A chevron 8 pixels wide, centred in the 12-pixel image.
    chevron(p, r.center(), 8, 0);
}

void listIcon(QPainter& p, const QRectF&, int) {
    lineIcon(p, 1.4);
    p.drawRoundedRect(QRectF(2.5, 3.5, 11, 9), 2, 2);
    p.setPen(strokePen(col::accent, 1.6));
    p.drawLine(QPointF(5.5, 8), QPointF(10.5, 8));
}

void recIcon(QPainter& p, const QRectF& r, int) {
    // A half-transparent ring around a solid dot.
    p.setPen(QPen(col::withAlpha(col::record, 120), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.center(), 6.8, 6.8);
    p.setPen(Qt::NoPen);
    p.setBrush(col::record);
    p.drawEllipse(r.center(), 4.3, 4.3);
}

void stopRecIcon(QPainter& p, const QRectF& r, int) {
    p.setPen(Qt::NoPen);
    p.setBrush(col::record);
    p.drawRoundedRect(QRectF(r.center().x() - 5, r.center().y() - 5, 10, 10), 2, 2);
}

// A pointer in front of a window frame: the system's own mouse settings.
void windowsIcon(QPainter& p, const QRectF&, int) {
    lineIcon(p, 1.6);
    p.drawRoundedRect(QRectF(2.5, 3.5, 17, 14), 2, 2);
    p.drawLine(QPointF(2.5, 7.5), QPointF(19.5, 7.5));
    QPolygonF pointer;
    pointer << QPointF(13, 10) << QPointF(13, 22) << QPointF(16, 19) << QPointF(18.3, 23.2)
            << QPointF(20.3, 22.2) << QPointF(18.1, 18.2) << QPointF(22, 17.8);
    // The pointer is outlined in the sunken colour, which separates it from the window lines it
    // overlaps.
    p.setPen(strokePen(col::sunken, 1.2));
    p.setBrush(col::accent);
    p.drawPolygon(pointer);
}

// The battery: an outline whose inside (x 3..28, y 3..15) the level strip
// fills, cropped to the level, and a bolt drawn beside it while charging.
void batteryOutline(QPainter& p, const QRectF&, int) {
    p.setPen(QPen(col::text, 1.5));
    p.setBrush(QColor(0x10, 0x12, 0x16));
    // With the 1.5-pixel pen, the outline covers x 0 to 31 and y 0 to 18. The inside, from 3 to 28
    // by 3 to 15, has the same size as the 25 x 12 level image.
    p.drawRoundedRect(QRectF(0.75, 0.75, 29.5, 16.5), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(col::text);
    // The terminal cap fills x 31 to 34, the last 3 pixels of the 34-pixel image.
    p.drawRoundedRect(QRectF(31, 5.5, 3, 7), 1.2, 1.2);
}

void batteryLevel(QPainter& p, const QRectF& r, int) {
    p.setPen(Qt::NoPen);
    // The gradient spans the whole 25 x 12 image, so a strip cut from it keeps the same shading at
    // any width.
    p.setBrush(verticalGradient(r, col::accent.lighter(115), col::accent.darker(115)));
    p.drawRoundedRect(r, 1.5, 1.5);
}

void batteryCharge(QPainter& p, const QRectF&, int) {
    QPolygonF bolt;
    // The bolt's points stay within x 1 to 9.2 and y 0.8 to 15.2, inside the 10 x 16 image.
    bolt << QPointF(6.6, 0.8) << QPointF(1.0, 9.0) << QPointF(4.8, 9.0) << QPointF(3.4, 15.2)
         << QPointF(9.2, 6.8) << QPointF(5.5, 6.8);
    p.setPen(Qt::NoPen);
    p.setBrush(col::accent);
    p.drawPolygon(bolt);
}

// ---------------------------------------------------------------------------
// Model pictures: stylised top views, 300 x 400, front at the top.

struct Shell {
    // All of a shell's geometry is in the coordinates of the 300 x 400 picture.
    QPainterPath body;
    // Two subpaths: the curve across the body and the line down its middle.
    QPainterPath split; // the line between the two main buttons and the palm
    QRectF wheel;
    QRectF dpiButton;
    std::vector<QRectF> sideButtons;
};

void softShadow(QPainter& p, const QPainterPath& body) {
    p.setBrush(Qt::NoBrush);
    // Eight strokes, 16 down to 2 pixels wide, each at alpha 14 and shifted 5 pixels down. Where
    // they overlap they add up, so the shadow darkens toward the outline: about 36 percent opacity
    // where all eight cover a pixel. The body, drawn afterwards, hides its inner half.
    for (int i = 8; i >= 1; --i) {
        p.setPen(QPen(QColor(0, 0, 0, 14), i * 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(body.translated(0, 5));
    }
}

void drawShell(QPainter& p, const Shell& s, const QColor& top, const QColor& bottom) {
    softShadow(p, s.body);
    const QRectF bounds = s.body.boundingRect();
    // The body gradient runs left to right, from top at the left edge to bottom at the right.
    QLinearGradient shade(bounds.topLeft(), bounds.topRight());
    shade.setColorAt(0, top);
    shade.setColorAt(1, bottom);
    p.setPen(QPen(QColor(0x46, 0x4d, 0x59), 1.6));
    p.setBrush(shade);
    p.drawPath(s.body);
    // Light falls from the upper left.
    QRadialGradient sheen(bounds.left() + bounds.width() * 0.35, bounds.top() + bounds.height() * 0.3,
                          bounds.width() * 0.7);
    sheen.setColorAt(0, QColor(255, 255, 255, 22));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sheen);
    p.drawPath(s.body);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x0b, 0x0c, 0x0f), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(s.split);
    p.setPen(QPen(QColor(255, 255, 255, 20), 1.0, Qt::SolidLine, Qt::RoundCap));
    // A faint light copy 1.6 pixels below the dark split line makes it read as a groove.
    p.drawPath(s.split.translated(0, 1.6));

    for (const QRectF& b : s.sideButtons) {
        p.setPen(QPen(QColor(0x0b, 0x0c, 0x0f), 1.4));
        p.setBrush(verticalGradient(b, QColor(0x3a, 0x40, 0x4b), QColor(0x25, 0x29, 0x31)));
        // A corner radius of half the width rounds each side button into a pill.
        p.drawRoundedRect(b, b.width() / 2, b.width() / 2);
    }

    // Scroll wheel: a dark slot with a ribbed rubber wheel.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x0b, 0x0c, 0x0f));
    // The slot is 3 pixels larger than the wheel on every side.
    p.drawRoundedRect(s.wheel.adjusted(-3, -3, 3, 3), 7, 7);
    p.setBrush(verticalGradient(s.wheel, QColor(0x4a, 0x50, 0x5b), QColor(0x2a, 0x2e, 0x36)));
    p.drawRoundedRect(s.wheel, 5, 5);
    p.setPen(QPen(QColor(0x18, 0x1a, 0x1f), 1.2));
    // Ribs every 5 pixels, from 5 below the wheel's top to 3 above its bottom.
    for (qreal y = s.wheel.top() + 5; y < s.wheel.bottom() - 3; y += 5)
        p.drawLine(QPointF(s.wheel.left() + 2, y), QPointF(s.wheel.right() - 2, y));

    p.setPen(QPen(QColor(0x0b, 0x0c, 0x0f), 1.4));
    p.setBrush(verticalGradient(s.dpiButton, QColor(0x3a, 0x40, 0x4b), QColor(0x25, 0x29, 0x31)));
    p.drawRoundedRect(s.dpiButton, 4, 4);
}

// A glowing line: a few wide faint strokes under a bright thin one.
void glowLine(QPainter& p, const QPainterPath& path, const QColor& c, qreal width) {
    p.setBrush(Qt::NoBrush);
    // Four halo strokes, 12 down to 3 pixels wider than the line, each at alpha 22, then the solid
    // line on top. With width 3, the strokes are 15, 12, 9, 6 and then 3 pixels wide.
    for (int i = 4; i >= 1; --i) {
        p.setPen(QPen(col::withAlpha(c, 22), width + i * 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
    }
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
}

QPainterPath buttonSplit(qreal left, qreal right, qreal y, qreal dip, qreal gapTop, qreal centre) {
    QPainterPath split;
    split.moveTo(left, y);
    // Both control points lie at y + dip, so the curve sinks to y + 0.75 * dip at its parameter
    // midpoint.
    split.cubicTo(left + (centre - left) * 0.5, y + dip, centre - (right - centre) * 0.5, y + dip, right, y);
    split.moveTo(centre, gapTop);
    // The centre line drops from gapTop to that same depth. For the K7 call (y 140, dip 22), it
    // runs from y 38 to 156.5.
    split.lineTo(centre, y + dip * 0.75);
    return split;
}

// A closed outline from a start point and cubic segments (c1x, c1y, c2x, c2y, x, y).
QPainterPath outline(QPointF start, std::initializer_list<std::array<qreal, 6>> cubics) {
    // Each array continues the path from wherever the previous segment ended. closeSubpath joins
    // the last point back to start.
    QPainterPath path(start);
    for (const auto& c : cubics)
        path.cubicTo(c[0], c[1], c[2], c[3], c[4], c[5]);
    path.closeSubpath();
    return path;
}

// K7 Wireless: right-handed, sculpted thumb side with two side buttons and a
// light strip around the rear.
void modelK7w(QPainter& p, const QRectF&, int) {
    Shell s;
    // The outline starts and ends at (150, 36), the front centre. It spans about x 40 to 253 and y
    // 34 to 390 of the 300 x 400 picture.
    s.body = outline(QPointF(150, 36), {{212, 34, 246, 70, 249, 140},
                                        {253, 220, 252, 300, 226, 346},
                                        {206, 380, 178, 390, 150, 390},
                                        {114, 390, 80, 378, 68, 342},
                                        {58, 302, 40, 262, 46, 210},
                                        {52, 168, 44, 120, 58, 80},
                                        {72, 48, 108, 37, 150, 36}});
    s.split = buttonSplit(54, 248, 140, 22, 38, 150);
    s.wheel = QRectF(141, 78, 18, 48);
    s.dpiButton = QRectF(143, 168, 14, 24);
    s.sideButtons = {QRectF(47, 156, 12, 40), QRectF(45, 204, 12, 42)};
    drawShell(p, s, QColor(0x2c, 0x31, 0x3a), QColor(0x18, 0x1b, 0x20));

    QPainterPath strip;
    strip.moveTo(80, 326);
    // The strip curves around the rear between (80, 326) and (226, 318), below the mark.
    strip.cubicTo(100, 370, 200, 372, 226, 318);
    glowLine(p, strip, col::accent, 3.0);
    // A 36-pixel mark centred on (150, 280), on the palm.
    mark(p, QRectF(132, 262, 36, 36), false);
}

// K5 Wireless: symmetric, side buttons on both sides, glowing mark on the palm.
void modelK5w(QPainter& p, const QRectF&, int) {
    Shell s;
    s.body = outline(QPointF(150, 38), {{206, 38, 240, 74, 243, 148},
                                        {246, 238, 242, 318, 216, 358},
                                        {196, 386, 172, 392, 150, 392},
                                        {128, 392, 104, 386, 84, 358},
                                        {58, 318, 54, 238, 57, 148},
                                        {60, 74, 94, 38, 150, 38}});
    s.split = buttonSplit(58, 242, 136, 20, 40, 150);
    s.wheel = QRectF(141, 74, 18, 46);
    s.dpiButton = QRectF(143, 163, 14, 22);
    // Two side buttons on each side, at the same heights on the left and right.
    s.sideButtons = {QRectF(51, 152, 11, 38), QRectF(51, 200, 11, 40), QRectF(238, 152, 11, 38),
                     QRectF(238, 200, 11, 40)};
    drawShell(p, s, QColor(0x2a, 0x2f, 0x38), QColor(0x1d, 0x20, 0x26));

    QPainterPath seam;
    seam.moveTo(96, 366);
    seam.cubicTo(120, 384, 180, 384, 204, 366);
    glowLine(p, seam, col::accent, 2.4);
    // The mark glows on this model.
    QRadialGradient halo(QPointF(150, 280), 40);
    halo.setColorAt(0, col::withAlpha(col::accent, 60));
    halo.setColorAt(1, col::withAlpha(col::accent, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(QPointF(150, 280), 40, 40);
    mark(p, QRectF(128, 258, 44, 44), false);
}

// K3 Cable: smaller and plain, with its cable leaving the front; no lighting.
void modelK3(QPainter& p, const QRectF&, int) {
    // The cable is drawn first, so the shell painted next covers its start at y 62, inside the
    // body that begins at y 58.
    QPainterPath cable;
    cable.moveTo(150, 62);
    cable.cubicTo(150, 30, 175, 26, 170, 0);
    p.setPen(QPen(QColor(0x0b, 0x0c, 0x0f), 7, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(cable);
    // A narrower, lighter stroke over the 7-pixel dark one leaves a dark edge on each side of the
    // cable.
    p.setPen(QPen(QColor(0x3a, 0x40, 0x4b), 4.5, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(cable);

    Shell s;
    s.body = outline(QPointF(150, 58), {{196, 58, 224, 88, 227, 150},
                                        {230, 230, 226, 300, 206, 340},
                                        {190, 368, 170, 372, 150, 372},
                                        {126, 372, 104, 366, 90, 340},
                                        {74, 306, 64, 260, 68, 214},
                                        {70, 170, 70, 110, 84, 90},
                                        {98, 68, 122, 58, 150, 58}});
    s.split = buttonSplit(72, 226, 150, 18, 60, 150);
    s.wheel = QRectF(142, 92, 16, 42);
    s.dpiButton = QRectF(144, 172, 12, 20);
    s.sideButtons = {QRectF(67, 166, 11, 36), QRectF(66, 210, 11, 38)};
    drawShell(p, s, QColor(0x33, 0x37, 0x3f), QColor(0x22, 0x25, 0x2b));

    // The mark is printed, not lit: grey on the shell.
    p.setPen(QPen(QColor(0x5a, 0x61, 0x6d), 2.2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    polyline(p, {QPointF(140, 268), QPointF(140, 292)});
    polyline(p, {QPointF(160, 268), QPointF(148, 280), QPointF(160, 292)});
}

// ---------------------------------------------------------------------------
// The table of images

using DrawFn = void (*)(QPainter&, const QRectF&, int);

// One row of the image table. The file holds states copies of one width x height image, side by
// side.
struct ImageSpec {
    const char* file; // relative to the theme folder, '/' separated
    int width;        // of one state
    int height;
    int states;
    DrawFn draw;
    // Opaque images are saved without an alpha channel.
    bool opaque = false;
};

// Built once on first use and shared by the writing loop and the final count. The order of the
// table is the order in which the files are written and reported. Each file's size after writing
// is checked against its entry.
const std::vector<ImageSpec>& imageTable() {
    static const std::vector<ImageSpec> table{
        {"main_bkg.png", 1300, 788, 1, mainBackground, true},
        {"img_area_caption.png", 1200, 46, 1, captionStrip},
        {"img_area_bkg.png", 1080, 658, 1, pageBackground},
        {"img_area_content.png", 520, 240, 1, groupBackground},
        {"img_area2.png", 400, 160, 1, sunkenBackground},
        {"img_area3.png", 500, 80, 1, noticeBackground},
        {"img_area.png", 100, 27, 1, statePill},
        {"img_tab_bkg.png", 200, 688, 1, tabStrip},
        {"img_tabitem_bkg.png", 190, 60, 1, tabItem},
        {"img_eventcaption.png", 600, 28, 1, eventCaption},
        {"img_key_bkg.png", 500, 280, 1, keyBackdrop},
        {"bk_prompt.png", 430, 230, 1, dialogBackground},
        {"img_upgrade_bkg.png", 391, 130, 1, dialogBackground},
        {"logo.png", 260, 40, 1, logo},
        {"area_device.png", 240, 280, 4, deviceCard},
        {"device_mode.png", 24, 24, 2, deviceMode},
        {"img_button.png", 120, 34, 4, pushButton},
        {"img_button2.png", 80, 30, 4, pushButton},
        {"img_edit.png", 100, 30, 4, editFace},
        {"img_combobox.png", 140, 30, 4, comboFace},
        {"img_list_bkg.png", 200, 32, 4, listRow},
        {"btn_checkbox.png", 18, 18, 8, checkBox},
        {"btn_radiobox.png", 18, 18, 8, radioBox},
        {"img_dpi_bar.png", 400, 40, 1, dpiRuler},
        {"img_slider_bar.png", 18, 18, 1, sliderThumb},
        {"sysbtn_close.png", 30, 30, 4, sysClose},
        {"sysbtn_min.png", 30, 30, 4, sysMin},
        {"sysbtn_maximize.png", 30, 30, 4, sysMaximize},
        {"sysbtn_restore.png", 30, 30, 4, sysRestore},
        {"sysbtn_setting.png", 30, 30, 4, sysSetting},
        {"img_btn_pre.png", 40, 40, 4, pagePrev},
        {"img_btn_next.png", 40, 40, 4, pageNext},
        {"img_return.png", 32, 32, 4, returnButton},
        {"btn_close.png", 20, 20, 4, panelClose},
        {"btn_reset.png", 20, 20, 4, resetButton},
        {"img_help.png", 20, 20, 4, helpButton},
        {"btn_more.png", 20, 20, 1, moreButton},
        {"img_recorditem_up.png", 24, 24, 4, itemUp},
        {"img_recorditem_down.png", 24, 24, 4, itemDown},
        {"icon/tab_home.png", 28, 28, 1, tabHome},
        {"icon/tab_key.png", 28, 28, 1, tabKey},
        {"icon/tab_dpi.png", 28, 28, 1, tabDpi},
        {"icon/tab_macro.png", 28, 28, 1, tabMacro},
        {"icon/tab_light.png", 28, 28, 1, tabLight},
        {"icon/tab_set.png", 28, 28, 1, tabSet},
        {"icon/icon_arrow_up.png", 12, 12, 1, arrowUpIcon},
        {"icon/icon_list.png", 16, 16, 1, listIcon},
        {"icon/icon_rec.png", 16, 16, 1, recIcon},
        {"icon/icon_stop_rec.png", 16, 16, 1, stopRecIcon},
        {"icon/icon_windows.png", 24, 24, 1, windowsIcon},
        {"icon/icon_battery_bkg.png", 34, 18, 1, batteryOutline},
        {"icon/icon_batteryvalue.png", 25, 12, 1, batteryLevel},
        {"icon/icon_charge.png", 10, 16, 1, batteryCharge},
        {"device/k7w.png", 300, 400, 1, modelK7w},
        {"device/k5w.png", 300, 400, 1, modelK5w},
        {"device/k3.png", 300, 400, 1, modelK3},
    };
    return table;
}

const char* const kIconFile = "Korvanel.ico";
// The sizes stored in the icon file, in this order. A size of 256 is written as 0 in the
// directory.
const int kIconSizes[] = {16, 24, 32, 48, 64, 256};

// ---------------------------------------------------------------------------
// Writing

QImage render(const ImageSpec& spec) {
    // The whole strip: for example, img_button.png is 120 x 34 with 4 states, so the image is 480
    // x 34.
    QImage image(spec.width * spec.states, spec.height, QImage::Format_ARGB32_Premultiplied);
    // Starts fully transparent, so anything a draw function leaves unpainted stays see-through.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int state = 0; state < spec.states; ++state) {
        // save and restore give every state a fresh pen, brush, transform and clip.
        p.save();
        // Moving the origin lets each draw function paint at (0, 0). State 2 of the button, for
        // example, lands at x 240 to 360.
        p.translate(state * spec.width, 0);
        // The clip keeps strokes, glows and shadows from spilling into the neighbouring state's
        // cell.
        p.setClipRect(0, 0, spec.width, spec.height);
        spec.draw(p, QRectF(0, 0, spec.width, spec.height), state);
        p.restore();
    }
    // The painter is ended before the image is converted, so all drawing has reached the image.
    p.end();
    // Converts from the premultiplied drawing format to straight alpha, or to no alpha for opaque
    // images, before encoding.
    return image.convertToFormat(spec.opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
}

QByteArray pngBytes(const QImage& image) {
    // Encodes into memory, so the same bytes can be written to disk and their length checked.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(0); // smallest file; PNG stays lossless
    writer.write(image);
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    // Creates the parent folders first, because table names such as icon/... and device/... reach
    // into subfolders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Reports failure if fewer bytes were written than given or if the flush fails, as well as
    // when the open fails.
    return file.write(bytes) == bytes.size() && file.flush();
}

QImage iconImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // With a tile: the dark rounded square behind the mark.
    mark(p, QRectF(0, 0, size, size), true);
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

void putLe16(QByteArray& out, int v) {
    // Little-endian: the low byte goes first. For example, 102 becomes 66 00.
    out.append(char(v & 0xff));
    out.append(char((v >> 8) & 0xff));
}

void putLe32(QByteArray& out, quint32 v) {
    // The low half goes first, so 0x00012345 is written as 45 23 01 00.
    putLe16(out, int(v & 0xffff));
    putLe16(out, int(v >> 16));
}

// An icon file whose entries are PNG streams: a 6-byte header, one 16-byte
// directory entry per size, then the PNG data. Written by hand so the result
// does not depend on which image plugins the build machine has.
QByteArray iconFile() {
    std::vector<QByteArray> pngs;
    for (int size : kIconSizes)
        pngs.push_back(pngBytes(iconImage(size)));
    // Six PNG streams, one per entry of kIconSizes.
    const int count = static_cast<int>(pngs.size());
    QByteArray out;
    putLe16(out, 0); // reserved
    putLe16(out, 1); // type: icon
    putLe16(out, count);
    // The first image follows the 6-byte header and the directory: 6 + 16 x 6 = 102 bytes in. Each
    // later image starts where the previous one ended.
    quint32 offset = 6 + 16 * count;
    for (int i = 0; i < count; ++i) {
        const int size = kIconSizes[i];
        // One byte each for width and height cannot hold 256, so that size is written as 0.
        out.append(char(size >= 256 ? 0 : size)); // 0 stands for 256
        out.append(char(size >= 256 ? 0 : size));
        out.append(char(0)); // no palette
        out.append(char(0)); // reserved
        putLe16(out, 1);     // colour planes
        putLe16(out, 32);    // bits per pixel
        putLe32(out, quint32(pngs[i].size()));
        putLe32(out, offset);
        offset += quint32(pngs[i].size());
    }
    // The images are appended in directory order, matching the offsets computed above.
    for (const QByteArray& png : pngs)
        out.append(png);
    return out;
}

// ---------------------------------------------------------------------------
// Verification: read back what was written.

quint32 le(const QByteArray& b, int at, int bytes) {
    quint32 v = 0;
    // Reads from the highest byte down, so the first byte ends up lowest. For example, bytes 66 00
    // give 102.
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

QString checkImage(const QString& path, const ImageSpec& spec) {
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull())
        return QStringLiteral("cannot be read back (%1)").arg(reader.errorString());
    // The size is compared with the whole strip, not one state.
    if (image.width() != spec.width * spec.states || image.height() != spec.height)
        return QStringLiteral("is %1x%2, expected %3x%4")
            .arg(image.width())
            .arg(image.height())
            .arg(spec.width * spec.states)
            .arg(spec.height);
    // An empty string means the file passed.
    return {};
}

QString checkIcon(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot be opened");
    const QByteArray b = file.readAll();
    const int count = std::size(kIconSizes);
    // The file must hold at least the header and all directory entries before any entry is read.
    // The reserved field must be 0, the type 1 and the count the same as kIconSizes.
    if (b.size() < 6 + 16 * count || le(b, 0, 2) != 0 || le(b, 2, 2) != 1 || int(le(b, 4, 2)) != count)
        return QStringLiteral("has a bad header");
    for (int i = 0; i < count; ++i) {
        const int entry = 6 + 16 * i;
        const quint32 length = le(b, entry + 8, 4);
        const quint32 offset = le(b, entry + 12, 4);
        // The sum is formed in 64 bits, so a large offset plus length cannot wrap around and pass
        // the check.
        if (quint64(offset) + length > quint64(b.size()))
            return QStringLiteral("entry %1 points outside the file").arg(i);
        const QImage image = QImage::fromData(b.mid(int(offset), int(length)), "png");
        // A width byte of 0 means 256, as it was written.
        const int size = quint8(b[entry]) == 0 ? 256 : quint8(b[entry]);
        // The decoded PNG must match both the directory's size and the size expected at this
        // position.
        if (image.isNull() || image.width() != size || image.height() != size || size != kIconSizes[i])
            return QStringLiteral("entry %1 does not hold a %2-pixel image").arg(i).arg(kIconSizes[i]);
    }
    return {};
}

} // namespace

int main(int argc, char** argv) {
    // Drawing needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    // Anything other than exactly one folder argument prints the usage and exits with status 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvanel-themegen <theme folder>\n"
                             "Draws every image of the default theme into the folder.\n");
        return 2;
    }
    // The argument is decoded with the local 8-bit encoding.
    const QDir out(QString::fromLocal8Bit(argv[1]));

    int failures = 0;
    // Each file is read back right after writing, so a silently failed
    // encoder or a full disk shows; a file counts once however it failed.
    auto produce = [&](const char* name, const QByteArray& bytes,
                       const std::function<QString(const QString&)>& check) {
        const QString path = out.filePath(QString::fromLatin1(name));
        // The check runs only after a successful write, so each file reports one problem at most
        // and counts once.
        const QString problem = writeFile(path, bytes) ? check(path) : QStringLiteral("could not be written");
        if (!problem.isEmpty()) {
            std::fprintf(stderr, "korvanel-themegen: %s %s\n", name, qPrintable(problem));
            ++failures;
        }
    };
    // The check lambda captures spec by reference. It is safe because check runs inside produce,
    // while spec still exists.
    for (const ImageSpec& spec : imageTable())
        produce(spec.file, pngBytes(render(spec)),
                [&](const QString& path) { return checkImage(path, spec); });
    // The icon is written last, after every table image.
    produce(kIconFile, iconFile(), checkIcon);

    // The table's files plus the icon file.
    const int total = static_cast<int>(imageTable().size()) + 1;
    if (failures) {
        std::fprintf(stderr, "korvanel-themegen: %d of %d files failed\n", failures, total);
        // Any failure makes the exit status 1, after the count is reported.
        return 1;
    }
    std::printf("korvanel-themegen: wrote %d files into %s\n", total, qPrintable(out.absolutePath()));
    return 0;
}
