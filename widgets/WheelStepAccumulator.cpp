/*
 * Accumulates vertical wheel deltas and returns whole 120-unit steps, carrying the remainder to
 * the next call.
 */
#include "widgets/WheelStepAccumulator.h"

#include <QWheelEvent>

int WheelStepAccumulator::Steps(const QWheelEvent *event)
{
    return Steps(event->angleDelta().y());
}

int WheelStepAccumulator::Steps(int angleDeltaY)
{
    if (angleDeltaY == 0)
        return 0;
    if ((rest > 0 && angleDeltaY < 0) || (rest < 0 && angleDeltaY > 0))
        rest = 0;
    rest += angleDeltaY;
    // Division truncates toward zero, so rest 90 plus delta 40 gives 1 step and leaves 10.
    const int steps = rest / 120;
    rest -= steps * 120;
    return steps;
}
