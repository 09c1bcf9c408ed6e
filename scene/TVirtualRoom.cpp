#include "scene/TVirtualRoom.h"

TVirtualRoom *virtualRoom = nullptr;

void TVirtualRoom::SetColours(std::int32_t background, std::int32_t room, std::int32_t source1,
                              std::int32_t source2, std::int32_t listener)
{
    colours[0] = background;
    colours[1] = room;
    colours[2] = source1;
    colours[3] = source2;
    colours[4] = listener;
}

void TVirtualRoom::GetColours(std::int32_t &background, std::int32_t &room, std::int32_t &source1,
                              std::int32_t &source2, std::int32_t &listener) const
{
    background = colours[0];
    room = colours[1];
    source1 = colours[2];
    source2 = colours[3];
    listener = colours[4];
}
