/*
 * Checks TQORSwitch through its public behaviour: the order of the OnChange, OnOn and OnOff
 * signals, that a throwing handler stays inside SetStateOn, when mouse presses toggle it, how
 * DrawDisabledBitmap greys a skin, and which frame of its strip it paints where. EventLog appends
 * one word per emitted signal to a single string, so one comparison checks both which signals
 * fired and in what order.
 */
#include "widgets/TQORSwitch.h"

#include "tests/widgets/InputEvents.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

using namespace InputEvents;

namespace
{

// Records the order of a switch's events.
struct EventLog
{
    // Grows by one word per emitted signal; the handlers capture this, so the log must live as
    // long as the switch emits, as it does in each test.
    std::string text;
    explicit EventLog(TQORSwitch &sw)
    {
        QObject::connect(&sw, &TQORSwitch::OnChange, [this](TQORSwitch *) { text += "change "; });
        QObject::connect(&sw, &TQORSwitch::OnOn, [this](TQORSwitch *) { text += "on "; });
        QObject::connect(&sw, &TQORSwitch::OnOff, [this](TQORSwitch *) { text += "off "; });
    }
};

} // namespace

TEST(TQORSwitch, SetStateOnFiresChangeThenOnOrOff)
{
    TQORSwitch sw;
    EventLog log(sw);
    sw.SetStateOn(false); // the state it has: nothing
    sw.SetStateOn(true);
    // A second SetStateOn(true) adds nothing: the expected log holds a single change on for the
    // two calls.
    sw.SetStateOn(true);
    sw.SetStateOn(false);
    EXPECT_EQ(log.text, "change on change off ");
}

TEST(TQORSwitch, HandlerExceptionsStayInsideTheSwitch)
{
    TQORSwitch sw;
    EventLog log(sw);
    // Connected after the EventLog's handlers, so the log's change word is written before this
    // throws; the expected log then shows no on word.
    QObject::connect(&sw, &TQORSwitch::OnChange, [](TQORSwitch *) { throw std::runtime_error("handler"); });
    EXPECT_NO_THROW(sw.SetStateOn(true));
    EXPECT_TRUE(sw.StateOn());
    EXPECT_EQ(log.text, "change "); // OnOn skipped
}

TEST(TQORSwitch, PressesToggleWhileActiveAndEnabled)
{
    TQORSwitch sw;
    EventLog log(sw);
    // A right-button press toggles too, not only the left one.
    Press(&sw, QPoint(5, 5), Qt::RightButton);
    EXPECT_TRUE(sw.StateOn());
    DoubleClick(&sw, QPoint(5, 5)); // the second press of a double click toggles again
    EXPECT_FALSE(sw.StateOn());
    // Inactive: the press below must leave the switch off.
    sw.SetActive(false);
    Press(&sw, QPoint(5, 5));
    EXPECT_FALSE(sw.StateOn());
    sw.SetStateOn(true); // code still switches it
    EXPECT_TRUE(sw.StateOn());
    sw.SetActive(true);
    sw.setEnabled(false);
    // Active again but disabled: the press still leaves the state alone.
    Press(&sw, QPoint(5, 5));
    EXPECT_TRUE(sw.StateOn());
    // Three changes, from the right press, the double click and SetStateOn(true); the ignored
    // presses add none.
    EXPECT_EQ(log.text, "change on change off change on ");
    EXPECT_EQ(sw.focusPolicy(), Qt::NoFocus);
}

TEST(TQORSwitch, GreyImageFormula)
{
    QImage skin(3, 1, QImage::Format_ARGB32);
    skin.setPixel(0, 0, qRgb(200, 100, 50));
    skin.setPixel(1, 0, qRgb(30, 30, 30));
    skin.setPixel(2, 0, qRgba(0, 0, 0, 0));
    // The expected pixels pin the greying: (200, 100, 50) becomes grey 170, grey 30 becomes 60,
    // and a fully transparent pixel keeps alpha 0.
    const QImage grey = TQORSwitch::DrawDisabledBitmap(skin);
    EXPECT_EQ(grey.pixel(0, 0), qRgb(170, 170, 170));
    EXPECT_EQ(grey.pixel(1, 0), qRgb(60, 60, 60));
    EXPECT_EQ(qAlpha(grey.pixel(2, 0)), 0);
}

TEST(TQORSwitch, DrawsTheFrameOfItsStateCentredAndGreyWhenDisabled)
{
    TQORSwitch sw;
    sw.resize(30, 20);
    QImage skin(20, 10, QImage::Format_ARGB32);
    skin.fill(qRgb(200, 100, 50)); // on frame
    for (int y = 0; y < 10; ++y)
        for (int x = 10; x < 20; ++x)
            skin.setPixel(x, y, qRgb(30, 30, 30)); // off frame
    sw.SetSwitchBitmap(skin);
    // The strip is two 10 x 10 frames side by side, so in the 30 x 20 switch a frame is centred at
    // ((30 - 10) / 2, (20 - 10) / 2) = (10, 5); widget pixel (15, 10) is frame pixel (5, 5).
    EXPECT_EQ(sw.FrameCorner(), QPoint(10, 5));
    // A new switch is off and shows the right half of the strip.
    EXPECT_EQ(sw.grab().toImage().pixel(15, 10), qRgb(30, 30, 30));
    sw.SetStateOn(true);
    EXPECT_EQ(sw.grab().toImage().pixel(15, 10), qRgb(200, 100, 50));
    // Disabled, the switch paints its frame greyed as in GreyImageFormula: 170 for the on colour,
    // then 60 for the off one.
    sw.setEnabled(false);
    EXPECT_EQ(sw.grab().toImage().pixel(15, 10), qRgb(170, 170, 170));
    sw.SetStateOn(false);
    EXPECT_EQ(sw.grab().toImage().pixel(15, 10), qRgb(60, 60, 60));
}

TEST(TQORSwitch, BuiltInStrip)
{
    TQORSwitch sw; // 50 x 50 with the 80 x 40 built-in strip: frame at (5, 5)
    // The same centring: (50 - 40) / 2 = 5 both ways.
    EXPECT_EQ(sw.FrameCorner(), QPoint(5, 5));
    const QImage off = sw.grab().toImage();
    EXPECT_EQ(off.pixel(5 + 1, 5 + 10), qRgb(160, 160, 160));  // outline of the off square
    EXPECT_EQ(off.pixel(5 + 20, 5 + 20), qRgb(240, 240, 240)); // inside the ring
    EXPECT_EQ(off.pixel(5 + 17, 5 + 20), qRgb(0, 0, 0));       // the ring
    sw.SetStateOn(true);
    EXPECT_EQ(sw.grab().toImage().pixel(5 + 20, 5 + 20), qRgb(255, 0, 0)); // the red dot
}
