#include "scene/TformVirtualRoom.h"

#include "scene/TVirtualRoom.h"
#include "widgets/TQORPanel.h"

#include <QLabel>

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

void TformVirtualRoom::Lock()
{
    locked = true;
    panelMain->setEnabled(false);
    notice->setText("Playing or recording trajectory!");
}

void TformVirtualRoom::Unlock()
{
    locked = false;
    panelMain->setEnabled(true);
    notice->setText("not available in this version");
}

bool TformVirtualRoom::ApplySequenceRoom(RecordedSequence *, bool)
{
    return false;
}
