#include "shell/ProgramEntry.h"

#include "automation/AutomationLife.h"
#include "automation/TformPlaylist.h"
#include "automation/TformRecord.h"
#include "automation/TformSyncSetup.h"
#include "motion/TJoystick.h"
#include "motion/TformAutoMove.h"
#include "motion/TformJoystickOptions.h"
#include "motion/TformSpatialEffects.h"
#include "platform/Application.h"
#include "platform/CloseRequestServer.h"
#include "platform/FileWriting.h"
#include "platform/OperatorMessages.h"
#include "platform/ProgramFolder.h"
#include "platform/SingleInstanceLock.h"
#include "processing/TSPMSRoom.h"
#include "processing/TSPMSSettings.h"
#include "processing/TformEffects.h"
#include "processing/TformEqualizer.h"
#include "processing/TformInputMixer.h"
#include "processing/TformMaster.h"
#include "processing/TformOutputMixer.h"
#include "processing/TformSPMS.h"
#include "scene/TVBAPSettings.h"
#include "scene/TVirtualRoom.h"
#include "scene/TformCalibration.h"
#include "scene/TformLSSetup.h"
#include "scene/TformVBAP.h"
#include "scene/TformVirtualRoom.h"
#include "shell/ProgramEmblem.h"
#include "shell/TGlobalSettings.h"
#include "shell/TSkinBitmaps.h"
#include "shell/TformAbout.h"
#include "shell/TformMainVantrel418.h"
#include "shell/TformMonitor.h"
#include "shell/TformOptions.h"
#include "shell/TformSplash.h"
#include "shell/TformStandAloneModes.h"
#include "shell/TformUpdateFirmware.h"

#include <QApplication>
#include <exception>
#include <memory>

namespace
{

template <typename T> void Free(T *&global)
{
    delete global;
    global = nullptr;
}

void CreateForms()
{
    formMainVantrel418 = new TformMainVantrel418();
    QWidget *main = formMainVantrel418;
    formEqualizer = new TformEqualizer(main);
    formMaster = new TformMaster(main);
    formVirtualRoom = new TformVirtualRoom(main);
    formMonitor = new TformMonitor(main);
    formLSSetup = new TformLSSetup(main);
    formAutoMove = new TformAutoMove(main);
    formJoystickOptions = new TformJoystickOptions(main);
    formInputMixer = new TformInputMixer(main);
    formOptions = new TformOptions(main);
    formOutputMixer = new TformOutputMixer(main);
    formStandAloneModes = new TformStandAloneModes(main);
    formUpdateFirmware = new TformUpdateFirmware(main);
    formAbout = new TformAbout(main);
    formCalibration = new TformCalibration(main);
    formRecord = new TformRecord(main);
    formPlaylist = new TformPlaylist(main);
    formSyncSetup = new TformSyncSetup(main);
}

// Frees what the close has not freed (all of it when the program ends without its close): the
// views before their settings, the windows before the main window that parents them, the
// models last.
void DestroyAll()
{
    // The couplings stop before the windows whose knobs they drive go.
    for (TformSpatialEffects *window : {formSpatialEffects1, formSpatialEffects2})
        if (window != nullptr)
            window->StopCouplings();
    Free(formVBAP);
    Free(formSPMS);
    Free(formSyncSetup);
    Free(formPlaylist);
    Free(formRecord);
    Free(formCalibration);
    Free(formAbout);
    Free(formUpdateFirmware);
    Free(formStandAloneModes);
    Free(formOutputMixer);
    Free(formOptions);
    Free(formInputMixer);
    Free(formJoystickOptions);
    Free(formAutoMove);
    Free(formLSSetup);
    Free(formMonitor);
    Free(formVirtualRoom); // frees the scene
    Free(formMaster);
    Free(formEqualizer);
    Free(formSpatialEffects2);
    Free(formSpatialEffects1);
    Free(formEffects2);
    Free(formEffects1);
    Free(formMainVantrel418);
    Free(virtualRoom);
    Free(SPMSRoom);
    Free(settingsSPMS);
    Free(settingsVBAP);
    Free(Joysticks::j3);
    Free(Joysticks::j2);
    Free(Joysticks::j1);
    Free(settingsGlobal);
    Free(SkinBitmaps);
}

// The temporary files of saves that were cut off (the program killed or the machine down while
// writing): only those of the program's own saves in the folders it saves to. Runs while the
// single-instance lock is held, so no save of another copy can be under way.
void RemoveStaleTemporaries()
{
    FileWriting::RemoveStaleTemporaries(ProgramFolder::Path(), {"settings"});
    FileWriting::RemoveStaleTemporaries(ProgramFolder::File("presets"), {".xml"});
    FileWriting::RemoveStaleTemporaries(ProgramFolder::File("setups"), {".vls"});
    FileWriting::RemoveStaleTemporaries(ProgramFolder::File("trajectories"), {".vtf", ".vpf"});
}

} // namespace

int RunVantrel418()
{
    std::unique_ptr<SingleInstanceLock> lock;
    try
    {
        lock = std::make_unique<SingleInstanceLock>(SingleInstanceLock::DefaultFile());
        if (!lock->TryAcquire())
        {
            OperatorMessages::Current().Error("Vantrel 418 is already running!");
            return 0;
        }
    }
    catch (const std::exception &error)
    {
        OperatorMessages::Current().Error(error.what());
        return 1;
    }

    RemoveStaleTemporaries();
    // Only the program's own close ends it, not the last window that closes.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(ProgramEmblem::Icon());
    CloseRequestServer closeRequests;
    int result = 0;
    try
    {
        auto splash = std::make_unique<TformSplash>();
        splash->show();
        splash->SetStatus("Initializing...");
        splash->SetStatus("Creating forms...");
        CreateForms();
        closeRequests.SetBusyCheck(
            [] { return (formMainVantrel418 != nullptr && formMainVantrel418->FirmwareBusy()) || AutomationBusy(); });
        QObject::connect(&closeRequests, &CloseRequestServer::CloseRequested, formMainVantrel418,
                         &TformMainVantrel418::RequestClose);
        // Without the socket the program still runs; only the updater cannot close it.
        closeRequests.Listen(CloseRequestServer::DefaultPath());

        formMainVantrel418->StartUp(splash.get());
        splash->SetStatus("Done.");
        splash.reset();

        if (!Application::Terminated())
        {
            formMainVantrel418->show();
            if (!Application::Terminated())
                QApplication::exec();
        }
    }
    catch (const std::exception &error)
    {
        OperatorMessages::Current().Error(error.what());
        result = 1;
    }
    DestroyAll();
    return result;
}
