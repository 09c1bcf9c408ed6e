/*
 * Renders equaliser curves into cached images. DrawBackground paints frame, bevel, grid and labels
 * and hands them to PlotSurface. DrawLayer turns a line's values into a polyline over a copy of
 * plotBackground. Compose and DrawCurve stack those layers into picture and Publish it. Anything
 * that changes the scale or the labels must recompose with force, because each layer holds the
 * background of its time.
 */
#include "widgets/TQOREqualizerPlot.h"

#include "widgets/VclCanvas.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

TQOREqualizerPlot::TQOREqualizerPlot(QWidget *parent)
    : PlotSurface(parent), labelsX({QStringLiteral("62"), QStringLiteral("250"), QStringLiteral("1k"),
                                    QStringLiteral("4k"), QStringLiteral("16k")})
{
    for (auto &line : lines)
        line.color = QColor(VclCanvas::clRed);
    lines[0].show = true;
    setGeometry(0, 0, 300, 150);
    Compose(true);
}

TQOREqualizerPlot::~TQOREqualizerPlot() = default;

// Keeps the frame's chroma and rebuilds RGB with double luma for the light edge and a quarter luma
// for the dark edge. For a mid grey of 128, u = v = 0 and y is about 0.502, so light is grey 255
// (clamped from 256) and dark is grey 32.
std::pair<QColor, QColor> TQOREqualizerPlot::BevelColors(const QColor &frame)
{
    const double r = frame.red() / 255.0;
    const double g = frame.green() / 255.0;
    const double b = frame.blue() / 255.0;
    const double y = 0.299 * r + 0.587 * g + 0.114 * b;
    const double u = -0.147 * r - 0.289 * g + 0.436 * b;
    const double v = 0.615 * r - 0.515 * g - 0.100 * b;
    const auto channel = [](double c)
    { return std::clamp(static_cast<int>(std::floor(255.0 * c + 0.5)), 0, 255); };
    const auto colour = [&](double luma)
    {
        return QColor(channel(luma + 1.14 * v), channel(luma - 0.395 * u - 0.581 * v),
                      channel(luma + 2.032 * u));
    };
    return {colour(2.0 * y), colour(2.0 * y * 0.125)};
}

void TQOREqualizerPlot::SetZoom(bool value)
{
    if (value == zoom)
        return;
    zoom = value;
    // Zoom changes the dB labels and the pixel scale of every curve, so the background and all
    // layers are rebuilt.
    Compose(true);
    update();
}

void TQOREqualizerPlot::SetLabelsX(const QStringList &value)
{
    labelsX = value;
    Compose(true);
    update();
}

QColor TQOREqualizerPlot::GetLineColor(int line) const
{
    return line >= 0 && line < LineCount ? lines[line].color : QColor();
}

void TQOREqualizerPlot::SetLineColor(int line, const QColor &value)
{
    if (line < 0 || line >= LineCount || value == lines[line].color)
        return;
    lines[line].color = value;
    // Only this line's layer is redrawn; the other layers keep the old colour until they are
    // redrawn.
    DrawCurve(line);
    update();
}

bool TQOREqualizerPlot::GetShowLine(int line) const
{
    return line >= 0 && line < LineCount && lines[line].show;
}

void TQOREqualizerPlot::SetShowLine(int line, bool value)
{
    if (line < 0 || line >= LineCount || value == lines[line].show)
        return;
    lines[line].show = value;
    DrawCurve(line);
}

bool TQOREqualizerPlot::DrawCurve(std::span<const float> values, int line)
{
    if (line < 0 || line >= LineCount)
        return false;
    lines[line].values.assign(values.begin(), values.end());
    return DrawCurve(line);
}

bool TQOREqualizerPlot::DrawCurve(int line)
{
    if (!DrawLayer(line) || picture.isNull())
        return false;
    QPainter painter(&picture);
    painter.drawImage(QPoint(plotLeft, 0), lines[line].layer);
    painter.end();
    Publish(picture);
    update();
    return true;
}

const QPolygon &TQOREqualizerPlot::LinePoints(int line) const
{
    static const QPolygon none;
    return line >= 0 && line < LineCount ? lines[line].points : none;
}

void TQOREqualizerPlot::DrawBackground()
{
    using namespace VclCanvas;
    QImage image = NewBackground();
    if (image.isNull())
        return;
    const int w = width();
    const int h = height();
    const int pl = plotLeft;
    const int pw = plotWidth;
    const int ph = plotHeight;
    QPainter p(&image);
    // Fills the plot inside a one-pixel bevel that is dark on the left and top edges and light on
    // the right and bottom.
    Rectangle(p, pl + 1, 1, pl + pw - 1, ph, frameColor, backgroundColor);

    const auto [light, dark] = BevelColors(frameColor);
    VLine(p, pl, ph, 0, dark);
    HLine(p, pl, pl + pw - 1, 0, dark);
    VLine(p, pl + pw - 1, 0, ph, light);
    HLine(p, pl + pw - 1, pl, ph, light);

    // Seven dotted lines split the height into eighths; the solid line at ph / 2 marks 0 dB.
    for (int i = 1; i <= 7; ++i)
        DottedHLine(p, pl + 1, pl + pw - 1, i * ph / 8, frameColor);
    HLine(p, pl, pl + pw, ph / 2, frameColor);

    const QFontMetrics metrics(font());
    const int th = metrics.height();
    BeginLabels(p);
    const auto text = [&](int x, int y, const QString &s) { DrawLabel(p, x, y, s); };
    const QString dbLabels[3] = {zoom ? QStringLiteral("24dB") : QStringLiteral("12dB"),
                                 QStringLiteral("0dB"),
                                 zoom ? QStringLiteral("-24dB") : QStringLiteral("-12dB")};
    // Labels are centred in the left margin, at the top, the middle raised by half a text height
    // and the bottom raised by a full one, so all stay inside the plot.
    for (int i = 0; i < 3; ++i)
        text(pl / 2 - metrics.horizontalAdvance(dbLabels[i]) / 2, i * ph / 2 - i * th / 2, dbLabels[i]);

    const int n = static_cast<int>(labelsX.size());
    // The extra 0.16 leaves a gap at the right. With pw = 258 and five labels, s = 50: label i
    // sits at pl + 50 (i + 1), with a second dotted line half a step before it at pl + 25, pl + 75
    // and so on.
    const float s = static_cast<float>(pw) / (static_cast<float>(n) + 0.16f);
    for (int i = 0; i < n; ++i)
    {
        const int o = static_cast<int>(std::trunc(static_cast<float>(i + 1) * s));
        DottedVLine(p, static_cast<int>(std::trunc(static_cast<float>(pl + o) - s / 2.0f)), 1, ph - 1,
                    frameColor);
        DottedVLine(p, pl + o, 1, ph - 1, frameColor);
        const int tw = metrics.horizontalAdvance(labelsX[i]);
        // Centred on its grid line but pushed left so it never runs past the right edge, and
        // centred vertically in the strip below the plot.
        text(std::min(w - tw, pl + o - tw / 2), h - (h - ph) / 2 - th / 2, labelsX[i]);
    }
    p.end();
    SetBackground(image);
}

bool TQOREqualizerPlot::DrawLayer(int index)
{
    // On failure the line's previous points and layer are left as they were.
    if (index < 0 || index >= LineCount || lines[index].values.size() < 3 || plotBackground.isNull())
        return false;
    Line &line = lines[index];
    const float r = zoom ? 24.0f : 12.0f;
    QImage layer = plotBackground.copy();
    // With plotHeight 121, centre is 61 and scale is 60 / 12 = 5 pixels per dB, so +12 dB lands on
    // row 1, 0 dB on row 61 and -12 dB on row 121.
    const int centre = (plotHeight - 1) / 2 + 1;
    const float scale = static_cast<float>(centre - 1) / r;
    // At most one point per plot column; the 1 << 30 cap keeps the size_t count within int.
    const int n = std::min(static_cast<int>(std::min<size_t>(line.values.size(), 1u << 30)), plotWidth);
    line.points.resize(n);
    for (int i = 0; i < n; ++i)
    {
        // NaN is drawn as 0 dB, and values beyond the scale are pinned to its edge.
        const float value =
            std::isnan(line.values[static_cast<size_t>(i)]) ? 0.0f : line.values[static_cast<size_t>(i)];
        const float v = std::clamp(value, -r, r);
        line.points[i] = QPoint(i + 1, static_cast<int>(std::trunc(static_cast<float>(centre) - scale * v)));
    }

    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);
    const auto draw = [&p](const Line &l)
    {
        p.setPen(QPen(l.color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(l.points);
    };
    // Other shown lines are painted first and this line last, so it lies on top within its own
    // layer.
    for (int other = 0; other < LineCount; ++other)
        if (other != index && lines[other].values.size() > 3 && lines[other].show)
            draw(lines[other]);
    if (line.show)
        draw(line);
    p.end();
    line.layer = layer;
    return true;
}

void TQOREqualizerPlot::Compose(bool force)
{
    if (!force && background.size() == size())
        return;
    DrawBackground();
    if (background.isNull())
    {
        picture = QImage();
        Publish(picture);
        return;
    }
    QImage composed = background.copy();
    QPainter p(&composed);
    // Layers are stamped in index order, so higher-numbered layers are drawn over lower ones.
    for (int i = 0; i < LineCount; ++i)
    {
        DrawLayer(i);
        if (!lines[i].layer.isNull())
            p.drawImage(QPoint(plotLeft, 0), lines[i].layer);
    }
    p.end();
    picture = composed;
    Publish(picture);
}

void TQOREqualizerPlot::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    SetZoom(!zoom);
}
