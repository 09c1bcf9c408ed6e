#pragma once

#include "shell/SessionUi.h"

// The GUI steps of a connection on the program's windows: the main window's session menus, the
// firmware dialog, the meters and indicators of the mode's processing windows, the monitor
// window's DSP load, and the operator messages of the connection.
class ProgramSessionUi : public SessionUi
{
public:
    static constexpr const char *ConnectError =
        "Error Connecting. Check if Vantrel 418 is correctly plugged an reset it.";
    static constexpr const char *ConnectionLost = "Connection lost.";
    static constexpr const char *FirmwareQuestion =
        "The firmware installed on your Vantrel 418 is not appropriate for the software installed on your "
        "computer. An update is necessary. Continue??";

    bool SpatialView() override;
    void ShowConnectError() override;
    void OfferFirmwareUpdate(bool updateMode) override;
    void ShowNoFirmware() override;
    void DisableSessionMenus() override;
    void EnableSessionMenus() override;
    void SendFullState(bool spatial) override;
    void ApplyStatusFrame(const StatusFrame &frame, bool spatial) override;
    void ShowConnectionLost() override;

private:
    static void SetSessionMenus(bool enabled);
    static void SendStereoState();
    static void ShowStereoEqualizerIndicators(bool eq1, bool eq3, bool eq2);
};
