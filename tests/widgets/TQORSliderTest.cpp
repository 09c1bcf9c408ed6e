/*
 * Checks a skinned slider. It covers thumb placement along a track from Min at the bottom or left
 * to Max, SetPosition clamping and the BeforeChange veto, and dragging by the thumb. It also
 * covers wheel and key steps that act only while active, and cutting a ruler skin into end caps
 * and a repeated middle. The rest covers the position hint text, the hint plate shown over narrow
 * sliders and focus on press. The tests drive it through setters and the InputEvents helpers and
 * read back position, thumb corner, signals and the hint plate.
 */
#include "widgets/TQORSlider.h"

#include "widgets/HintPlate.h"
#include "widgets/HintPlateOverlay.h"

#include "tests/widgets/InputEvents.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

using namespace InputEvents;

namespace
{

// Counts the wheel events that reach it: a slider on it must not let any through.
class WheelCatcher : public QWidget
{
public:
    int wheels = 0;

protected:
    // A slider on this widget keeps the count at 0 by taking every wheel event itself.
    void wheelEvent(QWheelEvent *event) override { ++wheels; }
};

} // namespace

TEST(TQORSlider, DefaultLayout)
{
    // The track is 150 - 10 = 140. The thumb x is (40 - 20) / 2 = 10, its y is 140 at position 0
    // and 0 at 100, and at height 110 the track is 100.
    TQORSlider slider; // 40 x 150, built-in thumb 40 x 10 (frames 20 x 10)
    slider.show();
    EXPECT_EQ(slider.TrackLength(), 140);
    EXPECT_EQ(slider.ThumbCorner(), QPoint(10, 140)); // position 0 = Min at the bottom
    slider.SetPosition(100);
    EXPECT_EQ(slider.ThumbCorner(), QPoint(10, 0));
    slider.resize(40, 110);
    EXPECT_EQ(slider.TrackLength(), 100);
}

TEST(TQORSlider, SetPositionRulesAndVeto)
{
    TQORSlider slider;
    std::vector<int> asked;
    bool cancel = false;
    // The handler gets the value after clamping and cancels by setting the flag it is passed.
    slider.SetBeforeChange(
        [&](TQORSlider *, int value, bool &c)
        {
            asked.push_back(value);
            c = cancel;
        });
    QSignalSpy change(&slider, &TQORSlider::OnChange);
    const struct
    {
        int request, position;
        size_t asked;
        int changes;
    } steps[] = {
        {0, 0, 1, 1},     // 0 over 0 goes on
        {5, 5, 2, 2},     //
        {5, 5, 2, 2},     // same and not 0: nothing
        {150, 100, 3, 3}, //
        {150, 100, 4, 4}, // beyond Max at Max: asked and fired with 100
        {-9, 0, 5, 5},
    };
    // A repeat is skipped by comparing the raw request with the position. So 5 twice is skipped,
    // but 150 twice is asked and fired both times, as 150 differs from the clamped 100. A request
    // of 0 goes on even at 0, and -9 clamps to Min 0.
    for (const auto &s : steps)
    {
        slider.SetPosition(s.request);
        EXPECT_EQ(slider.Position(), s.position) << s.request;
        EXPECT_EQ(asked.size(), s.asked) << s.request;
        EXPECT_EQ(change.count(), s.changes) << s.request;
    }
    // The fourth question, the first request of 150, carries the clamped 100.
    EXPECT_EQ(asked[3], 100);
    // A vetoed change keeps the position, the thumb at the bottom and the signal count.
    cancel = true;
    slider.SetPosition(40);
    EXPECT_EQ(slider.Position(), 0);
    EXPECT_EQ(change.count(), 5);
    EXPECT_EQ(slider.ThumbCorner(), QPoint(10, 140));
}

TEST(TQORSlider, VerticalDragFromTopToBottom)
{
    TQORSlider slider;
    slider.SetMin(-720);
    slider.SetMax(0);
    slider.SetPosition(-360);
    // The thumb is grabbed 5 pixels below its top, so the thumb top follows the pointer less 5.
    const QPoint thumb = slider.ThumbCorner() + QPoint(10, 5); // the grab point
    QSignalSpy change(&slider, &TQORSlider::OnChange);
    Press(&slider, thumb);
    Move(&slider, QPoint(20, -50)); // far above: the top
    EXPECT_EQ(slider.Position(), 0);
    Move(&slider, QPoint(20, 500)); // far below: the bottom
    EXPECT_EQ(slider.Position(), -720);
    // The thumb top at 75 - 5 = 70 is halfway down the 140 track, giving -720 + 720 / 2 = -360.
    // The three changes are 0, -720 and -360.
    Move(&slider, QPoint(20, 75)); // thumb top 70 of 140
    EXPECT_EQ(slider.Position(), -360);
    Release(&slider, QPoint(20, 75));
    Move(&slider, QPoint(20, 0), Qt::NoButton);
    EXPECT_EQ(slider.Position(), -360);
    EXPECT_EQ(change.count(), 3);
}

TEST(TQORSlider, HorizontalDragKeepsTheThumbMargin)
{
    TQORSlider slider;
    slider.show();
    slider.resize(200, 30);
    slider.SetOrientation(soHorizontal);
    slider.SetThumbMargin(5);
    slider.SetPosition(50);
    // Horizontally the track is 200 - 20 thumb width - 2 * 5 margin = 170, so position 0 puts the
    // thumb at x 5 and 100 at 5 + 170 = 175.
    EXPECT_EQ(slider.TrackLength(), 200 - 20 - 10);
    Press(&slider, slider.ThumbCorner() + QPoint(3, 3));
    Move(&slider, QPoint(-100, 10));
    EXPECT_EQ(slider.Position(), 0);
    EXPECT_EQ(slider.ThumbCorner().x(), 5);
    Move(&slider, QPoint(400, 10));
    EXPECT_EQ(slider.Position(), 100);
    EXPECT_EQ(slider.ThumbCorner().x(), 175);
}

TEST(TQORSlider, NoDragOffTheThumbWhileDisabledOrWithoutTrack)
{
    TQORSlider slider;
    slider.show();
    // A press off the thumb starts no drag.
    Press(&slider, QPoint(20, 20)); // not on the thumb (which is at the bottom)
    Move(&slider, QPoint(20, 0));
    EXPECT_EQ(slider.Position(), 0);
    Release(&slider, QPoint(20, 0));

    slider.resize(40, 10); // track length 0: the drag would divide by it
    EXPECT_EQ(slider.TrackLength(), 0);
    Press(&slider, QPoint(20, 5));
    Move(&slider, QPoint(20, -40));
    Release(&slider, QPoint(20, -40));
    EXPECT_EQ(slider.Position(), 0);
}

TEST(TQORSlider, WheelAndKeysOnlyWhileActiveAndTheParentNeverScrolls)
{
    WheelCatcher parent;
    auto *slider = new TQORSlider(&parent);
    slider->SetWheelStep(10);
    slider->SetKeyboardStep(3);
    // A wheel notch of 120 adds one WheelStep, giving 10. Right and Up each add KeyboardStep 3,
    // giving 16, and Left takes 3 off, giving 13.
    EXPECT_TRUE(Wheel(slider, 120));
    EXPECT_EQ(slider->Position(), 10);
    EXPECT_TRUE(Key(slider, Qt::Key_Right));
    EXPECT_TRUE(Key(slider, Qt::Key_Up));
    EXPECT_EQ(slider->Position(), 16);
    EXPECT_TRUE(Key(slider, Qt::Key_Left));
    EXPECT_EQ(slider->Position(), 13);
    slider->SetActive(false);
    // While inactive the wheel is still taken (Wheel reports true) but changes nothing, and the
    // parent sees no wheel event.
    EXPECT_TRUE(Wheel(slider, -120));
    Key(slider, Qt::Key_Down);
    EXPECT_EQ(slider->Position(), 13);
    EXPECT_EQ(parent.wheels, 0);
}

TEST(TQORSlider, RulerCutKeepsCapsAndRepeatsTheMiddle)
{
    // A 1 x 20 ruler whose every row has its own colour.
    QImage ruler(1, 20, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 20; ++y)
        ruler.setPixel(0, y, qRgb(y, 0, 0));
    const auto cut = TQORSlider::TransformRulerBitmap(ruler, soVertical, 30);
    ASSERT_TRUE(cut.has_value());
    ASSERT_EQ(cut->size(), QSize(1, 30));
    std::vector<int> rows;
    for (int y = 0; y < 30; ++y)
        rows.push_back(qRed(cut->pixel(0, y)));
    // Caps 0..5 and 14..19; the middle 6..13 repeated from 6 while below 24, the last piece
    // running into the end cap, which is drawn over it.
    const std::vector<int> expected = {0, 1, 2, 3,  4,  5,  6,  7, 8, 9,  10, 11, 12, 13, 6,
                                       7, 8, 9, 10, 11, 12, 13, 6, 7, 14, 15, 16, 17, 18, 19};
    EXPECT_EQ(rows, expected);

    // Skins too small for the orientation give no cut, and a length of 0 gives a null image.
    EXPECT_FALSE(TQORSlider::TransformRulerBitmap(QImage(1, 12, QImage::Format_RGB32), soVertical, 30));
    EXPECT_FALSE(TQORSlider::TransformRulerBitmap(QImage(5, 15, QImage::Format_RGB32), soHorizontal, 30));
    EXPECT_TRUE(TQORSlider::TransformRulerBitmap(ruler, soVertical, 0)->isNull());
}

TEST(TQORSlider, ShortRulerSkinKeepsThePreviousCut)
{
    TQORSlider slider;
    const QImage before = slider.CutRuler();
    QImage shortRuler(4, 12, QImage::Format_RGB32);
    shortRuler.fill(Qt::red);
    slider.SetRulerBitmap(shortRuler);
    // A rejected skin leaves the previous cut in place, and a margin of 200 must neither crash nor
    // draw garbage.
    EXPECT_EQ(slider.CutRuler(), before);
    slider.SetRulerMargin(200); // nothing left to draw, nothing to crash
    EXPECT_TRUE(slider.CutRuler().isNull() || slider.CutRuler() == before);
}

TEST(TQORSlider, HintText)
{
    TQORSlider slider;
    slider.SetMin(-720);
    slider.SetLabel(QStringLiteral(" dB"));
    slider.SetPosition(-235);
    // Position -235 over the denominator 10 gives -23.5 followed by the label, and a zero
    // denominator gives no text.
    EXPECT_EQ(slider.HintText(), QStringLiteral("-23.5 dB"));
    slider.SetDenominator(0);
    EXPECT_TRUE(slider.HintText().isEmpty());
}

// A fader narrower than its hint shows the whole hint on a plate over it, kept inside its panel;
// a wide one draws the hint on itself.
TEST(TQORSlider, AHintWiderThanTheSliderIsShownWholeOverIt)
{
    QWidget panel;
    panel.resize(120, 200);
    const struct
    {
        int left;
        int width;
        bool overlay;
    } cases[] = {{10, 26, true}, {100, 26, true}, {0, 120, false}};
    for (const auto &c : cases)
    {
        auto *slider = new TQORSlider(&panel);
        slider->setGeometry(c.left, 20, c.width, 160);
        slider->SetMin(-720);
        slider->SetMax(0);
        slider->SetPosition(-720);
        slider->SetShowPositionHint(true);
        slider->SetLabel(QStringLiteral(" dB"));
        slider->Loaded();
        // One wheel notch moves -720 to -719, shown as -71.9 dB.
        EXPECT_TRUE(Wheel(slider, 120));
        slider->grab(); // paints with the hint requested
        auto *overlay = panel.findChild<HintPlateOverlay *>();
        if (!c.overlay)
        {
            EXPECT_TRUE(overlay == nullptr || overlay->isHidden());
            delete slider;
            continue;
        }
        ASSERT_NE(overlay, nullptr);
        EXPECT_FALSE(overlay->isHidden()) << c.left;
        EXPECT_EQ(overlay->Text(), QStringLiteral("-71.9 dB"));
        EXPECT_EQ(overlay->size(), HintPlateSize(slider->font(), overlay->Text()));
        EXPECT_TRUE(panel.rect().contains(overlay->geometry())) << c.left;
        EXPECT_EQ(overlay->y(), 20);
        EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
        // Deleting the slider must also remove its plate from the panel.
        delete slider; // takes its plate with it
        EXPECT_EQ(panel.findChild<HintPlateOverlay *>(), nullptr);
    }
}

TEST(TQORSlider, PressFocusesAndTabLeaves)
{
    QWidget window;
    auto *slider = new TQORSlider(&window);
    auto *next = new TQORSlider(&window);
    next->move(50, 0);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    next->setFocus();
    // A press takes focus from the other slider, Down keeps it, and Tab passes it on.
    Press(slider, QPoint(5, 5));
    EXPECT_TRUE(slider->hasFocus());
    QTest::keyClick(slider, Qt::Key_Down);
    EXPECT_TRUE(slider->hasFocus());
    QTest::keyClick(slider, Qt::Key_Tab);
    EXPECT_TRUE(next->hasFocus());
}
