#pragma once

#include "platform/MidiInput.h"

#include <memory>
#include <mutex>

class RtMidiIn;

// MIDI input through RtMidi on the ALSA sequencer. The sequencer client is made on first use,
// and again on every use while there is none; without a sequencer (no /dev/snd/seq, or no access
// to it) no port is listed and nothing opens, and an RtMidi failure is caught the same way.
// RtMidi's warnings and errors are swallowed; every failure shows as an empty list or a port that
// did not open. Time code quarter frames are let through (RtMidi drops
// timing messages by default); system exclusive and active sensing are not.
class RtMidiInput final : public MidiInput
{
public:
    RtMidiInput();
    ~RtMidiInput() override;

    std::vector<std::string> PortNames() override;
    bool Open(int index, Callback callback) override;
    void Close() override;

private:
    // The sequencer client; null when there is no sequencer. Under `lock`.
    RtMidiIn *Client();
    static void Deliver(double timeStamp, std::vector<unsigned char> *message, void *userData);

    std::mutex lock; // guards the client and the callback's installation, never held by a callback
    std::unique_ptr<RtMidiIn> client;
    Callback callback; // set before the port opens, cleared after it closed
};
