#pragma once

#include "automation/ControlIdTable.h"
#include "platform/MidiInput.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The program's one receiver of MIDI input. On the input's thread it turns Control Changes into
// parameter events (queued on the event dispatcher), scene forces and listener controls (applied
// at once under the scene lock) or learn events, and assembles MIDI time code from quarter
// frames. GetTime tells where the external clock is now, for the scene tick and the playlist.
//
// Locks: `timeLock` guards the time code; it is a leaf and never held together with the scene
// lock or the dispatcher's locks. Open and Close run on the GUI thread and never under the scene
// lock (closing waits for a running callback). Offsets, device index, learn mode and force scale
// are single atomic words.
class MIDIDispatcher
{
public:
    static constexpr int TimeCodeValidMs = 200;
    static constexpr int MaxOffset = 86399999; // one day less 1 ms
    static constexpr ControlId FirstLocalId = 5000;
    static constexpr ControlId LastLocalId = 5999;

    // The program's instance, on the system's MIDI input; made on first use.
    static MIDIDispatcher *GetInstance();

    // A dispatcher on `input` (none: no device is ever listed).
    explicit MIDIDispatcher(std::unique_ptr<MidiInput> input = nullptr);
    ~MIDIDispatcher();
    MIDIDispatcher(const MIDIDispatcher &) = delete;
    MIDIDispatcher &operator=(const MIDIDispatcher &) = delete;

    // Replaces the input (closing the old one); the device index becomes -1.
    void SetInput(std::unique_ptr<MidiInput> input);

    // Fills `list` with the input devices' names, position = device number; returns the count.
    int GetInputDevices(std::vector<std::string> &list);
    // Closes the open device, forgets the time code and opens device `device`. 0 on success;
    // otherwise no device is open and the index is -1.
    int Open(int device);
    void Close();
    // For the shutdown: closes the device but keeps its index for the settings.
    void CloseKeepingIndex();
    int GetDeviceIndex() const { return deviceIndex.load(); }

    // One MIDI message, status byte first; what the input's callback delivers.
    void HandleMessage(const unsigned char *bytes, std::size_t size);

    // "hh:mm:ss:ff" of the last full time code, "--:--:--:--" before one since Open.
    std::string GetTimeCodeText() const;
    // "24", "25", "30 Drop" or "30"; "Unknown" before a full time code since Open.
    std::string GetFrameRateText() const;
    // The external clock in ms: time-code position + offset + item offset + the time since the
    // last full time code (saturated into int), written in every case. True while time code is
    // valid and its last full frame is less than 200 ms old.
    bool GetTime(int &ms) const;

    // Clamped to -86399999..86399999.
    void SetOffset(int ms);
    int GetOffset() const { return offset.load(); }
    void SetItemOffset(int ms) { itemOffset = ms; }
    int GetItemOffset() const { return itemOffset.load(); }

    void StartLearn() { learning = true; }
    void StopLearn() { learning = false; }
    bool IsLearning() const { return learning.load(); }

    void SetAcceleration(float scale) { forceScale = scale; }
    float GetAcceleration() const { return forceScale.load(); }

    // Ids 5000-5007 act on the scene under its lock; 5008-5999 do nothing.
    void ApplyLocalControl(ControlId id, int value);
    // The jog curve: 0-60 -> (v - 60) x scale, 61-66 -> 0, 67-127 -> (v - 67) x scale.
    float JogValue(int value) const;
    // low + (high - low) x value / 127.
    static float ScaleValue(int value, float low, float high);

private:
    void QuarterFrame(int piece, int value);
    void ControlChange(int channel, int controller, int value);
    void ResetTimeCode();

    std::mutex inputLock; // the input and its opening and closing; GUI thread
    std::unique_ptr<MidiInput> input;

    mutable std::mutex timeLock;
    std::uint8_t pieces[4] = {};
    int expectedPiece = 0;
    std::string timeCodeText;
    std::string frameRateText;
    std::int64_t timeCodePosition = 0;
    std::int64_t lastFrameStamp = 0; // ns of the steady clock
    bool timeCodeValid = false;

    std::atomic<int> offset = 0;
    std::atomic<int> itemOffset = 0;
    std::atomic<int> deviceIndex = -1;
    std::atomic<bool> learning = false;
    std::atomic<float> forceScale = 1.0f;
};
