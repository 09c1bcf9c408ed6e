#include "processing/TformInputMixer.h"

#include "widgets/TQORPanel.h"
#include "widgets/TQORSwitch.h"

TformInputMixer *formInputMixer = nullptr;

TformInputMixer::TformInputMixer(QWidget *owner)
    : TformStandIn(owner, "Input Mixer", QSize(460, 330), {"eq"}), switchShowHideEQ(new TQORSwitch(panelMain))
{
    switchShowHideEQ->hide();
}

void TformInputMixer::UpdateDistanceUnits() {}
