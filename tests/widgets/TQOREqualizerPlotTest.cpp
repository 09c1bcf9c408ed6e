/*
 * Tests for the equalizer plot: its default layout taken from the font, how dB levels map to pixel
 * rows with and without zoom, how curve layers combine, how bevel colours derive from the frame
 * colour, where grid lines fall, and how it behaves when transparent or too small. Expected
 * positions are recomputed with the plot's row formula and the font's metrics rather than fixed
 * pixel counts.
 */
#include "widgets/TQOREqualizerPlot.h"

#include "tests/widgets/InputEvents.h"

#include <QFontMetrics>
#include <gtest/gtest.h>
#include <vector>

using namespace InputEvents;

namespace
{

const QRgb White = qRgb(255, 255, 255);
const QRgb Black = qRgb(0, 0, 0);
const QRgb Red = qRgb(255, 0, 0);
const QRgb Blue = qRgb(0, 0, 255);

// The row of a level in a plot area `plotHeight` high.
int Row(float dB, int plotHeight, bool zoom)
{
    // A level's row is the centre minus (centre - 1) / 12 per dB, or / 24 when zoomed, truncated.
    // In a plot 100 high the centre is 50, and 6 dB lands at 50 - 49 / 12 × 6 = 25.5, which is row
    // 25.
    const int centre = (plotHeight - 1) / 2 + 1;
    return static_cast<int>(static_cast<float>(centre) -
                            static_cast<float>(centre - 1) / (zoom ? 24.0f : 12.0f) * dB);
}

std::vector<float> Flat(const TQOREqualizerPlot &plot, float dB)
{
    // One value for each plot column, the most a curve can show before the extra values are cut.
    return std::vector<float>(static_cast<size_t>(plot.GetPlotWidth()), dB);
}

} // namespace

TEST(TQOREqualizerPlot, DefaultsAndLayoutFromTheFont)
{
    TQOREqualizerPlot plot;
    const QFontMetrics metrics(plot.font());
    EXPECT_EQ(plot.size(), QSize(300, 150));
    EXPECT_EQ(plot.LabelsX(), QStringList({"62", "250", "1k", "4k", "16k"}));
    EXPECT_FALSE(plot.Zoom());
    EXPECT_TRUE(plot.GetShowLine(0));
    EXPECT_FALSE(plot.GetShowLine(1));
    // The plot area starts 2 pixels right of the text "-24dB" and leaves one line of text plus 2
    // pixels at the bottom.
    EXPECT_EQ(plot.PlotLeft(), metrics.horizontalAdvance("-24dB") + 2);
    EXPECT_EQ(plot.PlotHeight(), 150 - metrics.height() - 2);
    EXPECT_EQ(plot.GetPlotWidth(), 300 - plot.PlotLeft() - 2);
}

TEST(TQOREqualizerPlot, LevelsMapOntoRowsAndStopAtTheEdges)
{
    TQOREqualizerPlot plot;
    const int ph = plot.PlotHeight();
    const int centre = (ph - 1) / 2 + 1;
    const float values[] = {12, -12, 0, 30, -30, 6};
    ASSERT_TRUE(plot.DrawCurve(values, 0));
    const QPolygon points = plot.LinePoints(0);
    ASSERT_EQ(points.size(), 6);
    // Levels beyond ±12 dB stop at the top row 1 or the bottom row 2 × centre - 1, and points
    // start at x = 1.
    const int rows[] = {1, 2 * centre - 1, centre, 1, 2 * centre - 1, Row(6, ph, false)};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(points[i], QPoint(i + 1, rows[i])) << values[i];

    // A double click zooms out to +-24 dB and redraws every curve at half the scale.
    DoubleClick(&plot, QPoint(150, 50));
    EXPECT_TRUE(plot.Zoom());
    EXPECT_EQ(plot.LinePoints(0)[5].y(), Row(6, ph, true));
    EXPECT_EQ(plot.LinePoints(0)[0].y(), Row(12, ph, true));
    DoubleClick(&plot, QPoint(150, 50));
    EXPECT_FALSE(plot.Zoom());
    EXPECT_EQ(plot.LinePoints(0)[5].y(), Row(6, ph, false));

    // Fewer than 3 values draw nothing; more than the plot is wide are cut.
    const float two[] = {1, 2};
    EXPECT_FALSE(plot.DrawCurve(two, 1));
    std::vector<float> many(500, 0.0f);
    ASSERT_TRUE(plot.DrawCurve(many, 2));
    EXPECT_EQ(plot.LinePoints(2).size(), plot.PlotAreaWidth());
}

TEST(TQOREqualizerPlot, TheLayerDrawnLastIsThePicture)
{
    TQOREqualizerPlot plot;
    plot.SetLineColor(1, QColor(Blue));
    plot.SetShowLine(1, true);
    const int pl = plot.PlotLeft();
    const int ph = plot.PlotHeight();
    const QPoint onLine1(pl + 2, Row(6, ph, false));
    const QPoint onLine0(pl + 100, Row(-6, ph, false));

    ASSERT_TRUE(plot.DrawCurve(Flat(plot, -6), 0));
    const float three[] = {6, 6, 6};
    ASSERT_TRUE(plot.DrawCurve(three, 1)); // drawn itself: shown with line 0
    QImage image = plot.grab().toImage();
    EXPECT_EQ(image.pixel(onLine1), Blue);
    EXPECT_EQ(image.pixel(onLine0), Red);

    ASSERT_TRUE(plot.DrawCurve(0)); // line 0's layer leaves out a line of only 3 values
    image = plot.grab().toImage();
    EXPECT_NE(image.pixel(onLine1), Blue);
    EXPECT_EQ(image.pixel(onLine0), Red);

    // A hidden line keeps its values and comes back when shown.
    ASSERT_TRUE(plot.DrawCurve(Flat(plot, 6), 1));
    EXPECT_EQ(plot.grab().toImage().pixel(onLine1), Blue);
    plot.SetShowLine(1, false);
    EXPECT_NE(plot.grab().toImage().pixel(onLine1), Blue);
    EXPECT_EQ(plot.grab().toImage().pixel(onLine0), Red);
    plot.SetShowLine(1, true);
    EXPECT_EQ(plot.grab().toImage().pixel(onLine1), Blue);
}

TEST(TQOREqualizerPlot, BevelColoursComeFromTheFrameColourInYuv)
{
    struct Case
    {
        QColor frame, light, dark;
    };
    // Black stays black in both shades. Mid grey lightens to white and darkens to 32, and pure red
    // gains green and blue in its light shade.
    const Case cases[] = {
        {QColor(0, 0, 0), QColor(0, 0, 0), QColor(0, 0, 0)},
        {QColor(128, 128, 128), QColor(255, 255, 255), QColor(32, 32, 32)},
        {QColor(255, 0, 0), QColor(255, 76, 76), QColor(198, 0, 0)},
    };
    for (const auto &c : cases)
    {
        const auto [light, dark] = TQOREqualizerPlot::BevelColors(c.frame);
        EXPECT_EQ(light, c.light) << c.frame.name().toStdString();
        EXPECT_EQ(dark, c.dark) << c.frame.name().toStdString();
    }
}

TEST(TQOREqualizerPlot, OneLabelPutsTheGridAtItsSpacing)
{
    TQOREqualizerPlot plot;
    plot.SetLabelsX({QStringLiteral("1k")});
    const int pl = plot.PlotLeft();
    // With one label the spacing is the area width divided by 1.16. Grid lines fall at one spacing
    // and at half a spacing from the plot's left edge, about 0.86 and 0.43 of the width, each one
    // pixel wide and dotted.
    const float s = static_cast<float>(plot.PlotAreaWidth()) / 1.16f;
    const int o = static_cast<int>(s);
    const int lines[] = {static_cast<int>(static_cast<float>(pl + o) - s / 2.0f), pl + o};
    const QImage image = plot.grab().toImage();
    for (int x : lines)
    {
        EXPECT_EQ(image.pixel(x, 3), Black) << x; // dotted: every second row
        EXPECT_EQ(image.pixel(x, 4), White) << x;
        EXPECT_EQ(image.pixel(x + 1, 3), White) << x;
    }
    EXPECT_NEAR(static_cast<double>(lines[0] - pl) / plot.PlotAreaWidth(), 0.43, 0.01);
    EXPECT_NEAR(static_cast<double>(lines[1] - pl) / plot.PlotAreaWidth(), 0.86, 0.01);
}

TEST(TQOREqualizerPlot, SeeThroughMarginsAndATooSmallControl)
{
    TQOREqualizerPlot plot;
    const QPoint margin(1, plot.height() - 1);
    EXPECT_EQ(plot.grab().toImage().pixel(margin), Black); // ComponentColor
    plot.SetComponentColor(QColor(192, 192, 192));
    plot.SetTransparent(true);
    EXPECT_EQ(plot.grab().toImage().pixel(margin), plot.palette().color(QPalette::Window).rgb());

    // After shrinking to 20 by 10 and calling Loaded, the plot area has no width and no curve can
    // be drawn, yet painting still gives an image.
    plot.resize(20, 10);
    plot.Loaded();
    EXPECT_EQ(plot.GetPlotWidth(), 0);
    const float values[] = {1, 2, 3, 4};
    EXPECT_FALSE(plot.DrawCurve(values, 0));
    EXPECT_FALSE(plot.grab().isNull());
}
