/*
 * Checks a lamp widget in two modes. Without auto-off, its picture follows the on state by showing
 * one half of a two-state skin. With auto-off, an on request starts the off timer and off requests
 * are ignored. Only the timer's handler, called directly or reached through the timeout signal,
 * puts the lamp out and stops the timer. Each test drives the lamp through its setters and reads
 * back its state, its timer and rendered pixels.
 */
#include "widgets/TQORLed.h"

#include <QTest>
#include <gtest/gtest.h>

TEST(TQORLed, FollowsItsStateWithoutAutoOff)
{
    TQORLed led;
    led.show();
    led.resize(16, 16);
    EXPECT_EQ(led.LampCorner(), QPoint(-2, -2)); // the built-in 40 x 20 strip
    // The skin is two 16 x 16 halves side by side: bright red on the left, dark red on the right;
    // the checks below show the dark half means off and the bright half on.
    QImage skin(32, 16, QImage::Format_ARGB32_Premultiplied);
    skin.fill(qRgb(200, 0, 0));
    for (int y = 0; y < 16; ++y)
        for (int x = 16; x < 32; ++x)
            skin.setPixel(x, y, qRgb(40, 0, 0));
    led.SetLedBitmap(skin);
    // A skin twice the widget's width sits with no offset, so pixel (8, 8) falls in the middle of
    // whichever half is shown.
    EXPECT_EQ(led.LampCorner(), QPoint(0, 0));
    EXPECT_EQ(led.grab().toImage().pixel(8, 8), qRgb(40, 0, 0));
    led.SetStateOn(true);
    EXPECT_EQ(led.grab().toImage().pixel(8, 8), qRgb(200, 0, 0));
    led.SetStateOn(false);
    EXPECT_EQ(led.grab().toImage().pixel(8, 8), qRgb(40, 0, 0));
}

TEST(TQORLed, AutoOffKeepsItLitWhileOnRequestsComeAndIgnoresOff)
{
    TQORLed led;
    // The timer starts at 1000 ms while AutoOffInterval reads 0; SetAutoOffInterval sets both.
    EXPECT_EQ(led.OffTimer().interval(), 1000);
    EXPECT_EQ(led.AutoOffInterval(), 0);
    led.SetAutoOff(true);
    led.SetAutoOffInterval(500);
    EXPECT_EQ(led.OffTimer().interval(), 500);
    led.SetStateOn(true);
    EXPECT_TRUE(led.OffTimer().isActive());
    led.SetStateOn(false);
    EXPECT_TRUE(led.StateOn());
    // TimerTimer is the handler the off timer runs; calling it here switches the lamp off at once.
    led.TimerTimer();
    EXPECT_FALSE(led.StateOn());
    EXPECT_FALSE(led.OffTimer().isActive());

    // Clearing AutoOff while lit: it stays lit until switched off.
    led.SetStateOn(true);
    // With AutoOff cleared, the handler leaves the lamp lit and an off request works again.
    led.SetAutoOff(false);
    led.TimerTimer();
    EXPECT_TRUE(led.StateOn());
    led.SetStateOn(false);
    EXPECT_FALSE(led.StateOn());
}

TEST(TQORLed, AutoOffKeepsItLitUntilTheOffTimerFires)
{
    TQORLed led;
    led.SetAutoOff(true);
    led.SetAutoOffInterval(600);
    led.SetStateOn(true);
    ASSERT_TRUE(led.OffTimer().isActive());
    EXPECT_EQ(led.OffTimer().interval(), 600);
    led.SetStateOn(false); // off requests are ignored: only the timer puts it out
    EXPECT_TRUE(led.StateOn());
    led.SetStateOn(true); // a further on request keeps it lit with the timer running
    EXPECT_TRUE(led.StateOn());
    EXPECT_TRUE(led.OffTimer().isActive());
    // Emitting timeout through the meta-object runs its connected handler without waiting the 600
    // ms; OffTimer hands out a const reference, hence the const_cast.
    QMetaObject::invokeMethod(const_cast<QTimer *>(&led.OffTimer()), "timeout", Qt::DirectConnection);
    EXPECT_FALSE(led.StateOn());
    EXPECT_FALSE(led.OffTimer().isActive());
}
