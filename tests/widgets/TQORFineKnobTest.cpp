#include "widgets/TQORFineKnob.h"

#include "tests/widgets/InputEvents.h"
#include "widgets/TQOREdit.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace InputEvents;

namespace
{

// The mixer strips' delay knob: 0..300 ms, coarse steps of 1 ms, 100 fine steps of 0.01 ms.
void MakeDelay(TQORFineKnob &knob)
{
    knob.SetCoarseMax(299);
    knob.SetFineSteps(100);
    knob.SetValueMin(0);
    knob.SetValueMax(300);
    knob.SetValuePrecision(2);
}

// The crossover frequency knobs: 20 Hz .. 20 kHz on a logarithmic scale.
void MakeCrossover(TQORFineKnob &knob)
{
    knob.SetCoarseMax(200);
    knob.SetFineSteps(80);
    knob.SetValueMode(vmExponential);
    knob.SetValueBase(10);
    knob.SetValueExponentMin(1.30103f);
    knob.SetValueExponentMax(4.30103f);
}

void Place(TQORFineKnob &knob, int coarse, int fine)
{
    knob.SetCoarsePosition(coarse);
    knob.SetFinePosition(fine);
    ASSERT_EQ(knob.CoarsePosition(), coarse);
    ASSERT_EQ(knob.FinePosition(), fine);
}

QRgb PixelAt(QWidget *w, QPoint p)
{
    return w->grab().toImage().pixel(p);
}

} // namespace

TEST(TQORFineKnob, ValuesCombineBothStages)
{
    TQORFineKnob delay;
    MakeDelay(delay);
    EXPECT_FLOAT_EQ(delay.CoarseStepValue(), 1.0f);
    EXPECT_FLOAT_EQ(delay.FineStepValue(), 0.01f);
    Place(delay, 5, 37);
    EXPECT_NEAR(delay.GetValue(), 5.37f, 1e-4f);
    delay.SetValueMode(vmPosition);
    EXPECT_EQ(delay.GetValue(), 537.0f);

    TQORFineKnob crossover;
    MakeCrossover(crossover);
    Place(crossover, 50, 40);
    EXPECT_NEAR(crossover.GetValue(), 113.4f, 0.05f);
    Place(crossover, 200, 79); // the highest index, one step short of the top exponent
    EXPECT_NEAR(crossover.GetValue(), 19991.0f, 1.0f);
}

TEST(TQORFineKnob, SetValueFindsTheIndexAndReachesTheTop)
{
    TQORFineKnob delay;
    MakeDelay(delay);
    QSignalSpy change(&delay, &TQORFineKnob::OnChange);
    EXPECT_TRUE(delay.SetValue(5.37f));
    EXPECT_EQ(delay.StepIndex(), 537);
    EXPECT_TRUE(delay.SetValue(-3.0f)); // clamped to ValueMin
    EXPECT_EQ(delay.StepIndex(), 0);

    // At 299.20 ms, 300 ms goes to the last fine step: 299.99.
    Place(delay, 299, 20);
    change.clear();
    EXPECT_TRUE(delay.SetValue(300.0f));
    EXPECT_EQ(delay.CoarsePosition(), 299);
    EXPECT_EQ(delay.FinePosition(), 99);
    EXPECT_EQ(change.count(), 1);
    EXPECT_TRUE(delay.SetValue(300.0f));
    EXPECT_EQ(change.count(), 1);

    TQORFineKnob crossover;
    MakeCrossover(crossover);
    Place(crossover, 50, 40);
    const float value = crossover.GetValue();
    Place(crossover, 3, 3);
    EXPECT_TRUE(crossover.SetValue(value));
    EXPECT_EQ(crossover.StepIndex(), 4040);
    EXPECT_FALSE(crossover.SetValue(0.0f)); // no logarithm: nothing changes
    EXPECT_EQ(crossover.StepIndex(), 4040);

    crossover.SetValueMode(vmPosition);
    EXPECT_TRUE(crossover.SetValue(537.9f)); // truncated
    EXPECT_EQ(crossover.StepIndex(), 537);

    TQORFineKnob flat; // ValueMin equal to ValueMax: no steps to map onto
    EXPECT_FALSE(flat.SetValue(1.0f));
}

TEST(TQORFineKnob, FineStepsCarryIntoTheRingAndStopAtBothEnds)
{
    enum Op
    {
        WheelUp,
        WheelDown,
        SetFine
    };
    struct Case
    {
        int coarse, fine;
        Op op;
        int argument;
        int coarseAfter, fineAfter, fired;
    };
    const Case cases[] = {
        {10, 99, WheelUp, 0, 11, 0, 1},      //
        {10, 0, WheelDown, 0, 9, 99, 1},     //
        {299, 99, WheelUp, 0, 299, 99, 0},   // the top
        {0, 0, WheelDown, 0, 0, 0, 0},       // the bottom
        {10, 50, SetFine, -100, 9, 0, 1},    // exactly one coarse step down
        {10, 50, SetFine, -1, 9, 99, 1},     //
        {10, 50, SetFine, 250, 12, 50, 1},   //
        {298, 50, SetFine, 500, 299, 99, 1}, // the ring stops at its end, the disc too
        {299, 20, SetFine, 100, 299, 99, 1}, // on the last coarse step the disc still reaches its end
        {0, 20, SetFine, -1, 0, 0, 1},       // likewise at the bottom
    };
    for (const auto &c : cases)
    {
        TQORFineKnob knob;
        MakeDelay(knob);
        Place(knob, c.coarse, c.fine);
        Press(&knob, knob.Centre()); // takes the fine disc
        QSignalSpy change(&knob, &TQORFineKnob::OnChange);
        if (c.op == SetFine)
            knob.SetFinePosition(c.argument);
        else
            EXPECT_TRUE(Wheel(&knob, c.op == WheelUp ? 120 : -120));
        EXPECT_EQ(knob.CoarsePosition(), c.coarseAfter) << c.coarse << "/" << c.fine << " " << c.argument;
        EXPECT_EQ(knob.FinePosition(), c.fineAfter) << c.coarse << "/" << c.fine << " " << c.argument;
        EXPECT_EQ(change.count(), c.fired) << c.coarse << "/" << c.fine << " " << c.argument;
    }
}

TEST(TQORFineKnob, PressTakesTheStageByRadiusAndKeysWorkIt)
{
    TQORFineKnob knob;
    MakeDelay(knob);
    knob.SetFineBorderWidth(16);
    ASSERT_EQ(knob.FineRadius(), 14); // (65 - 5) div 2 - 16
    Place(knob, 10, 50);
    const QPoint c = knob.Centre();

    Press(&knob, c + QPoint(13, 0));
    EXPECT_EQ(knob.TakenStage(), TQORFineKnob::FineStage);
    EXPECT_EQ(knob.FinePosition(), 50); // a press moves nothing
    EXPECT_TRUE(Key(&knob, Qt::Key_Up));
    EXPECT_EQ(knob.FinePosition(), 51);

    Press(&knob, c + QPoint(0, 14));
    EXPECT_EQ(knob.TakenStage(), TQORFineKnob::CoarseStage);
    EXPECT_TRUE(Key(&knob, Qt::Key_Down));
    EXPECT_TRUE(Wheel(&knob, -120));
    EXPECT_EQ(knob.CoarsePosition(), 8);
    EXPECT_EQ(knob.FinePosition(), 51);
    EXPECT_FALSE(Key(&knob, Qt::Key_Left));
}

TEST(TQORFineKnob, OnlyTheTakenStageShowsTheFocusedFrame)
{
    QWidget window;
    auto *knob = new TQORFineKnob(&window);
    auto *other = new TQOREdit(&window);
    other->setGeometry(80, 0, 50, 20);
    MakeDelay(*knob);
    knob->SetFineBorderWidth(16);
    knob->Loaded();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    Place(*knob, 100, 25);
    const QRgb white = qRgb(255, 255, 255);
    const QRgb red = qRgb(255, 0, 0);

    Press(knob, knob->Centre());
    EXPECT_TRUE(knob->hasFocus());
    EXPECT_EQ(PixelAt(knob, knob->FinePointerPoint()), white);
    EXPECT_EQ(PixelAt(knob, knob->CoarsePointerPoint()), red);
    Press(knob, QPoint(2, 35));
    EXPECT_EQ(PixelAt(knob, knob->FinePointerPoint()), red);
    EXPECT_EQ(PixelAt(knob, knob->CoarsePointerPoint()), white);
    other->setFocus();
    EXPECT_EQ(PixelAt(knob, knob->CoarsePointerPoint()), red);

    knob->setEnabled(false);
    EXPECT_EQ(PixelAt(knob, knob->CoarsePointerPoint()), qRgb(240, 240, 240));
}

TEST(TQORFineKnob, DraggingTheDiscAcrossTheSeamCarriesBothWays)
{
    TQORFineKnob knob;
    MakeDelay(knob);
    Place(knob, 10, 95);
    Press(&knob, knob.Centre());
    // Below the centre, a little right of straight down, then a little left of it.
    const QPoint right(41, 54), left(29, 54);
    Move(&knob, right);
    EXPECT_EQ(knob.StepIndex(), 10 * 100 + 95);
    Move(&knob, left); // clockwise across the seam
    EXPECT_EQ(knob.CoarsePosition(), 11);
    EXPECT_EQ(knob.FinePosition(), 5);
    Move(&knob, right); // and back
    EXPECT_EQ(knob.CoarsePosition(), 10);
    EXPECT_EQ(knob.FinePosition(), 95);

    // The ring follows the mouse's direction and stops at its ends.
    Press(&knob, QPoint(2, 35));
    Move(&knob, QPoint(35, 2)); // straight up: the middle of 0..299
    EXPECT_EQ(knob.CoarsePosition(), 150);
    Move(&knob, QPoint(40, 68)); // the dead zone right of the bottom: CoarseMax
    EXPECT_EQ(knob.CoarsePosition(), 299);
}

TEST(TQORFineKnob, AssociatedEditAlwaysShowsDecimals)
{
    TQOREdit edit;
    TQORFineKnob knob;
    MakeDelay(knob);
    knob.SetAssociate(&edit);
    knob.Loaded();
    Place(knob, 5, 37);
    EXPECT_EQ(edit.text(), QStringLiteral("5.37"));
    knob.SetValueMode(vmPosition);
    EXPECT_EQ(edit.text(), QStringLiteral("537.00"));
    knob.SetValueMode(vmLinear);

    const struct
    {
        const char *typed;
        const char *shown;
    } entries[] = {{"12.34", "12.34"}, {"abc", "12.34"}, {"1000", "299.99"}};
    for (const auto &e : entries)
    {
        edit.setText(QString::fromLatin1(e.typed));
        EXPECT_TRUE(Key(&edit, Qt::Key_Return));
        EXPECT_EQ(edit.text(), QString::fromLatin1(e.shown)) << e.typed;
    }
}

TEST(TQORFineKnob, ImpossibleSettingsAreIgnored)
{
    TQORFineKnob knob;
    knob.SetFineSteps(0);
    EXPECT_EQ(knob.FineSteps(), 100);
    knob.SetCoarseMinAngle(3600);
    knob.SetCoarseMaxAngle(-1);
    EXPECT_EQ(knob.CoarseMinAngle(), 3150);
    EXPECT_EQ(knob.CoarseMaxAngle(), 450);
    // Equal angles: a drag of the ring cannot divide and moves nothing.
    knob.SetCoarseMaxAngle(3150);
    Press(&knob, QPoint(2, 35));
    Move(&knob, QPoint(35, 2));
    EXPECT_EQ(knob.CoarsePosition(), 0);
}
