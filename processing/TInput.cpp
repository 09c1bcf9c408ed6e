/*
 * Switches one of the unit's inputs on and off, at the unit and on its meter, through
 * InputControls. A master mute blocks On until MasterUnmute finds the switch on.
 */
#include "processing/TInput.h"

#include "devlink/USBConnection.h"

namespace INOUT
{

TInput::TInput(InputControls *controls, int index) : index(index), controls(controls) {}

void TInput::On()
{
    if (masterMuted)
        return;
    controls->SetMeterEnabled(true);
    if (const auto link = USBConnection::GetInstance(false))
        link->OnInput(index);
}

void TInput::Off()
{
    // Off acts whatever the master mute and the switch say.
    controls->SetMeterValue(MeterOff);
    controls->SetMeterEnabled(false);
    if (const auto link = USBConnection::GetInstance(false))
        link->MuteInput(index);
}

void TInput::MasterMute()
{
    masterMuted = true;
    Off();
}

void TInput::MasterUnmute()
{
    masterMuted = false;
    if (controls->SwitchOn())
        On();
}

} // namespace INOUT
