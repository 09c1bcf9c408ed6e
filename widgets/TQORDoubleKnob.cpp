/*
 * Keeps two positions on one scale and draws them as pointers on a knob face, with an arc between
 * them. A setter clamps and stores a position; the SolvePointer methods then turn it into an
 * angle, a point on the pointer circle and a drawing corner. RefreshParameters must run before
 * them, since it sets the centre and radius they use. A mouse press picks a pointer, and drags
 * move it through the same setters.
 */
#include "widgets/TQORDoubleKnob.h"

#include "widgets/BuiltInImages.h"
#include "widgets/FixedFormat.h"
#include "widgets/HintPlate.h"
#include "widgets/SkinImages.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

QImage TQORDoubleKnob::DrawDefaultDoubleKnob()
{
    // Built once, on the first call, and shared by every knob.
    static const QImage image = BuiltInImages::KnobFace(45);
    return image;
}

QImage TQORDoubleKnob::DrawDefaultPointer()
{
    static const QImage image = BuiltInImages::PointerStrip();
    return image;
}

TQORDoubleKnob::TQORDoubleKnob(QWidget *parent)
    : QWidget(parent), doubleKnobBitmap(DrawDefaultDoubleKnob()), pointerBitmap(DrawDefaultPointer())
{
    setGeometry(0, 0, 50, 50);
    setFocusPolicy(Qt::TabFocus);
    // The frames and radius must exist before the positions below are solved.
    PointerBitmapOnChange();
    // Position1 is already 0, but a result of 0 is never skipped, so this still places pointer 1
    // and fires OnChange.
    SetPosition1(0);
    SetPosition2(100);
}

TQORDoubleKnob::~TQORDoubleKnob() = default;

int TQORDoubleKnob::Clamped(int value) const
{
    return KnobScale::ClampPosition(value, scale.Min, scale.Max);
}

void TQORDoubleKnob::SetMin(int value)
{
    if (value == scale.Min)
        return;
    scale.Min = value;
    SolveBoth();
    update();
}

void TQORDoubleKnob::SetMax(int value)
{
    if (value == scale.Max)
        return;
    scale.Max = value;
    SolveBoth();
    update();
}

void TQORDoubleKnob::SetPosition1(int value)
{
    int t = std::min(Clamped(value), position2);
    if (hasThreshold)
        if (const auto limit = GetThresholdPosition1())
            t = std::min(t, *limit);
    if (t == position1 && t != 0)
        return;
    position1 = t;
    SolvePointer1Position();
    update();
    emit OnChange(this);
}

void TQORDoubleKnob::SetPosition2(int value)
{
    int t = std::max(Clamped(value), position1);
    if (hasThreshold)
        if (const auto limit = GetThresholdPosition2())
            t = std::max(t, *limit);
    if (t == position2 && t != 0)
        return;
    position2 = t;
    SolvePointer2Position();
    update();
    emit OnChange(this);
}

void TQORDoubleKnob::SetDoubleKnobBitmap(const QImage &image)
{
    doubleKnobBitmap.Assign(image);
    DoubleKnobBitmapOnChange();
}

void TQORDoubleKnob::SetPointerBitmap(const QImage &image)
{
    pointerBitmap.Assign(image);
    PointerBitmapOnChange();
}

void TQORDoubleKnob::DoubleKnobBitmapOnChange()
{
    // Any exception from building the layout is swallowed, so assigning a skin never throws to the
    // caller.
    try
    {
        RefreshParameters();
        SolveBoth();
        update();
    }
    catch (...)
    {
    }
}

void TQORDoubleKnob::PointerBitmapOnChange()
{
    try
    {
        // Both frames are cut and keyed again from the strip in use, so an empty image brings the
        // built-in pointers back.
        pointerFrames[0] = SkinImages::PointerFrame(pointerBitmap.InUse(), 0);
        pointerFrames[1] = SkinImages::PointerFrame(pointerBitmap.InUse(), 1);
        RefreshParameters();
        SolveBoth();
        update();
    }
    catch (...)
    {
    }
}

void TQORDoubleKnob::SetMinAngle(int value)
{
    if (value == minAngle || value >= 3600)
        return;
    minAngle = value;
    SolveBoth();
    update();
}

void TQORDoubleKnob::SetMaxAngle(int value)
{
    if (value == maxAngle || value <= 0)
        return;
    maxAngle = value;
    SolveBoth();
    update();
}

void TQORDoubleKnob::SetBorderWidth(int value)
{
    if (value == borderWidth || value <= 0)
        return;
    borderWidth = value;
    RefreshParameters();
    SolveBoth();
    update();
}

void TQORDoubleKnob::SetWheelStep(int value)
{
    if (value == wheelStep || value <= 0)
        return;
    wheelStep = value;
}

void TQORDoubleKnob::SetPen(const QPen &value)
{
    pen = value;
    update();
}

void TQORDoubleKnob::SetThresholdValue(float value)
{
    if (value == thresholdValue)
        return;
    thresholdValue = value;
    // Re-applying the present positions runs them through the new threshold, and each setter may
    // fire OnChange on its own.
    SetPosition1(position1);
    SetPosition2(position2);
}

float TQORDoubleKnob::GetValue(float position) const
{
    return KnobScale::ValueOf(scale, position);
}

std::optional<int> TQORDoubleKnob::GetPosition(float value) const
{
    return KnobScale::PositionOf(scale, value);
}

bool TQORDoubleKnob::SetValues(float value1, float value2)
{
    // Both values are checked and mapped before anything is written, so a failure leaves the knob
    // unchanged.
    if (value1 > value2)
        return false;
    const auto p1 = GetPosition(value1);
    const auto p2 = GetPosition(value2);
    if (!p1 || !p2)
        return false;
    position1 = *p1;
    position2 = *p2;
    SolveBoth();
    update();
    emit OnChange(this);
    return true;
}

std::optional<int> TQORDoubleKnob::GetThresholdPosition1() const
{
    const auto p = GetPosition(thresholdValue);
    if (!p)
        return std::nullopt;
    // Steps down one when the threshold's own position maps to a value at or above it: if position
    // 40 maps exactly to the threshold, the limit is 39. At Min no step is possible.
    if (GetValue(static_cast<float>(*p)) >= thresholdValue && *p > scale.Min)
        return *p - 1;
    return p;
}

std::optional<int> TQORDoubleKnob::GetThresholdPosition2() const
{
    const auto p = GetPosition(thresholdValue);
    if (!p)
        return std::nullopt;
    // The threshold's position is kept when its value lies strictly above the threshold. Otherwise
    // the next one up is used, unless that would pass Max.
    if (GetValue(static_cast<float>(*p)) > thresholdValue)
        return p;
    return *p < scale.Max ? *p + 1 : *p;
}

void TQORDoubleKnob::Loaded()
{
    RefreshParameters();
    SolveBoth();
    update();
}

void TQORDoubleKnob::RefreshParameters()
{
    const QImage &face = doubleKnobBitmap.InUse();
    // For a 50×50 control and a face 45 pixels square, the centre is (25, 25) and the face corner
    // is (3, 3).
    cx = width() / 2;
    cy = height() / 2;
    faceCorner = QPoint(cx - face.width() / 2, cy - face.height() / 2);
    radius = KnobScale::PointerRadius(face.height(), pointerBitmap.InUse().height(), borderWidth);
}

void TQORDoubleKnob::SolvePointer1Position()
{
    angle1 = KnobScale::SolveAngle(position1, scale.Min, scale.Max, minAngle, maxAngle);
    pointer1Point = KnobScale::PointerPoint(angle1, radius, cx, cy, height(), false);
    pointer1Corner = SkinImages::FrameCorner(pointer1Point, pointerBitmap.InUse());
}

void TQORDoubleKnob::SolvePointer2Position()
{
    angle2 = KnobScale::SolveAngle(position2, scale.Min, scale.Max, minAngle, maxAngle);
    pointer2Point = KnobScale::PointerPoint(angle2, radius, cx, cy, height(), false);
    pointer2Corner = SkinImages::FrameCorner(pointer2Point, pointerBitmap.InUse());
}

void TQORDoubleKnob::SolveBoth()
{
    SolvePointer1Position();
    SolvePointer2Position();
}

void TQORDoubleKnob::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(faceCorner, doubleKnobBitmap.InUse());

    // The arc runs counter-clockwise on screen from the ray through pointer 2 to the ray through
    // pointer 1: the stretch of the scale between the pointers.
    if (pointer1Point != pointer2Point && radius > 0)
    {
        const auto screenAngle = [this](QPoint p)
        {
            // Using cy - y makes y grow upwards, giving degrees counter-clockwise from the
            // positive x axis, which is what QPainter::drawArc expects.
            return std::atan2(static_cast<double>(cy - p.y()), static_cast<double>(p.x() - cx)) * 180.0 /
                   std::numbers::pi;
        };
        const double start = screenAngle(pointer2Point);
        double span = screenAngle(pointer1Point) - start;
        // The span is forced into (0, 360]: going from 30° to 10° gives -20, which becomes 340.
        while (span <= 0.0)
            span += 360.0;
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // drawArc takes its angles in sixteenths of a degree.
        painter.drawArc(QRectF(cx - radius + 0.5, cy - radius + 0.5, 2.0 * radius, 2.0 * radius),
                        static_cast<int>(std::lround(start * 16.0)),
                        static_cast<int>(std::lround(span * 16.0)));
        painter.restore();
    }

    if (isEnabled())
    {
        // The taken pointer is drawn after the other so it lies on top. Before any press both use
        // the plain frame, with pointer 2 on top; a disabled knob shows no pointers.
        const QImage &takenFrame = pointerFrames[0];
        const QImage &plainFrame = pointerFrames[1];
        if (!taken1)
            painter.drawImage(pointer1Corner, plainFrame);
        painter.drawImage(pointer2Corner, taken2 ? takenFrame : plainFrame);
        if (taken1)
            painter.drawImage(pointer1Corner, takenFrame);
    }

    if (showPositionHint && pressed && (taken1 || taken2))
        DrawHintPlate(painter, font(), FormatFixed(taken1 ? GetValue1() : GetValue2(), 7, valuePrecision));
}

void TQORDoubleKnob::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    // OnMouseDown fires and the press is accepted even while the knob is inactive, so handlers see
    // every press.
    emit OnMouseDown(this, event->button(), event->modifiers(), at.x(), at.y());
    event->accept();
    if (!active)
        return;
    pressed = true;
    // Clearing both flags makes the MouseMove below choose a pointer afresh; that first call only
    // chooses and does not move it.
    taken1 = false;
    taken2 = false;
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    MouseMove(event->buttons(), at.x(), at.y());
}

void TQORDoubleKnob::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    MouseMove(event->buttons(), at.x(), at.y());
}

void TQORDoubleKnob::MouseMove(Qt::MouseButtons buttons, int x, int y)
{
    if (!active || !(buttons & Qt::LeftButton))
        return;
    // Screen y is flipped so the angle is measured with y growing upwards; with no angle, nothing
    // happens.
    const auto mouse =
        KnobScale::MouseAngle(static_cast<float>(x - cx), static_cast<float>(height() - y - cy));
    if (!mouse)
        return;
    float a = *mouse;
    if (!taken1 && !taken2)
    {
        // The pointer whose angle is nearer the mouse is taken. When the pointers coincide,
        // pointer 1 is taken at MaxAngle and pointer 2 at MinAngle. Elsewhere pointer 1 is taken
        // when its angle is below the mouse's.
        if (angle1 != angle2)
            taken1 = std::fabs(static_cast<float>(angle1) - a) < std::fabs(static_cast<float>(angle2) - a);
        else if (angle1 == maxAngle)
            taken1 = true;
        else if (angle1 == minAngle)
            taken1 = false;
        else
            taken1 = static_cast<float>(angle1) < a;
        taken2 = !taken1;
        update();
        return;
    }
    // With MinAngle above MaxAngle, as by default, these two steps hold the drag angle within
    // [MaxAngle, MinAngle].
    if (a >= static_cast<float>(minAngle))
        a = static_cast<float>(minAngle);
    if (a <= static_cast<float>(maxAngle))
        a = static_cast<float>(maxAngle);
    const auto position = KnobScale::SolvePosition(a, scale.Min, scale.Max, minAngle, maxAngle);
    if (!position)
        return;
    if (taken1)
        SetPosition1(*position);
    else
        SetPosition2(*position);
}

void TQORDoubleKnob::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    emit OnMouseUp(this, event->button(), event->modifiers(), at.x(), at.y());
    // The taken flags stay, so the taken frame keeps marking the pointer; the repaint removes the
    // hint.
    pressed = false;
    update();
}

void TQORDoubleKnob::wheelEvent(QWheelEvent *event)
{
    // Accepted so the wheel does not reach the parent; it has no effect on the knob.
    event->accept();
}

void TQORDoubleKnob::keyPressEvent(QKeyEvent *event)
{
    // The navigation keys are the knob's own (so they never move the focus) and do nothing; Tab
    // still moves the focus on, other keys pass to the window.
    switch (event->key())
    {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        event->accept();
        break;
    default:
        event->ignore();
    }
}

void TQORDoubleKnob::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    RefreshParameters();
    SolveBoth();
}
