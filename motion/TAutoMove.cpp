#include "motion/TAutoMove.h"

point2D TAutoMove::Step()
{
    if (running)
        t += step;
    return PositionAt(t);
}

void TAutoMove::SetSpeed(float value)
{
    speed = value;
    step = static_cast<float>(direction) * speed;
}

void TAutoMove::SetDirection(std::int32_t value)
{
    direction = value;
    step = static_cast<float>(direction) * speed;
}

void TAutoMove::BeginDrag(point2D mouse)
{
    dragOffsetX = 0.0f;
    dragOffsetY = 0.0f;
    if (dragMode == MoveCentre)
    {
        dragOffsetX = centre.x - mouse.x;
        dragOffsetY = centre.y - mouse.y;
    }
    else if (dragMode == DrawShape)
    {
        rotation = 0.0f;
        t = 0.0f;
    }
}

void TAutoMove::Draw(QPainter &, const std::function<int(float)> &, const std::function<int(float)> &, float,
                     std::int32_t, std::int32_t) const
{
}
