#include "platform/RtMidiInput.h"

#include <exception>
#include <rtmidi/RtMidi.h>
#include <unistd.h>

namespace
{

void Swallow(RtMidiError::Type, const std::string &, void *) {}

} // namespace

std::unique_ptr<MidiInput> MidiInput::CreateSystemInput()
{
    return std::make_unique<RtMidiInput>();
}

RtMidiInput::RtMidiInput() = default;

RtMidiInput::~RtMidiInput()
{
    Close();
}

RtMidiIn *RtMidiInput::Client()
{
    // Tried again while there is none, so that a sequencer loaded after the start (a virtual
    // port) is found the next time the devices are listed. Without the sequencer, or access to
    // it, ALSA and RtMidi would only print their errors to standard error before failing.
    if (client == nullptr && ::access("/dev/snd/seq", R_OK | W_OK) == 0)
    {
        try
        {
            auto made = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, "Vantrel 418");
            made->setErrorCallback(&Swallow, nullptr);
            // Sysex dropped, timing (MIDI time code) kept, active sensing dropped.
            made->ignoreTypes(true, false, true);
            client = std::move(made);
        }
        catch (const std::exception &)
        {
            client.reset();
        }
    }
    return client.get();
}

std::vector<std::string> RtMidiInput::PortNames()
{
    std::lock_guard guard(lock);
    std::vector<std::string> names;
    RtMidiIn *in = Client();
    if (in == nullptr)
        return names;
    try
    {
        const unsigned int count = in->getPortCount();
        for (unsigned int i = 0; i < count; ++i)
            names.push_back(in->getPortName(i));
    }
    catch (const std::exception &)
    {
    }
    return names;
}

bool RtMidiInput::Open(int index, Callback newCallback)
{
    Close();
    std::lock_guard guard(lock);
    RtMidiIn *in = Client();
    if (in == nullptr || index < 0)
        return false;
    try
    {
        callback = std::move(newCallback);
        in->setCallback(&RtMidiInput::Deliver, this);
        in->openPort(static_cast<unsigned int>(index), "Vantrel 418 Input");
        // Errors are reported to the swallowing callback instead of thrown: look whether the
        // port really opened.
        if (in->isPortOpen())
            return true;
    }
    catch (const std::exception &)
    {
    }
    try
    {
        in->cancelCallback();
    }
    catch (const std::exception &)
    {
    }
    callback = nullptr;
    return false;
}

void RtMidiInput::Close()
{
    std::lock_guard guard(lock);
    if (client == nullptr)
        return;
    try
    {
        // Closing the port ends the sequencer thread that runs the callback.
        client->closePort();
        client->cancelCallback();
    }
    catch (const std::exception &)
    {
    }
    callback = nullptr;
}

void RtMidiInput::Deliver(double, std::vector<unsigned char> *message, void *userData)
{
    auto *self = static_cast<RtMidiInput *>(userData);
    if (message == nullptr || message->empty() || !self->callback)
        return;
    self->callback(message->data(), message->size());
}
