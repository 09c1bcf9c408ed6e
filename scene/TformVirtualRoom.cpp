#include "scene/TformVirtualRoom.h"

#include "scene/TVirtualRoom.h"

TformVirtualRoom *formVirtualRoom = nullptr;

TformVirtualRoom::TformVirtualRoom(QWidget *owner)
    : TformStandIn(owner, "Virtual Sound Field", QSize(300, 270))
{
}

TformVirtualRoom::~TformVirtualRoom()
{
    // The sound field window frees the scene when the program ends.
    delete virtualRoom;
    virtualRoom = nullptr;
}

void TformVirtualRoom::Apply() {}

void TformVirtualRoom::UpdateUnits() {}

void TformVirtualRoom::SendReverb() {}
