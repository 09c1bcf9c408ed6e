#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The system's MIDI input ports. The program uses the ALSA sequencer (RtMidiInput); tests use a
// fake that delivers messages from a thread of its own, as a real input does.
//
// The message callback runs on the input's own thread, one message at a time; Close returns only
// when no callback runs any more and none follows.
class MidiInput
{
public:
    // One complete MIDI message: status byte first.
    using Callback = std::function<void(const unsigned char *bytes, std::size_t size)>;

    virtual ~MidiInput() = default;

    // The names of the input ports, in port order (a port whose name cannot be read keeps its
    // place with an empty name). Empty when the system has no MIDI.
    virtual std::vector<std::string> PortNames() = 0;
    // Closes a port that is open, then opens port `index` and delivers its messages to
    // `callback`. False when the port cannot be opened; nothing is open then.
    virtual bool Open(int index, Callback callback) = 0;
    virtual void Close() = 0;

    // The system's input: the ALSA sequencer, which may be missing (then it lists no port).
    static std::unique_ptr<MidiInput> CreateSystemInput();
};
