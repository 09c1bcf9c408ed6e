#pragma once

#include "scene/point2D.h"

#include <array>

// The plain geometry of the movement patterns' drawing and handles, free of any canvas.
namespace AutoMoveGeometry
{
// Wraps an angle shifted by less than 2 pi back into (-pi, pi], in one step.
double WrapAngle(double angle);

// The cubic Bezier constant of a quarter circle (0.2761423749154 x 2).
constexpr float kBezier = 0.2761423749154f * 2.0f;

// The 13 Bezier control points of an ellipse with semi-axes a (along the rotated x axis) and b,
// each turned by `rotation` about the centre: 0 and 6 are the ends of the a axis, 3 and 9 those
// of the b axis, 12 repeats 0.
std::array<point2D, 13> EllipseControlPoints(point2D centre, float a, float b, float rotation);

// The corners of a square of half side `half` (metres) about the centre, turned by `rotation`,
// closed: the first corner again at the end.
std::array<point2D, 5> MarkerCorners(point2D centre, float half, float rotation);

// The point at `radius` from the centre in direction `angle`.
point2D Polar(point2D centre, double radius, double angle);

// How many points of the spiral its drawing samples: the integer part of
// 100 a / (b (b/a)^1.2), at most kMaxSpiralPoints; -1 when the count has no finite value (the
// drawing then shows only the limiting circle), 0 when it is below 0.
int SpiralPointCount(float a, float b);
constexpr int kMaxSpiralPoints = 5000;
// Points of the limiting circle after the spiral, and the phase between two samples.
constexpr int kCirclePoints = 100;
constexpr double kSpiralSampleStep = 2.0 * 3.14159265358979323846 / 100.0;

// The points of a cardioid's closed drawing: 50 (order + 1) + 1.
int CardioidPointCount(int order);
} // namespace AutoMoveGeometry
