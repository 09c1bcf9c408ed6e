/*
 * A square hover target whose side is Radius pixels divided by the room's scale. UpdateHover
 * tracks whether the pointer lies on it.
 */
#include "processing/TSPMSConnectionPort.h"

#include "processing/TSPMSRoom.h"

TSPMSConnectionPort::TSPMSConnectionPort(const TSPMSRoom *room, float x, float y)
    : TSPMSActiveArea(room, nullptr, x, y)
{
    // The base constructor does not size the area, so this one does.
    GetSize();
}

bool TSPMSConnectionPort::UpdateHover(float px, float py)
{
    const bool now = Contains(px, py);
    const bool changed = now != highlighted;
    highlighted = now;
    return changed;
}

void TSPMSConnectionPort::GetSize()
{
    width = static_cast<float>(Radius) / room->Scale();
    height = width;
}
