#include "processing/TSPMSRoom.h"

TSPMSRoom *SPMSRoom = nullptr;

void TSPMSRoom::SetColors(std::int32_t background, std::int32_t room, std::int32_t line,
                          std::int32_t activeLine)
{
    colors[0] = background;
    colors[1] = room;
    colors[2] = line;
    colors[3] = activeLine;
}

void TSPMSRoom::GetColors(std::int32_t &background, std::int32_t &room, std::int32_t &line,
                          std::int32_t &activeLine) const
{
    background = colors[0];
    room = colors[1];
    line = colors[2];
    activeLine = colors[3];
}
