#pragma once

#include "platform/SteadyClock.h"

#include <mutex>

// MIDI input: controller changes to parameter events, MIDI learn, and the external MIDI time code
// that trajectory playback can follow. One instance, made on first use, living to program end.
//
// Stand-in: the time code as the scene reads it. The MIDI input, the controller mapping and the
// quarter-frame reader come with the automation work; the reader hands each complete frame to
// TimeCodeFrame.
class MIDIDispatcher
{
public:
    static MIDIDispatcher *GetInstance();

    // The external time code in milliseconds: the position of the last complete frame plus the
    // offset plus the time since that frame. False, leaving ms alone, unless time code has come
    // and its last frame is less than 200 ms old.
    bool GetTime(int &ms) const;

    // A complete time-code frame at the position, in milliseconds.
    void TimeCodeFrame(int positionMs);

    static constexpr int kValidityMs = 200;

private:
    MIDIDispatcher() = default;

    mutable std::mutex lock; // guards the time code
    bool received = false;
    int framePositionMs = 0;
    SteadyClock::Duration frameTime{};
    int offsetMs = 0; // the setup's offset plus the playlist item's
};
