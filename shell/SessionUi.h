#pragma once

class StatusFrame;

// What a connection does to the user interface: the GUI steps of MonitorThread. Each runs on the
// GUI thread while the connection thread waits. The program's windows implement it in
// ProgramSessionUi; tests put a recording one in its place.
class SessionUi
{
public:
    virtual ~SessionUi();

    // Whether the spatial view window exists (the connection then runs in spatial mode).
    virtual bool SpatialView() = 0;
    // "Error Connecting. Check if Vantrel 418 is correctly plugged an reset it."
    virtual void ShowConnectError() = 0;
    // The firmware offer of a link in update mode: unless updateMode, the question whether to go
    // on; then the firmware dialog, modally. Returns when the operator is done with it.
    virtual void OfferFirmwareUpdate(bool updateMode) = 0;
    // A firmware update that this build cannot give the unit (FirmwareImages::NoFirmware).
    virtual void ShowNoFirmware() = 0;
    // The Connect items of both menus and the two mode items.
    virtual void DisableSessionMenus() = 0;
    virtual void EnableSessionMenus() = 0;
    // Re-sends the state of the processing windows of the mode.
    virtual void SendFullState(bool spatial) = 0;
    // Shows one status frame on the meters, LEDs and the DSP load. An exception ends the
    // connection.
    virtual void ApplyStatusFrame(const StatusFrame &frame, bool spatial) = 0;
    // "Connection lost."
    virtual void ShowConnectionLost() = 0;
};
