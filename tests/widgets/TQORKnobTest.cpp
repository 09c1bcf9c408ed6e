#include "widgets/TQORKnob.h"

#include "tests/widgets/InputEvents.h"
#include "widgets/TQOREdit.h"

#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace InputEvents;

namespace
{

// A knob in a shown, active window, so that it can take the focus.
struct KnobWindow
{
    QWidget window;
    TQORKnob *knob = new TQORKnob(&window);
    TQOREdit *other = new TQOREdit(&window);

    KnobWindow()
    {
        window.resize(120, 80);
        other->setGeometry(60, 0, 50, 20);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

// The effects window's flanger rate: 0..1000 onto 10^-2 .. 10^1.
void MakeFlangerRate(TQORKnob &knob)
{
    knob.SetMax(1000);
    knob.SetValueMode(vmExponential);
    knob.SetValueBase(10);
    knob.SetValueExponentMin(-2);
    knob.SetValueExponentMax(1);
}

QRgb PixelAt(QWidget *w, QPoint p)
{
    return w->grab().toImage().pixel(p);
}

} // namespace

TEST(TQORKnob, DefaultScaleAnglesAndPointerPlace)
{
    TQORKnob knob;
    EXPECT_EQ(knob.Angle(), 3150);
    knob.SetPosition(50);
    EXPECT_EQ(knob.Angle(), 1800);
    EXPECT_EQ(knob.PointerRadius(), 19); // (45 - 5) div 2 - 1
    EXPECT_EQ(knob.PointerPoint(), QPoint(25, 6));
    knob.SetPosition(33);
    EXPECT_EQ(knob.Angle(), 2259);
}

TEST(TQORKnob, PointerFrameShowsTheFocus)
{
    KnobWindow w;
    w.knob->SetPosition(50);
    w.other->setFocus();
    // The built-in pointer's right (red) frame sits at (23, 4), centred on (25, 6).
    EXPECT_EQ(qRed(PixelAt(w.knob, QPoint(25, 6))), 255);
    EXPECT_EQ(qGreen(PixelAt(w.knob, QPoint(25, 6))), 0);
    // A press on the unfocused knob only focuses it: the white frame, the position unchanged.
    Press(w.knob, QPoint(45, 25));
    Release(w.knob, QPoint(45, 25));
    EXPECT_TRUE(w.knob->hasFocus());
    EXPECT_EQ(w.knob->Position(), 50);
    EXPECT_EQ(PixelAt(w.knob, QPoint(25, 6)), qRgb(255, 255, 255));
    // Disabled: face only.
    w.knob->setEnabled(false);
    EXPECT_EQ(PixelAt(w.knob, QPoint(25, 6)), qRgb(240, 240, 240));
}

TEST(TQORKnob, SetPositionFiresUnlessUnchangedAndNotZero)
{
    TQORKnob knob;
    QSignalSpy change(&knob, &TQORKnob::OnChange);
    QSignalSpy changed(&knob, &TQORKnob::OnChanged);
    struct Step
    {
        int request;
        int position;
        int fired; // events of each kind so far
    };
    const Step steps[] = {
        {0, 0, 1},     // 0 over 0 runs in full
        {40, 40, 2},   //
        {40, 40, 2},   // same and not 0: nothing
        {250, 100, 3}, // clamped to Max
        {100, 100, 3}, // equal to the position: nothing
        {101, 100, 4}, // beyond Max while at Max: fires again
        {-5, 0, 5},    //
    };
    for (const auto &s : steps)
    {
        knob.SetPosition(s.request);
        EXPECT_EQ(knob.Position(), s.position) << s.request;
        EXPECT_EQ(change.count(), s.fired) << s.request;
        EXPECT_EQ(changed.count(), s.fired) << s.request;
    }
}

TEST(TQORKnob, ValueMappingsBothWays)
{
    struct Case
    {
        TValueMode mode;
        int max;
        float base, expMin, expMax, vMin, vMax;
        int position;
        float value;
    };
    const Case cases[] = {
        {vmPosition, 100, 0, 0, 0, 0, 0, 37, 37.0f},
        {vmLinear, 200, 0, 0, 0, -12, 12, 150, 6.0f},
        {vmExponential, 1000, 10, -2, 1, 0, 0, 500, 0.316228f},
        {vmExponential, 1000, 10, -2, 1, 0, 0, 667, 1.002305f},
    };
    for (const auto &c : cases)
    {
        TQORKnob knob;
        knob.SetMax(c.max);
        knob.SetValueMode(c.mode);
        knob.SetValueBase(c.base);
        knob.SetValueExponentMin(c.expMin);
        knob.SetValueExponentMax(c.expMax);
        knob.SetValueMin(c.vMin);
        knob.SetValueMax(c.vMax);
        knob.SetPosition(c.position);
        EXPECT_NEAR(knob.GetValue(), c.value, 1e-3f * std::max(1.0f, std::fabs(c.value))) << c.position;
        knob.SetPosition(1);
        EXPECT_TRUE(knob.SetValue(c.value));
        EXPECT_EQ(knob.Position(), c.position) << c.value;
        if (c.mode == vmExponential)
        {
            knob.SetPosition(1);
            knob.SetValue(1.0f); // the flanger rate example
            EXPECT_EQ(knob.Position(), 667);
        }
    }
}

TEST(TQORKnob, ImpossibleValuesAndDegenerateRangesChangeNothing)
{
    TQORKnob knob;
    MakeFlangerRate(knob);
    knob.SetPosition(400);
    QSignalSpy change(&knob, &TQORKnob::OnChange);
    for (float v :
         {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        EXPECT_FALSE(knob.SetValue(v)) << v;
    EXPECT_EQ(knob.Position(), 400);
    EXPECT_EQ(change.count(), 0);

    // Max equal to Min, equal angles: the pointer stays at MinAngle, the mouse cannot divide.
    knob.SetMin(1000);
    EXPECT_EQ(knob.Angle(), knob.MinAngle());
    knob.SetMin(0);
    knob.SetMaxAngle(3150);
    knob.SetPosition(10);
    Press(&knob, QPoint(10, 10));
    Move(&knob, QPoint(10, 20));
    EXPECT_EQ(knob.Position(), 10);

    TQORKnob linear;
    linear.SetValueMode(vmLinear); // ValueMin = ValueMax = 0
    EXPECT_FALSE(linear.SetValue(3.0f));
}

TEST(TQORKnob, DragFollowsTheMouseAndReportsTheEndOnce)
{
    KnobWindow w;
    TQORKnob *knob = w.knob;
    knob->setFocus();
    knob->SetPosition(10);
    QSignalSpy change(knob, &TQORKnob::OnChange);
    QSignalSpy changed(knob, &TQORKnob::OnChanged);
    QSignalSpy down(knob, &TQORKnob::OnMouseDown);

    Press(knob, QPoint(25, 5)); // straight up: position 50 at once
    EXPECT_EQ(down.count(), 1);
    EXPECT_EQ(knob->Position(), 50);
    Move(knob, QPoint(45, 25)); // right: angle 900 -> position 83
    EXPECT_EQ(knob->Position(), 83);
    Move(knob, QPoint(45, 25)); // no change, no event
    Move(knob, QPoint(25, 45)); // straight down: dead zone, ignored
    Move(knob, QPoint(26, 48)); // the dead zone at the bottom
    EXPECT_EQ(knob->Position(), 83);
    EXPECT_EQ(change.count(), 2);
    EXPECT_EQ(changed.count(), 0);
    Release(knob, QPoint(26, 48));
    EXPECT_EQ(changed.count(), 1);

    // A drag that ends where it started reports no end.
    Press(knob, QPoint(45, 25));
    Move(knob, QPoint(25, 5));
    Move(knob, QPoint(45, 25));
    Release(knob, QPoint(45, 25));
    EXPECT_EQ(changed.count(), 1);

    // The right button alone does not turn it.
    Press(knob, QPoint(5, 25), Qt::RightButton);
    Move(knob, QPoint(5, 25), Qt::RightButton);
    EXPECT_EQ(knob->Position(), 83);
}

TEST(TQORKnob, InactiveKnobIgnoresTheMouseButNotWheelAndKeys)
{
    KnobWindow w;
    TQORKnob *knob = w.knob;
    auto *edit = new TQOREdit(&w.window);
    knob->SetAssociate(edit);
    knob->Loaded();
    knob->setFocus();
    knob->SetPosition(20);
    knob->SetActive(false);
    EXPECT_FALSE(edit->isEnabled());
    Press(knob, QPoint(25, 5));
    Move(knob, QPoint(45, 25));
    EXPECT_EQ(knob->Position(), 20);
    EXPECT_TRUE(Wheel(knob, 120));
    EXPECT_EQ(knob->Position(), 21);
    EXPECT_TRUE(Key(knob, Qt::Key_Down));
    EXPECT_EQ(knob->Position(), 20);
    knob->SetActive(true);
    EXPECT_TRUE(edit->isEnabled());
}

TEST(TQORKnob, WheelStepsPerNotchAndNeverPassesTheEventOn)
{
    TQORKnob knob;
    knob.SetWheelStep(5);
    knob.SetPosition(50);
    struct Turn
    {
        int dy, dx, position;
    };
    const Turn turns[] = {
        {120, 0, 55}, {-120, 0, 50}, {0, 120, 50}, // a sideways scroll does nothing
        {40, 0, 50},  {40, 0, 50},   {40, 0, 55},  // small deltas add up to a notch
        {240, 0, 65},                              // two notches at once
    };
    for (const auto &t : turns)
    {
        EXPECT_TRUE(Wheel(&knob, t.dy, t.dx));
        EXPECT_EQ(knob.Position(), t.position) << t.dy << "," << t.dx;
    }
    // At Max each further notch fires again with the position unchanged.
    knob.SetPosition(100);
    QSignalSpy change(&knob, &TQORKnob::OnChange);
    Wheel(&knob, 120);
    EXPECT_TRUE(Key(&knob, Qt::Key_Up));
    EXPECT_EQ(change.count(), 2);
    EXPECT_FALSE(Key(&knob, Qt::Key_Left)); // not the knob's key: passed on
}

TEST(TQORKnob, TabLeavesTheKnobArrowsDoNot)
{
    KnobWindow w;
    w.knob->setFocus();
    QTest::keyClick(w.knob, Qt::Key_Right);
    QTest::keyClick(w.knob, Qt::Key_Up);
    EXPECT_TRUE(w.knob->hasFocus());
    QTest::keyClick(w.knob, Qt::Key_Tab);
    EXPECT_FALSE(w.knob->hasFocus());
}

TEST(TQORKnob, AssociatedEditShowsAndTakesValues)
{
    TQOREdit edit;
    TQORKnob knob;
    MakeFlangerRate(knob);
    knob.SetValuePrecision(2);
    knob.SetAssociate(&edit);
    knob.Loaded();
    knob.SetPosition(500);
    EXPECT_EQ(edit.text(), QStringLiteral("0.32"));

    const struct
    {
        const char *typed;
        int position;
        const char *shown;
    } entries[] = {{"1", 667, "1.00"}, {"abc", 667, "1.00"}, {"0", 667, "1.00"}, {" 10 ", 1000, "10.00"}};
    for (const auto &e : entries)
    {
        edit.setText(QString::fromLatin1(e.typed));
        EXPECT_TRUE(Key(&edit, Qt::Key_Return)); // taken by the knob
        EXPECT_EQ(knob.Position(), e.position) << e.typed;
        EXPECT_EQ(edit.text(), QString::fromLatin1(e.shown)) << e.typed;
    }

    knob.SetValueMode(vmPosition);
    EXPECT_EQ(edit.text(), QStringLiteral("1000")); // an integer whatever the precision
}

TEST(TQORKnob, DestroyedEditIsForgotten)
{
    TQORKnob knob;
    {
        TQOREdit edit;
        knob.SetAssociate(&edit);
        knob.Loaded();
    }
    EXPECT_EQ(knob.Associate(), nullptr);
    knob.SetPosition(5);
}

TEST(TQORKnob, SkinsReplaceAndRestoreTheBuiltInImagesPerInstance)
{
    TQORKnob skinned, plain;
    skinned.SetPosition(50);
    plain.SetPosition(50);
    QImage face(31, 31, QImage::Format_ARGB32_Premultiplied);
    face.fill(qRgb(10, 20, 30));
    QImage pointer(14, 9, QImage::Format_ARGB32_Premultiplied);
    pointer.fill(qRgb(0, 200, 0));
    skinned.SetKnobBitmap(face);
    skinned.SetPointerBitmap(pointer);
    EXPECT_EQ(skinned.PointerRadius(), (31 - 9) / 2 - 1);
    EXPECT_EQ(plain.PointerRadius(), 19);
    EXPECT_EQ(PixelAt(&skinned, QPoint(25, 20)), qRgb(10, 20, 30));
    // The pointer frame is keyed by its bottom-left pixel: a plain square vanishes.
    EXPECT_EQ(PixelAt(&skinned, skinned.PointerPoint()), qRgb(10, 20, 30));
    EXPECT_EQ(PixelAt(&plain, QPoint(25, 20)), qRgb(240, 240, 240));

    skinned.SetKnobBitmap(QImage());
    skinned.SetPointerBitmap(QImage());
    EXPECT_EQ(skinned.PointerRadius(), 19);
    EXPECT_EQ(skinned.grab().toImage(), plain.grab().toImage());
}

TEST(TQORKnob, ResizingLaysTheKnobOutAgain)
{
    TQORKnob knob;
    knob.show(); // a hidden widget gets its resize event when shown
    knob.SetPosition(50);
    knob.resize(80, 80);
    EXPECT_EQ(knob.PointerPoint(), QPoint(40, 21));
}
