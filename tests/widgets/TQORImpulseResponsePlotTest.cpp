/*
 * Checks the impulse response plot's stems by grabbing the widget and scanning single pixel
 * columns for a colour. Times scale across the width and levels up from a baseline, each against
 * the largest value given; levels at or below zero draw nothing above it.
 */
#include "widgets/TQORImpulseResponsePlot.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

// The default stem and background colours, as the tests expect them.
const QRgb Red = qRgb(255, 0, 0);
const QRgb White = qRgb(255, 255, 255);

// The rows of column x that hold the colour, as {first, last}; {-1, -1} for none.
std::pair<int, int> RowsOf(const QImage &image, int x, QRgb colour)
{
    // Both stay -1 when no row matches; last ends on the lowest matching row.
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y)
        if (image.pixel(x, y) == colour)
        {
            if (first < 0)
                first = y;
            last = y;
        }
    return {first, last};
}

} // namespace

TEST(TQORImpulseResponsePlot, StemsScaleToTheLargestTimeAndLevel)
{
    TQORImpulseResponsePlot plot; // 90 x 60
    const std::vector<float> times = {0, 50, 100, 25};
    const std::vector<float> levels = {100, 0, 50, -10};
    plot.DrawPlot(times, levels);
    const QImage image = plot.grab().toImage();
    const int bottom = 60 - 2;
    // Time 100 is the largest, so it lands in column 88, and level 100 reaches row 1; level 50 of
    // 100 spans 28 rows above the baseline at row 58, time 0 sits in column 1, and time 25 with
    // level -10 leaves its column empty.
    EXPECT_EQ(RowsOf(image, 1, Red), std::make_pair(1, bottom));               // time 0, largest level
    EXPECT_EQ(RowsOf(image, 88, Red), std::make_pair(bottom - 28, bottom));    // largest time, half level
    EXPECT_EQ(RowsOf(image, 87 / 2 + 1, Red), std::make_pair(bottom, bottom)); // level 0: one pixel
    EXPECT_EQ(RowsOf(image, 87 / 4 + 1, Red), std::make_pair(-1, -1));         // below the baseline
    EXPECT_EQ(image.pixel(2, 30), White);
    EXPECT_EQ(image.pixel(0, 30), qRgb(0, 0, 0)); // the frame
}

TEST(TQORImpulseResponsePlot, LineColourWaitsForTheNextDrawAndEmptyScalesDrawNothing)
{
    TQORImpulseResponsePlot plot;
    plot.DrawPlot(std::vector<float>{10}, std::vector<float>{1});
    // The new colour shows only once DrawPlot runs again; the call without arguments redraws the
    // stored data.
    plot.SetLineColor(QColor(0, 0, 255));
    EXPECT_EQ(plot.grab().toImage().pixel(88, 30), Red);
    plot.DrawPlot();
    EXPECT_EQ(plot.grab().toImage().pixel(88, 30), qRgb(0, 0, 255));

    // No time (or no level) above 0: no scale, no stems.
    plot.DrawPlot(std::vector<float>{0, 0}, std::vector<float>{1, 2});
    EXPECT_EQ(RowsOf(plot.grab().toImage(), 1, qRgb(0, 0, 255)), std::make_pair(-1, -1));
    plot.DrawPlot(std::vector<float>{1, 2}, std::vector<float>{0, -1});
    EXPECT_EQ(RowsOf(plot.grab().toImage(), 88, qRgb(0, 0, 255)), std::make_pair(-1, -1));
}

TEST(TQORImpulseResponsePlot, OliveBackgroundIsSeeThrough)
{
    TQORImpulseResponsePlot plot;
    // An olive background lets the palette's window colour show through.
    plot.SetBackgroundColor(QColor(0x80, 0x80, 0x00));
    EXPECT_EQ(plot.grab().toImage().pixel(40, 30), plot.palette().color(QPalette::Window).rgb());
}
