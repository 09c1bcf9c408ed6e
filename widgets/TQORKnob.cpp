/*
 * A rotary knob that maps an integer position in scale.Min..scale.Max to a pointer angle between
 * maxAngle and minAngle. It draws a face image with one of two pointer frames, placed on a circle
 * around the centre. KnobScale does the maths for positions, angles and values, and a
 * KnobAssociate keeps a line edit showing the value. Mouse drags, the wheel and the arrow keys
 * change the position. OnChange is emitted for each change, and OnChanged is emitted once per
 * settled change, tracked through pressPosition.
 */
#include "widgets/TQORKnob.h"

#include "widgets/BuiltInImages.h"
#include "widgets/FixedFormat.h"
#include "widgets/KnobAssociate.h"
#include "widgets/SkinImages.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

QImage TQORKnob::DrawDefaultKnob()
{
    // The default image is built once, on the first call, and shared by every knob after that.
    static const QImage image = BuiltInImages::KnobFace(45);
    return image;
}

QImage TQORKnob::DrawDefaultPointer()
{
    static const QImage image = BuiltInImages::PointerStrip();
    return image;
}

TQORKnob::TQORKnob(QWidget *parent)
    : QWidget(parent), knobBitmap(DrawDefaultKnob()), pointerBitmap(DrawDefaultPointer()),
      associate(new KnobAssociate([this](double value) { SetValue(static_cast<float>(value)); },
                                  [this] { UpdateAssociate(); }, this))
{
    setGeometry(0, 0, 50, 50);
    setFocusPolicy(Qt::TabFocus);
    PointerBitmapOnChange();
    SetPosition(0);
}

TQORKnob::~TQORKnob() = default;

void TQORKnob::SetMin(int value)
{
    if (value == scale.Min)
        return;
    // The position is not re-clamped to the new bound; only the angle and pointer are solved
    // again.
    scale.Min = value;
    SolveAngle();
    SolvePointerPosition();
    update();
}

void TQORKnob::SetMax(int value)
{
    if (value == scale.Max)
        return;
    scale.Max = value;
    SolveAngle();
    SolvePointerPosition();
    update();
}

void TQORKnob::SetPosition(int value)
{
    // Position 0 is never skipped, so the constructor's SetPosition(0) always solves the angle and
    // pointer. Setting pressPosition between the two signals means a later mouse release does not
    // emit OnChanged again for this change.
    if (value == position && value != 0)
        return;
    position = KnobScale::ClampPosition(value, scale.Min, scale.Max);
    SolveAngle();
    SolvePointerPosition();
    update();
    UpdateAssociate();
    emit OnChange(this);
    pressPosition = position;
    emit OnChanged(this);
}

void TQORKnob::SetKnobBitmap(const QImage &image)
{
    knobBitmap.Assign(image);
    KnobBitmapOnChange();
}

void TQORKnob::SetPointerBitmap(const QImage &image)
{
    pointerBitmap.Assign(image);
    PointerBitmapOnChange();
}

void TQORKnob::KnobBitmapOnChange()
{
    // Any exception from the image helpers is swallowed, and the knob keeps whatever had been
    // computed before it.
    try
    {
        RefreshParameters();
        SolvePointerPosition();
        update();
    }
    catch (...)
    {
    }
}

void TQORKnob::PointerBitmapOnChange()
{
    try
    {
        // Frame 0 is shown while the knob has focus and frame 1 while it does not.
        pointerFrames[0] = SkinImages::PointerFrame(pointerBitmap.InUse(), 0);
        pointerFrames[1] = SkinImages::PointerFrame(pointerBitmap.InUse(), 1);
        RefreshParameters();
        SolvePointerPosition();
        update();
    }
    catch (...)
    {
    }
}

void TQORKnob::SetMinAngle(int value)
{
    // Angles wrap at 3600 in MouseMove, so minAngle, the upper bound, must stay below that.
    if (value == minAngle || value >= 3600)
        return;
    minAngle = value;
    SolveAngle();
    SolvePointerPosition();
    update();
}

void TQORKnob::SetMaxAngle(int value)
{
    if (value == maxAngle || value <= 0)
        return;
    maxAngle = value;
    SolveAngle();
    SolvePointerPosition();
    update();
}

void TQORKnob::SetDeltaAngle(int value)
{
    if (value == deltaAngle)
        return;
    deltaAngle = value;
    SolvePointerPosition();
    update();
}

void TQORKnob::SetAngle(int value)
{
    if (value == angle)
        return;
    // maxAngle is the lower bound and minAngle the upper one. SolveAngle then snaps the angle back
    // to the chosen whole position. OnChanged is left to the mouse release.
    angle = std::min(std::max(value, maxAngle), minAngle);
    const int old = position;
    SolvePosition();
    SolveAngle();
    SolvePointerPosition();
    update();
    UpdateAssociate();
    if (position != old)
        emit OnChange(this);
}

void TQORKnob::SetBorderWidth(int value)
{
    // Only positive widths are taken; the width feeds into the pointer radius.
    if (value == borderWidth || value <= 0)
        return;
    borderWidth = value;
    RefreshParameters();
    SolvePointerPosition();
    update();
}

void TQORKnob::SetWheelStep(int value)
{
    if (value == wheelStep || value <= 0)
        return;
    wheelStep = value;
}

QLineEdit *TQORKnob::Associate() const
{
    return associate->Edit();
}

void TQORKnob::SetAssociate(QLineEdit *edit)
{
    associate->Set(edit);
}

void TQORKnob::SetValueMode(TValueMode value)
{
    if (value == scale.ValueMode)
        return;
    scale.ValueMode = value;
    UpdateAssociate();
}

void TQORKnob::SetValueBase(float value)
{
    if (value == scale.ValueBase)
        return;
    scale.ValueBase = value;
    UpdateAssociate();
}

void TQORKnob::SetValueExponentMin(float value)
{
    if (value == scale.ValueExponentMin)
        return;
    scale.ValueExponentMin = value;
    UpdateAssociate();
}

void TQORKnob::SetValueExponentMax(float value)
{
    if (value == scale.ValueExponentMax)
        return;
    scale.ValueExponentMax = value;
    UpdateAssociate();
}

void TQORKnob::SetValuePrecision(int value)
{
    if (value == valuePrecision)
        return;
    valuePrecision = value;
    UpdateAssociate();
}

void TQORKnob::SetValueMin(float value)
{
    if (value == scale.ValueMin)
        return;
    scale.ValueMin = value;
    UpdateAssociate();
}

void TQORKnob::SetValueMax(float value)
{
    if (value == scale.ValueMax)
        return;
    scale.ValueMax = value;
    UpdateAssociate();
}

void TQORKnob::SetActive(bool value)
{
    if (value == active)
        return;
    active = value;
    // The associated edit is enabled or disabled along with the knob.
    associate->SetEnabled(value);
}

float TQORKnob::GetValue() const
{
    return KnobScale::ValueOf(scale, static_cast<float>(position));
}

bool TQORKnob::SetValue(float value)
{
    const auto target = KnobScale::PositionOf(scale, value);
    // When the scale has no position for the value, the knob is left unchanged and false is
    // returned.
    if (!target)
        return false;
    SetPosition(*target);
    return true;
}

void TQORKnob::UpdateAssociate()
{
    if (!associate->Edit())
        return;
    // In vmPosition mode the raw position is shown; otherwise the scaled value is formatted with
    // valuePrecision digits.
    if (scale.ValueMode == vmPosition)
        associate->SetText(QString::number(position));
    else
        associate->SetText(FormatFixed(GetValue(), 7, valuePrecision));
}

void TQORKnob::Loaded()
{
    RefreshParameters();
    SolvePointerPosition();
    UpdateAssociate();
    // The edit is bound only after its text has been set, so it starts with the current value.
    associate->Bind();
    associate->SetEnabled(active);
    update();
}

void TQORKnob::RefreshParameters()
{
    const QImage &face = knobBitmap.InUse();
    cx = width() / 2;
    cy = height() / 2;
    // The face is centred in the control; the pointer radius depends on the face and pointer
    // heights and on borderWidth.
    faceCorner = QPoint(cx - face.width() / 2, cy - face.height() / 2);
    radius = KnobScale::PointerRadius(face.height(), pointerBitmap.InUse().height(), borderWidth);
}

void TQORKnob::SolveAngle()
{
    angle = KnobScale::SolveAngle(position, scale.Min, scale.Max, minAngle, maxAngle);
}

void TQORKnob::SolvePosition()
{
    // The position stays as it is when KnobScale finds none for the angle.
    if (const auto p =
            KnobScale::SolvePosition(static_cast<float>(angle), scale.Min, scale.Max, minAngle, maxAngle))
        position = *p;
}

void TQORKnob::SolvePointerPosition()
{
    // deltaAngle turns the drawn pointer without changing the angle that the position maps to.
    pointerPoint = KnobScale::PointerPoint(angle + deltaAngle, radius, cx, cy, height(), true);
    pointerCorner = SkinImages::FrameCorner(pointerPoint, pointerBitmap.InUse());
}

void TQORKnob::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(faceCorner, knobBitmap.InUse());
    // A disabled knob shows its face without a pointer.
    if (isEnabled())
        painter.drawImage(pointerCorner, pointerFrames[hasFocus() ? 0 : 1]);
}

void TQORKnob::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    // OnMouseDown is emitted even when the knob is inactive. The first press on an unfocused knob
    // only takes focus and does not turn it.
    emit OnMouseDown(this, event->button(), event->modifiers(), at.x(), at.y());
    event->accept();
    if (!active)
        return;
    pressPosition = position;
    if (hasFocus())
        MouseMove(event->buttons(), at.x(), at.y());
    else
        setFocus(Qt::MouseFocusReason);
}

void TQORKnob::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    MouseMove(event->buttons(), at.x(), at.y());
}

void TQORKnob::MouseMove(Qt::MouseButtons buttons, int x, int y)
{
    if (!active || !(buttons & Qt::LeftButton))
        return;
    const float dx = static_cast<float>(x - cx);
    // y is flipped so that up is positive before the mouse angle is measured from the centre.
    const float dy = static_cast<float>(height() - y - cy);
    const auto mouse = KnobScale::MouseAngle(dx, dy);
    if (!mouse)
        return;
    float a = *mouse - static_cast<float>(deltaAngle);
    // The angle is brought back into 0..3600 after the deltaAngle offset is removed.
    if (a < 0.0f)
        a += 3600.0f;
    else if (a > 3600.0f)
        a -= 3600.0f;
    // Angles outside maxAngle..minAngle are ignored rather than pulled to the nearest end, so
    // dragging through the dead zone leaves the knob where it was.
    if (static_cast<float>(maxAngle) <= a && a <= static_cast<float>(minAngle))
        SetAngle(static_cast<int>(std::floor(a + 0.5f)));
}

void TQORKnob::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    emit OnMouseUp(this, event->button(), event->modifiers(), at.x(), at.y());
    // One OnChanged is emitted per drag, and only when the position differs from the one at the
    // press.
    if (position != pressPosition)
    {
        pressPosition = position;
        emit OnChanged(this);
    }
}

void TQORKnob::wheelEvent(QWheelEvent *event)
{
    event->accept();
    const int steps = wheel.Steps(event);
    // Each wheel step is a separate clamped SetPosition, so the signals fire once per step.
    for (int i = 0; i < std::abs(steps); ++i)
        SetPosition(steps > 0 ? position + wheelStep : position - wheelStep);
}

void TQORKnob::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Up)
        SetPosition(position + wheelStep);
    else if (event->key() == Qt::Key_Down)
        SetPosition(position - wheelStep);
    else
    {
        // Ignored keys pass on to the parent widget.
        event->ignore();
        return;
    }
    event->accept();
}

void TQORKnob::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Repainting switches between the focused and unfocused pointer frames.
    update();
}

void TQORKnob::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void TQORKnob::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

void TQORKnob::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The centre, face corner and pointer place all depend on the control's size.
    RefreshParameters();
    SolvePointerPosition();
}
