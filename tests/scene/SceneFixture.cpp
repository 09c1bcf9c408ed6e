/*
 * Installs a fake clock before building a 400 by 300 virtual room wired to a recording device, and
 * tears the two down in the reverse order. Tick advances the clock, steps the scene and then
 * updates the device, in that order.
 */
#include "tests/scene/SceneFixture.h"

#include <cmath>

SceneFixture::SceneFixture()
{
    // Installed before the room is built, so anything the room reads from the clock sees the fake
    // one.
    SteadyClock::Install(clock);
    room = std::make_unique<TVirtualRoom>(nullptr, 400, 300);
    room->SetDevice(device);
    virtualRoom = room.get();
}

SceneFixture::~SceneFixture()
{
    // Cleared first so the pointer never refers to a destroyed room; the room then goes before the
    // clock is removed.
    virtualRoom = nullptr;
    room.reset();
    SteadyClock::Install(nullptr);
}

void SceneFixture::SetModel(int model, float length, float width, float height, float wall)
{
    room->SetFieldModel({wall, wall, wall, wall}, static_cast<std::uint8_t>(model), length, width, height);
}

void SceneFixture::SetSpeakers(const std::vector<float> &directions, bool crossover,
                               std::vector<int> crossoverOutputs)
{
    const point2D centre(room->GetRoomX() / 2.0f, room->GetRoomY() / 2.0f);
    std::vector<point2D> positions;
    std::vector<int> outputs;
    for (std::size_t i = 0; i < directions.size(); ++i)
    {
        // Direction 0 gives (cx + 2, cy), and pi/2 gives (cx, cy + 2).
        positions.emplace_back(centre.x + 2.0f * std::cos(directions[i]),
                               centre.y + 2.0f * std::sin(directions[i]));
        outputs.push_back(static_cast<int>(i));
    }
    room->SetSpeakerSet(std::make_unique<speakerset>(positions, outputs, centre, kHalfPi,
                                                     std::span<const point2D>{}, std::span<const int>{}),
                        crossover, crossoverOutputs, 120.0f, 0, 4);
}

void SceneFixture::Tick(double ms)
{
    // The clock moves first, so the step sees the new time.
    clock->AdvanceMs(ms);
    room->StepScene();
    room->UpdateDevice();
}
