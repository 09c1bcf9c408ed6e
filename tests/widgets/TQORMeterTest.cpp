/*
 * Checks a segmented level meter and its label scale. It covers the mapping from a level in -63..0
 * to a count of lit segments, and StepIt's ballistics, rising by the increment and falling by the
 * decrement. It also covers SetValue clamping, the grey look when disabled, segment layout from
 * the widget height, the peak line held until its timer, and how the scale spreads its labels.
 * Every test that builds a meter goes through MakeProgramMeter, which sets the properties and then
 * calls Loaded before any layout or pixel is read.
 */
#include "widgets/TQORMeter.h"

#include "widgets/TQORMeterScale.h"

#include <QFontMetrics>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{

// The program's meters: 16 wide, 12 segments, spacing 1, increment 4, decrement 1, peak 2 high.
void MakeProgramMeter(TQORMeter &meter, int height)
{
    meter.resize(16, height);
    meter.SetNumberOfRectangles(12);
    meter.SetSpacing(1);
    meter.SetIncrementValue(4);
    meter.SetDecrementValue(1);
    meter.SetPeakLineWidth(2);
    meter.SetPeakLineColor(QColor(0x80, 0, 0));
    meter.Loaded();
}

} // namespace

TEST(TQORMeter, LitSegmentsPerLevel)
{
    // Twelve segments, as the default scale labels mark them.
    const struct
    {
        int from, to, lit;
    } bands[] = {{-63, -60, 0}, {-59, -54, 1}, {-53, -48, 2}, {-47, -42, 3}, {-41, -36, 4},
                 {-35, -30, 5}, {-29, -24, 6}, {-23, -18, 7}, {-17, -12, 8}, {-11, -9, 9},
                 {-8, -6, 10},  {-5, -3, 11},  {-2, 0, 12}};
    // Each band is an inclusive level range lighting the same count: -59..-54 light one segment,
    // -2..0 all twelve, and -60 or lower none.
    for (const auto &b : bands)
        for (int v = b.from; v <= b.to; ++v)
            EXPECT_EQ(TQORMeter::RectanglesFor(v, 12), b.lit) << v;
    // Ten segments against the extended-precision formula.
    for (int v = -63; v <= 0; ++v)
    {
        // Below -60 nothing is lit. From -60 to -13 the count rises by n/72 per dB. From -12 it
        // starts at 48/72 of n and adds n/36 per dB, and the result is rounded up. With n = 10 and
        // v = -30: ceil(30 * 10 / 72) = ceil(4.17) = 5.
        long double expected = 0;
        if (v >= -12)
            expected = std::ceil(static_cast<double>(10 * 48 * (1.0L / 72) + (v + 12) * 10 * (1.0L / 36)));
        else if (v >= -60)
            expected = std::ceil(static_cast<double>((v + 60) * 10 * (1.0L / 72)));
        EXPECT_EQ(TQORMeter::RectanglesFor(v, 10), static_cast<int>(expected)) << v;
    }
}

TEST(TQORMeter, BallisticsOvershootThenSettle)
{
    TQORMeter meter;
    MakeProgramMeter(meter, 140);
    std::vector<int> values;
    for (int i = 0; i < 13; ++i)
    {
        meter.StepIt(-30);
        values.push_back(meter.Value());
    }
    // From -63 each step adds the increment 4 until -27, which overshoots -30 by 3. Each step
    // after that falls by the decrement 1 until it rests at -30.
    const std::vector<int> expected = {-59, -55, -51, -47, -43, -39, -35, -31, -27, -28, -29, -30, -30};
    EXPECT_EQ(values, expected);

    // SetValue clamps to -63..0, and a disabled meter ignores StepIt.
    meter.SetValue(10);
    EXPECT_EQ(meter.Value(), 0);
    meter.SetValue(-100);
    EXPECT_EQ(meter.Value(), -63);
    meter.setEnabled(false);
    meter.StepIt(0);
    EXPECT_EQ(meter.Value(), -63);
}

TEST(TQORMeter, ASwitchedOffMeterIsGrey)
{
    TQORMeter meter;
    MakeProgramMeter(meter, 140);
    // This field is white while enabled, turns 0x80 grey when disabled, and goes back to white.
    const QPoint field(8, 20); // inside the frame, above the unlit segments
    EXPECT_EQ(meter.grab().toImage().pixel(field), qRgb(255, 255, 255));
    meter.setEnabled(false);
    EXPECT_EQ(meter.grab().toImage().pixel(field), qRgb(0x80, 0x80, 0x80));
    meter.setEnabled(true);
    EXPECT_EQ(meter.grab().toImage().pixel(field), qRgb(255, 255, 255));
}

TEST(TQORMeter, LayoutOfTheProgramMeters)
{
    const struct
    {
        int height, segment, remainder;
    } cases[] = {{140, 10, 2}, {158, 11, 8}};
    // Both rows fit SegmentHeight = (height - 18) / 12 with TopRemainder the leftover: (140 - 18)
    // / 12 = 10 remainder 2, and (158 - 18) / 12 = 11 remainder 8.
    for (const auto &c : cases)
    {
        TQORMeter meter;
        MakeProgramMeter(meter, c.height);
        EXPECT_EQ(meter.SegmentHeight(), c.segment) << c.height;
        EXPECT_EQ(meter.TopRemainder(), c.remainder) << c.height;
    }
    TQORMeter meter;
    MakeProgramMeter(meter, 140);
    // A count of zero is refused and the previous twelve are kept.
    EXPECT_FALSE(meter.SetNumberOfRectangles(0));
    EXPECT_EQ(meter.NumberOfRectangles(), 12);
    // Hiding the peak also stops the peak timer.
    meter.SetShowPeak(false);
    EXPECT_FALSE(meter.PeakTimer().isActive());
    EXPECT_EQ(meter.SegmentHeight(), (140 - 13 - 2) / 12); // no room kept for the peak line
}

TEST(TQORMeter, PeakLineHoldsUntilTheTimerAndIsDrawnAboveTheHighestSegment)
{
    TQORMeter meter;
    MakeProgramMeter(meter, 140);
    // d is the height without the top remainder, which the lambda adds back. For count 0, y2 = 140
    // - 2 = 138, so the peak bar is rows 136 and 137. For count 12 with h = 10, y2 = 138 - 132 =
    // 6, so the bar is rows 4 and 5.
    const int d = 140 - meter.TopRemainder();
    const int h = meter.SegmentHeight();
    // Rows of the peak bar for a peak count: from Y2 - 2 to Y2 - 1, Y2 = D - count(h + 1) - 2.
    auto peakRowIsMaroon = [&](int count)
    {
        const QImage image = meter.grab().toImage();
        const int y2 = d - count * (h + 1) - 2 + meter.TopRemainder();
        return image.pixel(8, y2 - 1) == qRgb(0x80, 0, 0) && image.pixel(8, y2 - 2) == qRgb(0x80, 0, 0) &&
               image.pixel(8, y2) != qRgb(0x80, 0, 0);
    };
    EXPECT_TRUE(peakRowIsMaroon(0));
    // Level 0 lights all twelve segments and lifts the peak to 12. Dropping to -63 clears the
    // segments, but the peak holds with its 1000 ms timer running until TimerTimer resets it to 0.
    meter.SetValue(0);
    EXPECT_EQ(meter.PeakCount(), 12);
    EXPECT_TRUE(peakRowIsMaroon(12));
    meter.SetValue(-63);
    EXPECT_EQ(meter.LitCount(), 0);
    EXPECT_EQ(meter.PeakCount(), 12);
    EXPECT_TRUE(meter.PeakTimer().isActive());
    EXPECT_EQ(meter.PeakTimer().interval(), 1000);
    meter.TimerTimer();
    EXPECT_EQ(meter.PeakCount(), 0);
    EXPECT_TRUE(peakRowIsMaroon(0));
    // Segment colours: green at the bottom, red at the top.
    meter.SetValue(0);
    const QImage full = meter.grab().toImage();
    // Row 135 lies in the lowest segment. Row TopRemainder + 8 = 10 lies in the highest, just
    // under the peak bar at rows 4 and 5.
    EXPECT_EQ(full.pixel(8, 140 - 5), qRgb(0, 255, 0));
    EXPECT_EQ(full.pixel(8, meter.TopRemainder() + 2 + 1 + 3 + 2), qRgb(255, 0, 0));
}

TEST(TQORMeterScale, LabelsSpreadFromTopToBottom)
{
    // The first label starts at 0 and the last ends at the bottom (95 + 13 = 108). The rest are
    // spaced (108 - 13) / 4 = 23.75 apart and floored: 0, 23, 47, 71, 95.
    EXPECT_EQ(TQORMeterScale::LabelTops(5, 13, 108), (QList<int>{0, 23, 47, 71, 95}));
    EXPECT_EQ(TQORMeterScale::LabelTops(1, 13, 108), (QList<int>{0}));
    EXPECT_TRUE(TQORMeterScale::LabelTops(0, 13, 108).isEmpty());

    TQORMeterScale scale;
    scale.resize(30, 140);
    scale.SetLabels({QStringLiteral("+6"), QStringLiteral("0"), QStringLiteral("-6")});
    const QFontMetrics metrics(scale.font());
    const QList<int> tops = TQORMeterScale::LabelTops(3, metrics.height(), 140);
    EXPECT_EQ(tops.last() + metrics.height(), 140);
    // Something is drawn in the first label's band and nothing between the labels.
    const QImage image = scale.grab().toImage();
    auto inkInRows = [&](int from, int to)
    {
        for (int y = from; y < to; ++y)
            for (int x = 0; x < 30; ++x)
                if (image.pixel(x, y) != image.pixel(0, 70))
                    return true;
        return false;
    };
    EXPECT_TRUE(inkInRows(0, metrics.height()));
    EXPECT_FALSE(inkInRows(tops[0] + metrics.height() + 1, tops[1] - 1));
    // Clearing the labels and setting one again must go through painting and layout without
    // failing.
    scale.SetLabels({});
    scale.SetLabels({QStringLiteral("0")});
}
