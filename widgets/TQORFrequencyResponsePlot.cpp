/*
 * Draws frequency response curves over a logarithmic frequency axis and a linear dB axis, with
 * numbered controllers and a rubber-band zoom. DrawBackground paints the frame, the dB and
 * frequency grids and their labels into the PlotSurface background. Compose layers that
 * background, the shown curves, the controller numbers and any rubber band into picture and
 * publishes it. Curves are drawn off screen into curveWork between ClearCurves and UpdateCurves,
 * and UpdateCurves swaps them into shownCurves in one step. The mouse handlers share dragged,
 * zooming and the band points: a press picks a controller or starts a band, a move drags or
 * stretches it, and a release applies the zoom.
 */
#include "widgets/TQORFrequencyResponsePlot.h"

#include "widgets/VclCanvas.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace
{

// Pixel coordinates far enough outside any control to be clipped, yet safe to add and subtract.
constexpr double CoordinateLimit = 1 << 24;

// NaN gives the fallback; clamping before the cast keeps huge or infinite values inside int, where
// converting them would be undefined behaviour.
int ToPixel(double v, int fallback)
{
    if (std::isnan(v))
        return fallback;
    return static_cast<int>(std::clamp(v, -CoordinateLimit, CoordinateLimit));
}

struct GridFrequency
{
    float freq;
    const char *label;
    bool major; // labelled also when not zoomed
};

const GridFrequency GridFrequencies[] = {
    {31, "31", false},  {62, "62", true},    {125, "125", false}, {250, "250", true},  {500, "500", false},
    {1000, "1k", true}, {2000, "2k", false}, {4000, "4k", true},  {8000, "8k", false}, {16000, "16k", true}};

} // namespace

TQORFrequencyResponsePlot::TQORFrequencyResponsePlot(QWidget *parent) : PlotSurface(parent)
{
    const QRgb colours[LineCount] = {VclCanvas::clRed,    VclCanvas::clGreen, VclCanvas::clBlue,
                                     VclCanvas::clYellow, VclCanvas::clBlack, VclCanvas::clBlack,
                                     VclCanvas::clBlack};
    for (int i = 0; i < LineCount; ++i)
        lineColors[i] = QColor(colours[i]);
    setGeometry(0, 0, 300, 150);
    Compose(true);
}

TQORFrequencyResponsePlot::~TQORFrequencyResponsePlot() = default;

TQORFrequencyResponsePlot::DbGrid TQORFrequencyResponsePlot::ComputeDbGrid(float mindB, float maxdB)
{
    DbGrid grid;
    const double range = static_cast<double>(maxdB) - mindB;
    // A non-finite range or top gives the default grid: step 1 and no labels or lines. Because
    // mindB is finite past this point, the minor-line loop below always ends.
    if (!std::isfinite(range) || !std::isfinite(maxdB))
        return grid;
    double step = 1.0;
    double n = std::trunc(range / step);
    // Triples the step until at most five labels fit, rounding the count. For -99..12 (range 111),
    // step 1 gives 111, step 3 gives 37, step 9 gives 12 and step 27 gives 4.
    while (n > 5)
    {
        step *= 3;
        n = std::floor(range / step + 0.5);
    }
    // Steps back once when the count drops below three. For range 18, step 9 gives 2, so the step
    // returns to 3 with 6 labels.
    if (n < 3 && step > 3)
    {
        step /= 3;
        n = std::floor(range / step + 0.5);
    }
    grid.step = static_cast<float>(step);
    const int count = static_cast<int>(std::max(0.0, n));
    // The top label is the highest multiple of step at or below maxdB: for maxdB 12 and step 27
    // that is 0, so the labels are 0, -27, -54 and -81.
    double label = std::trunc(std::floor(maxdB / step) * step);
    for (int i = 0; i < count; ++i)
    {
        grid.labels.append(static_cast<int>(label));
        label = std::trunc(label - step);
    }
    if (count > 0)
    {
        // From a third of a step above the first label down, a third of a step apart (counted,
        // not summed, so that no rounding adds a line at the bottom).
        for (int k = 0;; ++k)
        {
            // For the -99..12 example this yields 9, 0, -9, ... -90 and stops at k = 12, where g
            // is -99 and no longer above mindB.
            const double g = grid.labels.front() + step * (1 - k) / 3;
            if (!(g > mindB))
                break;
            grid.minorLines.append(static_cast<float>(g));
        }
    }
    return grid;
}

QColor TQORFrequencyResponsePlot::GetLineColor(int line) const
{
    // An index outside 0..LineCount-1 gives an invalid QColor; GetLineWidth gives 0 in the same
    // case.
    return line >= 0 && line < LineCount ? lineColors[line] : QColor();
}

void TQORFrequencyResponsePlot::SetLineColor(int line, const QColor &value)
{
    if (line >= 0 && line < LineCount)
        lineColors[line] = value;
}

int TQORFrequencyResponsePlot::GetLineWidth(int line) const
{
    return line >= 0 && line < LineCount ? lineWidths[line] : 0;
}

void TQORFrequencyResponsePlot::SetLineWidth(int line, int value)
{
    if (line >= 0 && line < LineCount)
        lineWidths[line] = value;
}

void TQORFrequencyResponsePlot::SetRange(float &field, float value)
{
    // The grid and labels depend on every range, so any real change forces the background to be
    // redrawn. Controller positions are not recomputed here.
    if (value == field)
        return;
    field = value;
    Compose(true);
    update();
}

void TQORFrequencyResponsePlot::SetMindB(float value)
{
    SetRange(mindB, value);
}

void TQORFrequencyResponsePlot::SetMaxdB(float value)
{
    SetRange(maxdB, value);
}

void TQORFrequencyResponsePlot::SetMinFreq(float value)
{
    SetRange(minFreq, value);
}

void TQORFrequencyResponsePlot::SetMaxFreq(float value)
{
    SetRange(maxFreq, value);
}

int TQORFrequencyResponsePlot::DBY2PlotY(float dB) const
{
    // maxdB maps to row 0 and mindB to row plotHeight, rounded to the nearest pixel. With
    // plotHeight 100 and -99..12, 0 dB gives floor(100*12/111+0.5) = 11.
    if (maxdB == mindB)
        return 0;
    return ToPixel(
        std::floor(plotHeight * (static_cast<double>(maxdB) - dB) / (static_cast<double>(maxdB) - mindB) +
                   0.5),
        0);
}

float TQORFrequencyResponsePlot::PlotY2DBY(int y) const
{
    // This is the inverse of DBY2PlotY without rounding; a zero-height plot answers maxdB.
    if (plotHeight == 0)
        return maxdB;
    return static_cast<float>(maxdB - y * (static_cast<double>(maxdB) - mindB) / plotHeight);
}

int TQORFrequencyResponsePlot::FreqX2PlotX(float freq) const
{
    // Equal bounds, or any bound or frequency at or below 0, would make the logarithms below
    // undefined, so these cases go to the plot's left edge.
    if (maxFreq == minFreq || freq <= 0.0f || minFreq <= 0.0f || maxFreq <= 0.0f)
        return plotLeft;
    // With plotLeft 30, plotWidth 300 and 20..20000 Hz, 1000 Hz gives floor(300*ln50/ln1000 +
    // 30.5) = floor(200.4) = 200.
    const double x = std::floor(plotWidth * std::log(static_cast<double>(freq) / minFreq) /
                                    std::log(static_cast<double>(maxFreq) / minFreq) +
                                plotLeft + 0.5);
    return ToPixel(x, plotLeft);
}

float TQORFrequencyResponsePlot::PlotX2FreqX(int x) const
{
    if (plotWidth == 0)
        return minFreq;
    const double f = std::exp(std::log(static_cast<double>(minFreq)) +
                              (x - plotLeft) * std::log(static_cast<double>(maxFreq) / minFreq) / plotWidth);
    // A non-finite result, such as one coming from a bound at or below 0, falls back to minFreq.
    return std::isfinite(f) ? static_cast<float>(f) : minFreq;
}

void TQORFrequencyResponsePlot::ClearCurves()
{
    // Restarts the work image from the plot's grid background, so that new curves are drawn over
    // the grid and old ones are dropped.
    CopyPixels(curveWork, plotBackground);
}

void TQORFrequencyResponsePlot::DrawCurve(std::span<const float> freqs, std::span<const float> dBs, int line)
{
    const size_t count = std::min(freqs.size(), dBs.size());
    // Nothing is drawn without a work image, so curves drawn before the first background exist are
    // lost.
    if (count < 3 || line < 0 || line >= LineCount || curveWork.isNull())
        return;
    // Only the first plotWidth points are used; x is made relative to plotLeft because Compose
    // places the curve image at plotLeft.
    const int n = static_cast<int>(std::min<size_t>(count, static_cast<size_t>(plotWidth)));
    QPolygon points(n);
    for (int i = 0; i < n; ++i)
        points[i] = QPoint(FreqX2PlotX(freqs[static_cast<size_t>(i)]) - plotLeft,
                           DBY2PlotY(dBs[static_cast<size_t>(i)]));
    QPainter p(&curveWork);
    p.setRenderHint(QPainter::Antialiasing);
    // Bevelled joins: at one point per column they look as round ones, at a fraction of the cost.
    QPen pen(lineColors[line], lineWidths[line], Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin);
    // A pen one pixel wide draws the same as a cosmetic one, which takes the raster engine's fast path.
    pen.setCosmetic(lineWidths[line] <= 1);
    p.setPen(pen);
    p.drawPolyline(points);
}

void TQORFrequencyResponsePlot::UpdateCurves()
{
    // Compose(false) redraws the background only if the size changed, so publishing curves keeps
    // the existing grid.
    CopyPixels(shownCurves, curveWork);
    Compose(false);
    update();
}

void TQORFrequencyResponsePlot::SetZoom()
{
    // The ranges are saved first, but the band corners are still converted with them, because the
    // four fields are not changed until the end.
    savedMindB = mindB;
    savedMaxdB = maxdB;
    savedMinFreq = minFreq;
    savedMaxFreq = maxFreq;
    zoomed = true;
    const float f1 = PlotX2FreqX(bandStart.x());
    const float f2 = PlotX2FreqX(bandEnd.x());
    const float d1 = PlotY2DBY(bandStart.y());
    const float d2 = PlotY2DBY(bandEnd.y());
    float lowFreq = std::min(f1, f2);
    float highFreq = std::max(f1, f2);
    // A click gives equal frequencies, so the range becomes 10 Hz below to 100 Hz above, within
    // the saved range. At 1000 Hz that is 990..1100.
    if (lowFreq == highFreq)
    {
        highFreq = std::min(savedMaxFreq, highFreq + 100.0f);
        lowFreq = std::max(savedMinFreq, lowFreq - 10.0f);
    }
    float lo = std::min(d1, d2);
    float hi = std::max(d1, d2);
    // The missing span is added to both sides: a click at -20 dB gives -23..-17, clipped to the
    // saved range.
    if (hi - lo < 3.0f)
    {
        const float extra = 3.0f - (hi - lo);
        hi = std::min(savedMaxdB, hi + extra);
        lo = std::max(savedMindB, lo - extra);
    }
    // The widening is bounded by the old ranges; the bounds stay in order whatever they were.
    minFreq = std::min(lowFreq, highFreq);
    maxFreq = std::max(lowFreq, highFreq);
    mindB = std::min(lo, hi);
    maxdB = std::max(lo, hi);
}

void TQORFrequencyResponsePlot::ZoomOut()
{
    // The saved ranges come from the last SetZoom only. This does not recompose; the caller must
    // call Compose(true) and update.
    zoomed = false;
    mindB = savedMindB;
    maxdB = savedMaxdB;
    minFreq = savedMinFreq;
    maxFreq = savedMaxFreq;
}

void TQORFrequencyResponsePlot::AddControllers(int count)
{
    for (int i = 0; i < count; ++i)
        controllers.push_back(Controller());
}

void TQORFrequencyResponsePlot::SetController(int index, float freq, float gain, float quality, bool visible)
{
    if (index < 0 || static_cast<size_t>(index) >= controllers.size())
        return;
    // Only the fields are stored; the controller's pixel position changes only when it is visible.
    Controller &c = controllers[static_cast<size_t>(index)];
    c.freq = freq;
    c.gain = gain;
    c.quality = quality;
    c.visible = visible;
    if (visible)
    {
        c.x = FreqX2PlotX(freq);
        c.y = DBY2PlotY(gain);
    }
}

void TQORFrequencyResponsePlot::ComputeControllersPositions()
{
    for (auto &c : controllers)
        if (c.visible)
        {
            c.x = FreqX2PlotX(c.freq);
            c.y = DBY2PlotY(c.gain);
        }
}

void TQORFrequencyResponsePlot::DrawBackground()
{
    using namespace VclCanvas;
    // When there is no background image, the old background is left in place; Compose checks it
    // afterwards.
    QImage image = NewBackground();
    if (image.isNull())
        return;
    const int w = width();
    const int h = height();
    const int pl = plotLeft;
    const int pw = plotWidth;
    const int ph = plotHeight;
    QPainter p(&image);
    Rectangle(p, pl, 0, pl + pw, ph, frameColor, backgroundColor);

    const QFontMetrics metrics(font());
    const int th = metrics.height();
    BeginLabels(p);
    const auto text = [&](int x, int y, const QString &s) { DrawLabel(p, x, y, s); };
    const QRect plotArea(pl, 0, pw, ph);

    const DbGrid grid = ComputeDbGrid(mindB, maxdB);
    p.setClipRect(plotArea);
    // The minor lines are clipped to the plot, so a line that rounds onto the frame is not drawn
    // over it.
    for (float g : grid.minorLines)
        DottedHLine(p, pl + 1, pl + pw - 1, DBY2PlotY(g), frameColor);
    p.setClipping(false);
    for (int v : grid.labels)
    {
        const QString label = QString::number(v);
        // Each label is centred on its grid row but kept between row 0 and ph - th, so the top and
        // bottom labels stay whole. Labels are centred across the left margin.
        const int y = std::max(std::min(DBY2PlotY(static_cast<float>(v)) - th / 2, ph - th), 0);
        text(pl / 2 - metrics.horizontalAdvance(label) / 2, y, label);
    }
    p.setClipRect(plotArea);
    // The 0 dB line is solid and clipped, so it vanishes when 0 dB lies outside the range.
    HLine(p, pl, pl + pw, DBY2PlotY(0.0f), frameColor);
    p.setClipping(false);

    // The table is in ascending order, so the first line past w - 2 ends the loop. Labels sit
    // under their line, vertically centred in the strip below the plot, and are pushed left so
    // they never pass the right edge.
    for (const auto &g : GridFrequencies)
    {
        const int x = FreqX2PlotX(g.freq);
        if (x < pl)
            continue;
        if (x > w - 2)
            break;
        DottedVLine(p, x, 1, ph - 1, frameColor);
        if (zoomed || g.major)
        {
            const QString label = QString::fromLatin1(g.label);
            const int tw = metrics.horizontalAdvance(label);
            text(std::min(w - tw, x - tw / 2), h - (h - ph) / 2 - th / 2, label);
        }
    }
    p.end();
    SetBackground(image);
}

void TQORFrequencyResponsePlot::Compose(bool force)
{
    // The background is redrawn on demand, or when the control's size no longer matches the
    // background.
    if (force || background.size() != size())
        DrawBackground();
    if (background.isNull())
    {
        Publish(QImage());
        return;
    }
    CopyPixels(picture, background);
    QPainter p(&picture);
    if (!shownCurves.isNull())
        p.drawImage(QPoint(plotLeft, 0), shownCurves);

    const QFontMetrics metrics(font());
    p.setFont(font());
    p.setPen(frameColor);
    p.setClipRect(VclCanvas::Rect(plotLeft + 1, 1, width() - 1, plotHeight - 1));
    // Controller numbers are 1-based, centred on each controller's pixel, and clipped inside the
    // plot frame.
    for (size_t i = 0; i < controllers.size(); ++i)
    {
        const Controller &c = controllers[i];
        if (!c.visible)
            continue;
        const QString number = QString::number(i + 1);
        p.drawText(QPoint(c.x - metrics.horizontalAdvance(number) / 2,
                          c.y - metrics.height() / 2 + metrics.ascent()),
                   number);
    }
    p.setClipping(false);
    if (zooming)
    {
        const int l = std::min(bandStart.x(), bandEnd.x());
        const int r = std::max(bandStart.x(), bandEnd.x());
        const int t = std::min(bandStart.y(), bandEnd.y());
        const int b = std::max(bandStart.y(), bandEnd.y());
        // An empty band, such as a click, draws nothing. Its right and bottom edges sit one pixel
        // inside r and b.
        if (r > l && b > t)
        {
            VclCanvas::DottedHLine(p, l, r, t, frameColor);
            VclCanvas::DottedHLine(p, l, r, b - 1, frameColor);
            VclCanvas::DottedVLine(p, l, t, b, frameColor);
            VclCanvas::DottedVLine(p, r - 1, t, b, frameColor);
        }
    }
    p.end();
    Publish(picture);
}

QPoint TQORFrequencyResponsePlot::BandPoint(QPoint at) const
{
    // Within the plot itself, so a click just beside it never turns the frequency axis round.
    return QPoint(std::clamp(at.x(), plotLeft, plotLeft + std::max(0, plotWidth)),
                  std::clamp(at.y(), 0, std::max(0, plotHeight)));
}

void TQORFrequencyResponsePlot::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    const QPoint at = event->position().toPoint();
    // The first visible controller within 5 pixels of the press is taken; a press on it never
    // starts a band or a zoom-out.
    for (size_t i = 0; i < controllers.size(); ++i)
    {
        const Controller &c = controllers[i];
        const double dx = static_cast<double>(at.x()) - c.x;
        const double dy = static_cast<double>(at.y()) - c.y;
        if (c.visible && std::sqrt(dx * dx + dy * dy) < 5.0)
        {
            dragged = static_cast<int>(i);
            return;
        }
    }
    // When the plot is already zoomed, any other press zooms straight out, and no band is started.
    if (!zoomed)
    {
        zooming = true;
        bandStart = bandEnd = BandPoint(at);
        return;
    }
    ZoomOut();
    Compose(true);
    emit OnZoomChange(this);
    update();
}

void TQORFrequencyResponsePlot::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    // The controller follows the mouse without clamping and reports its new frequency and gain at
    // each move. The picture is not recomposed here.
    if (dragged >= 0 && static_cast<size_t>(dragged) < controllers.size())
    {
        Controller &c = controllers[static_cast<size_t>(dragged)];
        c.x = at.x();
        c.y = at.y();
        c.freq = PlotX2FreqX(at.x());
        c.gain = PlotY2DBY(at.y());
        emit ControllerChanged(this, dragged, c.freq, c.gain, c.quality);
    }
    else if (zooming)
    {
        bandEnd = BandPoint(at);
        Compose(false);
        update();
    }
}

void TQORFrequencyResponsePlot::mouseReleaseEvent(QMouseEvent *)
{
    // A release after a press with no drag still applies a zoom, which SetZoom widens around the
    // clicked point. Controllers are not repositioned here; OnZoomChange lets the owner do that.
    dragged = -1;
    if (!zooming)
        return;
    zooming = false;
    SetZoom();
    Compose(true);
    emit OnZoomChange(this);
    update();
}
