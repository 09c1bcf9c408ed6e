/*
 * Drives a two-stage knob from a pair of positions: setters and input events change coarsePosition
 * and finePosition, and the Solve methods turn them into pointer points and frame corners that
 * paintEvent draws. The Refresh methods derive the centre and both radii from the widget size and
 * the skin images, and must run before the Solve methods, which read those radii. CalculateSteps
 * caches the step values used by the vmLinear mapping, so it reruns whenever the range or
 * FineSteps changes. Each position change ends in UpdateAssociate and OnChange, and the
 * associate's callbacks feed typed values back through SetValue.
 */
#include "widgets/TQORFineKnob.h"

#include "widgets/BuiltInImages.h"
#include "widgets/FixedFormat.h"
#include "widgets/KnobAssociate.h"
#include "widgets/SkinImages.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>

namespace
{

// floor(a / b) for b > 0.
long long FloorDiv(long long a, long long b)
{
    // C++ division truncates toward zero, so a negative a with a remainder is moved down by one:
    // FloorDiv(-30, 100) is -1, not 0.
    const long long q = a / b;
    return a % b != 0 && a < 0 ? q - 1 : q;
}

int ClampToInt(long long value)
{
    // Saturates instead of wrapping, for sums of positions and steps formed in long long.
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

} // namespace

QImage TQORFineKnob::DrawDefaultCoarseKnob()
{
    static const QImage image = BuiltInImages::KnobFace(65);
    return image;
}

QImage TQORFineKnob::DrawDefaultCoarsePointer()
{
    static const QImage image = BuiltInImages::PointerStrip();
    return image;
}

QImage TQORFineKnob::DrawDefaultFinePointer()
{
    static const QImage image = BuiltInImages::PointerStrip();
    return image;
}

// The associate's first callback passes a typed value to SetValue, narrowed to float; the second
// rewrites the edit from the knob.
TQORFineKnob::TQORFineKnob(QWidget *parent)
    : QWidget(parent), knobBitmap(DrawDefaultCoarseKnob()), coarsePointerBitmap(DrawDefaultCoarsePointer()),
      finePointerBitmap(DrawDefaultFinePointer()),
      associate(new KnobAssociate([this](double value) { SetValue(static_cast<float>(value)); },
                                  [this] { UpdateAssociate(); }, this))
{
    setGeometry(0, 0, 70, 70);
    setFocusPolicy(Qt::ClickFocus);
    // Frames are cut and radii computed before the first position solve, which reads them.
    CoarsePointerBitmapOnChange();
    FinePointerBitmapOnChange();
    // 0 always gets past SetCoarsePosition's equality check, so this forces the first pointer
    // solve, edit text and OnChange.
    SetCoarsePosition(0);
}

TQORFineKnob::~TQORFineKnob() = default;

void TQORFineKnob::SetKnobBitmap(const QImage &image)
{
    knobBitmap.Assign(image);
    KnobBitmapOnChange();
}

void TQORFineKnob::SetCoarsePointerBitmap(const QImage &image)
{
    coarsePointerBitmap.Assign(image);
    CoarsePointerBitmapOnChange();
}

void TQORFineKnob::SetFinePointerBitmap(const QImage &image)
{
    finePointerBitmap.Assign(image);
    FinePointerBitmapOnChange();
}

void TQORFineKnob::KnobBitmapOnChange()
{
    // Exceptions from the layout are swallowed, leaving whatever was computed before the throw.
    // The face height enters both radii, so both stages are laid out again.
    try
    {
        RefreshCoarseParameters();
        SolveCoarsePointerPosition();
        RefreshFineParameters();
        SolveFinePointerPosition();
        update();
    }
    catch (...)
    {
    }
}

void TQORFineKnob::CoarsePointerBitmapOnChange()
{
    try
    {
        for (int i = 0; i < 2; ++i)
            coarseFrames[i] = SkinImages::PointerFrame(coarsePointerBitmap.InUse(), i);
        RefreshCoarseParameters();
        SolveCoarsePointerPosition();
        update();
    }
    catch (...)
    {
    }
}

void TQORFineKnob::FinePointerBitmapOnChange()
{
    try
    {
        for (int i = 0; i < 2; ++i)
            fineFrames[i] = SkinImages::PointerFrame(finePointerBitmap.InUse(), i);
        RefreshFineParameters();
        SolveFinePointerPosition();
        update();
    }
    catch (...)
    {
    }
}

void TQORFineKnob::SetCoarseBorderWidth(int value)
{
    if (value == coarseBorderWidth)
        return;
    coarseBorderWidth = value;
    // The border width changes the radius, so the pointer point is solved again from it.
    RefreshCoarseParameters();
    SolveCoarsePointerPosition();
    update();
}

void TQORFineKnob::SetFineBorderWidth(int value)
{
    if (value == fineBorderWidth)
        return;
    fineBorderWidth = value;
    RefreshFineParameters();
    SolveFinePointerPosition();
    update();
}

void TQORFineKnob::SetCoarseMin(int value)
{
    if (value == coarseMin)
        return;
    coarseMin = value;
    // New bounds change the step values and the coarse angle; coarsePosition itself is not clamped
    // to the new range here.
    CalculateSteps();
    UpdateAssociate();
    SolveCoarsePointerPosition();
    update();
}

void TQORFineKnob::SetCoarseMax(int value)
{
    if (value == coarseMax)
        return;
    coarseMax = value;
    CalculateSteps();
    UpdateAssociate();
    SolveCoarsePointerPosition();
    update();
}

int TQORFineKnob::ClampCoarse(long long value) const
{
    return KnobScale::ClampPosition(value, coarseMin, coarseMax);
}

void TQORFineKnob::SetCoarsePosition(int value)
{
    if (value == coarsePosition && value != 0)
        return;
    coarsePosition = ClampCoarse(value);
    SolveCoarsePointerPosition();
    update();
    // The edit is written before OnChange, so handlers that read it see the new value.
    UpdateAssociate();
    emit OnChange(this);
}

void TQORFineKnob::SetCoarseMinAngle(int value)
{
    // coarseMinAngle must stay below a full turn of 3600, just as coarseMaxAngle must not be
    // negative; such values are ignored.
    if (value == coarseMinAngle || value >= 3600)
        return;
    coarseMinAngle = value;
    SolveCoarsePointerPosition();
    update();
}

void TQORFineKnob::SetCoarseMaxAngle(int value)
{
    if (value == coarseMaxAngle || value < 0)
        return;
    coarseMaxAngle = value;
    SolveCoarsePointerPosition();
    update();
}

void TQORFineKnob::SetFineSteps(int value)
{
    if (value == fineSteps || value < 1)
        return;
    fineSteps = value;
    CalculateSteps();
    UpdateAssociate();
    SolveFinePointerPosition();
    update();
}

void TQORFineKnob::SetFinePosition(int value)
{
    if (value == finePosition)
        return;
    // Works in long long so a value plus carried steps cannot overflow. With FineSteps 100,
    // CoarsePosition 5 and range 0..100, value 250 becomes coarse 7, fine 50, and value -30
    // becomes coarse 4, fine 70.
    const long long steps = fineSteps;
    long long f = value;
    if (f < 0 || f > steps - 1)
    {
        // Carry whole coarse steps into the ring, as far as it goes.
        const int coarse = ClampCoarse(coarsePosition + FloorDiv(f, steps));
        // Only the steps the ring actually took are removed from f: from coarse 99, value 350
        // stops the ring at 100 and leaves f = 250, which the final clamp cuts to 99.
        f -= (static_cast<long long>(coarse) - coarsePosition) * steps;
        if (coarse == coarsePosition)
        {
            // The ring stands at its end: the disc goes as far as it can.
            f = std::clamp<long long>(f, 0, steps - 1);
            // Pushing against the end with the disc already there changes nothing, so no OnChange
            // fires.
            if (f == finePosition)
                return;
        }
        else
        {
            coarsePosition = coarse;
            // The ring is moved directly rather than through SetCoarsePosition, so OnChange fires
            // only once, below.
            SolveCoarsePointerPosition();
        }
    }
    finePosition = static_cast<int>(std::clamp<long long>(f, 0, steps - 1));
    SolveFinePointerPosition();
    UpdateAssociate();
    emit OnChange(this);
    update();
}

QLineEdit *TQORFineKnob::Associate() const
{
    return associate->Edit();
}

void TQORFineKnob::SetAssociate(QLineEdit *edit)
{
    associate->Set(edit);
}

void TQORFineKnob::SetValuePrecision(int value)
{
    if (value == valuePrecision)
        return;
    valuePrecision = value;
    UpdateAssociate();
}

void TQORFineKnob::SetValueMin(float value)
{
    if (value == valueMin)
        return;
    valueMin = value;
    CalculateSteps();
    UpdateAssociate();
}

void TQORFineKnob::SetValueMax(float value)
{
    if (value == valueMax)
        return;
    valueMax = value;
    CalculateSteps();
    UpdateAssociate();
}

void TQORFineKnob::SetValueMode(TValueMode value)
{
    if (value == valueMode)
        return;
    valueMode = value;
    UpdateAssociate();
}

void TQORFineKnob::SetValueBase(float value)
{
    if (value == valueBase)
        return;
    valueBase = value;
    UpdateAssociate();
}

void TQORFineKnob::SetValueExponentMin(float value)
{
    if (value == valueExponentMin)
        return;
    valueExponentMin = value;
    UpdateAssociate();
}

void TQORFineKnob::SetValueExponentMax(float value)
{
    if (value == valueExponentMax)
        return;
    valueExponentMax = value;
    UpdateAssociate();
}

void TQORFineKnob::CalculateSteps()
{
    // Counted in long long so extreme bounds cannot overflow. With ValueMin 0, ValueMax 10, coarse
    // 0..9 and FineSteps 100, coarseStep is 1 and fineStep 0.01. A zero count, when CoarseMax is
    // CoarseMin - 1, gives step values of 0.
    const long long coarseSteps = static_cast<long long>(coarseMax) - coarseMin + 1;
    coarseStep = coarseSteps == 0 ? 0.0f : (valueMax - valueMin) / static_cast<float>(coarseSteps);
    fineStep = coarseStep / static_cast<float>(fineSteps);
}

long long TQORFineKnob::StepIndex() const
{
    return (static_cast<long long>(coarsePosition) - coarseMin) * fineSteps + finePosition;
}

KnobValueScale TQORFineKnob::ExponentialScale() const
{
    KnobValueScale scale;
    scale.ValueMode = vmExponential;
    scale.Min = ClampToInt(static_cast<long long>(coarseMin) * fineSteps);
    scale.Max = ClampToInt((static_cast<long long>(coarseMax) - coarseMin + 1) * fineSteps);
    scale.ValueBase = valueBase;
    scale.ValueExponentMin = valueExponentMin;
    scale.ValueExponentMax = valueExponentMax;
    return scale;
}

float TQORFineKnob::GetValue() const
{
    switch (valueMode)
    {
    case vmPosition:
        return static_cast<float>(StepIndex());
    case vmLinear:
        // The two half-step terms cancel, so this is ValueMin + StepIndex() * fineStep; with the
        // steps above, coarse 3 with fine 0 gives 3.0 and with fine 50 gives 3.5.
        return valueMin +
               (static_cast<float>(coarsePosition) + 0.5f - static_cast<float>(coarseMin)) * coarseStep +
               (static_cast<float>(finePosition) - static_cast<float>(fineSteps) * 0.5f) * fineStep;
    case vmExponential:
        return KnobScale::ValueOf(ExponentialScale(), static_cast<float>(StepIndex()));
    }
    return 0.0f;
}

bool TQORFineKnob::SetValue(float value)
{
    if (!std::isfinite(value))
        return false;
    double n = 0.0;
    switch (valueMode)
    {
    case vmPosition:
        // In vmPosition the value is the combined index itself, truncated toward zero.
        n = std::trunc(static_cast<double>(value));
        break;
    case vmLinear:
    {
        if (fineStep == 0.0f)
            return false;
        // The clamp works whichever bound is larger; rounding to the nearest fine step inverts
        // GetValue, so 3.5 with the steps above gives index 350.
        const float v = std::clamp(value, std::min(valueMin, valueMax), std::max(valueMin, valueMax));
        n = std::floor((static_cast<double>(v) - valueMin) / fineStep + 0.5);
        break;
    }
    case vmExponential:
    {
        const auto position = KnobScale::UnclampedPositionOf(ExponentialScale(), value);
        if (!position)
            return false;
        n = *position;
        break;
    }
    }
    if (std::isnan(n))
        return false;
    // Beyond the int range the carry reaches an end of the ring anyway.
    const double offset = (static_cast<double>(coarsePosition) - coarseMin) * fineSteps;
    SetFinePosition(static_cast<int>(std::clamp(n - offset, double(INT_MIN), double(INT_MAX))));
    return true;
}

void TQORFineKnob::UpdateAssociate()
{
    if (associate->Edit())
        associate->SetText(FormatFixed(GetValue(), 7, valuePrecision));
}

void TQORFineKnob::Loaded()
{
    // Both stages are laid out and the edit written before Enter is bound, so the edit already
    // shows the knob's value.
    RefreshCoarseParameters();
    SolveCoarsePointerPosition();
    RefreshFineParameters();
    SolveFinePointerPosition();
    update();
    UpdateAssociate();
    associate->Bind();
}

void TQORFineKnob::RefreshCoarseParameters()
{
    const QImage &face = knobBitmap.InUse();
    // The face is centred in the widget, whatever the widget's size.
    cx = width() / 2;
    cy = height() / 2;
    faceCorner = QPoint(cx - face.width() / 2, cy - face.height() / 2);
    coarseRadius =
        KnobScale::PointerRadius(face.height(), coarsePointerBitmap.InUse().height(), coarseBorderWidth);
}

void TQORFineKnob::RefreshFineParameters()
{
    fineRadius = KnobScale::PointerRadius(knobBitmap.InUse().height(), finePointerBitmap.InUse().height(),
                                          fineBorderWidth);
}

void TQORFineKnob::SolveCoarsePointerPosition()
{
    const int angle =
        KnobScale::SolveAngle(coarsePosition, coarseMin, coarseMax, coarseMinAngle, coarseMaxAngle);
    coarsePoint = KnobScale::PointerPoint(angle, coarseRadius, cx, cy, height(), false);
    coarseCorner = SkinImages::FrameCorner(coarsePoint, coarsePointerBitmap.InUse());
}

void TQORFineKnob::SolveFinePointerPosition()
{
    // Angles run 3600 to a turn and fall as the position rises: with 100 steps, position 0 gives
    // 3600, a full turn, and 25 gives 2700.
    const double angle = (static_cast<double>(fineSteps) - finePosition) * 3600.0 / fineSteps;
    finePoint = KnobScale::PointerPoint(angle, fineRadius, cx, cy, height(), false);
    fineCorner = SkinImages::FrameCorner(finePoint, finePointerBitmap.InUse());
}

void TQORFineKnob::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(faceCorner, knobBitmap.InUse());
    // A disabled knob shows only its face, without pointers.
    if (!isEnabled())
        return;
    const bool focused = hasFocus();
    painter.drawImage(coarseCorner, coarseFrames[focused && taken == CoarseStage ? 0 : 1]);
    painter.drawImage(fineCorner, fineFrames[focused && taken == FineStage ? 0 : 1]);
}

void TQORFineKnob::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    const QPoint at = event->position().toPoint();
    const double dx = at.x() - cx;
    const double dy = at.y() - cy;
    // Presses strictly inside the fine pointer's circle take the disc; on its edge or beyond, the
    // ring.
    taken = std::sqrt(dx * dx + dy * dy) < fineRadius ? FineStage : CoarseStage;
    // An already focused knob is repainted so the frames follow the newly taken stage.
    if (hasFocus())
        update();
    else
        setFocus(Qt::MouseFocusReason);
}

void TQORFineKnob::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint at = event->position().toPoint();
    const auto mouse =
        KnobScale::MouseAngle(static_cast<float>(at.x() - cx), static_cast<float>(height() - at.y() - cy));
    // When MouseAngle yields no angle the drag moves nothing.
    if (!mouse)
        return;
    float a = *mouse;
    if (taken == FineStage)
    {
        const float steps = static_cast<float>(fineSteps);
        // Inverts SolveFinePointerPosition, rounding to the nearest step.
        int l = static_cast<int>(std::floor((1.0f - a / 3600.0f) * steps + 0.5f));
        // Crossing the seam at the bottom carries into the ring.
        if (static_cast<float>(finePosition) < steps * 0.25f && static_cast<float>(l) > steps * 0.75f)
            l -= fineSteps;
        else if (static_cast<float>(finePosition) > steps * 0.75f && static_cast<float>(l) < steps * 0.25f)
            l += fineSteps;
        // With 100 steps, a disc at 10 dragged to 95 becomes -5, which carries one coarse step
        // down and leaves the disc at 95.
        SetFinePosition(l);
        return;
    }
    // The sweep runs from coarseMinAngle down to coarseMaxAngle, so the mouse angle is pinned into
    // it before solving.
    if (a >= static_cast<float>(coarseMinAngle))
        a = static_cast<float>(coarseMinAngle);
    if (a <= static_cast<float>(coarseMaxAngle))
        a = static_cast<float>(coarseMaxAngle);
    if (const auto p = KnobScale::SolvePosition(a, coarseMin, coarseMax, coarseMinAngle, coarseMaxAngle))
        SetCoarsePosition(*p);
}

void TQORFineKnob::Step(int step)
{
    // The fine stage carries into the ring past either end of the disc; the coarse stage just
    // clamps.
    if (taken == FineStage)
        SetFinePosition(ClampToInt(static_cast<long long>(finePosition) + step));
    else
        SetCoarsePosition(ClampToInt(static_cast<long long>(coarsePosition) + step));
}

void TQORFineKnob::wheelEvent(QWheelEvent *event)
{
    event->accept();
    // The accumulator yields whole signed steps; each is applied separately, so carries and
    // OnChange happen once per step.
    const int steps = wheel.Steps(event);
    for (int i = 0; i < std::abs(steps); ++i)
        Step(steps > 0 ? 1 : -1);
}

void TQORFineKnob::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Up)
        Step(1);
    else if (event->key() == Qt::Key_Down)
        Step(-1);
    else
    {
        // Other keys are ignored so they pass on to the parent.
        event->ignore();
        return;
    }
    event->accept();
}

void TQORFineKnob::resizeEvent(QResizeEvent *event)
{
    // Only geometry is recomputed; positions and value stay as they are.
    QWidget::resizeEvent(event);
    RefreshCoarseParameters();
    SolveCoarsePointerPosition();
    RefreshFineParameters();
    SolveFinePointerPosition();
}
