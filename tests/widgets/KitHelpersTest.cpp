/*
 * Unit tests for the small helpers the widgets build on: number formatting, wheel-delta notching,
 * knob angle and position arithmetic, skin image keying and frame slicing, and rectangle drawing.
 * Each test feeds literal inputs and compares exact outputs, so the tables also set out the
 * rounding, clamping and edge cases.
 */
#include "widgets/FixedFormat.h"
#include "widgets/KnobScale.h"
#include "widgets/SkinImages.h"
#include "widgets/VclCanvas.h"
#include "widgets/WheelStepAccumulator.h"

#include <QLocale>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

TEST(FixedFormat, SevenSignificantDigitsThenFixedDecimals)
{
    const struct
    {
        double value;
        int digits;
        const char *text;
    } cases[] = {
        {0.316228, 2, "0.32"},
        {113.4387, 1, "113.4"},
        {-23.5, 1, "-23.5"},
        {12345.678, 3, "12345.680"},
        {0.125, 2, "0.13"},
        {-0.004, 2, "0.00"},
        {9.996, 2, "10.00"},
        {0.0, 0, "0"},
        {1000.0, 2, "1000.00"},
        {-0.5, 0, "-1"},
        {1e-12, 3, "0.000"},
        {99999.95, 1, "100000.0"},
        {123456789.0, 1, "1.234568E+08"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatFixed(c.value, 7, c.digits), QString::fromLatin1(c.text))
            << c.value << " " << c.digits;
    EXPECT_EQ(FormatFixed(std::numeric_limits<double>::quiet_NaN(), 7, 2), QStringLiteral("NAN"));
}

TEST(FixedFormat, UsesTheLocaleDecimalPoint)
{
    // The default locale is restored before the check, so a failing expectation cannot leave
    // German formatting behind for later tests.
    QLocale::setDefault(QLocale(QLocale::German));
    const QString text = FormatFixed(2.5, 7, 1);
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(text, QStringLiteral("2,5"));
}

// One step is 120 units of delta, and smaller deltas add up: 60 then 60 give one step. A change of
// direction drops the stored remainder, so -30 does not cancel the earlier 90, and -30 plus -90
// reaches -120 for one step back.
TEST(WheelStepAccumulator, NotchesSmallDeltasAndDirectionChanges)
{
    WheelStepAccumulator wheel;
    const struct
    {
        int delta, steps;
    } events[] = {{120, 1}, {-120, -1}, {0, 0}, {60, 0}, {60, 1}, {90, 0}, {-30, 0}, {-90, -1}, {360, 3}};
    for (const auto &e : events)
        EXPECT_EQ(wheel.Steps(e.delta), e.steps) << e.delta;
}

TEST(KnobScale, AnglesPositionsAndGuards)
{
    // The angle runs linearly from 3150 at Min to 450 at Max, so 33 of 100 gives 3150 - 0.33 ×
    // 2700 = 2259.
    EXPECT_EQ(KnobScale::SolveAngle(50, 0, 100, 3150, 450), 1800);
    EXPECT_EQ(KnobScale::SolveAngle(33, 0, 100, 3150, 450), 2259);
    EXPECT_EQ(KnobScale::SolveAngle(7, 5, 5, 3150, 450), 3150);            // Max = Min
    EXPECT_EQ(KnobScale::SolveAngle(2000000, 0, 2000000, 3150, 450), 450); // no overflow
    EXPECT_EQ(KnobScale::SolvePosition(1800, 0, 100, 3150, 450), 50);
    EXPECT_EQ(KnobScale::ClampPosition(-5, 0, 100), 0);
    EXPECT_EQ(KnobScale::ClampPosition(1LL << 40, 0, 100), 100); // beyond int
    EXPECT_EQ(KnobScale::ClampPosition(50, 10, 5), 10);          // Max below Min: Min
    EXPECT_EQ(KnobScale::SolvePosition(1800, 0, 100, 900, 900), std::nullopt);
    EXPECT_EQ(KnobScale::MouseAngle(0, 5), 1800.0f);
    EXPECT_EQ(KnobScale::MouseAngle(0, -5), std::nullopt);
    EXPECT_EQ(KnobScale::MouseAngle(0, 0), std::nullopt);
    EXPECT_FLOAT_EQ(*KnobScale::MouseAngle(-3, 0), 2700.0f);

    // With this exponential mapping, a value out of range clamps to the last position. A base of 1
    // gives no position, and a negative base gives the value 0.
    KnobValueScale exponential{vmExponential, 0, 1000, 10, -2, 1, 0, 0};
    EXPECT_EQ(KnobScale::PositionOf(exponential, 1e9f), 1000); // clamped
    exponential.ValueBase = 1;
    EXPECT_EQ(KnobScale::PositionOf(exponential, 2.0f), std::nullopt);
    exponential.ValueBase = -2; // no real power: the value is 0
    EXPECT_EQ(KnobScale::ValueOf(exponential, 500), 0.0f);
    KnobValueScale flat{vmLinear, 3, 3, 0, 0, 0, 1, 2};
    EXPECT_EQ(KnobScale::ValueOf(flat, 3), 1.0f);
}

TEST(SkinImages, KeyingAndFrames)
{
    QImage strip(6, 2, QImage::Format_RGB32);
    strip.fill(qRgb(0x99, 0x00, 0xFF));
    strip.setPixel(1, 0, qRgb(1, 2, 3));
    strip.setPixel(4, 1, qRgb(4, 5, 6));
    // Pixels in the fill colour become fully transparent (0), the others keep their colour, and
    // the result is premultiplied ARGB.
    const QImage keyed = SkinImages::Keyed(strip, SkinImages::SkinTransparentColor);
    EXPECT_EQ(keyed.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(keyed.pixel(0, 0), 0u);
    EXPECT_EQ(keyed.pixel(1, 0), qRgb(1, 2, 3));
    // Frame 1 of the 6 by 2 strip is its right 3 columns, so the strip's pixel (4, 1) appears at
    // (1, 1).
    const QImage right = SkinImages::Frame(keyed, 1);
    EXPECT_EQ(right.size(), QSize(3, 2));
    EXPECT_EQ(right.pixel(1, 1), qRgb(4, 5, 6));
    EXPECT_EQ(SkinImages::FrameCorner(QPoint(25, 6), QImage(10, 5, QImage::Format_RGB32)), QPoint(23, 4));
    // A pointer frame takes its bottom-left pixel's colour as transparent.
    QImage pointer(4, 2, QImage::Format_RGB32);
    pointer.fill(qRgb(7, 7, 7));
    pointer.setPixel(1, 0, qRgb(200, 0, 0));
    const QImage frame = SkinImages::PointerFrame(pointer, 0);
    EXPECT_EQ(frame.pixel(0, 0), 0u);
    EXPECT_EQ(frame.pixel(1, 0), qRgb(200, 0, 0));
}

TEST(VclCanvas, RectanglesExcludeTheirRightAndBottomEdges)
{
    QImage image(6, 6, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // The outline covers columns and rows 1 to 4, and (5, 5) stays transparent.
    VclCanvas::Rectangle(p, 1, 1, 5, 5, QColor(Qt::black), QColor(Qt::white));
    VclCanvas::Rectangle(p, 0, 0, 2, 2, std::nullopt, QColor(Qt::red)); // no pen: one pixel
    p.end();
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(1, 1), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(4, 4), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(2, 2), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(5, 5), 0u);
}
