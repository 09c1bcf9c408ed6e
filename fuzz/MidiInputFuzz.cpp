// Any byte messages into the MIDI input's handler, as an input's callback delivers them: the
// first byte of each record is the message's length (0 to 7), the rest its bytes. Behind it the
// program's event dispatcher with a MIDI map onto every kind of id (knobs, switches, local scene
// controls, learn, ids out of every range) and a scene for the local controls; between records
// the time code and its texts are read and the queue is drained onto no controls. Learn mode
// follows a bit of the length byte.
#include "automation/EventDispatcher.h"
#include "automation/MIDIDispatcher.h"
#include "scene/TVirtualRoom.h"

#include <QCoreApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{

struct Setting
{
    Setting()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "midi_input";
        static char *argv[] = {name, nullptr};
        application = new QCoreApplication(argc, argv);
        virtualRoom = new TVirtualRoom(nullptr, 400, 300);
        virtualRoom->SetDevice(nullptr);
        dispatcher = EventDispatcher::GetInstance();
        dispatcher->SetWindowLookup([](std::string_view) -> QObject * { return nullptr; });
        const ControlId ids[] = {0, 5, 100, 302, 900, 902, 1001, 1100, 2000, 3001, 3022, 4000,
                                 5000, 5003, 5005, 5006, 5007, 5009, 5999, 10000, -7, 123456};
        int controller = 0;
        for (const ControlId id : ids)
            for (int channel = 0; channel < 16; channel += 5)
                dispatcher->SetMidiAssignment({channel, controller++ % 128}, id);
    }

    QCoreApplication *application;
    EventDispatcher *dispatcher;
    MIDIDispatcher midi;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Setting setting;
    MIDIDispatcher &midi = setting.midi;
    std::size_t at = 0;
    while (at < size)
    {
        const std::uint8_t head = data[at++];
        if (head & 0x80)
            midi.StartLearn();
        else
            midi.StopLearn();
        const std::size_t length = std::min<std::size_t>(head & 0x07, size - at);
        midi.HandleMessage(length > 0 ? data + at : nullptr, length);
        at += length;
        int ms = 0;
        (void)midi.GetTime(ms);
        (void)midi.GetTimeCodeText();
        (void)midi.GetFrameRateText();
    }
    setting.dispatcher->DrainQueue();
    return 0;
}
