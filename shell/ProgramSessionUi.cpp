#include "shell/ProgramSessionUi.h"

#include "platform/OperatorMessages.h"
#include "processing/TSPMSRoom.h"
#include "processing/TformEffects.h"
#include "processing/TformEqualizer.h"
#include "processing/TformInputMixer.h"
#include "processing/TformMaster.h"
#include "scene/TformVBAP.h"
#include "scene/TformVirtualRoom.h"
#include "shell/FirmwareImages.h"
#include "shell/StatusFrame.h"
#include "shell/TformMainVantrel418.h"
#include "shell/TformMonitor.h"
#include "shell/TformUpdateFirmware.h"
#include "widgets/TQORCPUMonitor.h"
#include "widgets/TQORLed.h"
#include "widgets/TQORMeter.h"

#include <QAction>

bool ProgramSessionUi::SpatialView()
{
    return formVBAP != nullptr;
}

void ProgramSessionUi::ShowConnectError()
{
    OperatorMessages::Current().Error(ConnectError);
}

void ProgramSessionUi::OfferFirmwareUpdate(bool updateMode)
{
    // The updater is told BUSY from the question on: the link belongs to the firmware transfer.
    if (formMainVantrel418 != nullptr)
        formMainVantrel418->SetFirmwareBusy(true);
    if ((updateMode || OperatorMessages::Current().Confirm(FirmwareQuestion)) &&
        formUpdateFirmware != nullptr)
    {
        formUpdateFirmware->OpenForOffer();
        formUpdateFirmware->exec();
    }
    if (formMainVantrel418 != nullptr)
        formMainVantrel418->SetFirmwareBusy(false);
}

void ProgramSessionUi::ShowNoFirmware()
{
    OperatorMessages::Current().Warning(FirmwareImages::NoFirmware);
}

void ProgramSessionUi::SetSessionMenus(bool enabled)
{
    if (formMainVantrel418 == nullptr)
        return;
    for (QAction *item : {formMainVantrel418->Connect1, formMainVantrel418->Connect2,
                          formMainVantrel418->SpatialMode, formMainVantrel418->StereoMode})
        item->setEnabled(enabled);
}

void ProgramSessionUi::DisableSessionMenus()
{
    SetSessionMenus(false);
}

void ProgramSessionUi::EnableSessionMenus()
{
    SetSessionMenus(true);
}

void ProgramSessionUi::SendFullState(bool spatial)
{
    if (!spatial)
    {
        SendStereoState();
        return;
    }
    if (formEqualizer != nullptr)
        formEqualizer->SendAll();
    if (formMaster != nullptr)
        formMaster->SendAll();
    if (formEffects1 != nullptr)
        formEffects1->SendActiveEffect();
    if (formEffects2 != nullptr)
        formEffects2->SendActiveEffect();
    if (formVirtualRoom != nullptr)
        formVirtualRoom->SendReverb();
}

void ProgramSessionUi::SendStereoState()
{
    // Stand-in until the stereo processing lands: the input mixer's SendAll (through
    // TformInputMixer::GetInputMixer), then GraphicEqualizer::SendAll of the equalisers of
    // frameGraphicEQ1, frameGraphicEQ2 and frameGraphicEQ3, each followed by Start or Stop by its
    // frame's switchStart, then OutputMixer::SendAll of the stereo setup. Nothing is sent yet.
}

void ProgramSessionUi::ShowStereoEqualizerIndicators(bool eq1, bool eq3, bool eq2)
{
    // Stand-in until the stereo processing lands: the indicators of the input mixer's graphic
    // equaliser frames frameGraphicEQ1, frameGraphicEQ3 and frameGraphicEQ2.
}

void ProgramSessionUi::ApplyStatusFrame(const StatusFrame &frame, bool spatial)
{
    if (formMonitor != nullptr)
        formMonitor->monitorDSP->SetUsage(frame.DspLoad());
    if (spatial)
    {
        if (formMaster != nullptr)
        {
            formMaster->meter1->StepIt(-frame.Input1Level());
            formMaster->meter2->StepIt(-frame.Input2Level());
        }
        if (formEqualizer != nullptr)
        {
            formEqualizer->led1->SetStateOn(frame.Indicator(0));
            formEqualizer->led2->SetStateOn(frame.Indicator(1));
        }
        if (formEffects1 != nullptr)
            formEffects1->SetLeds(frame.Indicator(4));
        if (formEffects2 != nullptr)
            formEffects2->SetLeds(frame.Indicator(5));
        return;
    }
    if (formInputMixer != nullptr)
    {
        formInputMixer->meter1->StepIt(-frame.Input1Level());
        formInputMixer->meter2->StepIt(-frame.Input2Level());
        formInputMixer->led1->SetStateOn(frame.Indicator(0));
        formInputMixer->led2->SetStateOn(frame.Indicator(1));
        formInputMixer->ledM->SetStateOn(frame.Indicator(2));
    }
    // Bit 4 is the third equaliser's and bit 5 the second's.
    ShowStereoEqualizerIndicators(frame.Indicator(3), frame.Indicator(4), frame.Indicator(5));
    if (SPMSRoom != nullptr)
        SPMSRoom->ShowClips(frame.Clips());
}

void ProgramSessionUi::ShowConnectionLost()
{
    OperatorMessages::Current().Information(ConnectionLost);
}
