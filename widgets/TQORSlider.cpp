/*
 * Draws and drives a skinned fader: a two-frame thumb image is placed along a ruler image that is
 * stretched to the widget's length. Setters, resizes and Loaded rerun the layout chain
 * CutRulerToLength, RefreshParameters, SolveAbsPosition, and the last step needs the track length
 * that the middle one computes. Every change of Position, whether from a drag, the wheel or the
 * keys, goes through SetPosition, which clamps, consults BeforeChange, stores, places the thumb
 * and emits OnChange. paintEvent draws the ruler, the thumb frame that matches the focus state
 * and, while dragging or just after a step, a hint drawn either on the slider or on an overlay
 * plate.
 */
#include "widgets/TQORSlider.h"

#include "widgets/BuiltInImages.h"
#include "widgets/FixedFormat.h"
#include "widgets/HintPlate.h"
#include "widgets/HintPlateOverlay.h"
#include "widgets/SkinImages.h"
#include "widgets/VclCanvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>

QImage TQORSlider::DrawDefaultThumb()
{
    // Built once on first use and shared by every slider: a 40x10 strip whose left 20-pixel frame
    // is the plain thumb and whose right frame, filled white, is the one shown with focus.
    static const QImage image = []
    {
        using namespace VclCanvas;
        QImage strip = BuiltInImages::Blank(40, 10);
        QPainter painter(&strip);
        Rectangle(painter, 1, 1, 19, 9, QColor(clBtnShadow), QColor(clBtnFace));
        Rectangle(painter, 21, 1, 39, 9, QColor(clBtnShadow), QColor(clWhite));
        return strip;
    }();
    return image;
}

QImage TQORSlider::DrawDefaultRuler()
{
    // A 5x15 ruler. Its 15 pixels along a vertical slider are more than the 12 that cutting needs,
    // but its 5-pixel width along a horizontal slider is not, so there TransformRulerBitmap keeps
    // the previous cut ruler.
    static const QImage image = []
    {
        using namespace VclCanvas;
        QImage ruler = BuiltInImages::Blank(5, 15);
        QPainter painter(&ruler);
        Rectangle(painter, 1, 1, 4, 14, QColor(clBtnShadow), QColor(clBtnFace));
        return ruler;
    }();
    return image;
}

TQORSlider::TQORSlider(QWidget *parent)
    : QWidget(parent), thumbBitmap(DrawDefaultThumb()), rulerBitmap(DrawDefaultRuler())
{
    setGeometry(0, 0, 40, 150);
    setFocusPolicy(Qt::TabFocus);
    ThumbBitmapOnChange();
    RulerBitmapOnChange();
    // position starts at 0 and SetPosition does not return early for 0, so this call clamps 0 into
    // [min, max], places the thumb and emits OnChange.
    SetPosition(0);
}

TQORSlider::~TQORSlider()
{
    // QPointer yields null once the overlay has been destroyed elsewhere, so this deletes it only
    // while it still exists.
    delete hintOverlay.data();
}

void TQORSlider::SetThumbBitmap(const QImage &image)
{
    thumbBitmap.Assign(image);
    ThumbBitmapOnChange();
}

void TQORSlider::SetRulerBitmap(const QImage &image)
{
    rulerBitmap.Assign(image);
    RulerBitmapOnChange();
}

void TQORSlider::ThumbBitmapOnChange()
{
    // Exceptions from cutting frames or laying out are swallowed, leaving the frames and the
    // layout as far as they got.
    try
    {
        for (int i = 0; i < 2; ++i)
            thumbFrames[i] = SkinImages::Frame(thumbBitmap.InUse(), i);
        // RefreshParameters must run before SolveAbsPosition, which reads the trackLength it sets.
        RefreshParameters();
        SolveAbsPosition();
        update();
    }
    catch (...)
    {
    }
}

void TQORSlider::RulerBitmapOnChange()
{
    try
    {
        CutRulerToLength();
        RefreshParameters();
        update();
    }
    catch (...)
    {
    }
}

void TQORSlider::SetMax(int value)
{
    if (value == max)
        return;
    // Position is not re-clamped to the new bound; only the thumb placement is recomputed from it.
    max = value;
    SolveAbsPosition();
    update();
}

void TQORSlider::SetMin(int value)
{
    if (value == min)
        return;
    min = value;
    SolveAbsPosition();
    update();
}

void TQORSlider::SetPosition(int NewValue)
{
    // A repeated value returns early except when it is 0, so setting 0 again still runs
    // BeforeChange and emits OnChange.
    if (NewValue == position && position != 0)
        return;
    // Clamps to [min, max]: with min 0 and max 100, 130 gives 100 and -5 gives 0; if min exceeds
    // max, the result is min.
    const int v = std::max(std::min(NewValue, max), min);
    if (beforeChange)
    {
        bool cancel = false;
        beforeChange(this, v, cancel);
        if (cancel)
        {
            // A drag may already have moved the thumb; recomputing from the unchanged position
            // puts it back.
            SolveAbsPosition();
            return;
        }
    }
    position = v;
    SolveAbsPosition();
    update();
    emit OnChange(this);
}

void TQORSlider::SetOrientation(TSliderOrientation value)
{
    if (value == orientation)
        return;
    orientation = value;
    // Both the ruler's length axis and the track change with orientation, so all three layout
    // steps rerun.
    CutRulerToLength();
    RefreshParameters();
    SolveAbsPosition();
    update();
}

void TQORSlider::SetRulerMargin(int value)
{
    if (value == rulerMargin)
        return;
    rulerMargin = value;
    // The ruler margin changes only the ruler's length and corner, not the thumb's place, so
    // SolveAbsPosition is not needed.
    CutRulerToLength();
    RefreshParameters();
    update();
}

void TQORSlider::SetThumbMargin(int value)
{
    if (value == thumbMargin)
        return;
    thumbMargin = value;
    CutRulerToLength();
    RefreshParameters();
    SolveAbsPosition();
    update();
}

void TQORSlider::Loaded()
{
    CutRulerToLength();
    RefreshParameters();
    SolveAbsPosition();
    update();
}

QString TQORSlider::HintText() const
{
    // A zero denominator would divide by zero, so no text is made and no hint is shown.
    if (denominator == 0.0f)
        return QString();
    // Example: Position 55, Offset 0 and Denominator 10 give 5.5, followed by Label.
    return FormatFixed((static_cast<double>(position) - offset) / denominator, 7, 1) + label;
}

std::optional<QImage> TQORSlider::TransformRulerBitmap(const QImage &ruler, TSliderOrientation orientation,
                                                       int length)
{
    const bool vertical = orientation == soVertical;
    const int source = vertical ? ruler.height() : ruler.width();
    // The two 6-pixel caps need more than 12 pixels along the slider, so that a middle of at least
    // one pixel remains to repeat.
    if (source <= 12)
        return std::nullopt;
    if (length <= 0)
        return QImage();
    const int across = vertical ? ruler.width() : ruler.height();
    QImage cut = vertical ? BuiltInImages::Blank(across, length) : BuiltInImages::Blank(length, across);
    // Copies `count` pixels along the slider from `from` in the ruler to `to` in the cut ruler.
    auto copy = [&](int from, int count, int to)
    {
        if (vertical)
            VclCanvas::CopyRect(cut, 0, to, ruler, 0, from, across, from + count);
        else
            VclCanvas::CopyRect(cut, to, 0, ruler, from, 0, from + count, across);
    };
    // The start cap goes first, then the middle is tiled from pixel 6, then the end cap goes last
    // so it wins where copies overlap. With a 15-pixel ruler (middle 3) and a length of 20, the
    // caps land at 0 and 14 and the middles at 6, 9 and 12; the end cap overwrites one pixel of
    // the last middle. CopyRect clips any copy that runs past the cut image.
    copy(0, 6, 0);
    const int middle = source - 12;
    for (int p = 6; p < length - 6; p += middle)
        copy(6, middle, p);
    copy(source - 6, 6, length - 6);
    return cut;
}

void TQORSlider::CutRulerToLength()
{
    const int length = orientation == soVertical ? height() - 2 * rulerMargin : width() - 2 * rulerMargin;
    if (auto cut = TransformRulerBitmap(rulerBitmap.InUse(), orientation, length))
        cutRuler = std::move(*cut);
}

void TQORSlider::RefreshParameters()
{
    const QImage &thumb = thumbBitmap.InUse();
    const QImage &ruler = rulerBitmap.InUse();
    const int frameWidth = SkinImages::FrameWidth(thumb);
    // These grab offsets set where the pointer holds the thumb during a drag: half the thumb
    // height vertically, and a quarter of the whole two-frame strip's width horizontally.
    verticalGrab = thumb.height() / 2;
    horizontalGrab = thumb.width() / 4;
    if (orientation == soVertical)
    {
        // Vertically the thumb travels the full height less its own height, and thumbMargin is
        // ignored; the default 150-pixel height and a 10-pixel thumb give 140.
        trackLength = height() - thumb.height();
        thumbLeft = (width() - frameWidth) / 2;
        rulerLeft = (width() - ruler.width()) / 2;
        rulerTop = rulerMargin;
    }
    else
    {
        // Horizontally, thumbMargin is kept free at both ends and the thumb is centred across the
        // slider.
        trackLength = width() - frameWidth - 2 * thumbMargin;
        thumbTop = (height() - thumb.height()) / 2;
        rulerLeft = rulerMargin;
        rulerTop = (height() - ruler.height()) / 2;
    }
}

void TQORSlider::SolveAbsPosition()
{
    // Equal bounds would divide by zero, so the thumb stays where it was.
    if (min == max)
        return;
    const double span = static_cast<double>(max) - min;
    // Vertically the track runs from max at the top: min 0, max 100, position 25 and trackLength
    // 140 give floor(140 * 75 / 100 + 0.5) = 105. Horizontally it counts from min at the left and
    // is shifted by thumbMargin.
    if (orientation == soVertical)
        thumbTop =
            static_cast<int>(std::floor(trackLength * (static_cast<double>(max) - position) / span + 0.5));
    else
        thumbLeft =
            static_cast<int>(std::floor(trackLength * (static_cast<double>(position) - min) / span + 0.5)) +
            thumbMargin;
}

bool TQORSlider::PointInThumb(int x, int y) const
{
    const QImage &thumb = thumbBitmap.InUse();
    // The test needs the slider enabled and Active. Both edges are inclusive, so the hit box is
    // one pixel wider and taller than the frame.
    return isEnabled() && active && thumbLeft <= x && x <= thumbLeft + SkinImages::FrameWidth(thumb) &&
           thumbTop <= y && y <= thumbTop + thumb.height();
}

void TQORSlider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The ruler is drawn even when the slider is disabled; the thumb and the hint are not.
    painter.drawImage(QPoint(rulerLeft, rulerTop), cutRuler);
    if (!isEnabled())
        return;
    painter.drawImage(QPoint(thumbLeft, thumbTop), thumbFrames[hasFocus() ? 1 : 0]);
    QString hint;
    if (showPositionHint && (dragging || hintRequested))
        hint = HintText();
    // A wheel or key hint therefore lasts one paint, while dragging keeps the hint up until
    // release.
    hintRequested = false;
    // A hint wider than the slider goes on a plate over it, so it is not cut at the slider's edge;
    // the plate goes away by itself.
    if (!hint.isEmpty() && HintPlateSize(font(), hint).width() > width() && parentWidget() != nullptr)
    {
        // The overlay is made on first need and reused for later hints.
        if (hintOverlay == nullptr)
            hintOverlay = new HintPlateOverlay(this);
        hintOverlay->ShowText(hint);
        return;
    }
    DrawHintPlate(painter, font(), hint);
}

void TQORSlider::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // Any click takes the focus, even though the focus policy allows only Tab, so the focused
    // thumb frame shows.
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    const QPoint at = event->position().toPoint();
    // A drag starts only on the thumb; clicks on the ruler do not move it.
    if (PointInThumb(at.x(), at.y()))
    {
        dragging = true;
        update();
    }
}

void TQORSlider::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click arrives here instead of at mousePressEvent, so the press
    // handling is repeated before OnDblClick is emitted.
    mousePressEvent(event);
    emit OnDblClick(this);
}

void TQORSlider::mouseMoveEvent(QMouseEvent *event)
{
    // A track of zero or less would divide by zero below.
    if (!dragging || trackLength <= 0)
        return;
    const QPoint at = event->position().toPoint();
    // A 64-bit span keeps max - min, and its product with the pixel offset, from overflowing int.
    const std::int64_t span = static_cast<std::int64_t>(max) - min;
    if (orientation == soVertical)
    {
        // Example: trackLength 140, min 0, max 100, verticalGrab 5 and pointer y 60 give thumbTop
        // 55 and position 100 - 100 * 55 / 140 = 61 (integer division). When the value changes,
        // SetPosition snaps thumbTop back to that value's place through SolveAbsPosition, which is
        // 55 here.
        thumbTop = std::clamp(at.y() - verticalGrab, 0, trackLength);
        SetPosition(static_cast<int>(max - span * thumbTop / trackLength));
    }
    else
    {
        thumbLeft = std::clamp(at.x() - horizontalGrab, thumbMargin, thumbMargin + trackLength);
        SetPosition(static_cast<int>(min + (thumbLeft - thumbMargin) * span / trackLength));
    }
    update();
}

void TQORSlider::mouseReleaseEvent(QMouseEvent *event)
{
    dragging = false;
    update();
}

void TQORSlider::wheelEvent(QWheelEvent *event)
{
    event->accept();
    if (!active)
        return;
    const int steps = wheel.Steps(event);
    // Each wheel step is a separate SetPosition, so BeforeChange and OnChange run once per step;
    // zero steps request no hint here.
    for (int i = 0; i < std::abs(steps); ++i)
    {
        hintRequested = true;
        SetPosition(steps > 0 ? position + wheelStep : position - wheelStep);
    }
    if (hintRequested && showPositionHint)
        update();
}

void TQORSlider::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool up = key == Qt::Key_Up || key == Qt::Key_Right;
    const bool down = key == Qt::Key_Down || key == Qt::Key_Left;
    // Other keys are ignored so that they propagate to the parent.
    if (!up && !down)
    {
        event->ignore();
        return;
    }
    event->accept();
    // The event is accepted even while the slider is inactive, so the arrow keys stop here and
    // change nothing.
    if (!active)
        return;
    hintRequested = true;
    SetPosition(up ? position + keyboardStep : position - keyboardStep);
    if (showPositionHint)
        update();
}

void TQORSlider::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The thumb frame depends on the focus, so a repaint is needed.
    update();
    emit OnEnter(this);
}

void TQORSlider::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void TQORSlider::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The enabled state decides whether the thumb and the hint are drawn.
    if (event->type() == QEvent::EnabledChange)
        update();
}

void TQORSlider::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    CutRulerToLength();
    RefreshParameters();
    SolveAbsPosition();
}
