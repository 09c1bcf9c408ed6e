/*
 * Exercises the frequency response plot through its public calls and simulated mouse input: the dB
 * grid, the mappings between pixels and frequency or dB, click and band zooming, curves that
 * appear only after UpdateCurves, dragged controllers, and a widget too small to plot in. Every
 * test builds a fresh plot, whose default ranges, as the assertions show, are 20..20000 Hz and
 * -99..12 dB. Pixel expectations are read back from the plot's own PlotLeft, PlotAreaWidth and
 * PlotHeight rather than fixed numbers.
 */
#include "widgets/TQORFrequencyResponsePlot.h"

#include "tests/widgets/InputEvents.h"

#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace InputEvents;

namespace
{

// A snapshot of the four axis bounds, so two plots can be compared field by field after zooming.
struct Ranges
{
    float minFreq, maxFreq, mindB, maxdB;
};

Ranges RangesOf(const TQORFrequencyResponsePlot &plot)
{
    return {plot.MinFreq(), plot.MaxFreq(), plot.MindB(), plot.MaxdB()};
}

// Press, move, release; with equal points this is a plain click.
void Drag(TQORFrequencyResponsePlot &plot, QPoint from, QPoint to)
{
    Press(&plot, from);
    Move(&plot, to);
    Release(&plot, to);
}

} // namespace

TEST(TQORFrequencyResponsePlot, DbGridStepsAndLabelsByRange)
{
    struct Case
    {
        float mindB, maxdB, step;
        QList<int> labels;
        float firstMinor, lastMinor;
        int minorCount;
    };
    // Each row gives the range, the major step, the labels from the top down, and the first, last
    // and count of the minor lines. In the first row the minors are 9 apart, so 9 down to -90 is
    // 11 gaps and 12 lines; in the last they are a third of a dB apart, 9 gaps and 10 lines.
    const Case cases[] = {
        {-99, 12, 27, {0, -27, -54, -81}, 9, -90, 12},
        {-24, 24, 9, {18, 9, 0, -9, -18}, 21, -21, 15},
        {-3, 3, 3, {3, 0}, 4, -2, 7},
        {-40, -37, 1, {-37, -38, -39}, -36.6667f, -39.6667f, 10},
    };
    for (const auto &c : cases)
    {
        const auto grid = TQORFrequencyResponsePlot::ComputeDbGrid(c.mindB, c.maxdB);
        EXPECT_EQ(grid.step, c.step) << c.mindB << ".." << c.maxdB;
        EXPECT_EQ(grid.labels, c.labels) << c.mindB << ".." << c.maxdB;
        // Asserted, not expected, because front() and back() must not run on an empty list.
        ASSERT_EQ(grid.minorLines.size(), c.minorCount) << c.mindB << ".." << c.maxdB;
        EXPECT_NEAR(grid.minorLines.front(), c.firstMinor, 1e-3f);
        EXPECT_NEAR(grid.minorLines.back(), c.lastMinor, 1e-3f);
    }
    // Equal bounds and an infinite bound both give no labels.
    EXPECT_TRUE(TQORFrequencyResponsePlot::ComputeDbGrid(5, 5).labels.isEmpty());
    EXPECT_TRUE(TQORFrequencyResponsePlot::ComputeDbGrid(0, INFINITY).labels.isEmpty());
}

TEST(TQORFrequencyResponsePlot, CoordinateMapsAndTheirGuards)
{
    TQORFrequencyResponsePlot plot;
    const int pl = plot.PlotLeft();
    const int pw = plot.PlotAreaWidth();
    const int ph = plot.PlotHeight();
    // The drawable curve width is two pixels less than the area width.
    EXPECT_EQ(plot.GetPlotWidth(), pw - 2);
    // The dB axis runs downward: MaxdB at row 0, MindB at the bottom row.
    EXPECT_EQ(plot.DBY2PlotY(12), 0);
    EXPECT_EQ(plot.DBY2PlotY(-99), ph);
    EXPECT_FLOAT_EQ(plot.PlotY2DBY(0), 12);
    EXPECT_FLOAT_EQ(plot.PlotY2DBY(ph), -99);
    EXPECT_EQ(plot.FreqX2PlotX(20), pl);
    EXPECT_EQ(plot.FreqX2PlotX(20000), pl + pw);
    EXPECT_NEAR(plot.PlotX2FreqX(pl), 20.0f, 1e-3f);
    // The tolerance is 0.5 Hz at 20 kHz against 1e-3 at 20 Hz.
    EXPECT_NEAR(plot.PlotX2FreqX(pl + pw), 20000.0f, 0.5f);
    // No frequency of 0 or below ever gives a coordinate outside the plot.
    EXPECT_EQ(plot.FreqX2PlotX(0), pl);
    EXPECT_EQ(plot.FreqX2PlotX(-5), pl);
    // With MinFreq at 0 even 1000 Hz falls on the left edge.
    plot.SetMinFreq(0);
    EXPECT_EQ(plot.FreqX2PlotX(1000), pl);
    // Equal bounds give the fixed results.
    plot.SetMinFreq(1000);
    plot.SetMaxFreq(1000);
    EXPECT_EQ(plot.FreqX2PlotX(5000), pl);
    // MaxdB now equals MindB, so any level maps to row 0.
    plot.SetMaxdB(-99);
    EXPECT_EQ(plot.DBY2PlotY(-20), 0);
}

TEST(TQORFrequencyResponsePlot, ClickZoomsInAroundThePointAndTheNextClickZoomsOut)
{
    TQORFrequencyResponsePlot plot;
    QSignalSpy zoom(&plot, &TQORFrequencyResponsePlot::OnZoomChange);
    const QPoint at(plot.PlotLeft() + plot.PlotAreaWidth() / 2, plot.PlotHeight() / 3);
    const float f = plot.PlotX2FreqX(at.x());
    const float d = plot.PlotY2DBY(at.y());
    // The press only starts the zoom; the release applies a window of f-10..f+100 Hz and d±3 dB
    // around the clicked point.
    Press(&plot, at);
    EXPECT_TRUE(plot.Zooming());
    Release(&plot, at);
    EXPECT_TRUE(plot.Zoomed());
    EXPECT_EQ(zoom.count(), 1);
    EXPECT_FLOAT_EQ(plot.MinFreq(), f - 10);
    EXPECT_FLOAT_EQ(plot.MaxFreq(), f + 100);
    EXPECT_NEAR(plot.MindB(), d - 3, 1e-4f);
    EXPECT_NEAR(plot.MaxdB(), d + 3, 1e-4f);

    // A press while zoomed restores the defaults at once and fires OnZoomChange; the release that
    // follows fires nothing.
    Press(&plot, at);
    EXPECT_FALSE(plot.Zoomed());
    EXPECT_EQ(zoom.count(), 2);
    Release(&plot, at);
    EXPECT_EQ(zoom.count(), 2);
    EXPECT_FLOAT_EQ(plot.MinFreq(), 20);
    EXPECT_FLOAT_EQ(plot.MaxFreq(), 20000);
    EXPECT_FLOAT_EQ(plot.MindB(), -99);
    EXPECT_FLOAT_EQ(plot.MaxdB(), 12);
}

TEST(TQORFrequencyResponsePlot, ZoomStaysInsideTheRangesAndInOrder)
{
    // A click just right of the plot, at its top: the band is held to the plot, the axis keeps
    // its direction and the widening stops at the old ranges.
    TQORFrequencyResponsePlot plot;
    const int right = plot.PlotLeft() + plot.PlotAreaWidth();
    // The point is one pixel past the right edge at the top: the frequency band is held to
    // 19990..20000 and the dB band to 9..12.
    Drag(plot, QPoint(right + 1, 0), QPoint(right + 1, 0));
    EXPECT_LT(plot.MinFreq(), plot.MaxFreq());
    EXPECT_NEAR(plot.MinFreq(), 19990.0f, 0.5f);
    EXPECT_NEAR(plot.MaxFreq(), 20000.0f, 0.5f);
    EXPECT_FLOAT_EQ(plot.MaxdB(), 12);
    EXPECT_FLOAT_EQ(plot.MindB(), 9);

    // A band dragged one way or the other gives the same ranges.
    TQORFrequencyResponsePlot forward, backward;
    // Diagonal corners; the backward plot swaps them, and the ranges must match exactly.
    const QPoint a(forward.PlotLeft() + 30, 20), b(forward.PlotLeft() + 150, 90);
    Drag(forward, a, b);
    Drag(backward, b, a);
    const Ranges f = RangesOf(forward), r = RangesOf(backward);
    EXPECT_EQ(f.minFreq, r.minFreq);
    EXPECT_EQ(f.maxFreq, r.maxFreq);
    EXPECT_EQ(f.mindB, r.mindB);
    EXPECT_EQ(f.maxdB, r.maxdB);
    EXPECT_LT(f.minFreq, f.maxFreq);
}

TEST(TQORFrequencyResponsePlot, CurvesShowOnlyAfterUpdateCurves)
{
    TQORFrequencyResponsePlot plot;
    // A width of 2 makes sure the sampled pixel falls on curve 0, which the test expects to be
    // red.
    plot.SetLineWidth(0, 2);
    const std::vector<float> freqs = {20, 200, 2000, 20000};
    const std::vector<float> levels(4, -50.0f);
    const QPoint onCurve(plot.PlotLeft() + plot.PlotAreaWidth() / 2, plot.DBY2PlotY(-50));
    const QRgb red = qRgb(255, 0, 0);

    plot.ClearCurves();
    // Two points are not enough for a curve.
    plot.DrawCurve(std::vector<float>{20, 20000}, std::vector<float>{-50, -50}, 0); // 2 points: nothing
    plot.UpdateCurves();
    EXPECT_NE(plot.grab().toImage().pixel(onCurve), red);

    plot.ClearCurves();
    plot.DrawCurve(freqs, levels, 0);
    EXPECT_NE(plot.grab().toImage().pixel(onCurve), red);
    plot.UpdateCurves();
    EXPECT_EQ(plot.grab().toImage().pixel(onCurve), red);
    plot.ClearCurves();
    // A cleared curve stays on screen until UpdateCurves runs.
    EXPECT_EQ(plot.grab().toImage().pixel(onCurve), red); // until the next update
    plot.UpdateCurves();
    EXPECT_NE(plot.grab().toImage().pixel(onCurve), red);
}

TEST(TQORFrequencyResponsePlot, DraggedControllerReportsFromTheCurrentRanges)
{
    TQORFrequencyResponsePlot plot;
    plot.AddControllers(2);
    plot.SetController(0, 1000, 0, 1.4f, true);
    plot.SetController(1, 100, -20, 2, false);
    // Index 5 is past the two controllers added.
    plot.SetController(5, 1, 1, 1, true); // no such controller: ignored
    ASSERT_EQ(plot.Controllers().size(), 2u);
    const auto &c = plot.Controllers()[0];
    // Controllers store their place in pixels.
    EXPECT_EQ(c.x, plot.FreqX2PlotX(1000));
    EXPECT_EQ(c.y, plot.DBY2PlotY(0));

    QSignalSpy changed(&plot, &TQORFrequencyResponsePlot::ControllerChanged);
    // The press is a few pixels off the controller and still takes it; afterwards the controller
    // sits exactly at the release point.
    const QPoint start(c.x + 2, c.y + 3), to(c.x + 40, c.y + 25);
    Press(&plot, start);
    Move(&plot, to);
    Release(&plot, to);
    EXPECT_FALSE(plot.Zoomed());
    ASSERT_EQ(changed.count(), 1);
    // Arguments 1 to 4 are the index, the frequency and level under the release point, and the
    // unchanged 1.4.
    EXPECT_EQ(changed[0][1].toInt(), 0);
    EXPECT_FLOAT_EQ(changed[0][2].toFloat(), plot.PlotX2FreqX(to.x()));
    EXPECT_FLOAT_EQ(changed[0][3].toFloat(), plot.PlotY2DBY(to.y()));
    EXPECT_FLOAT_EQ(changed[0][4].toFloat(), 1.4f);
    EXPECT_EQ(QPoint(c.x, c.y), to);

    // A hidden controller cannot be taken: the press starts a zoom.
    Press(&plot, QPoint(plot.FreqX2PlotX(100), plot.DBY2PlotY(-20)));
    EXPECT_TRUE(plot.Zooming());
    EXPECT_EQ(changed.count(), 1);
}

TEST(TQORFrequencyResponsePlot, TooSmallControlDrawsNothing)
{
    TQORFrequencyResponsePlot plot;
    // At 30 by 12 the plot width is 0; curves and drags must still run and the widget must still
    // grab an image.
    plot.resize(30, 12);
    plot.Loaded();
    EXPECT_EQ(plot.GetPlotWidth(), 0);
    plot.ClearCurves();
    plot.DrawCurve(std::vector<float>{20, 200, 2000}, std::vector<float>{0, 0, 0}, 0);
    plot.UpdateCurves();
    Drag(plot, QPoint(5, 5), QPoint(6, 6));
    EXPECT_FALSE(plot.grab().isNull());
}
