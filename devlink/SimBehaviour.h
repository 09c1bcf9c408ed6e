#pragma once

#include "devlink/DevlinkExport.h"

#include <string>
#include <vector>

// How the simulated unit behaves: what it reports and which fault of a unit or cable it shows.
// Times are milliseconds on the unit's clock.
struct DEVLINK_API SimBehaviour
{
    enum class Echo
    {
        Correct,
        Wrong, // the mode byte comes back with bit 0 flipped
        None,
    };

    int version = 0x11;                           // the version byte: 0x11 is firmware 1.1
    std::vector<std::string> serials{"VT418SIM"}; // listed units; empty: no unit
    bool openFails = false;
    double frameIntervalMs = 20;      // status frame cadence, at least 1 ms (12.8 is 12,800 µs)
    bool animatedStatus = true;       // levels, LEDs and load move on their own
    bool silent = false;              // the unit never sends a byte
    bool wrongIdentification = false; // answers the identification with wrong bytes
    Echo echo = Echo::Correct;
    int stopFramesAfterMs = -1;   // frames stop this long after streaming began
    int shiftBytes = 0;           // the stream starts out of step by 1 to 7 bytes
    int framesWithoutSync = 0;    // the first frames lack bit 7 in byte 0
    int unplugAfterMs = -1;       // the cable is pulled this long after the first open
    int replugAfterMs = -1;       // and plugged in again this long after it was pulled
    int firmwareWrongReplies = 0; // the first sendings of each record get a wrong reply
    bool firmwareNoReply = false;
    int firmwareReplyDelayMs = 0;
    int memoryWriteMs = 5000; // after the third image, then a restart

    // Applies comma-separated key=value pairs (the text of VANTREL418_SIM) on top of the
    // current values. Keys it cannot use are left out and described in errors; true when none.
    bool Apply(const std::string &text, std::string &errors);
};
