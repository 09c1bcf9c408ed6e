#include "scene/TformLSSetup.h"

#include "scene/TVirtualRoom.h"
#include "scene/speakerset.h"

#include <array>
#include <cmath>
#include <memory>
#include <numbers>

TformLSSetup *formLSSetup = nullptr;

TformLSSetup::TformLSSetup(QWidget *owner) : TformStandInDialog(owner, "Loudspeaker Setup", QSize(625, 482))
{
}

void TformLSSetup::ApplySetup()
{
    // Stand-in until the real room lands: the default room's six loudspeakers, spread evenly on a
    // 2 m circle around the sweet spot (2.5, 2.5) from +x on, feeding outputs 1 to 6; the sweet
    // spot faces +y; no crossover. The scene starts only with a loudspeaker set.
    if (virtualRoom == nullptr)
        return;
    constexpr int count = 6;
    constexpr float radius = 2.0f;
    const point2D centre(2.5f, 2.5f);
    std::array<point2D, count> positions;
    std::array<int, count> outputs{};
    for (int c = 0; c < count; ++c)
    {
        const float theta = 2.0f * std::numbers::pi_v<float> * static_cast<float>(c) / count;
        positions[static_cast<std::size_t>(c)] =
            point2D(centre.x + radius * std::cos(theta), centre.y + radius * std::sin(theta));
        outputs[static_cast<std::size_t>(c)] = c;
    }
    virtualRoom->SetSpeakerSet(
        std::make_unique<speakerset>(positions, outputs, centre, std::numbers::pi_v<float> / 2.0f,
                                     std::span<const point2D>(), std::span<const int>()),
        false, {}, 100.0f, 0, 4);
}

void TformLSSetup::UpdateUnits() {}

void TformLSSetup::LoadSettings(const XmlElement &element)
{
    kept.Keep(element);
}

void TformLSSetup::SaveSettings(XmlElement element)
{
    kept.WriteInto(element);
}
