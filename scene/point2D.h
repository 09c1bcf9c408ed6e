#pragma once

// Plane geometry of the scene: metres and radians, x along the room's length, y along its width,
// angles counter-clockwise from +x. Stored values are single precision.

// Sign of a value as -1, 0 or 1; -0.0 gives 0 and a NaN gives -1.
int Sign(float value);

// Wraps an angle that was shifted by less than 2*pi back into (-pi, pi], in one step.
float WrapAngle(float angle);

// The same direction as `angle`, turned by whole turns into [0, 2*pi).
float PositiveAngle(float angle);

// A point that always knows its polar form: every assignment of x and y recomputes angle, in
// (-pi, pi], and distance from the origin. Four floats in this order; recorded trajectories store
// it as such.
struct point2D
{
    float x = 0.0f;
    float y = 0.0f;
    float angle = 0.0f;
    float distance = 0.0f;

    point2D() = default;
    point2D(float px, float py) { Set(px, py); }

    // Sets the position and recomputes the polar form.
    void Set(float px, float py);
    // Recomputes angle and distance from x and y.
    void UpdatePolar();
    // Rebuilds x and y from angle and distance, leaving those as they are.
    void UpdateCartesian();
    // Turns the point about the origin: the angle is shifted by offset and wrapped, then x and y
    // are rebuilt from it and the unchanged distance.
    void Rotate(float offset);
};

static_assert(sizeof(point2D) == 4 * sizeof(float));
