/*
 * Implements the timeline declared in TQORSequenceRecorder.h: setters clamp their value and
 * repaint only on a change, and four maps convert between time units and pixels, giving none where
 * they would divide by zero. Paint draws the label bar, lanes, thumb, markers and play position,
 * and records the layout as it goes (bar height, thumb edges, marker and position x). Hover reads
 * that layout on every unpressed move to pick a DragMode, which the next left press and the moves
 * after it act on. Need throws PaintStop at the first map that gives none, and paintEvent catches
 * it, so the rest of that paint is skipped.
 */
#include "widgets/TQORSequenceRecorder.h"

#include "widgets/VclCanvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <climits>
#include <cmath>

namespace
{

// Thrown inside Paint where a map would divide by zero: the paint stops there.
struct PaintStop
{
};

// Turns a missing map result into PaintStop, so Paint and PaintLabels end at that point instead of
// drawing from a made-up value.
int Need(std::optional<int> value)
{
    if (!value)
        throw PaintStop();
    return *value;
}

// Pixels far outside any control, still safe to add to and subtract from.
constexpr int CoordinateLimit = 1 << 24;

// Each x is clamped to ±2^24 before drawing, so the ±5 pixel triangle offsets cannot overflow
// however far outside the selection a time maps.
int Px(int v)
{
    return std::clamp(v, -CoordinateLimit, CoordinateLimit);
}

// Rounds half up: 2.5 gives 3 and -2.5 gives -2. NaN gives none; infinities and values beyond int
// saturate to INT_MIN or INT_MAX.
std::optional<int> Rounded(double v)
{
    const double r = std::floor(v + 0.5);
    if (std::isnan(r))
        return std::nullopt;
    return static_cast<int>(std::clamp(r, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// Saturates sums that are done in 64 bits so they cannot wrap when stored back into an int field.
int ToInt(long long v)
{
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

void Triangle(QPainter &painter, QPoint a, QPoint b, QPoint c)
{
    painter.drawPolygon(QPolygon({a, b, c}));
}

} // namespace

// Mouse tracking delivers moves with no button held, and mouseMoveEvent needs them so Hover can
// set dragMode before a press.
TQORSequenceRecorder::TQORSequenceRecorder(QWidget *parent)
    : QWidget(parent), topBarColor(VclCanvas::clRed), linesColor(VclCanvas::clBlack),
      thumbColor(VclCanvas::clBlue), markerColor(VclCanvas::clYellow), color(VclCanvas::clWindow)
{
    for (auto &c : objectColors)
        c = QColor(VclCanvas::clBlack);
    eventColors[0] = eventColors[1] = QColor(VclCanvas::clMaroon);
    eventColors[2] = eventColors[3] = QColor(VclCanvas::clBlack);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

TQORSequenceRecorder::~TQORSequenceRecorder() = default;

void TQORSequenceRecorder::SetColorField(QColor &field, const QColor &value)
{
    if (value == field)
        return;
    field = value;
    update();
}

// minimumSelection is how many time units minimumScrollSize pixels cover on the overview bar. For
// example, Length 1001, width 500 and 8 pixels give 1000 × 8 / 500 = 16. It is not derived again
// on a resize or a new MinimumScrollSize.
void TQORSequenceRecorder::SetLength(int n)
{
    if (n == length)
        return;
    length = n;
    if (const auto minimum = WindowX2RealXFull(minimumScrollSize))
        minimumSelection = *minimum;
    update();
}

// The bounds are applied in 64 bits, and the gap to SelStop comes last, so it wins over the lower
// bound. For example, n 5, selStop 10 and minimumSelection 16 give -7.
void TQORSequenceRecorder::SetSelStart(int n)
{
    long long v = std::max(n, 0);
    v = std::min<long long>(v, static_cast<long long>(length) - 1);
    v = std::min<long long>(v, static_cast<long long>(selStop) - minimumSelection - 1);
    const int value = ToInt(v);
    if (value == selStart)
        return;
    selStart = value;
    update();
}

// The gap to SelStart is applied last and wins. For example, Length 20, selStart 10 and
// minimumSelection 16 give 27.
void TQORSequenceRecorder::SetSelStop(int n)
{
    long long v = std::max(n, 0);
    v = std::min<long long>(v, static_cast<long long>(length) - 1);
    v = std::max<long long>(v, static_cast<long long>(selStart) + minimumSelection + 1);
    const int value = ToInt(v);
    if (value == selStop)
        return;
    selStop = value;
    update();
}

void TQORSequenceRecorder::SetTopBarMargin(int value)
{
    if (value == topBarMargin)
        return;
    topBarMargin = value;
    update();
}

void TQORSequenceRecorder::SetBasicTimeUnit(int milliseconds)
{
    if (milliseconds == basicTimeUnit)
        return;
    basicTimeUnit = milliseconds;
    update();
}

void TQORSequenceRecorder::SetLabelsNr(int value)
{
    if (value == labelsNr)
        return;
    labelsNr = value;
    update();
}

void TQORSequenceRecorder::SetPosition(int n)
{
    // The lower bound is applied last, so Length 0 gives 0 rather than -1.
    const int value = std::max(std::min(n, ToInt(static_cast<long long>(length) - 1)), 0);
    if (value == position)
        return;
    position = value;
    emit OnPositionChange(this);
    // The shift makes the new selStart equal to position minus half the selection. For example,
    // 100..140 with position 300 shifts by 180 to 280..320, as far as MoveSelection allows.
    if (followPosition)
        MoveSelection(ToInt(static_cast<long long>(position) -
                            (static_cast<long long>(selStop) - selStart) / 2 - selStart));
    update();
}

void TQORSequenceRecorder::SetSystem(TSystemMode value)
{
    if (value == system)
        return;
    system = value;
    update();
}

// Pixel = width × t / (Length - 1). For example, width 500, Length 1001 and t 250 give 125.
std::optional<int> TQORSequenceRecorder::RealX2WindowXFull(double t) const
{
    const double span = static_cast<double>(length) - 1;
    if (span == 0)
        return std::nullopt;
    return Rounded(width() * t / span);
}

// Times outside the selection map outside 0..width. For example, selection 100..200 at width 500
// puts t 150 at 250 and t 50 at -250.
std::optional<int> TQORSequenceRecorder::RealX2WindowXSel(double t) const
{
    const double span = static_cast<double>(selStop) - selStart;
    if (span == 0)
        return std::nullopt;
    return Rounded((t - selStart) * width() / span);
}

std::optional<int> TQORSequenceRecorder::WindowX2RealXFull(double x) const
{
    if (width() == 0)
        return std::nullopt;
    return Rounded((static_cast<double>(length) - 1) * x / width());
}

std::optional<int> TQORSequenceRecorder::WindowX2RealXSel(double x) const
{
    if (width() == 0)
        return std::nullopt;
    return Rounded((static_cast<double>(selStop) - selStart) * x / width() + selStart);
}

// Widening adds half the deficit to each side, rounded half up. For example, 50..54 with a minimum
// of 10 has a deficit of 6 and becomes 47..57. An odd deficit of 5 widens by 3 on each side. The
// shift is then capped so stop stays at or below Length - 1. After that it is floored so start
// stays at or above 0, and that bound wins when the selection is longer than the trajectory.
int TQORSequenceRecorder::MoveSelection(int delta)
{
    long long start = selStart;
    long long stop = selStop;
    const long long deficit = minimumSelection - (stop - start);
    const long long half = static_cast<long long>(std::floor(static_cast<double>(deficit) * 0.5 + 0.5));
    if (half > 0)
    {
        stop += half;
        start -= half;
    }
    long long d = delta;
    // With Length 100, stop 57 and delta 60, the shift is capped at 42, giving 89..99.
    d = std::min(d, static_cast<long long>(length) - 1 - stop);
    d = std::max(d, -start);
    selStart = ToInt(start + d);
    selStop = ToInt(stop + d);
    return ToInt(d);
}

void TQORSequenceRecorder::SetMovementRanges(std::vector<TRange> ranges, int lane)
{
    if (lane < 0 || lane >= MaxLanes)
        return;
    movementRanges[lane] = std::move(ranges);
    update();
}

// The loop relies on the lane being in order of start: it stops at the first range that reaches
// past `to`.
void TQORSequenceRecorder::MergeMovementRanges(std::vector<TRange> ranges, int laneIndex, int from, int to)
{
    if (laneIndex < 0 || laneIndex >= MaxLanes)
        return;
    std::vector<TRange> &lane = movementRanges[laneIndex];

    // Cut what the lane holds within from..to, finding where the new ranges go (before index
    // `at`; at the end when it is the lane's size) and the range just before them (`left`).
    size_t at = lane.size();
    std::optional<size_t> left;
    size_t i = 0;
    while (i < lane.size())
    {
        TRange &r = lane[i];
        // This range lies wholly inside from..to and is dropped. i stays put because the erase
        // brings the next range to index i.
        if (r.start >= from && r.end <= to)
        {
            lane.erase(lane.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // This range spans the whole window, so it is split into start..from and to..end, and the
        // new ranges go between the two pieces.
        if (r.start < from && r.end > to)
        {
            const TRange right{to, r.end};
            r.end = from;
            lane.insert(lane.begin() + static_cast<std::ptrdiff_t>(i) + 1, right);
            left = i;
            at = i + 1;
            break;
        }
        if (r.start >= to && r.end > to)
        {
            at = i;
            break;
        }
        // This range overlaps `from` from the left and ends by `to`. It is trimmed to end at
        // `from` and becomes the join candidate on the left.
        if (r.start < from && r.end >= from)
        {
            r.end = from;
            left = i;
            ++i;
            continue;
        }
        // This range starts inside the window and runs past `to`. It is trimmed to start at `to`,
        // and the new ranges go before it.
        if (r.start < to && to < r.end)
        {
            r.start = to;
            at = i;
            break;
        }
        ++i;
    }
    // The loop ran to the end without a break. `at` still holds the lane's size from before the
    // erasures, so it is reset.
    if (i >= lane.size())
        at = lane.size();

    // Insert the new ranges from the last to the first, joining those that touch.
    for (auto n = ranges.rbegin(); n != ranges.rend(); ++n)
    {
        // Going last to first, each insert at `at` lands before the one inserted just before it,
        // and that one is now lane[at] for the next join test. Joins need an exact touch (end
        // equals start). For example, lane [0..10],[30..40] merged over 10..30 with
        // [10..20],[25..30] first gives [0..10],[25..40], then [0..20],[25..40].
        const bool hasAt = at < lane.size();
        if (hasAt && left && n->end == lane[at].start && n->start == lane[*left].end)
        {
            lane[*left].end = lane[at].end;
            lane.erase(lane.begin() + static_cast<std::ptrdiff_t>(at));
            // The neighbours are now one range at *left. Earlier new ranges go in front of it, and
            // no range on their left is known any more.
            at = *left;
            left.reset();
        }
        else if (hasAt && n->end == lane[at].start)
            lane[at].start = n->start;
        else if (left && n->start == lane[*left].end)
            lane[*left].end = n->end;
        else
            lane.insert(lane.begin() + static_cast<std::ptrdiff_t>(at), *n);
    }
}

void TQORSequenceRecorder::AddMovementRange(int start, int end, int lane)
{
    if (lane < 0 || lane >= MaxLanes)
        return;
    // The range is appended as given, without sorting or joining; MergeMovementRanges expects the
    // lane in order of start.
    movementRanges[lane].push_back(TRange{start, end});
    update();
}

void TQORSequenceRecorder::ClearMovementRanges(int lane)
{
    if (lane < 0 || lane >= MaxLanes)
        return;
    movementRanges[lane].clear();
    update();
}

void TQORSequenceRecorder::SetEventsPositions(std::vector<int> positions, int lane)
{
    if (lane < 0 || lane >= MaxEventLanes)
        return;
    eventPositions[lane] = std::move(positions);
    update();
}

void TQORSequenceRecorder::MergeEventsPositions(std::vector<int> positions, int lane, int, int)
{
    if (lane < 0 || lane >= MaxEventLanes)
        return;
    eventPositions[lane].insert(eventPositions[lane].end(), positions.begin(), positions.end());
}

const std::vector<TRange> &TQORSequenceRecorder::MovementRanges(int lane) const
{
    // Lanes out of range get a shared empty vector, so a reference can always be returned.
    static const std::vector<TRange> none;
    return lane >= 0 && lane < MaxLanes ? movementRanges[lane] : none;
}

const std::vector<int> &TQORSequenceRecorder::EventsPositions(int lane) const
{
    static const std::vector<int> none;
    return lane >= 0 && lane < MaxEventLanes ? eventPositions[lane] : none;
}

// The marker is stored as a time, so it keeps its time when the selection changes. Nothing is
// added while the selection is empty.
void TQORSequenceRecorder::AddMarker(int x)
{
    const auto t = WindowX2RealXSel(x);
    if (!t)
        return;
    markers.push_back(*t);
    update();
}

void TQORSequenceRecorder::RemoveActiveMarker()
{
    if (activeMarker < 0 || static_cast<size_t>(activeMarker) >= markers.size())
        return;
    markers.erase(markers.begin() + activeMarker);
    // Ending the drag keeps a move in progress from writing to the index the next marker has
    // shifted into.
    dragging = false;
    activeMarker = -1;
    update();
}

std::optional<int> TQORSequenceRecorder::PositionOfActiveMarker() const
{
    if (activeMarker < 0 || static_cast<size_t>(activeMarker) >= markers.size())
        return std::nullopt;
    return markers[static_cast<size_t>(activeMarker)];
}

// Works in hundredths of a second. For example, 3723450 ms gives h 372345, which splits into 1
// hour, 2 minutes, 3 seconds and 45 hundredths: "1:02:03.45".
QString TQORSequenceRecorder::LabelText(long long milliseconds)
{
    const long long h = milliseconds / 10;
    const long long hours = h / 360000;
    const long long minutes = h % 360000 / 6000;
    const long long seconds = h % 6000 / 100;
    const long long rest = h % 100;
    const auto two = [](long long v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    QString text = hours > 0 ? QString::number(hours) + QLatin1Char(':') : QString();
    return text + two(minutes) + QLatin1Char(':') + two(seconds) + QLatin1Char('.') + two(rest);
}

std::optional<long long> TQORSequenceRecorder::LabelStep(double span, int labelsNr)
{
    if (labelsNr == 0 || std::isnan(span))
        return std::nullopt;
    static const struct
    {
        double below;
        double step;
    } table[] = {{1000, 50},     {5000, 100},     {10000, 500},   {50000, 1000},
                 {100000, 5000}, {300000, 10000}, {600000, 30000}};
    // 60000 is the base for spans of 600000 ms or more.
    double base = 60000;
    for (const auto &row : table)
        if (span < row.below)
        {
            base = row.step;
            break;
        }
    // The step is the base times the rounded count of bases per label. For example, span 20000
    // with 5 labels uses base 1000 and 20000 / 5000 = 4, so the step is 4000. Clamping keeps the
    // cast to long long defined for huge spans.
    const double step = std::trunc(std::floor(span / (labelsNr * base) + 0.5) * base);
    return std::max(50LL, static_cast<long long>(std::clamp(step, -1e15, 1e15)));
}

void TQORSequenceRecorder::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Any exception ends the paint, PaintStop included.
    try
    {
        Paint(painter);
    }
    catch (...)
    {
        // What was drawn so far stays; the rest waits for a paint with sound values.
    }
}

void TQORSequenceRecorder::Paint(QPainter &painter)
{
    using namespace VclCanvas;
    const int w = width();
    const int h = height();
    painter.fillRect(rect(), color);
    painter.setFont(font());
    const QFontMetrics metrics(font());
    // c is the height of both the label bar and the overview bar: two margins plus the font
    // height.
    const int c = 2 * topBarMargin + metrics.height();
    barHeight = c;

    painter.fillRect(Rect(0, 0, w, c), topBarColor);
    painter.fillRect(Rect(0, h - c, w, h), topBarColor);

    // PaintLabels throws for an empty selection, LabelsNr 0 or BasicTimeUnit 0, so nothing under
    // the top bar is drawn then.
    PaintLabels(painter);

    const int lanes = LaneCount();
    // Lane k spans c + d×k to c + d×(k+1), and the remainder of the division stays blank. For
    // example, h 200 and c 20 with 3 lanes give d 53, lines at 73, 126 and 179, and 1 pixel left
    // over.
    const int d = (h - 2 * c) / lanes;
    for (int j = 1; j <= lanes; ++j)
        HLine(painter, 0, w, c + d * j, topBarColor);

    // The last lane never shows ticks: sm418 draws event lanes 0 and 1, and sm630 draws lanes 0 to
    // 3.
    for (int k = 0; k <= lanes - 2 && k < MaxEventLanes; ++k)
        for (int t : eventPositions[k])
            VLine(painter, Px(Need(RealX2WindowXSel(t))), c + d * k, c + d * (k + 1), eventColors[k]);

    for (int k = 0; k < lanes && k < MaxLanes; ++k)
        for (const TRange &r : movementRanges[k])
            HatchedRectangle(painter, Px(Need(RealX2WindowXSel(r.start))), c + d * k,
                             Px(Need(RealX2WindowXSel(r.end))), c + d * (k + 1), objectColors[k],
                             Qt::DiagCrossPattern);

    // The right edge is the left edge plus the mapped selection length. For example, width 500,
    // Length 1001 and selection 100..140 give 50 and 70.
    thumbLeft = Need(RealX2WindowXFull(selStart));
    thumbRight = ToInt(static_cast<long long>(thumbLeft) +
                       Need(RealX2WindowXFull(static_cast<double>(selStop) - selStart)));
    Rectangle(painter, Px(thumbLeft), h - c, Px(thumbRight), h, linesColor, thumbColor);

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(markerColor, 0));
    painter.setBrush(markerColor);
    // Rebuilt in the order of markers, so Hover's index i names markers[i]. The stored x is
    // unclamped.
    markerXs.clear();
    for (int t : markers)
    {
        const int x = Need(RealX2WindowXSel(t));
        markerXs.push_back(x);
        const int px = Px(x);
        VLine(painter, px, c, h - c, markerColor);
        Triangle(painter, {px - 3, c}, {px, c + 3}, {px + 3, c});
    }

    painter.setPen(QPen(linesColor, 0));
    painter.setBrush(linesColor);
    const int xf = Px(Need(RealX2WindowXFull(position)));
    VLine(painter, xf, h, h - c, linesColor);
    Triangle(painter, {xf - 3, h - 1}, {xf, h - 4}, {xf + 3, h - 1});
    Triangle(painter, {xf - 3, h - c}, {xf, h - c + 3}, {xf + 3, h - c});

    // Kept unclamped for Hover's 3-pixel test.
    positionX = Need(RealX2WindowXSel(position));
    const int x = Px(positionX);
    VLine(painter, x, c, h - c, linesColor);
    Triangle(painter, {x - 5, c}, {x, c + 5}, {x + 5, c});
    Triangle(painter, {x - 5, h - c}, {x, h - c - 5}, {x + 5, h - c});
}

// Ticks fall at multiples of the step, from the one at or before SelStart to the one at or after
// SelStop. For example, selection 100..900 × 25 ms gives startMs 2500, step 4000 and ticks 0 to
// 20000. Tick 0 maps left of the lanes, so its line is drawn but it gets no label.
void TQORSequenceRecorder::PaintLabels(QPainter &painter)
{
    const double span = (static_cast<double>(selStop) - selStart) * basicTimeUnit;
    if (span == 0)
        throw PaintStop();
    const auto step = LabelStep(span, labelsNr);
    if (!step)
        throw PaintStop();
    const double labelStep = static_cast<double>(*step);
    const double startMs = static_cast<double>(selStart) * basicTimeUnit;
    const double first = std::floor(startMs / labelStep) * labelStep;
    const double last = std::ceil(static_cast<double>(selStop) * basicTimeUnit / labelStep) * labelStep;
    const QFontMetrics metrics(font());
    const int c = barHeight;
    std::vector<QString> texts;
    std::vector<QRect> natural; // right of each tick
    for (double t = first; t < last; t += labelStep)
    {
        const int x = Px(*Rounded((t - startMs) / span * width()));
        VclCanvas::VLine(painter, x, 0, c, linesColor);
        if (x < 0)
            continue; // a time left of the lanes: its label would be cut
        texts.push_back(LabelText(static_cast<long long>(t)));
        natural.emplace_back(x + topBarMargin, topBarMargin, metrics.horizontalAdvance(texts.back()),
                             metrics.height());
    }
    // labelPlaces runs parallel to texts, one entry per labelled tick.
    labelPlaces = LabelPlaces(natural, width());
    painter.setPen(linesColor);
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (!labelPlaces[i].isNull())
            painter.drawText(labelPlaces[i].topLeft() + QPoint(0, metrics.ascent()), texts[i]);
}

// A right() of 319 past width 300 moves the label to 260..299. It is then left out if its
// rectangle, widened 2 pixels to the left, meets the previous label, say 230..265. A label wider
// than the bar ends up left of 0 and is dropped.
std::vector<QRect> TQORSequenceRecorder::LabelPlaces(const std::vector<QRect> &natural, int width)
{
    std::vector<QRect> places(natural.size());
    for (std::size_t i = 0; i < natural.size(); ++i)
    {
        QRect inside = natural[i];
        if (inside.right() > width - 1)
            inside.moveRight(width - 1);
        const bool clashes = inside != natural[i] && i > 0 && inside.adjusted(-2, 0, 0, 0).intersects(natural[i - 1]);
        if (inside.left() >= 0 && !clashes)
            places[i] = inside;
    }
    return places;
}

void TQORSequenceRecorder::Hover(int x, int y)
{
    // Every hover clears dragMode and activeMarker, so RemoveActiveMarker and a press act on what
    // lies under the pointer now. The tests use the layout from the last paint.
    dragMode = dmNone;
    activeMarker = -1;
    Qt::CursorShape shape = Qt::ArrowCursor;
    // Precedence: the overview bar's thumb edges, then its inside, then the play position line,
    // then the first marker within 3 pixels. The label bar counts as lanes.
    if (y > height() - barHeight)
    {
        if (std::abs(static_cast<long long>(x) - thumbLeft) < 3)
            dragMode = dmSelStart;
        else if (std::abs(static_cast<long long>(x) - thumbRight) < 3)
            dragMode = dmSelStop;
        else if (thumbLeft < x && x < thumbRight)
            dragMode = dmSelection;
        shape = dragMode == dmSelection ? Qt::PointingHandCursor
                : dragMode != dmNone    ? Qt::SplitHCursor
                                        : shape;
    }
    else if (std::abs(static_cast<long long>(x) - positionX) < 3)
    {
        dragMode = dmPosition;
        shape = Qt::SplitHCursor;
    }
    else
    {
        for (size_t i = 0; i < markerXs.size(); ++i)
            if (std::abs(static_cast<long long>(x) - markerXs[i]) < 3)
            {
                dragMode = dmMarker;
                activeMarker = static_cast<int>(i);
                shape = Qt::SplitHCursor;
                break;
            }
    }
    setCursor(shape);
}

void TQORSequenceRecorder::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    // With a drag mode, the press only arms the drag and records its full-map time as the anchor.
    // The move events change the values.
    if (dragMode != dmNone)
    {
        if (const auto t = WindowX2RealXFull(at.x()))
        {
            dragging = true;
            dragAnchor = *t;
        }
        return;
    }
    if (at.y() < height() - barHeight)
    {
        if (const auto t = WindowX2RealXSel(at.x()))
            SetPosition(*t);
        return;
    }
    if (const auto t = WindowX2RealXFull(at.x()))
    {
        // Centres the selection on the press. For example, 100..140 with a press at 500 shifts by
        // 380 to 480..520. MoveSelection does not repaint, hence the update.
        const long long target =
            static_cast<long long>(*t) - (static_cast<long long>(selStop) - selStart) / 2 - selStart;
        if (MoveSelection(ToInt(target)) != 0)
            update();
    }
}

void TQORSequenceRecorder::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (!dragging)
    {
        Hover(at.x(), at.y());
        return;
    }
    const auto t = WindowX2RealXFull(at.x());
    if (!t)
        return;
    switch (dragMode)
    {
    case dmSelStart:
        // The selection edges follow the overview bar's scale, while the position and markers
        // below follow the lanes' scale.
        SetSelStart(*t);
        break;
    case dmSelStop:
        SetSelStop(*t);
        break;
    case dmSelection:
        // The anchor advances only by the applied shift. For example, anchor 500 with the pointer
        // at 530 but a capped shift of 10 sets the anchor to 510, so the pointer must pass back
        // over 510 before the selection moves left.
        dragAnchor = ToInt(static_cast<long long>(dragAnchor) +
                           MoveSelection(ToInt(static_cast<long long>(*t) - dragAnchor)));
        update();
        break;
    case dmPosition:
        if (const auto p = WindowX2RealXSel(at.x()))
            SetPosition(*p);
        break;
    case dmMarker:
        if (activeMarker >= 0 && static_cast<size_t>(activeMarker) < markers.size())
            if (const auto p = WindowX2RealXSel(at.x()))
            {
                markers[static_cast<size_t>(activeMarker)] = *p;
                update();
            }
        break;
    case dmNone:
        break;
    }
}

void TQORSequenceRecorder::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // Any button ends the drag. dragMode stays until the next hover.
    dragging = false;
}
