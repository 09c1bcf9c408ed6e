/*
 * Paints the skin's bitmaps from code, using QPainter and direct pixel writes, and also paints a
 * separate rotate cursor. Table maps each bitmap name to a factory that draws its picture only
 * when called. DrawAll walks TSkinBitmaps::Names in order, calls the matching factory and records
 * the name, the image's own width and height, and the image, throwing when a name has no factory.
 * The factories share a few layers: pixel helpers (Blank, Noise, Shaded, Brushed), painted parts
 * (Key, Lamp, Legend, Glyph, Stroke, Cap, Ticks) and two layouts. Single paints one picture, and
 * Strip paints two side-by-side frames, passing true to the left one. Noise is reseeded with a
 * fixed number inside each drawing call, so a picture's grain depends only on its seed.
 */
#include "tools/skin/SkinArt.h"

#include "shell/TSkinBitmaps.h"

#include <QConicalGradient>
#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <random>
#include <stdexcept>

namespace SkinArt
{
namespace
{

// The palette: dark graphite metal, light legends, lamps that are either plainly lit or plainly
// dark.
const QColor Outline(0x09, 0x0A, 0x0C);
// Ink is the legend colour of a lit state. InkDim is the colour LampKey, LitKey and GlyphKey give
// to everything in their off frame.
const QColor Ink(0xE8, 0xEA, 0xEC);
const QColor InkDim(0x6C, 0x72, 0x7A);
const QColor Amber(0xFF, 0xB3, 0x3C);
const QColor Green(0x62, 0xF0, 0x6C);
const QColor Red(0xFF, 0x36, 0x2A);
const QColor Cyan(0x62, 0xD8, 0xFF);
// Tick is for ordinary scale marks. TickBright marks the ends of an arc scale, the detents and the
// top mark of a full scale.
const QColor Tick(0x9A, 0xA0, 0xA8);
const QColor TickBright(0xD6, 0xDA, 0xDE);

// Used to turn tenths of a degree (Polar) and degrees (ArrowArc, the MIDI pins) into radians.
constexpr double Pi = std::numbers::pi;

// The QImage constructor leaves the pixel data uninitialised, so the transparent fill is needed.
// Without it, the places no art covers, such as the corners of rounded keys or the space around
// lamps, would hold garbage. The format is premultiplied, so writing opaque qRgb values straight
// into scan lines, as Brushed and TitleBar do, stores correct pixels because alpha is 255.
QImage Blank(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Each QPainter starts with these hints off, so every painter that Strip and Single open must call
// this itself. Without it, the fractional rectangles and circles used everywhere would come out
// jagged.
void Prepare(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
}

// The size is set in pixels rather than points, so a legend is as tall in the bitmap as the number
// asks, whatever the screen's resolution. If the named family is missing, Qt substitutes another
// font and the legends change width.
QFont LegendFont(int pixelSize, bool bold = true)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// Linear interpolation of all four channels in floating point: t = 0 returns a and t = 1 returns
// b. For example, Lamp's lit core uses Mix(Red, white, 0.75): the green channel goes from 0x36/255
// ≈ 0.212 to 0.212 + (1 − 0.212) × 0.75 ≈ 0.803.
QColor Mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t),
                            static_cast<float>(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// The colour is taken by value, so the caller's constant, such as Amber, is left unchanged.
QColor WithAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

// A point at an angle in tenths of a degree, counter-clockwise from straight down.
QPointF Polar(QPointF centre, double radius, double angle)
{
    // Shifting by 900 turns the angle into the usual counter-clockwise-from-east angle, and the y
    // term is negated because screen y grows downward. Worked values: angle 0 gives θ = −90° and
    // the point c + (0, r), straight down; 900 gives c + (r, 0), to the right; 1800 gives c − (0,
    // r), straight up.
    const double theta = (angle - 900.0) * Pi / 1800.0;
    return QPointF(centre.x() + std::cos(theta) * radius, centre.y() - std::sin(theta) * radius);
}

// Fixed-seed noise so that every build draws the same pictures.
class Noise
{
public:
    // Each Noise owns its engine, so two objects built with the same seed return the same
    // sequence. Each call returns a whole number in [−spread, spread], ends included; a spread of
    // 0 always gives 0.
    explicit Noise(unsigned seed) : engine(seed) {}
    int operator()(int spread) { return std::uniform_int_distribution<int>(-spread, spread)(engine); }

private:
    std::mt19937 engine;
};

// Adds the same delta to red, green and blue and clamps each channel to 0..255. The result is
// always opaque. Example: base 0x35 (53) with delta −3 gives 50 in each channel that started at
// 53.
QRgb Shaded(QColor base, int delta)
{
    return qRgb(std::clamp(base.red() + delta, 0, 255), std::clamp(base.green() + delta, 0, 255),
                std::clamp(base.blue() + delta, 0, 255));
}

// Fills a rectangle with brushed metal: a streak level per row and a little grain per pixel.
void Brushed(QImage &image, QRect area, QColor base, unsigned seed, int streak = 2, int grain = 1)
{
    // The row level is drawn from the engine before that row's per-pixel grain, so the order of
    // these two calls fixes the pattern. Swapping them, or adding a draw, changes every picture
    // made from the same seed. A pixel's shade ends up within ±(streak + grain) of base. Right and
    // bottom are inclusive, as QRect defines them. The area must lie inside the image, because
    // scanLine results are indexed without checks.
    Noise noise(seed);
    for (int y = area.top(); y <= area.bottom(); ++y)
    {
        const int row = noise(streak);
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            line[x] = Shaded(base, row + noise(grain));
    }
}

// Both end points are included. Each call opens its own QPainter, with no antialiasing, so the
// line is exactly one crisp pixel wide. Because of that own painter, it must not be called while
// another painter is active on the same image.
void HLine(QImage &image, int y, int x0, int x1, QColor c)
{
    QPainter p(&image);
    p.fillRect(QRect(x0, y, x1 - x0 + 1, 1), c);
}

// The same rules as HLine apply: the end points are included, and it opens its own painter, so it
// needs the image free of other painters.
void VLine(QImage &image, int x, int y0, int y1, QColor c)
{
    QPainter p(&image);
    p.fillRect(QRect(x, y0, 1, y1 - y0 + 1), c);
}

// ---- pictures made of frames --------------------------------------------------------------

using FrameArt = std::function<void(QPainter &, const QRectF &frame, bool left)>;

// A two-frame strip: the art is drawn once per frame, `left` telling which.
QImage Strip(int w, int h, const FrameArt &art)
{
    // Each frame is w / 2 wide, so an odd w leaves the last column blank. Callers pass the total
    // width: LampKey(72, 16), for example, gives two 36-pixel frames.
    QImage image = Blank(w, h);
    const int fw = w / 2;
    for (int i = 0; i < 2; ++i)
    {
        // A new painter per frame, destroyed at the end of each pass. The clip keeps art that
        // overhangs a frame, such as a lamp's glow, from bleeding into its neighbour. Settings a
        // frame changes, like Thumb turning antialiasing off, also stay in that frame.
        QPainter p(&image);
        Prepare(p);
        p.setClipRect(QRect(i * fw, 0, fw, h));
        art(p, QRectF(i * fw, 0, fw, h), i == 0);
    }
    return image;
}

QImage Single(int w, int h, const std::function<void(QPainter &, const QRectF &)> &art)
{
    // One painter over the whole image with no clip. The art is called before this returns, which
    // is why callers may capture locals by reference.
    QImage image = Blank(w, h);
    QPainter p(&image);
    Prepare(p);
    art(p, QRectF(0, 0, w, h));
    return image;
}

// ---- keys, lamps, legends -----------------------------------------------------------------

// A machined key cap filling the rectangle. `lit` raises it a little; `tint` colours its face.
void Key(QPainter &p, const QRectF &r, bool lit, const QColor &tint = QColor())
{
    // Insetting by half a pixel puts the 1-pixel outline on pixel centres so it stays sharp. The
    // corner radius is capped at 3 and at a quarter of the height: a 16-high key has a 15-high
    // body, and 15/4 = 3.75 is capped to 3, while smallMute's 12-high key gets 11/4 = 2.75.
    const QRectF body = r.adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = std::min(3.0, body.height() / 4.0);
    QColor top = lit ? QColor(0x55, 0x5A, 0x62) : QColor(0x3F, 0x43, 0x4A);
    QColor bottom = lit ? QColor(0x36, 0x3A, 0x40) : QColor(0x25, 0x28, 0x2C);
    // A tint moves 45% of both gradient ends toward the colour; the bottom end mixes with a darker
    // version of it, so the face keeps its top-to-bottom shading.
    if (tint.isValid())
    {
        top = Mix(top, tint, 0.45);
        bottom = Mix(bottom, tint.darker(180), 0.45);
    }
    QLinearGradient face(body.topLeft(), body.bottomLeft());
    face.setColorAt(0, top);
    face.setColorAt(1, bottom);
    // Key sets pen and brush without saving or restoring them. Anything drawn after it on the same
    // painter must set its own.
    p.setPen(QPen(Outline, 1));
    p.setBrush(face);
    p.drawRoundedRect(body, radius, radius);
    p.setPen(QPen(QColor(255, 255, 255, lit ? 52 : 34), 1));
    // The highlight runs one pixel below the top edge and stops a corner radius short of each end,
    // so it does not cross the rounded corners.
    p.drawLine(QPointF(body.left() + radius, body.top() + 1), QPointF(body.right() - radius, body.top() + 1));
}

// A round lamp: lit with a glowing core, or dark glass.
void Lamp(QPainter &p, QPointF c, double radius, const QColor &colour, bool lit)
{
    // The glow, when lit, is painted first and reaches 2.1 radii. In the 16 × 16 clipping frames a
    // 5-pixel lamp's glow reaches 10.5 pixels from a centre 8 pixels from the edges, and Strip's
    // clip trims it.
    p.save();
    p.setPen(Qt::NoPen);
    if (lit)
    {
        QRadialGradient glow(c, radius * 2.1);
        glow.setColorAt(0, WithAlpha(colour, 150));
        glow.setColorAt(1, WithAlpha(colour, 0));
        p.setBrush(glow);
        p.drawEllipse(c, radius * 2.1, radius * 2.1);
    }
    p.setBrush(Outline);
    // A dark disk one pixel wider than the glass forms the lamp's rim under the core.
    p.drawEllipse(c, radius + 1.0, radius + 1.0);
    // The gradient's centre is pushed up and left, and its radius of 1.4 r runs past the glass
    // edge, so the bottom-right edge stays short of the gradient's last colour.
    QRadialGradient core(c - QPointF(radius * 0.3, radius * 0.3), radius * 1.4);
    if (lit)
    {
        core.setColorAt(0, Mix(colour, Qt::white, 0.75));
        core.setColorAt(0.45, colour);
        core.setColorAt(1, colour.darker(160));
    }
    else
    {
        // QColor::darker divides the brightness by factor / 100. Dark glass is therefore the
        // colour at about 1/3.3 of its brightness, fading to 1/7 at the edge. For Red that is
        // about 77 out of 255, down to about 36.
        core.setColorAt(0, colour.darker(330));
        core.setColorAt(1, colour.darker(700));
    }
    p.setBrush(core);
    p.drawEllipse(c, radius, radius);
    p.setBrush(QColor(255, 255, 255, lit ? 170 : 60));
    // A small off-centre ellipse makes the specular spot. It is dimmer on dark glass (alpha 60)
    // than when lit (170).
    p.drawEllipse(c - QPointF(radius * 0.35, radius * 0.4), radius * 0.32, radius * 0.25);
    p.restore();
}

void Legend(QPainter &p, const QRectF &r, const QString &text, const QColor &colour, int pixelSize)
{
    // The text is drawn twice, first one pixel lower in translucent black as a shadow, both
    // centred in r. save and restore keep the font and pen from leaking into later drawing.
    p.save();
    p.setFont(LegendFont(pixelSize));
    p.setPen(QColor(0, 0, 0, 170));
    p.drawText(r.translated(0, 1), Qt::AlignCenter, text);
    p.setPen(colour);
    p.drawText(r, Qt::AlignCenter, text);
    p.restore();
}

// A filled glyph with a dark drop shadow.
void Glyph(QPainter &p, const QPainterPath &path, const QColor &colour)
{
    // The shadow is the same path moved one pixel down and painted first, so the glyph covers all
    // of it except the bottom edge.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 160));
    p.drawPath(path.translated(0, 1));
    p.setBrush(colour);
    p.drawPath(path);
    p.restore();
}

// A stroked glyph with a dark drop shadow.
void Stroke(QPainter &p, const QPainterPath &path, const QColor &colour, double width)
{
    // Round caps and joins are used for both passes, so the shadow outlines the stroke's ends as
    // well as its sides.
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 0, 160), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path.translated(0, 1));
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.restore();
}

QPainterPath Triangle(QPointF a, QPointF b, QPointF c)
{
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    return path;
}

// Play triangle pointing right, centred in the box.
QPainterPath PlayShape(const QRectF &box)
{
    // The triangle fills the whole box: its point sits at the middle of the right edge. Callers
    // choose a box around the spot where they want it.
    return Triangle(box.topLeft(), QPointF(box.right(), box.center().y()), box.bottomLeft());
}

QPainterPath Rect(const QRectF &r)
{
    QPainterPath path;
    path.addRect(r);
    return path;
}

QPainterPath Circle(QPointF c, double radius)
{
    QPainterPath path;
    path.addEllipse(c, radius, radius);
    return path;
}

// An arc with an arrow head at its end: angles in degrees, Qt's convention.
QPainterPath ArrowArc(QPointF c, double radius, double startDeg, double spanDeg, double head)
{
    // Qt measures arc angles in degrees counter-clockwise from three o'clock, and a positive span
    // turns counter-clockwise. The tip uses the same convention, with y negated for the screen.
    QPainterPath path;
    const QRectF box(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius);
    path.arcMoveTo(box, startDeg);
    path.arcTo(box, startDeg, spanDeg);
    const double end = (startDeg + spanDeg) * Pi / 180.0;
    const QPointF tip(c.x() + std::cos(end) * radius, c.y() - std::sin(end) * radius);
    // Direction of travel at the end of the arc.
    const double sign = spanDeg >= 0 ? 1.0 : -1.0;
    // along is the unit tangent at the end of the arc, flipped for a negative span so it points
    // the way the arc was travelling. across is the outward radial direction. Example: at an end
    // angle of 90° the tip is straight above c, across is (0, −1), and for a positive span along
    // is (−1, 0), leftward, which is where a counter-clockwise arc heads at the top.
    const QPointF along(-std::sin(end) * sign, -std::cos(end) * sign);
    const QPointF across(std::cos(end), -std::sin(end));
    // The head is an open chevron, not a closed shape. Its point lies a full head length beyond
    // the arc's end, and its two barbs start 0.2 head lengths past the end, 0.75 head lengths to
    // either side.
    path.moveTo(tip + along * head * 0.2 + across * head * 0.75);
    path.lineTo(tip + along * head);
    path.lineTo(tip + along * head * 0.2 - across * head * 0.75);
    return path;
}

// ---- backgrounds --------------------------------------------------------------------------

// A title bar, 21 high: a machined strip, the same in every column of its middle third.
QImage TitleBar(int w, int h, QColor top, QColor bottom)
{
    // Noise is seeded with 7 whatever the colours, so title and title2 share one streak pattern
    // and differ only in colour.
    QImage image = Blank(w, h);
    Noise noise(7);
    for (int y = 0; y < h; ++y)
    {
        // t = y / (h − 1) runs from 0 on the top row to 1 on the bottom row, so h must be at least
        // 2. Every pixel of a row gets that row's single noise value, which keeps the columns
        // identical.
        const QColor c = Mix(top, bottom, static_cast<double>(y) / (h - 1));
        const int row = noise(1);
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = Shaded(c, row);
    }
    // A light pair of rows along the top and a dark pair along the bottom give the bevel. The
    // vertical edges are drawn after them and so own the four corner pixels. Each of these calls
    // opens its own painter, which is why the QPainter below is declared only after they finish.
    HLine(image, 0, 0, w - 1, QColor(0x62, 0x67, 0x70));
    HLine(image, 1, 0, w - 1, QColor(0x4A, 0x4F, 0x57));
    HLine(image, h - 2, 0, w - 1, QColor(0x1A, 0x1C, 0x1F));
    HLine(image, h - 1, 0, w - 1, Outline);
    VLine(image, 0, 0, h - 1, QColor(0x5A, 0x5F, 0x67));
    VLine(image, w - 1, 0, h - 1, QColor(0x14, 0x15, 0x17));
    // A lit accent at the left end.
    QPainter p(&image);
    // With h = 21 the accent covers rows 5 to 15. A dimmed one-pixel column to its right softens
    // its edge.
    p.fillRect(QRect(3, 5, 2, h - 10), Amber);
    p.fillRect(QRect(5, 5, 1, h - 10), WithAlpha(Amber.darker(200), 160));
    return image;
}

// A nine-slice body wallpaper: a 10-pixel bevelled frame around a 44 x 44 brushed centre.
QImage PanelWallpaper(int size, QColor centre, QColor frame, unsigned seed)
{
    QImage image = Blank(size, size);
    // The whole square is brushed in the frame colour first, then the inner square is brushed over
    // it with the next seed. With size 64 the inner rectangle is 44 × 44, starting at 10. Seed and
    // seed + 1 keep the two textures different.
    Brushed(image, QRect(0, 0, size, size), frame, seed, 1, 1);
    Brushed(image, QRect(10, 10, size - 20, size - 20), centre, seed + 1, 2, 1);
    const int last = size - 1;
    // Draws one ring at the given inset. The bottom and right lines are drawn last, so they take
    // the top-right and bottom-left corner pixels where the two colours meet.
    auto rectLines = [&](int inset, QColor topLeft, QColor bottomRight)
    {
        HLine(image, inset, inset, last - inset, topLeft);
        VLine(image, inset, inset, last - inset, topLeft);
        HLine(image, last - inset, inset, last - inset, bottomRight);
        VLine(image, last - inset, inset, last - inset, bottomRight);
    };
    // Rings at insets 0 to 2 make a raised outer bevel. Insets 3 to 7 keep the plain brushed
    // frame, and insets 8 and 9 form the recessed step down to the centre.
    rectLines(0, Outline, Outline);
    rectLines(1, frame.lighter(150), frame.darker(170));
    rectLines(2, frame.lighter(118), frame.darker(125));
    // The recessed edge of the centre: shadow above and left, light below and right.
    rectLines(8, frame.darker(190), frame.lighter(135));
    rectLines(9, centre.darker(140), centre.lighter(112));
    return image;
}

// ---- knobs --------------------------------------------------------------------------------

enum class Scale
{
    Arc,          // 270 degrees, 11 ticks, brighter ends
    Detents4,     // 4 positions over 270 degrees
    CentreDetent, // arc ticks and a lit mark at the top
    Full,         // ticks all round, the top one bright
    North,        // ticks all round and an "N" at the top
    None,
};

// Built positionally in Table as {scale, capRadius, trackRadius, capTint}, so reordering the
// fields changes every knob. The default capTint is an invalid QColor, which Cap treats as no
// tint.
struct KnobLook
{
    Scale scale = Scale::Arc;
    double capRadius = 16.5; // the turning cap
    double trackRadius = 0;  // a dark channel the pointers run in (double knob), 0 for none
    QColor capTint;          // tint of the cap's skirt
};

void Ticks(QPainter &p, QPointF c, double outer, Scale scale)
{
    p.save();
    auto tick = [&](double angle, double length, const QColor &colour, double width)
    {
        p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
        // Each mark runs inward from 0.6 pixels inside the given outer radius. Callers pass half
        // the image size, so the ticks end just inside the image edge.
        p.drawLine(Polar(c, outer - length, angle), Polar(c, outer - 0.6, angle));
    };
    switch (scale)
    {
    case Scale::Arc:
    case Scale::CentreDetent:
        // Eleven marks 27° apart sweep 270°. i = 0 is at 3150 (lower left), i = 5 is at 3150 −
        // 1350 = 1800 (straight up), and i = 10 is at 450 (lower right).
        for (int i = 0; i <= 10; ++i)
        {
            const bool end = i == 0 || i == 10;
            tick(3150 - i * 270, end ? 3.4 : 2.4, end ? TickBright : Tick, end ? 1.3 : 1.0);
        }
        if (scale == Scale::CentreDetent)
        {
            p.setPen(Qt::NoPen);
            p.setBrush(Amber);
            const QPointF tip = Polar(c, outer - 3.6, 1800);
            // The two base corners lie 3 pixels above the tip, so the amber triangle sits at the
            // top and points down toward the centre.
            p.drawPolygon(QPolygonF({tip, tip + QPointF(-2.2, -3.0), tip + QPointF(2.2, -3.0)}));
        }
        break;
    case Scale::Detents4:
        // The major marks fall at 3150, 2250, 1350 and 450: lower left, upper left, upper right
        // and lower right, 90° apart. The three minor marks fall halfway between them, at 2700,
        // 1800 and 900.
        for (int i = 0; i < 4; ++i)
            tick(3150 - i * 900, 3.6, TickBright, 1.6);
        for (int i = 0; i < 3; ++i)
            tick(3150 - 450 - i * 900, 1.6, Tick, 1.0);
        break;
    case Scale::Full:
    case Scale::North:
        // 24 marks, 15° apart. Every third one is medium length, and i = 12 (angle 1800, straight
        // up) is the long bright one, even though it is also a multiple of three.
        for (int i = 0; i < 24; ++i)
        {
            const bool top = i == 12;
            tick(i * 150, top ? 3.4 : (i % 3 == 0 ? 2.4 : 1.5), top ? TickBright : Tick, top ? 1.4 : 1.0);
        }
        break;
    case Scale::None:
        break;
    }
    p.restore();
}

// A machined knob: a knurled skirt under a brushed, domed top, on a soft shadow.
void Cap(QPainter &p, QPointF c, double radius, const QColor &tint)
{
    p.save();
    p.setPen(Qt::NoPen);
    // The shadow's disk sits 1.6 pixels lower and 2.4 pixels wider than the cap.
    QRadialGradient shadow(c + QPointF(0, 1.6), radius + 2.4);
    // The gradient keeps the first stop's colour below that stop, so the shadow is solid up to
    // just inside the cap's edge and fades over the 2.4 pixels outside it. For radius 16.5 the
    // stop is 16.5 / 18.9 − 0.05 ≈ 0.823.
    shadow.setColorAt(radius / (radius + 2.4) - 0.05, QColor(0, 0, 0, 170));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    p.setBrush(shadow);
    p.drawEllipse(c + QPointF(0, 1.6), radius + 2.4, radius + 2.4);

    // Skirt with knurling.
    QLinearGradient skirt(c - QPointF(0, radius), c + QPointF(0, radius));
    QColor light(0x4E, 0x53, 0x5A), dark(0x1C, 0x1E, 0x21);
    if (tint.isValid())
    {
        light = Mix(light, tint, 0.35);
        dark = Mix(dark, tint.darker(250), 0.35);
    }
    skirt.setColorAt(0, light);
    skirt.setColorAt(1, dark);
    p.setBrush(skirt);
    p.setPen(QPen(Outline, 1));
    p.drawEllipse(c, radius, radius);
    // There is one knurl per quarter pixel of radius, but at least 24: radius 16.5 gives 66 and
    // 11.5 gives 46. The knurls alternate between two darknesses.
    const int knurls = std::max(24, static_cast<int>(radius * 4));
    for (int i = 0; i < knurls; ++i)
    {
        const double a = i * 3600.0 / knurls;
        p.setPen(QPen(QColor(0, 0, 0, i % 2 ? 110 : 60), 0.9));
        p.drawLine(Polar(c, radius - 2.4, a), Polar(c, radius - 0.7, a));
    }

    // Brushed top: light bands where the light catches the turning marks.
    const double top = radius - 2.6;
    // The stops mirror each other around 0.5, so the light bands come twice around the circle, on
    // opposite sides, turned by the 60° start angle.
    QConicalGradient brushed(c, 60);
    const QColor hi(0x74, 0x79, 0x82), mid(0x3E, 0x42, 0x48), lo(0x2A, 0x2D, 0x31);
    brushed.setColorAt(0.00, hi);
    brushed.setColorAt(0.12, mid);
    brushed.setColorAt(0.25, lo);
    brushed.setColorAt(0.38, mid);
    brushed.setColorAt(0.50, hi);
    brushed.setColorAt(0.62, mid);
    brushed.setColorAt(0.75, lo);
    brushed.setColorAt(0.88, mid);
    brushed.setColorAt(1.00, hi);
    p.setBrush(brushed);
    p.setPen(QPen(QColor(0x12, 0x13, 0x15), 0.9));
    p.drawEllipse(c, top, top);
    // The dome gradient is centred up and left of the middle. It lightens that side, is clear at
    // 60% and darkens toward the far edge.
    QRadialGradient dome(c - QPointF(top * 0.35, top * 0.5), top * 1.5);
    dome.setColorAt(0, QColor(255, 255, 255, 60));
    dome.setColorAt(0.6, QColor(255, 255, 255, 0));
    dome.setColorAt(1, QColor(0, 0, 0, 70));
    p.setBrush(dome);
    p.setPen(Qt::NoPen);
    p.drawEllipse(c, top, top);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 70), 0.8));
    // QPainter arc angles are in sixteenths of a degree, hence × 16. The highlight covers 40° to
    // 140°, the top of the rim.
    p.drawArc(QRectF(c.x() - top + 0.5, c.y() - top + 0.5, 2 * top - 1, 2 * top - 1), 40 * 16, 100 * 16);
    p.restore();
}

QImage Knob(int size, const KnobLook &look)
{
    return Single(size, size,
                  [&](QPainter &p, const QRectF &r)
                  {
                      const QPointF c = r.center();
                      // outer is half the image size, so the ticks reach the edge of the bitmap.
                      // For size 45 it is 22.5.
                      const double outer = size / 2.0;
                      // The track is painted first, so the ticks and the cap lie over it. With
                      // doubleKnob's track radius of 18 and a 4.6-pixel pen, the channel spans
                      // radii of about 15.7 to 20.3.
                      if (look.trackRadius > 0)
                      {
                          p.setPen(QPen(QColor(0x07, 0x08, 0x09), 4.6));
                          p.setBrush(Qt::NoBrush);
                          p.drawEllipse(c, look.trackRadius, look.trackRadius);
                          p.setPen(QPen(QColor(255, 255, 255, 40), 0.8));
                          p.drawEllipse(c, look.trackRadius + 2.6, look.trackRadius + 2.6);
                      }
                      Ticks(p, c, outer, look.scale);
                      if (look.scale == Scale::North)
                      {
                          p.setFont(LegendFont(7));
                          p.setPen(Amber);
                          // The N is drawn after the ticks, so it sits over the bright top mark of
                          // the North scale.
                          p.drawText(QRectF(c.x() - 5, 0, 10, 8), Qt::AlignCenter, QStringLiteral("N"));
                      }
                      // The cap comes last, so it and its shadow cover anything painted near the
                      // centre.
                      Cap(p, c, look.capRadius, look.capTint);
                  });
}

// The concentric coarse and fine knob: an outer channel with the coarse scale, a knurled ring,
// and the fine disc 16 pixels inside the rim.
QImage CoarseKnob(int size)
{
    return Single(
        size, size,
        [&](QPainter &p, const QRectF &r)
        {
            const QPointF c = r.center();
            const double outer = size / 2.0;
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x0C, 0x0D, 0x0F));
            p.drawEllipse(c, outer - 0.5, outer - 0.5);
            // 21 marks 13.5° apart cover the same 270° as the Arc scale, from 3150 to 450. Every
            // fifth mark (i = 0, 5, 10, 15, 20) is major.
            for (int i = 0; i <= 20; ++i)
            {
                const bool major = i % 5 == 0;
                p.setPen(QPen(major ? TickBright : Tick, major ? 1.2 : 0.9, Qt::SolidLine, Qt::RoundCap));
                p.drawLine(Polar(c, outer - (major ? 3.6 : 2.4), 3150 - i * 135),
                           Polar(c, outer - 1.2, 3150 - i * 135));
            }
            // For size 65 the outer knurled ring has radius 25.5 and the fine disc 16.5. The
            // tinted fine cap is painted over the untinted outer one.
            Cap(p, c, outer - 7.0, QColor());
            Cap(p, c, outer - 16.0, QColor(0x90, 0x96, 0xA0));
            // Twenty marks, 18° apart, sit astride the edge of the fine disc's brushed top (radius
            // outer − 18.6). The brighter i = 0 mark is at angle 0, straight down.
            for (int i = 0; i < 20; ++i)
            {
                p.setPen(QPen(QColor(255, 255, 255, i == 0 ? 150 : 55), 0.8));
                p.drawLine(Polar(c, outer - 18.0, i * 180), Polar(c, outer - 19.6, i * 180));
            }
        });
}

// A pointer strip whose frames are `w` wide and `h` high with a dot of the given diameter at
// their centre: the left frame (focused, or taken) glows amber, the right one is plain white.
QImage Pointer(int w, int h, double diameter)
{
    // The strip is given 2 × w, so each frame is exactly w wide. pointer (7 × 21), for example,
    // becomes a 14 × 21 image.
    return Strip(2 * w, h,
                 [&](QPainter &p, const QRectF &f, bool left)
                 {
                     // Integer halving plus 0.5 puts the dot on the centre of the middle pixel
                     // when w and h are odd: w = 7 and h = 21 give x = 3.5 and y = 10.5 within the
                     // frame.
                     const QPointF c(f.left() + (w / 2) + 0.5, (h / 2) + 0.5);
                     const double radius = diameter / 2.0;
                     p.setPen(Qt::NoPen);
                     if (left)
                     {
                         // The glow is solid amber out to half of radius + 2 and then fades. On
                         // bigPointer, radius 2.5 plus 2 reaches past the 3.5 pixels to the frame
                         // edge, and Strip's clip trims it.
                         QRadialGradient glow(c, radius + 2.0);
                         glow.setColorAt(0.5, WithAlpha(Amber, 200));
                         glow.setColorAt(1, WithAlpha(Amber, 0));
                         p.setBrush(glow);
                         p.drawEllipse(c, radius + 2.0, radius + 2.0);
                     }
                     p.setBrush(QColor(0, 0, 0, 200));
                     p.drawEllipse(c, radius + 0.8, radius + 0.8);
                     QRadialGradient dot(c - QPointF(radius * 0.3, radius * 0.3), radius * 1.3);
                     const QColor colour = left ? Amber : QColor(0xF4, 0xF4, 0xF0);
                     dot.setColorAt(0, Mix(colour, Qt::white, 0.7));
                     dot.setColorAt(1, colour);
                     p.setBrush(dot);
                     p.drawEllipse(c, radius, radius);
                 });
}

// ---- sliders ------------------------------------------------------------------------------

// A fader cap strip: the left frame without focus (white index line), the right with focus
// (amber index line).
QImage Thumb(int w, int h)
{
    return Strip(w, h,
                 [&](QPainter &p, const QRectF &f, bool left)
                 {
                     // Two close stops at 0.45 and 0.55 make a sharp step across the middle of the
                     // cap.
                     const QRectF body = f.adjusted(0.5, 0.5, -0.5, -0.5);
                     QLinearGradient g(body.topLeft(), body.bottomLeft());
                     g.setColorAt(0, QColor(0x70, 0x75, 0x7D));
                     g.setColorAt(0.45, QColor(0x44, 0x48, 0x4F));
                     g.setColorAt(0.55, QColor(0x3A, 0x3E, 0x44));
                     g.setColorAt(1, QColor(0x22, 0x24, 0x28));
                     p.setPen(QPen(Outline, 1));
                     p.setBrush(g);
                     p.drawRoundedRect(body, 2, 2);
                     // Antialiasing is turned off, only for this frame's painter, so the grooves
                     // and the index line land on whole pixel rows.
                     p.setRenderHint(QPainter::Antialiasing, false);
                     const int mid = h / 2;
                     const int x0 = static_cast<int>(f.left()) + 2;
                     const int x1 = static_cast<int>(f.right()) - 2;
                     for (int dy : {-3, 3})
                     {
                         // A groove is skipped if it would touch the outline. For thumb (h = 13,
                         // mid = 6) grooves sit at rows 3 and 9. For smallThumb (h = 9, mid = 4)
                         // row 1 is ≤ 1 and row 7 is ≥ h − 2, so neither is drawn and only the
                         // index line remains.
                         if (mid + dy <= 1 || mid + dy >= h - 2)
                             continue;
                         p.fillRect(QRect(x0, mid + dy, x1 - x0, 1), QColor(0, 0, 0, 90));
                         p.fillRect(QRect(x0, mid + dy + 1, x1 - x0, 1), QColor(255, 255, 255, 30));
                     }
                     // The index line runs one pixel further at each end than the grooves. For the
                     // 24-wide frames of thumb the grooves cover x 2 to 21 and the line covers x 1
                     // to 22.
                     p.fillRect(QRect(x0 - 1, mid, x1 - x0 + 2, 1), left ? QColor(0xF4, 0xF4, 0xF0) : Amber);
                 });
}

// A slider track: a dark slot with rounded 6-pixel ends, uniform in between.
QImage Ruler(int w, int h, bool vertical)
{
    return Single(w, h,
                  [&](QPainter &p, const QRectF &r)
                  {
                      const double across = vertical ? r.width() : r.height();
                      // The slot is 4 pixels narrower than the bitmap but at least 3 wide: across
                      // 8 gives slot 4 and inset 2, and across 6 gives slot 3 and inset 1.5. A
                      // corner radius of slot / 2 makes both ends full half-circles.
                      const double slot = std::max(3.0, across - 4.0);
                      const double inset = (across - slot) / 2.0;
                      const QRectF slotRect = vertical ? QRectF(inset, 0.5, slot, r.height() - 1)
                                                       : QRectF(0.5, inset, r.width() - 1, slot);
                      // The light rim is drawn 0.6 pixels lower (or to the right) before the dark
                      // slot is painted over it, so only a thin lit edge shows on one side.
                      p.setPen(QPen(QColor(255, 255, 255, 45), 1));
                      p.setBrush(Qt::NoBrush);
                      p.drawRoundedRect(slotRect.translated(vertical ? 0.6 : 0, vertical ? 0 : 0.6), slot / 2,
                                        slot / 2);
                      p.setPen(QPen(Outline, 1));
                      p.setBrush(QColor(0x06, 0x07, 0x08));
                      p.drawRoundedRect(slotRect, slot / 2, slot / 2);
                      p.setPen(QPen(QColor(0x2A, 0x2D, 0x32), 1));
                      // A faint centre line runs to within 4 pixels of each end.
                      if (vertical)
                          p.drawLine(QPointF(r.center().x(), 4), QPointF(r.center().x(), r.height() - 4));
                      else
                          p.drawLine(QPointF(4, r.center().y()), QPointF(r.width() - 4, r.center().y()));
                  });
}

// ---- switches -----------------------------------------------------------------------------

// A key with a lamp at its left and a legend: the lamp and legend lit when on.
QImage LampKey(int w, int h, const QString &legend, const QColor &lamp, int textSize)
{
    return Strip(w, h,
                 [=](QPainter &p, const QRectF &f, bool on)
                 {
                     Key(p, f, on);
                     // The lamp is at most 2.6 pixels in radius, or h / 5 if smaller. For h = 16
                     // that is 2.6, centred at x = 4.5 + 2.6 = 7.1 in the frame.
                     const double radius = std::min(2.6, h / 5.0);
                     const QPointF c(f.left() + 4.5 + radius, f.center().y());
                     Lamp(p, c, radius, lamp, on);
                     // The legend box starts one pixel right of the lamp and ends one pixel short
                     // of the frame's right edge, so the text is centred in the space beside the
                     // lamp.
                     const QRectF text(c.x() + radius + 1, f.top(), f.right() - c.x() - radius - 2,
                                       f.height());
                     Legend(p, text, legend, on ? Ink : InkDim, textSize);
                 });
}

// A key whose face lights up in a colour with its legend when on.
QImage LitKey(int w, int h, const QString &legend, const QColor &colour, int textSize)
{
    return Strip(w, h,
                 [=](QPainter &p, const QRectF &f, bool on)
                 {
                     // The face is tinted only when on, and the legend then takes the colour moved
                     // 55% toward white.
                     Key(p, f, on, on ? colour : QColor());
                     Legend(p, f, legend, on ? Mix(colour, Qt::white, 0.55) : InkDim, textSize);
                 });
}

// A key with a glyph that is lit (in a colour) when on and dim when off.
QImage GlyphKey(int w, int h, const QColor &colour,
                const std::function<void(QPainter &, const QRectF &, const QColor &)> &glyph)
{
    return Strip(w, h,
                 [=](QPainter &p, const QRectF &f, bool on)
                 {
                     Key(p, f, on);
                     // The glyph function gets the colour to use, the lit colour or InkDim, so it
                     // draws the same shape in both frames.
                     glyph(p, f, on ? colour : InkDim);
                 });
}

// A key with a different glyph per state, both drawn light.
QImage TwoGlyphKey(int w, int h, const std::function<void(QPainter &, const QRectF &, bool)> &glyph)
{
    return Strip(w, h,
                 [=](QPainter &p, const QRectF &f, bool on)
                 {
                     // The key is unlit in both frames, so only the glyph tells the two states
                     // apart.
                     Key(p, f, false);
                     glyph(p, f, on);
                 });
}

// The slot button (caption drawn over it): on, an amber bar lights along its bottom.
QImage SlotButton(int w, int h)
{
    return Strip(w, h,
                 [=](QPainter &p, const QRectF &f, bool on)
                 {
                     Key(p, f, on);
                     // A 2-pixel bar sits 4 pixels above the bottom with 4-pixel margins. When on,
                     // a translucent halo 1.5 pixels larger is painted beneath it.
                     const QRectF bar(f.left() + 4, f.bottom() - 4, f.width() - 8, 2);
                     p.setPen(Qt::NoPen);
                     if (on)
                     {
                         p.setBrush(WithAlpha(Amber, 90));
                         p.drawRoundedRect(bar.adjusted(-1.5, -1.5, 1.5, 1.5), 2, 2);
                     }
                     p.setBrush(on ? Amber : QColor(0x1A, 0x1C, 0x1F));
                     p.drawRoundedRect(bar, 1, 1);
                 });
}

// A tab header: the selected one light with an amber top line and open at the bottom.
QImage Tab(int w, int h)
{
    return Strip(w, h,
                 [=](QPainter &p, const QRectF &f, bool on)
                 {
                     QPainterPath shape;
                     // The selected tab starts at the top and runs a pixel past the frame's
                     // bottom. An unselected one starts 2 pixels lower and stays inside the frame.
                     const QRectF body = f.adjusted(0.5, on ? 0.5 : 2.5, -0.5, on ? 1.0 : -0.5);
                     // The shape is extended 4 pixels downward, so its lower corners and bottom
                     // outline fall outside the clip, and the tab is drawn without a bottom edge.
                     shape.addRoundedRect(body.adjusted(0, 0, 0, 4), 3, 3);
                     QLinearGradient g(body.topLeft(), body.bottomLeft());
                     g.setColorAt(0, on ? QColor(0x4A, 0x4E, 0x56) : QColor(0x2E, 0x31, 0x36));
                     g.setColorAt(1, on ? QColor(0x34, 0x37, 0x3D) : QColor(0x22, 0x24, 0x28));
                     p.save();
                     p.setClipRect(f);
                     p.setPen(QPen(Outline, 1));
                     p.setBrush(g);
                     p.drawPath(shape);
                     p.restore();
                     if (on)
                     {
                         p.setPen(Qt::NoPen);
                         p.setBrush(Amber);
                         p.drawRect(QRectF(body.left() + 2.5, body.top() + 0.5, body.width() - 5, 1.5));
                     }
                     else
                     {
                         // Unselected tabs get a separate outline along the frame's bottom row,
                         // closing them off from the page below.
                         p.setPen(QPen(Outline, 1));
                         p.drawLine(QPointF(f.left(), f.bottom() - 0.5),
                                    QPointF(f.right(), f.bottom() - 0.5));
                     }
                 });
}

// A button face (its caption is drawn over it).
QImage ButtonFace(int w, int h)
{
    // Always the lit key face.
    return Single(w, h, [](QPainter &p, const QRectF &r) { Key(p, r, true); });
}

// ---- glyphs -------------------------------------------------------------------------------

QImage GlyphIcon(int size, const std::function<void(QPainter &, const QRectF &)> &art)
{
    return Single(size, size, art);
}

void ShapeOutline(QPainter &p, const QRectF &f, const QColor &colour, int kind)
{
    const QPointF c = f.center();
    // Shapes scale with the frame height. The 24-high frames used in Table give r ≈ 8.16.
    const double r = f.height() * 0.34;
    QPainterPath path;
    switch (kind)
    {
    case 0: // ellipse
        path.addEllipse(c, r * 1.15, r * 0.7);
        break;
    case 1:
    { // planetary: an orbit with an epicycle
        // An orbit of 0.75 r with a small circle centred on its rightmost point.
        path.addEllipse(c, r * 0.75, r * 0.75);
        path.addEllipse(c + QPointF(r * 0.75, 0), r * 0.32, r * 0.32);
        break;
    }
    case 2:
    { // spiral
        path.moveTo(c);
        // 90 straight segments over 2.6 turns, with the radius growing in step with the angle up
        // to 1.05 r. The y term is negated, so the spiral turns counter-clockwise on screen.
        for (int i = 1; i <= 90; ++i)
        {
            const double t = i / 90.0;
            const double a = t * 2.6 * 2 * Pi;
            path.lineTo(c + QPointF(std::cos(a), -std::sin(a)) * (r * 1.05 * t));
        }
        break;
    }
    case 3:
    { // cardioid, cusp at the top
        const double a = r * 0.52;
        // With u = cos t, a point's height is top − a(1 − u)u. This ranges from 0.25 a above top
        // (at u = 0.5) to 2 a below it (at u = −1). The middle of that range is 0.875 a below top,
        // so this choice of top centres the curve vertically on c.
        const double top = c.y() - 0.875 * a;
        // 97 points from t = 0 to 2π: the last point repeats the first, which closes the outline
        // at the cusp.
        for (int i = 0; i <= 96; ++i)
        {
            const double t = i * 2 * Pi / 96;
            const double rho = a * (1 - std::cos(t));
            const QPointF pt(c.x() + rho * std::sin(t), top - rho * std::cos(t));
            if (i == 0)
                path.moveTo(pt);
            else
                path.lineTo(pt);
        }
        break;
    }
    }
    // A kind outside 0 to 3 leaves the path empty, and nothing shows.
    Stroke(p, path, colour, 1.5);
}

// ---- schematic icons ----------------------------------------------------------------------

const QColor Line(0xC9, 0xCE, 0xD4);

QImage LabelBox(int w, int h, const QString &text)
{
    return Single(w, h,
                  [=](QPainter &p, const QRectF &r)
                  {
                      const QRectF box = r.adjusted(1, 1, -1, -1);
                      p.setPen(QPen(Line, 1.2));
                      // Opaque: a wire drawn under the box must not run through its legend.
                      p.setBrush(QColor(0x1E, 0x21, 0x25));
                      p.drawRoundedRect(box, 2.5, 2.5);
                      Legend(p, box, text, Ink, 7);
                  });
}

QImage FilterIcon(int kind)
{
    return Single(24, 24,
                  [=](QPainter &p, const QRectF &r)
                  {
                      const QRectF box = r.adjusted(1, 1, -1, -1);
                      p.setPen(QPen(Line, 1.1));
                      p.setBrush(QColor(0x1E, 0x21, 0x25, 230));
                      p.drawRoundedRect(box, 2.5, 2.5);
                      QPainterPath curve;
                      // Fixed coordinates for the 24 × 24 icon: y = 8 is the pass level, and base
                      // + 1 = 18 is the stopped level.
                      const double l = 4, rt = 20, top = 8, base = 17;
                      switch (kind)
                      {
                      case 0: // high pass
                          curve.moveTo(l, base + 1);
                          curve.cubicTo(9, base, 9, top, 13, top);
                          curve.lineTo(rt, top);
                          break;
                      case 1: // low pass
                          curve.moveTo(l, top);
                          curve.lineTo(11, top);
                          curve.cubicTo(15, top, 15, base, rt, base + 1);
                          break;
                      case 2: // band pass
                          curve.moveTo(l, base + 1);
                          curve.cubicTo(9, base, 9, top, 12, top);
                          curve.cubicTo(15, top, 15, base, rt, base + 1);
                          break;
                      // Any kind other than 0 to 2 draws the all-pass icon: a flat line at y = 12
                      // and a separate rising S curve.
                      default: // all pass: flat level, turning phase
                          curve.moveTo(l, 12);
                          curve.lineTo(rt, 12);
                          curve.moveTo(8, 16);
                          curve.cubicTo(11, 16, 13, 8, 16, 8);
                          break;
                      }
                      Stroke(p, curve, Cyan, 1.4);
                  });
}

QImage Speaker(int h, int drivers)
{
    return Single(24, h,
                  [=](QPainter &p, const QRectF &r)
                  {
                      const QRectF box = r.adjusted(2, 1, -2, -1);
                      QLinearGradient g(box.topLeft(), box.topRight());
                      g.setColorAt(0, QColor(0x3A, 0x3E, 0x44));
                      g.setColorAt(1, QColor(0x22, 0x25, 0x29));
                      p.setPen(QPen(Outline, 1));
                      p.setBrush(g);
                      p.drawRoundedRect(box, 2, 2);
                      // Each driver gets an equal share of the height, minus a pixel at each end.
                      // drivers must be at least 1; Table passes 1 to 3.
                      const double slot = (box.height() - 2) / drivers;
                      for (int i = 0; i < drivers; ++i)
                      {
                          const QPointF c(box.center().x(), box.top() + 1 + slot * (i + 0.5));
                          // When there is more than one driver, the top one is drawn smaller. For
                          // sp2 (h = 40): the box is 20 × 38 and each slot is 18 high. The top
                          // radius is min(18, 20) × 0.26 = 4.68, and the lower one is 18 × 0.38 =
                          // 6.84.
                          const double radius =
                              std::min(slot, box.width()) * (i == 0 && drivers > 1 ? 0.26 : 0.38);
                          p.setPen(QPen(QColor(0x8A, 0x90, 0x98), 1));
                          p.setBrush(QColor(0x11, 0x12, 0x14));
                          p.drawEllipse(c, radius, radius);
                          p.setPen(Qt::NoPen);
                          p.setBrush(QColor(0x4A, 0x4F, 0x56));
                          p.drawEllipse(c, radius * 0.35, radius * 0.35);
                      }
                  });
}

// ---- the table ----------------------------------------------------------------------------

using Art = std::function<QImage()>;

std::map<QString, Art> Table()
{
    // The map holds factories, not images: a picture is drawn only when DrawAll calls it.
    // std::map::emplace keeps the first entry for a name that is added twice.
    std::map<QString, Art> t;
    auto add = [&](const char *name, Art art) { t.emplace(QString::fromLatin1(name), std::move(art)); };

    // Backgrounds.
    add("title", [] { return TitleBar(60, 21, QColor(0x3E, 0x42, 0x49), QColor(0x25, 0x28, 0x2C)); });
    // The same seed as title, so the two bars differ only in colour.
    add("title2", [] { return TitleBar(60, 21, QColor(0x3A, 0x44, 0x50), QColor(0x20, 0x27, 0x2F)); });
    // Brushed with seeds 11 and 12. panelTab uses 23 and 24, so the two wallpapers do not share
    // their grain.
    add("panel", [] { return PanelWallpaper(64, QColor(0x2A, 0x2D, 0x32), QColor(0x35, 0x39, 0x3F), 11); });
    add("panelTab",
        [] { return PanelWallpaper(64, QColor(0x34, 0x38, 0x3E), QColor(0x3E, 0x42, 0x49), 23); });

    // Knob faces and pointers. A pointer's height sets the radius its dot runs on:
    // (face height - pointer height) div 2 - border width.
    add("knob", [] { return Knob(45, {Scale::Arc, 16.5, 0, QColor()}); });
    add("smallKnob", [] { return Knob(31, {Scale::Arc, 11.5, 0, QColor()}); });
    add("knob4", [] { return Knob(45, {Scale::Detents4, 16.5, 0, QColor()}); });
    add("knob2", [] { return Knob(45, {Scale::CentreDetent, 16.5, 0, QColor()}); });
    add("knob3", [] { return Knob(45, {Scale::Arc, 16.5, 0, Amber}); });
    // A smaller cap leaves room for the dark track at radius 18, outside the cap, in which the
    // pointers run.
    add("doubleKnob", [] { return Knob(45, {Scale::Arc, 14.0, 18.0, QColor()}); });
    add("coarseKnob", [] { return CoarseKnob(65); });
    // The same tint and full scale as the fine disc of coarseKnob.
    add("fineKnob", [] { return Knob(33, {Scale::Full, 14.5, 0, QColor(0x90, 0x96, 0xA0)}); });
    add("spin", [] { return Knob(31, {Scale::Full, 11.5, 0, QColor()}); });
    add("listenerKnob", [] { return Knob(45, {Scale::North, 15.5, 0, QColor()}); });
    // The widths passed here are per frame: Pointer doubles them for the strip.
    add("pointer", [] { return Pointer(7, 21, 4.6); });
    add("smallPointer", [] { return Pointer(5, 15, 3.6); });
    add("bigPointer", [] { return Pointer(7, 7, 5.0); });

    // Sliders.
    add("thumb", [] { return Thumb(48, 13); });
    add("smallThumb", [] { return Thumb(32, 9); });
    add("ruler", [] { return Ruler(8, 60, true); });
    add("smallRuler", [] { return Ruler(6, 40, true); });
    add("rulerH", [] { return Ruler(60, 8, false); });

    // Lamps.
    add("clipping",
        [] {
            // A red lamp centred in 16 × 16 frames. Its glow is clipped at the frame edges.
            return Strip(32, 16,
                         [](QPainter &p, const QRectF &f, bool on) { Lamp(p, f.center(), 5.0, Red, on); });
        });

    // Switches with legends.
    add("startStop", [] { return LampKey(72, 16, QStringLiteral("ON"), Green, 8); });
    add("muteIn", [] { return LampKey(60, 16, QStringLiteral("IN"), Red, 8); });
    add("muteOut", [] { return LampKey(60, 16, QStringLiteral("OUT"), Red, 7); });
    add("muteAll", [] { return LitKey(72, 16, QStringLiteral("MUTE"), Red, 8); });
    add("mute", [] { return LitKey(60, 16, QStringLiteral("MUTE"), Red, 8); });
    add("smallMute", [] { return LitKey(40, 12, QStringLiteral("M"), Red, 8); });
    add("stereoLink", [] { return LitKey(72, 16, QStringLiteral("LINK"), Amber, 8); });
    add("sAll", [] { return LitKey(40, 16, QStringLiteral("ALL"), Amber, 8); });
    add("default", [] { return LitKey(32, 16, QStringLiteral("D"), Amber, 8); });
    // The legend is the Latin letter Ø, drawn at size 10, larger than the other legends.
    add("phaseInvert", [] { return LitKey(32, 16, QString(QChar(0x00D8)), Amber, 10); });
    add("button", [] { return SlotButton(62, 17); });
    add("tab", [] { return Tab(120, 18); });

    // Switches with glyphs.
    add("switch",
        []
        {
            return Strip(32, 16,
                         [](QPainter &p, const QRectF &f, bool on)
                         {
                             Key(p, f, on);
                             // A key with a small amber lamp at its centre, lit in the on frame.
                             Lamp(p, f.center(), 2.8, Amber, on);
                         });
        });
    add("showHide",
        []
        {
            return TwoGlyphKey(
                32, 16,
                [](QPainter &p, const QRectF &f, bool on)
                {
                    const QPointF c = f.center();
                    // On: a triangle pointing down. Off: one pointing right.
                    Glyph(p,
                          on ? Triangle(c + QPointF(-4, -2), c + QPointF(4, -2), c + QPointF(0, 3))
                             : Triangle(c + QPointF(-2, -4), c + QPointF(3, 0), c + QPointF(-2, 4)),
                          Ink);
                });
        });
    add("showHidePlots",
        []
        {
            return GlyphKey(32, 16, Cyan,
                            [](QPainter &p, const QRectF &f, const QColor &colour)
                            {
                                QPainterPath curve;
                                // A single hump: it starts low, 3 pixels in from each side, and
                                // rises to 4 pixels below the frame top at the centre.
                                curve.moveTo(f.left() + 3, f.center().y() + 3);
                                curve.cubicTo(f.left() + 6, f.center().y() + 3, f.left() + 6, f.top() + 4,
                                              f.center().x(), f.top() + 4);
                                curve.cubicTo(f.right() - 6, f.top() + 4, f.right() - 6, f.center().y() + 3,
                                              f.right() - 3, f.center().y() + 3);
                                Stroke(p, curve, colour, 1.4);
                            });
        });
    add("link",
        []
        {
            return GlyphKey(48, 16, Amber,
                            [](QPainter &p, const QRectF &f, const QColor &colour)
                            {
                                const QPointF c = f.center();
                                QPainterPath chain;
                                // Two 9 × 6 rounded links, 7 pixels apart, so they overlap by 2
                                // pixels.
                                chain.addRoundedRect(QRectF(c.x() - 8, c.y() - 3, 9, 6), 3, 3);
                                chain.addRoundedRect(QRectF(c.x() - 1, c.y() - 3, 9, 6), 3, 3);
                                Stroke(p, chain, colour, 1.5);
                            });
        });
    add("play",
        []
        {
            return GlyphKey(40, 20, Green,
                            [](QPainter &p, const QRectF &f, const QColor &colour)
                            {
                                const QPointF c = f.center();
                                Glyph(p, PlayShape(QRectF(c.x() - 3.5, c.y() - 5, 8, 10)), colour);
                            });
        });
    add("direction",
        []
        {
            return TwoGlyphKey(
                40, 20,
                [](QPainter &p, const QRectF &f, bool on)
                {
                    const QPointF c = f.center();
                    // The two arrows mirror each other about the vertical axis. On starts at 120°
                    // and turns clockwise for 280°; off starts at 60° and turns counter-clockwise.
                    Stroke(p, on ? ArrowArc(c, 5.5, 120, -280, 4) : ArrowArc(c, 5.5, 60, 280, 4), Ink, 1.5);
                });
        });
    add("cut",
        []
        {
            return Strip(32, 16,
                         [](QPainter &p, const QRectF &f, bool on)
                         {
                             // No Key here: an 11 × 11 box with an inner ring, and an amber tick
                             // only in the on frame.
                             const QRectF box(f.center().x() - 5.5, f.center().y() - 5.5, 11, 11);
                             p.setPen(QPen(Outline, 1));
                             p.setBrush(QColor(0x14, 0x16, 0x18));
                             p.drawRoundedRect(box, 2, 2);
                             p.setPen(QPen(QColor(0x60, 0x65, 0x6D), 1));
                             p.setBrush(Qt::NoBrush);
                             p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 1.5, 1.5);
                             if (on)
                             {
                                 QPainterPath tick;
                                 tick.moveTo(box.left() + 2.5, box.center().y());
                                 tick.lineTo(box.center().x() - 0.5, box.bottom() - 2.5);
                                 tick.lineTo(box.right() - 2, box.top() + 2.5);
                                 Stroke(p, tick, Amber, 1.8);
                             }
                         });
        });
    add("sRadio",
        []
        {
            return Strip(32, 16,
                         [](QPainter &p, const QRectF &f, bool on)
                         {
                             // A dark round well with an inner ring, which holds a small lit amber
                             // lamp in the on frame.
                             const QPointF c = f.center();
                             p.setPen(QPen(Outline, 1));
                             p.setBrush(QColor(0x14, 0x16, 0x18));
                             p.drawEllipse(c, 5.5, 5.5);
                             p.setPen(QPen(QColor(0x60, 0x65, 0x6D), 1));
                             p.setBrush(Qt::NoBrush);
                             p.drawEllipse(c, 4.5, 4.5);
                             if (on)
                                 Lamp(p, c, 2.4, Amber, true);
                         });
        });
    add("sRepeat",
        []
        {
            return GlyphKey(
                40, 16, Amber,
                [](QPainter &p, const QRectF &f, const QColor &colour)
                {
                    const QPointF c = f.center();
                    QPainterPath loop;
                    loop.addRoundedRect(QRectF(c.x() - 6, c.y() - 3.5, 12, 7), 3, 3);
                    Stroke(p, loop, colour, 1.4);
                    // The triangle's middle point is level with the loop's top edge (y − 3.5), so
                    // the arrow rides on the top of the loop, pointing right.
                    Glyph(p, Triangle(c + QPointF(1, -6.5), c + QPointF(4, -3.5), c + QPointF(1, -0.5)),
                          colour);
                });
        });
    // The order of these names is the kind number passed to ShapeOutline: 0 to 3. Each factory
    // captures i by value, so it keeps its own kind.
    const char *shapes[] = {"elipse", "planetary", "spiral", "cardioid"};
    for (int i = 0; i < 4; ++i)
        add(shapes[i],
            [i]
            {
                return GlyphKey(48, 24, Cyan,
                                [i](QPainter &p, const QRectF &f, const QColor &colour)
                                { ShapeOutline(p, f, colour, i); });
            });

    // Button faces.
    add("bigButton", [] { return ButtonFace(55, 20); });
    // The same face as bigButton, 3 pixels lower.
    add("midButton", [] { return ButtonFace(55, 17); });

    // Glyphs for tool buttons, 16 x 16.
    add("close",
        []
        {
            // The glyphs below use fixed coordinates for a 16 × 16 image and ignore the rectangle
            // they are given.
            return GlyphIcon(16,
                             [](QPainter &p, const QRectF &)
                             {
                                 QPainterPath x;
                                 x.moveTo(4.5, 4.5);
                                 x.lineTo(11.5, 11.5);
                                 x.moveTo(11.5, 4.5);
                                 x.lineTo(4.5, 11.5);
                                 Stroke(p, x, Ink, 1.8);
                             });
        });
    add("presets",
        []
        {
            return GlyphIcon(16,
                             [](QPainter &p, const QRectF &)
                             {
                                 QPainterPath lines;
                                 // Each row is a small circle and a line. moveTo after addEllipse
                                 // starts a new subpath, so the line is not joined to the circle.
                                 for (double y : {4.5, 8.0, 11.5})
                                 {
                                     lines.addEllipse(QPointF(3.5, y), 1.0, 1.0);
                                     lines.moveTo(6.5, y);
                                     lines.lineTo(13.0, y);
                                 }
                                 Stroke(p, lines, Ink, 1.4);
                             });
        });
    add("apply",
        []
        {
            return GlyphIcon(16,
                             [](QPainter &p, const QRectF &)
                             {
                                 QPainterPath tick;
                                 tick.moveTo(3.0, 8.5);
                                 tick.lineTo(6.5, 12.0);
                                 tick.lineTo(13.0, 4.5);
                                 Stroke(p, tick, Green, 2.0);
                             });
        });
    add("store",
        []
        {
            return GlyphIcon(16,
                             [](QPainter &p, const QRectF &)
                             {
                                 QPainterPath disk;
                                 disk.moveTo(2.5, 2.5);
                                 disk.lineTo(11.0, 2.5);
                                 disk.lineTo(13.5, 5.0);
                                 disk.lineTo(13.5, 13.5);
                                 disk.lineTo(2.5, 13.5);
                                 disk.closeSubpath();
                                 Stroke(p, disk, Ink, 1.2);
                                 p.setPen(Qt::NoPen);
                                 p.setBrush(Ink);
                                 p.drawRect(QRectF(5, 3, 5, 3.5));
                                 p.drawRect(QRectF(4.5, 9, 7, 3.5));
                             });
        });
    add("playS",
        []
        {
            return GlyphIcon(16, [](QPainter &p, const QRectF &)
                             { Glyph(p, PlayShape(QRectF(4.5, 3, 8, 10)), Ink); });
        });
    add("recordS",
        [] {
            return GlyphIcon(16, [](QPainter &p, const QRectF &) { Lamp(p, QPointF(8, 8), 4.2, Red, true); });
        });
    add("stopS",
        [] {
            return GlyphIcon(16,
                             [](QPainter &p, const QRectF &) { Glyph(p, Rect(QRectF(4, 4, 8, 8)), Ink); });
        });
    add("recS",
        []
        {
            return GlyphIcon(16,
                             [](QPainter &p, const QRectF &)
                             {
                                 Stroke(p, Circle(QPointF(8, 8), 5.5), Ink, 1.2);
                                 Glyph(p, Circle(QPointF(8, 8), 2.8), Red);
                             });
        });
    add("revS",
        []
        {
            return GlyphIcon(
                16,
                [](QPainter &p, const QRectF &) {
                    // The two triangles only touch at (8, 8). united makes them one path, so the
                    // shadow and fill are each painted once.
                    Glyph(p, Triangle({8, 4}, {8, 12}, {2, 8}).united(Triangle({14, 4}, {14, 12}, {8, 8})),
                          Ink);
                });
        });
    add("fwdS",
        []
        {
            return GlyphIcon(
                16,
                [](QPainter &p, const QRectF &) {
                    Glyph(p, Triangle({2, 4}, {2, 12}, {8, 8}).united(Triangle({8, 4}, {8, 12}, {14, 8})),
                          Ink);
                });
        });
    add("prevS",
        []
        {
            return GlyphIcon(
                16,
                [](QPainter &p, const QRectF &) {
                    Glyph(p, Rect(QRectF(3, 4, 2, 8)).united(Triangle({12.5, 4}, {12.5, 12}, {5.5, 8})), Ink);
                });
        });
    add("nextS",
        []
        {
            return GlyphIcon(
                16,
                [](QPainter &p, const QRectF &) {
                    Glyph(p, Triangle({3.5, 4}, {3.5, 12}, {10.5, 8}).united(Rect(QRectF(11, 4, 2, 8))), Ink);
                });
        });
    add("midiS",
        []
        {
            return GlyphIcon(16,
                             [](QPainter &p, const QRectF &)
                             {
                                 Stroke(p, Circle(QPointF(8, 8), 6.0), Ink, 1.3);
                                 QPainterPath pins;
                                 for (int i = 0; i < 5; ++i)
                                 {
                                     // Five pins at 180° to 360° in 45° steps, with y negated:
                                     // they fan across the lower half of the socket, from the left
                                     // edge through the bottom to the right.
                                     const double a = (180 + 45 * i) * Pi / 180.0;
                                     pins.addEllipse(QPointF(8 + std::cos(a) * 3.4, 8 - std::sin(a) * 3.4),
                                                     0.9, 0.9);
                                 }
                                 Glyph(p, pins, Ink);
                                 p.setPen(Qt::NoPen);
                                 p.setBrush(Ink);
                                 // A small notch drawn at the bottom of the socket.
                                 p.drawRect(QRectF(7, 12.2, 2, 1.6));
                             });
        });

    // Schematic icons.
    add("in1", [] { return LabelBox(32, 20, QStringLiteral("IN 1")); });
    add("in2", [] { return LabelBox(32, 20, QStringLiteral("IN 2")); });
    add("inM", [] { return LabelBox(32, 20, QStringLiteral("MIX")); });
    // qPrintable's buffer lives only until the end of the statement. That is enough, because add
    // copies it into a QString before returning. The names run out1 to out6, each labelled with
    // its number.
    for (int i = 1; i <= 6; ++i)
        add(qPrintable(QStringLiteral("out%1").arg(i)), [i] { return LabelBox(24, 20, QString::number(i)); });
    add("gain",
        []
        {
            return Single(24, 16,
                          [](QPainter &p, const QRectF &)
                          {
                              QPainterPath amp = Triangle({5, 2.5}, {19.5, 8}, {5, 13.5});
                              Stroke(p, amp, Line, 1.2);
                              QPainterPath leads;
                              leads.moveTo(1, 8);
                              leads.lineTo(5, 8);
                              leads.moveTo(19.5, 8);
                              leads.lineTo(23, 8);
                              Stroke(p, leads, Line, 1.2);
                          });
        });
    add("delay",
        []
        {
            return Single(24, 16,
                          [](QPainter &p, const QRectF &r)
                          {
                              p.setPen(QPen(Line, 1.2));
                              p.setBrush(Qt::NoBrush);
                              p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), 2, 2);
                              // The legend is a Greek capital delta followed by t.
                              Legend(p, r, QStringLiteral("\u0394t"), Line, 8);
                          });
        });
    add("eq",
        []
        {
            return Single(24, 16,
                          [](QPainter &p, const QRectF &r)
                          {
                              p.setPen(QPen(Line, 1.2));
                              p.setBrush(Qt::NoBrush);
                              p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), 2, 2);
                              QPainterPath bell;
                              bell.moveTo(4, 11);
                              bell.cubicTo(9, 11, 9, 4, 12, 4);
                              bell.cubicTo(15, 4, 15, 11, 20, 11);
                              Stroke(p, bell, Cyan, 1.3);
                          });
        });
    add("hp", [] { return FilterIcon(0); });
    add("lp", [] { return FilterIcon(1); });
    add("bp", [] { return FilterIcon(2); });
    add("ap", [] { return FilterIcon(3); });
    // Each added driver makes the speaker 8 pixels taller.
    add("sp1", [] { return Speaker(32, 1); });
    add("sp2", [] { return Speaker(40, 2); });
    add("sp3", [] { return Speaker(48, 3); });
    return t;
}

} // namespace

std::vector<Entry> DrawAll()
{
    // The table is rebuilt on each call. Factories for names that are not in Names are never run.
    const auto table = Table();
    std::vector<Entry> entries;
    // Entries come out in the order of Names. A name without a factory throws at once, and the
    // entries drawn so far are discarded with the exception.
    for (const auto name : TSkinBitmaps::Names)
    {
        // Built from the data pointer and an explicit length, so the conversion does not depend on
        // a terminating zero.
        const QString key = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
        const auto row = table.find(key);
        if (row == table.end())
            throw std::runtime_error("no picture for skin entry " + std::string(name));
        QImage image = row->second();
        // Width and height are read back from the drawn image, so the recorded size is whatever
        // the factory produced.
        entries.push_back({key, image.width(), image.height(), std::move(image)});
    }
    return entries;
}

QImage DrawRotateCursor()
{
    return Single(32, 32,
                  [](QPainter &p, const QRectF &)
                  {
                      const QPointF c(16, 16);
                      // An arc from 100° through 250° to 350°, with its arrow head at the 350°
                      // end.
                      const QPainterPath arrows = ArrowArc(c, 10.0, 100, 250, 6.5);
                      p.setBrush(Qt::NoBrush);
                      // The same path is stroked twice, 5 pixels wide in black and then 2.2 wide
                      // in white. This leaves a black border of (5 − 2.2) / 2 = 1.4 pixels on each
                      // side, which keeps the cursor visible on light and dark backgrounds alike.
                      p.setPen(QPen(Qt::black, 5.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                      p.drawPath(arrows);
                      p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                      p.drawPath(arrows);
                      p.setPen(Qt::NoPen);
                      p.setBrush(Qt::black);
                      // A black dot with a smaller white one on top marks the centre of rotation,
                      // with the same kind of black border.
                      p.drawEllipse(c, 2.6, 2.6);
                      p.setBrush(Qt::white);
                      p.drawEllipse(c, 1.4, 1.4);
                  });
}

} // namespace SkinArt
