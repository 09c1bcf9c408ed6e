#pragma once

#include "scene/point2D.h"

// The abstract mover of the movement patterns: a running flag and the step that advances it.
// Owners delete patterns through a base pointer.
class TMove
{
public:
    virtual ~TMove() = default;

    void Start() { running = true; }
    void Stop() { running = false; }
    bool IsRunning() const { return running; }

    // Advances the mover (when running) and returns its new position, metres.
    virtual point2D Step() = 0;
    // x plus the mover's heading change per tick.
    virtual float AddSpin(float x) = 0;

protected:
    bool running = false;
};
