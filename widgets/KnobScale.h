#pragma once

#include <QPoint>
#include <optional>

// How a knob maps its integer position to a value (stored in window layouts by name).
enum TValueMode
{
    vmPosition = 0,
    vmLinear = 1,
    vmExponential = 2
};

// The value mapping of the knob family: the positions Min..Max onto a value by ValueMode.
struct KnobValueScale
{
    TValueMode ValueMode = vmPosition;
    int Min = 0;
    int Max = 100;
    float ValueBase = 0;
    float ValueExponentMin = 0;
    float ValueExponentMax = 0;
    float ValueMin = 0;
    float ValueMax = 0;
};

// Scale arithmetic shared by the rotary controls. Angles are integers in tenths of a degree,
// counter-clockwise on screen from straight down; positions grow clockwise from MinAngle (at Min)
// to MaxAngle (at Max). Every division is checked first: a degenerate range never divides.
namespace KnobScale
{
// The value of a position. With Max equal to Min the value of Min; in vmExponential 0 when the
// power cannot be computed.
float ValueOf(const KnobValueScale &scale, float position);

// The position of a value, rounded to the nearest position and clamped to [Min, Max]; no
// position when the value cannot be mapped (in vmExponential a value of 0 or below, a base of 0,
// 1 or below 0; equal ends of the value range; a value that is not finite).
std::optional<int> PositionOf(const KnobValueScale &scale, float value);

// The same position before the clamp to [Min, Max]: a whole number, or infinite.
std::optional<double> UnclampedPositionOf(const KnobValueScale &scale, float value);

// The position limited to [min, max]; min when max is below min.
int ClampPosition(long long position, int min, int max);

// MinAngle + ((position - Min) * (MaxAngle - MinAngle)) div (Max - Min), truncating toward
// zero; MinAngle when Max equals Min.
int SolveAngle(int position, int min, int max, int minAngle, int maxAngle);

// floor((angle - MinAngle) * (Max - Min) / (MaxAngle - MinAngle) + Min + 0.5), unclamped; no
// position when the two angles are equal.
std::optional<int> SolvePosition(float angle, int min, int max, int minAngle, int maxAngle);

// The direction of the mouse from the centre as an angle, in single precision: dx to the right,
// dy upwards. No angle straight below the centre or at the centre.
std::optional<float> MouseAngle(float dx, float dy);

// The pointer radius: (face height - pointer strip height) div 2 - border width.
int PointerRadius(int faceHeight, int pointerHeight, int borderWidth);

// The point on the circle of radius r around (cx, cy) at the angle, in a control `height` pixels
// high. Rounded to the nearest pixel, or truncated toward zero when `round` is false.
QPoint PointerPoint(int angle, int r, int cx, int cy, int height, bool round);
QPoint PointerPoint(double angle, int r, int cx, int cy, int height, bool round);
} // namespace KnobScale
