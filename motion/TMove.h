#pragma once

#include "scene/point2D.h"

#include <cstdint>
#include <functional>

class QPainter;

// The abstract mover of the movement patterns: a running flag, the step that advances it, the
// listener's spin and its drawing. Owners delete patterns through a base pointer.
class TMove
{
public:
    virtual ~TMove() = default;

    void Start() { running = true; }
    void Stop() { running = false; }
    bool IsRunning() const { return running; }

    // Virtual operations, in slot order.

    // Advances the mover (when running) and returns its new position, metres.
    virtual point2D Step() = 0;
    // x plus the mover's heading change per tick.
    virtual float AddSpin(float x) = 0;
    // Paints the path with its handles; mapX and mapY turn metres into pixels, scale is pixels per
    // metre, colour the pen and background the colour that fills the handles.
    virtual void Draw(QPainter &canvas, const std::function<int(float)> &mapX,
                      const std::function<int(float)> &mapY, float scale, std::int32_t colour,
                      std::int32_t background) = 0;

protected:
    bool running = false;
};
