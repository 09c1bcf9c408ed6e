#pragma once

class QWheelEvent;

// Turns wheel events into whole steps: one step per 120 units of vertical angle delta, small
// deltas (touchpads, high-resolution wheels) adding up until they make a step. A horizontal
// scroll makes no step; a change of direction drops what was gathered the other way.
class WheelStepAccumulator
{
public:
    // Whole steps of this event: positive up (away from the user), negative down.
    int Steps(const QWheelEvent *event);
    int Steps(int angleDeltaY);
    void Reset() { rest = 0; }

private:
    int rest = 0;
};
