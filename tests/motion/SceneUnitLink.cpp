/*
 * Installs the virtual clock and a simulated unit, opens the connection, sends the mode byte 0 and
 * reads one byte back, then gives the room a USB scene device. The destructor undoes these steps
 * in reverse order.
 */
#include "tests/motion/SceneUnitLink.h"

#include "scene/TVirtualRoom.h"
#include "scene/USBSceneDevice.h"

SceneUnitLink::SceneUnitLink(TVirtualRoom &room)
{
    DeviceClock::Install(clock);
    unit = std::make_shared<SimulatedUnit>(SimBehaviour{}, clock);
    SimulatedUnit::Install(unit);
    link = USBConnection::GetInstance(true);
    const char mode = 0;
    link->SendBytes(&mode, 1);
    char echo = 1;
    link->GetRxData(&echo, 1);
    room.SetDevice(std::make_shared<USBSceneDevice>());
}

SceneUnitLink::~SceneUnitLink()
{
    link.reset();
    USBConnection::FreeInstance();
    SimulatedUnit::Install(nullptr);
    DeviceClock::Install(nullptr);
}

std::vector<std::uint32_t> SceneUnitLink::TakeWrites(std::uint32_t address)
{
    std::vector<std::uint32_t> words;
    // Keeps register writes at the given address in log order, then clears the whole log, so
    // writes to other addresses are dropped too.
    for (const SimMessage &message : unit->Messages())
        if (message.kind == SimMessage::Kind::RegisterWrite && message.address == address)
            words.push_back(message.value);
    unit->ClearMessages();
    return words;
}
