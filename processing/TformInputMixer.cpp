#include "processing/TformInputMixer.h"

#include "widgets/TQORPanel.h"
#include "widgets/TQORSwitch.h"

TformInputMixer *formInputMixer = nullptr;

TformInputMixer::TformInputMixer(QWidget *owner)
    : TformStandIn(owner, "Input Mixer", QSize(460, 330), {"eq"}),
      switchShowHideEQ(new TQORSwitch(panelMain)), meter1(AddMeter("In 1", QPoint(18, 18), 270)),
      meter2(AddMeter("In 2", QPoint(46, 18), 270)), led1(AddLed("Input 1", QPoint(380, 14))),
      ledM(AddLed("Mix", QPoint(380, 38))), led2(AddLed("Input 2", QPoint(380, 62)))
{
    switchShowHideEQ->hide();
}

void TformInputMixer::UpdateDistanceUnits() {}
