/*
 * Holds a rectangle centred on (x, y) whose size is its bitmap's pixel size divided by the room's
 * scale. SetPosition and UpdateSize refresh the size; Contains tests points strictly inside it.
 */
#include "processing/TSPMSActiveArea.h"

#include "processing/TSPMSRoom.h"

#include <QImage>

// The size stays 0 until SetPosition or UpdateSize runs.
TSPMSActiveArea::TSPMSActiveArea(const TSPMSRoom *room, const QImage *bitmap, float x, float y)
    : room(room), x(x), y(y), bitmap(bitmap)
{
}

TSPMSActiveArea::~TSPMSActiveArea() = default;

bool TSPMSActiveArea::Contains(float px, float py) const
{
    return px > x - width / 2.0f && px < x + width / 2.0f && py > y - height / 2.0f && py < y + height / 2.0f;
}

void TSPMSActiveArea::SetPosition(float newX, float newY)
{
    x = newX;
    y = newY;
    GetSize();
}

void TSPMSActiveArea::UpdateSize()
{
    GetSize();
}

void TSPMSActiveArea::GetSize()
{
    // Without a bitmap the size keeps its last value.
    if (bitmap == nullptr)
        return;
    width = static_cast<float>(bitmap->width()) / room->Scale();
    height = static_cast<float>(bitmap->height()) / room->Scale();
}
