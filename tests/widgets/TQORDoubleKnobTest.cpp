#include "widgets/TQORDoubleKnob.h"

#include "tests/widgets/InputEvents.h"
#include "widgets/TQOREdit.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace InputEvents;

namespace
{

QRgb PixelAt(QWidget *w, QPoint p)
{
    return w->grab().toImage().pixel(p);
}

// 0..100 onto 0..10000, as the spatial effects windows' frequency ranges are linear.
void MakeLinear(TQORDoubleKnob &knob)
{
    knob.SetValueMode(vmLinear);
    knob.SetValueMin(0);
    knob.SetValueMax(10000);
}

} // namespace

TEST(TQORDoubleKnob, NewKnobSpansTheScaleWithTruncatedPointerPoints)
{
    TQORDoubleKnob knob;
    EXPECT_EQ(knob.Position1(), 0);
    EXPECT_EQ(knob.Position2(), 100);
    EXPECT_EQ(knob.Angle1(), 3150);
    EXPECT_EQ(knob.Angle2(), 450);
    EXPECT_EQ(knob.PointerRadius(), 19); // (45 - 5) div 2 - 1
    // cos and sin of 225 degrees times 19 are -13.4: truncated, not rounded.
    EXPECT_EQ(knob.Pointer1Point(), QPoint(11, 38));
    EXPECT_EQ(knob.Pointer2Point(), QPoint(38, 38));
    // The arc runs over the top of the scale in the pen's colour.
    EXPECT_LT(qGray(PixelAt(&knob, QPoint(25, 6))), 128);
}

TEST(TQORDoubleKnob, SetPositionsKeepTheOrderAndFireOnlyOnChange)
{
    TQORDoubleKnob knob;
    QSignalSpy change(&knob, &TQORDoubleKnob::OnChange);
    struct Step
    {
        int which, request, p1, p2, fired;
    };
    const Step steps[] = {
        {1, 30, 30, 100, 1},  //
        {2, 20, 30, 30, 2},   // pointer 2 stops at pointer 1
        {1, 60, 30, 30, 2},   // pointer 1 already at pointer 2 (and not 0): nothing
        {2, 250, 30, 100, 3}, // clamped to Max
        {2, 100, 30, 100, 3}, // unchanged
        {1, -5, 0, 100, 4},   //
        {1, 0, 0, 100, 5},    // 0 over 0 fires again
    };
    for (const auto &s : steps)
    {
        if (s.which == 1)
            knob.SetPosition1(s.request);
        else
            knob.SetPosition2(s.request);
        EXPECT_EQ(knob.Position1(), s.p1) << s.which << ":" << s.request;
        EXPECT_EQ(knob.Position2(), s.p2) << s.which << ":" << s.request;
        EXPECT_EQ(change.count(), s.fired) << s.which << ":" << s.request;
    }
}

TEST(TQORDoubleKnob, SetValuesSetsBothAtOnceAndAlwaysFires)
{
    TQORDoubleKnob knob;
    QSignalSpy change(&knob, &TQORDoubleKnob::OnChange);
    EXPECT_FALSE(knob.SetValues(5, 3));
    EXPECT_EQ(change.count(), 0);
    EXPECT_EQ(knob.Position2(), 100);

    EXPECT_TRUE(knob.SetValues(3, 3));
    EXPECT_EQ(change.count(), 1);
    EXPECT_EQ(knob.Position1(), 3);
    EXPECT_EQ(knob.Position2(), 3);
    // One position: no arc, the face shows at the top of the scale.
    EXPECT_EQ(PixelAt(&knob, QPoint(25, 6)), qRgb(240, 240, 240));

    EXPECT_TRUE(knob.SetValues(3, 3)); // the same values fire again
    EXPECT_EQ(change.count(), 2);

    // A value the mapping cannot place changes nothing.
    knob.SetValueMode(vmExponential);
    knob.SetValueBase(10);
    knob.SetValueExponentMin(1);
    knob.SetValueExponentMax(4);
    EXPECT_FALSE(knob.SetValues(0, 100));
    EXPECT_EQ(change.count(), 2);
    EXPECT_TRUE(knob.SetValues(10, 10000));
    EXPECT_EQ(knob.Position1(), 0);
    EXPECT_EQ(knob.Position2(), 100);
    EXPECT_NEAR(knob.GetValue2(), 10000.0f, 1.0f);
}

TEST(TQORDoubleKnob, ThresholdKeepsThePointersApartButNotSetValues)
{
    TQORDoubleKnob knob;
    MakeLinear(knob);
    knob.SetHasThreshold(true);
    knob.SetThresholdValue(1000);
    EXPECT_EQ(knob.GetThresholdPosition1(), 9);
    EXPECT_EQ(knob.GetThresholdPosition2(), 11);
    knob.SetPosition1(50);
    EXPECT_EQ(knob.Position1(), 9);
    knob.SetPosition2(0);
    EXPECT_EQ(knob.Position2(), 11);

    ASSERT_TRUE(knob.SetValues(500, 800));
    EXPECT_EQ(knob.Position1(), 5);
    EXPECT_EQ(knob.Position2(), 8);
    // A new threshold applies to both pointers at once.
    knob.SetThresholdValue(400);
    EXPECT_EQ(knob.Position1(), 3);
    EXPECT_EQ(knob.Position2(), 8);
}

TEST(TQORDoubleKnob, PressTakesThePointerByAngle)
{
    struct Case
    {
        int p1, p2;
        QPoint press;
        int taken;
    };
    const Case cases[] = {
        {100, 100, QPoint(25, 5), 1}, // both at Max
        {0, 0, QPoint(25, 5), 2},     // both at Min
        {20, 80, QPoint(5, 25), 1},   // nearer pointer 1
        {20, 80, QPoint(45, 25), 2},  // nearer pointer 2
        {20, 80, QPoint(25, 5), 2},   // straight up lies as far from both: pointer 2
        {50, 50, QPoint(5, 25), 1},   // together elsewhere: the mouse on the Min side
        {50, 50, QPoint(45, 25), 2},  // on the Max side
    };
    for (const auto &c : cases)
    {
        TQORDoubleKnob knob;
        knob.SetValues(static_cast<float>(c.p1), static_cast<float>(c.p2));
        QSignalSpy change(&knob, &TQORDoubleKnob::OnChange);
        Press(&knob, c.press);
        EXPECT_EQ(knob.TakenPointer(), c.taken) << c.p1 << "/" << c.p2 << " at " << c.press.x();
        EXPECT_EQ(change.count(), 0); // the press only chooses
    }
}

TEST(TQORDoubleKnob, DragMovesTheTakenPointerAndTheDeadZoneGoesToTheNearerEnd)
{
    TQORDoubleKnob knob;
    knob.SetValues(20, 80);
    QSignalSpy change(&knob, &TQORDoubleKnob::OnChange);
    QSignalSpy down(&knob, &TQORDoubleKnob::OnMouseDown);
    QSignalSpy up(&knob, &TQORDoubleKnob::OnMouseUp);
    Press(&knob, QPoint(5, 25));
    Move(&knob, QPoint(25, 5)); // straight up: position 50
    EXPECT_EQ(knob.Position1(), 50);
    Move(&knob, QPoint(20, 48)); // the dead zone left of the bottom: Min
    EXPECT_EQ(knob.Position1(), 0);
    Release(&knob, QPoint(20, 48));
    EXPECT_EQ(change.count(), 2);
    EXPECT_EQ(down.count(), 1);
    EXPECT_EQ(up.count(), 1);

    // The taken pointer keeps the left (white) frame after the release, the other the right.
    EXPECT_EQ(PixelAt(&knob, knob.Pointer1Point()), qRgb(255, 255, 255));
    EXPECT_EQ(PixelAt(&knob, knob.Pointer2Point()), qRgb(255, 0, 0));

    // Inactive: the mouse does nothing, the setters work.
    knob.SetActive(false);
    Press(&knob, QPoint(45, 25));
    Move(&knob, QPoint(25, 5));
    EXPECT_EQ(knob.Position2(), 80);
    knob.SetPosition2(90);
    EXPECT_EQ(knob.Position2(), 90);
}

TEST(TQORDoubleKnob, HintShowsTheTakenValueOnlyWhileTheButtonIsHeld)
{
    TQORDoubleKnob knob;
    MakeLinear(knob);
    knob.SetShowPositionHint(true);
    // Below the text's baseline on the plate at the top-left corner.
    const QPoint plate(3, QFontMetrics(knob.font()).ascent() + 2);
    const QRgb ground = PixelAt(&knob, plate);
    Press(&knob, QPoint(45, 25));
    EXPECT_LT(qGray(PixelAt(&knob, plate)), 80);
    Release(&knob, QPoint(45, 25));
    EXPECT_EQ(PixelAt(&knob, plate), ground);
}

TEST(TQORDoubleKnob, WheelAndArrowsChangeNothingTabMovesOn)
{
    QWidget window;
    auto *knob = new TQORDoubleKnob(&window);
    auto *other = new TQOREdit(&window);
    other->setGeometry(60, 0, 50, 20);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    knob->setFocus();
    QSignalSpy change(knob, &TQORDoubleKnob::OnChange);
    EXPECT_TRUE(Wheel(knob, 120));
    EXPECT_TRUE(Key(knob, Qt::Key_Up));
    EXPECT_TRUE(Key(knob, Qt::Key_Left));
    EXPECT_EQ(change.count(), 0);
    EXPECT_EQ(knob->Position2(), 100);
    QTest::keyClick(knob, Qt::Key_Down);
    EXPECT_TRUE(knob->hasFocus());
    QTest::keyClick(knob, Qt::Key_Tab);
    EXPECT_FALSE(knob->hasFocus());
}

TEST(TQORDoubleKnob, DisabledKnobShowsFaceAndArcWithoutPointers)
{
    TQORDoubleKnob knob;
    knob.setEnabled(false);
    EXPECT_LT(qGray(PixelAt(&knob, QPoint(25, 6))), 128);
    knob.SetPen(QPen(Qt::NoPen));
    EXPECT_EQ(PixelAt(&knob, knob.Pointer1Point()), qRgb(240, 240, 240));
    EXPECT_EQ(PixelAt(&knob, knob.Pointer2Point()), qRgb(240, 240, 240));
}

TEST(TQORDoubleKnob, SkinChangesLayTheKnobOutAgain)
{
    TQORDoubleKnob knob;
    QImage face(31, 31, QImage::Format_ARGB32_Premultiplied);
    face.fill(qRgb(10, 20, 30));
    knob.SetDoubleKnobBitmap(face);
    EXPECT_EQ(knob.PointerRadius(), (31 - 5) / 2 - 1);
    knob.SetDoubleKnobBitmap(QImage());
    EXPECT_EQ(knob.PointerRadius(), 19);
}
