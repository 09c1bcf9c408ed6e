/*
 * Checks a timeline with a selection, a play position, markers, and per-lane movement ranges and
 * event positions. Timeline wraps one at 393 x 169 with a given length. The Full maps convert time
 * to pixels over the whole length for the bottom overview bar. The Sel maps do the same over the
 * selection for the lanes. Several of these return no value when a divisor is zero. Painting lays
 * out labels, thumb and position, so tests paint before reading ThumbLeft, ThumbRight or
 * PositionX. A hover comes before each press, because the move decides the drag mode.
 */
#include "widgets/TQORSequenceRecorder.h"

#include "tests/widgets/InputEvents.h"

#include <QFontMetrics>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace InputEvents;

namespace
{

// The trajectory editor's timeline: 393 x 169 pixels.
struct Timeline
{
    TQORSequenceRecorder sr;

    explicit Timeline(int length = 1000)
    {
        sr.resize(393, 169);
        sr.SetLength(length);
    }

    // Start goes to 0 first so the new stop is never pulled up to keep the minimum width from an
    // old, later start. Then start is set against the new stop.
    void Select(int start, int stop)
    {
        sr.SetSelStart(0);
        sr.SetSelStop(stop);
        sr.SetSelStart(start);
        ASSERT_EQ(sr.SelStart(), start);
        ASSERT_EQ(sr.SelStop(), stop);
    }

    QImage Paint() { return sr.grab().toImage(); }

    // A move without a button: what a left press will take.
    void Hover(QPoint at) { Move(&sr, at, Qt::NoButton); }
};

} // namespace

TEST(TQORSequenceRecorder, MapsBetweenTimeAndPixels)
{
    Timeline t(2);
    // Length 2 and the selection 0..1: both maps are x = Width * t.
    for (double time : {0.0, 0.25, 0.5, 1.0})
    {
        // With length 2 the units run 0..1, so x = 393 * t rounded; t = 0.5 gives 196.5, which
        // rounds to 197.
        EXPECT_EQ(t.sr.RealX2WindowXFull(time), static_cast<int>(std::floor(393 * time + 0.5)));
        EXPECT_EQ(t.sr.RealX2WindowXSel(time), t.sr.RealX2WindowXFull(time));
    }
    // Going back rounds to the nearest unit: 196 / 393 = 0.499 gives 0, and 197 / 393 = 0.501
    // gives 1.
    EXPECT_EQ(t.sr.WindowX2RealXFull(196), 0);
    EXPECT_EQ(t.sr.WindowX2RealXSel(197), 1);

    // Zero divisors give no result rather than a wild one.
    t.sr.SetLength(1);
    // Length 1 leaves a span of zero units, and width 0 leaves no pixels; in both cases the maps
    // return no value.
    EXPECT_FALSE(t.sr.RealX2WindowXFull(0));
    TQORSequenceRecorder narrow;
    narrow.resize(0, 169); // not laid out yet
    EXPECT_FALSE(narrow.WindowX2RealXFull(10));
    EXPECT_FALSE(narrow.WindowX2RealXSel(10));
    narrow.SetLength(500);
    // With no width, no pixels can be turned into units, so the minimum selection is 0.
    EXPECT_EQ(narrow.MinimumSelection(), 0);
}

TEST(TQORSequenceRecorder, LabelTextsAndSteps)
{
    const struct
    {
        long long ms;
        const char *text;
    } texts[] = {{0, "00:00.00"}, {800, "00:00.80"}, {120000, "02:00.00"}, {3723450, "1:02:03.45"}};
    for (const auto &t : texts)
        EXPECT_EQ(TQORSequenceRecorder::LabelText(t.ms), QString::fromLatin1(t.text)) << t.ms;

    const struct
    {
        double span;
        int labelsNr;
        long long step;
    } steps[] = {{4000, 5, 800}, {120000, 5, 20000}, {300, 5, 50}, {900, 1, 900}, {7200000, 5, 1440000}};
    for (const auto &s : steps)
        EXPECT_EQ(TQORSequenceRecorder::LabelStep(s.span, s.labelsNr), s.step) << s.span;
    EXPECT_FALSE(TQORSequenceRecorder::LabelStep(4000, 0));
}

TEST(TQORSequenceRecorder, LabelTicksStandWhereTheirTimesFall)
{
    struct Case
    {
        int length, start, stop;
        std::vector<int> ticks;
    };
    // Ticks stand at multiples of the step. In the first case the step is 32 units, so 32 * 393 /
    // 160 = 78.6 gives 79. In the second the step is 800: time 800 lands at (800 - 100) * 393 /
    // 4800 = 57.3, giving 57.
    const Case cases[] = {
        {1000, 0, 160, {0, 79, 157, 236, 314}},
        {5000, 100, 4900, {57, 123, 188, 254, 319, 385}}, // the first, at x -8, lies off the control
    };
    for (const auto &c : cases)
    {
        Timeline t(c.length);
        t.Select(c.start, c.stop);
        const QImage image = t.Paint();
        for (int x : c.ticks)
        {
            EXPECT_EQ(image.pixel(x, 0), qRgb(0, 0, 0)) << x;
            // Each tick is a black pixel, and the pixel beside it shows the red default top bar.
            EXPECT_EQ(image.pixel(x + 1, 0), qRgb(255, 0, 0)) << x; // the top bar
        }
    }
}

TEST(TQORSequenceRecorder, TimeLabelsAreWholeAndInLinesColor)
{
    // The second selection puts its last tick at x 385, 8 pixels from the right edge, and its
    // first one left of the lanes.
    const struct
    {
        int length, start, stop;
    } cases[] = {{1000, 0, 160}, {5000, 100, 4900}, {5000, 100, 4800}, {100000, 0, 99999}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.stop);
        Timeline t(c.length);
        t.Select(c.start, c.stop);
        t.sr.SetTopBarColor(QColor(0xC0, 0xC0, 0xC0));
        // Only the palette's WindowText changes here; the labels must still be drawn in
        // LinesColor.
        QPalette panel = t.sr.palette(); // the light text of the dark panels it sits on
        panel.setColor(QPalette::WindowText, QColor(0xC8, 0xCE, 0xD4));
        t.sr.setPalette(panel);
        const QImage image = t.Paint();
        int drawn = 0;
        QRect before;
        for (const QRect &label : t.sr.DrawnLabels())
        {
            // A null rectangle marks a label that was left out.
            if (label.isNull())
                continue;
            ++drawn;
            // Every label drawn lies wholly inside the top bar and clear of the one before it.
            EXPECT_TRUE(QRect(0, 0, 393, t.sr.BarHeight()).contains(label)) << label.x() << "," << label.right();
            EXPECT_FALSE(label.intersects(before));
            before = label;
            // The text is black (LinesColor) on the silver bar.
            int darkest = 255;
            for (int x = label.left(); x <= label.right(); ++x)
                for (int y = label.top(); y <= label.bottom(); ++y)
                    darkest = std::min(darkest, qGray(image.pixel(x, y)));
            EXPECT_LT(darkest, 40);
        }
        EXPECT_GE(drawn, 4);
    }

    // The last label ending past the edge moves in when there is room, else it is left out.
    const std::vector<QRect> roomy = TQORSequenceRecorder::LabelPlaces({QRect(2, 2, 48, 13), QRect(372, 2, 48, 13)}, 393);
    EXPECT_EQ(roomy[1], QRect(345, 2, 48, 13));
    const std::vector<QRect> tight =
        TQORSequenceRecorder::LabelPlaces({QRect(321, 2, 48, 13), QRect(387, 2, 48, 13)}, 393);
    EXPECT_EQ(tight[0], QRect(321, 2, 48, 13));
    EXPECT_TRUE(tight[1].isNull());
}

TEST(TQORSequenceRecorder, SelectionKeepsItsMinimumWidth)
{
    Timeline t(1000);
    // 8 * 999 / 393 = 20.3, truncated to 20.
    ASSERT_EQ(t.sr.MinimumSelection(), 20); // 8 pixels of 393 over 999 units
    t.Select(0, 100);
    t.sr.SetSelStart(95);
    // Start is held to stop - minimum - 1 = 79, stop to start + minimum + 1 = 100, and the top to
    // length - 1 = 999.
    EXPECT_EQ(t.sr.SelStart(), 100 - 20 - 1);
    t.sr.SetSelStop(-5);
    EXPECT_EQ(t.sr.SelStop(), 79 + 20 + 1);
    t.sr.SetSelStop(5000);
    EXPECT_EQ(t.sr.SelStop(), 999);

    // Near the end of a trajectory that became shorter the minimum wins over the length.
    t.Select(978, 999);
    // Once the length is 990, the last unit is 989, yet the stop becomes 978 + 21 = 999.
    t.sr.SetLength(990);
    t.sr.SetSelStop(0);
    EXPECT_EQ(t.sr.SelStop(), 978 + 20 + 1);
}

TEST(TQORSequenceRecorder, OverviewPressAndFollowPositionCentreTheSelection)
{
    Timeline t(1000);
    t.Select(0, 100);
    t.Paint();
    const int barTop = 169 - t.sr.BarHeight();
    // A press in the overview bar centres the 100-unit selection on the time under the pointer. At
    // the right edge it is held to 899..999.
    const int x = *t.sr.RealX2WindowXFull(500);
    Press(&t.sr, QPoint(x, barTop + 2));
    Release(&t.sr, QPoint(x, barTop + 2));
    EXPECT_EQ(t.sr.SelStart(), *t.sr.WindowX2RealXFull(x) - 50);
    EXPECT_EQ(t.sr.SelStop(), *t.sr.WindowX2RealXFull(x) + 50);
    Press(&t.sr, QPoint(392, barTop + 2)); // limited by the end
    EXPECT_EQ(t.sr.SelStart(), 899);
    EXPECT_EQ(t.sr.SelStop(), 999);

    QSignalSpy position(&t.sr, &TQORSequenceRecorder::OnPositionChange);
    t.sr.SetFollowPosition(true);
    t.Select(0, 100);
    for (int p : {10, 300, 301, 960, 2000})
    {
        t.sr.SetPosition(p);
        // Following the position recentres the selection and keeps its width of 100; the position
        // itself is clamped to 999, so 2000 gives start 899. The five distinct positions fire five
        // signals, and setting 999 again fires none.
        const int expectedStart = std::clamp(std::min(p, 999) - 50, 0, 899);
        EXPECT_EQ(t.sr.SelStart(), expectedStart) << p;
        EXPECT_EQ(t.sr.SelStop() - t.sr.SelStart(), 100) << p;
    }
    EXPECT_EQ(t.sr.Position(), 999);
    t.sr.SetPosition(999);
    EXPECT_EQ(position.count(), 5);
}

TEST(TQORSequenceRecorder, MergingReplacesTheStretchAndJoinsWhatTouches)
{
    struct Case
    {
        const char *what;
        std::vector<TRange> lane, ranges;
        int from, to;
        std::vector<TRange> after;
    };
    // The stretch from..to is replaced by the given ranges, and ranges touching at an end are
    // joined. Splitting 0..100 with 40..50 over 30..60 leaves 0..30, 40..50 and 60..100.
    const Case cases[] = {
        {"append joins the previous range", {{0, 10}}, {{10, 15}}, 10, 15, {{0, 15}}},
        {"split in the middle", {{0, 100}}, {{40, 50}}, 30, 60, {{0, 30}, {40, 50}, {60, 100}}},
        {"join on both sides", {{0, 100}}, {{30, 60}}, 30, 60, {{0, 100}}},
        {"trim left and right", {{0, 40}, {50, 100}}, {}, 30, 60, {{0, 30}, {60, 100}}},
        {"remove what lies inside", {{0, 10}, {20, 30}, {40, 50}}, {}, 15, 35, {{0, 10}, {40, 50}}},
        {"insert at the end", {{0, 10}}, {{20, 30}}, 20, 30, {{0, 10}, {20, 30}}},
        {"several new ranges",
         {{0, 10}, {90, 100}},
         {{10, 20}, {30, 40}, {60, 90}},
         10,
         90,
         {{0, 20}, {30, 40}, {60, 100}}},
        {"into an empty lane", {}, {{5, 8}}, 5, 8, {{5, 8}}},
    };
    for (const auto &c : cases)
    {
        TQORSequenceRecorder sr;
        sr.SetMovementRanges(c.lane, 1);
        sr.MergeMovementRanges(c.ranges, 1, c.from, c.to);
        EXPECT_EQ(sr.MovementRanges(1), c.after) << c.what;
    }

    TQORSequenceRecorder sr;
    // The existing 9 at the boundary stays beside the merged 9; event positions are not joined.
    sr.SetEventsPositions({5, 9}, 0);
    sr.MergeEventsPositions({9, 12}, 0, 9, 12);
    EXPECT_EQ(sr.EventsPositions(0), (std::vector<int>{5, 9, 9, 12}));
    // Lanes out of range are ignored.
    sr.MergeMovementRanges({{1, 2}}, 5, 1, 2);
    sr.AddMovementRange(1, 2, -1);
    sr.SetEventsPositions({1}, 4);
    EXPECT_TRUE(sr.MovementRanges(5).empty());
    EXPECT_TRUE(sr.EventsPositions(4).empty());
}

TEST(TQORSequenceRecorder, FiveLanesDrawFourEventLanes)
{
    Timeline t(1000);
    t.Select(0, 100);
    t.sr.SetObject4EventColor(QColor(0, 0, 255));
    t.sr.SetEventsPositions({50}, 3);
    // Both bars are as high as the font plus the margin above and below.
    const int c = 2 * t.sr.TopBarMargin() + QFontMetrics(t.sr.font()).height();
    const int laneHeight = (169 - 2 * c) / 5;
    const QPoint inLane3(*t.sr.RealX2WindowXSel(50), c + laneHeight * 3 + laneHeight / 2);
    // Before SetSystem(sm630), lane 3's event is not drawn in its colour; afterwards there are
    // five lanes and it is.
    EXPECT_NE(t.Paint().pixel(inLane3), qRgb(0, 0, 255));
    EXPECT_EQ(t.sr.BarHeight(), c);
    t.sr.SetSystem(sm630);
    EXPECT_EQ(t.sr.LaneCount(), 5);
    EXPECT_EQ(t.Paint().pixel(inLane3), qRgb(0, 0, 255));
}

TEST(TQORSequenceRecorder, HoverAndDragMoveThePositionAndTheSelection)
{
    Timeline t(1000);
    t.Select(0, 200);
    t.sr.SetPosition(100);
    t.Paint();
    // Position 100 in the selection 0..200 lands at 393 * 100 / 200 = 196.5, which rounds to 197.
    const int px = t.sr.PositionX();
    ASSERT_EQ(px, 197);
    QSignalSpy position(&t.sr, &TQORSequenceRecorder::OnPositionChange);

    // Two pixels from the position line still grab it (split cursor), while three give the arrow.
    t.Hover(QPoint(px + 3, 60));
    EXPECT_EQ(t.sr.cursor().shape(), Qt::ArrowCursor);
    t.Hover(QPoint(px + 2, 60));
    EXPECT_EQ(t.sr.cursor().shape(), Qt::SplitHCursor);
    Press(&t.sr, QPoint(px + 2, 60));
    EXPECT_TRUE(t.sr.Dragging());
    Move(&t.sr, QPoint(px + 20, 60));
    // 20 and 19 pixels map to the same unit, so only two position changes are signalled.
    Move(&t.sr, QPoint(px + 19, 60)); // the same unit: no change
    Move(&t.sr, QPoint(px + 40, 60));
    Release(&t.sr, QPoint(px + 40, 60));
    EXPECT_EQ(position.count(), 2);
    EXPECT_EQ(t.sr.Position(), *t.sr.WindowX2RealXSel(px + 40));

    // A press in the lanes away from the position moves it there at once.
    t.Hover(QPoint(300, 60));
    Press(&t.sr, QPoint(300, 60));
    Release(&t.sr, QPoint(300, 60));
    EXPECT_EQ(t.sr.Position(), *t.sr.WindowX2RealXSel(300));
    EXPECT_EQ(position.count(), 3);

    // The thumb: its inside moves the selection, its edges resize it.
    t.Paint();
    const int barY = 169 - t.sr.BarHeight() / 2;
    const int middle = (t.sr.ThumbLeft() + t.sr.ThumbRight()) / 2;
    t.Hover(QPoint(middle, barY));
    EXPECT_EQ(t.sr.cursor().shape(), Qt::PointingHandCursor);
    Press(&t.sr, QPoint(middle, barY));
    // The thumb moves by 39 * 999 / 393 = 99.1 units, shifting 0..200 to 99..299 at the same
    // width.
    Move(&t.sr, QPoint(middle + 39, barY)); // 39 pixels of 393 over 999 units: 99
    Release(&t.sr, QPoint(middle + 39, barY));
    EXPECT_EQ(t.sr.SelStart(), 99);
    EXPECT_EQ(t.sr.SelStop(), 299);

    t.Paint();
    // One pixel right of the thumb picks its stop edge, and dragging to the x of 600 sets the stop
    // there.
    t.Hover(QPoint(t.sr.ThumbRight() + 1, barY));
    EXPECT_EQ(t.sr.CurrentDragMode(), TQORSequenceRecorder::dmSelStop);
    Press(&t.sr, QPoint(t.sr.ThumbRight() + 1, barY));
    Move(&t.sr, QPoint(*t.sr.RealX2WindowXFull(600), barY));
    Release(&t.sr, QPoint(*t.sr.RealX2WindowXFull(600), barY));
    EXPECT_EQ(t.sr.SelStop(), 600);
    EXPECT_EQ(position.count(), 3); // selection changes fire nothing
}

TEST(TQORSequenceRecorder, MarkersAreAddedHoveredDraggedAndRemoved)
{
    Timeline t(1000);
    t.Select(0, 200);
    // AddMarker takes a window x and stores the time under it in the selection map.
    t.sr.AddMarker(100);
    ASSERT_EQ(t.sr.Markers(), std::vector<int>{*t.sr.WindowX2RealXSel(100)});
    // No marker is active until a hover finds one; 101 is close enough to the marker at x 100.
    EXPECT_FALSE(t.sr.PositionOfActiveMarker());
    t.Paint();
    t.Hover(QPoint(101, 60));
    EXPECT_EQ(t.sr.ActiveMarker(), 0);
    EXPECT_EQ(t.sr.PositionOfActiveMarker(), t.sr.Markers()[0]);
    Press(&t.sr, QPoint(101, 60));
    Move(&t.sr, QPoint(250, 60));
    Release(&t.sr, QPoint(250, 60));
    EXPECT_EQ(t.sr.Markers()[0], *t.sr.WindowX2RealXSel(250));
    t.sr.RemoveActiveMarker();
    EXPECT_TRUE(t.sr.Markers().empty());
    EXPECT_EQ(t.sr.ActiveMarker(), -1);
    // Removing a marker also clears the active index to -1.
    t.sr.RemoveActiveMarker(); // nothing left: nothing happens
}

TEST(TQORSequenceRecorder, PaintStopsAtAZeroDivisor)
{
    Timeline t(1000);
    t.Select(0, 100);
    t.sr.SetPosition(50);
    t.Paint();
    const int thumbRight = t.sr.ThumbRight();
    ASSERT_GT(thumbRight, 0);
    // LabelsNr 0 stops the paint at the labels: nothing after them is laid out again.
    t.sr.SetLabelsNr(0);
    t.Select(500, 600);
    t.Paint();
    EXPECT_EQ(t.sr.ThumbRight(), thumbRight);
    t.sr.SetLabelsNr(5);
    t.sr.SetBasicTimeUnit(0);
    t.Paint();
    t.sr.SetBasicTimeUnit(25);
    t.sr.SetLength(1);
    t.Paint();
    t.sr.SetLength(1000);
    t.Paint();
    EXPECT_NE(t.sr.ThumbRight(), thumbRight);
}
