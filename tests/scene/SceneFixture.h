#pragma once

#include "scene/TVirtualListener.h"
#include "scene/TVirtualRoom.h"
#include "scene/TVirtualSource.h"
#include "scene/TVirtualStereoObject.h"
#include "tests/support/FakeSteadyClock.h"
#include "tests/scene/RecordingSceneDevice.h"

#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// A scene on a fake clock that sends to a recording device; `virtualRoom` points at it.
class SceneFixture : public testing::Test
{
protected:
    SceneFixture();
    ~SceneFixture() override;

    // A field model with its room; the wall coefficients are all `wall`.
    void SetModel(int model, float length = 8.0f, float width = 6.0f, float height = 3.0f, float wall = 0.9f);
    // Loudspeakers 2 m from the room centre in the given directions (radians, ahead = pi/2),
    // outputs 0, 1, ... in that order; the sweet spot faces +y.
    void SetSpeakers(const std::vector<float> &directions, bool crossover = false,
                     std::vector<int> crossoverOutputs = {});
    // Four loudspeakers at right, ahead, left and behind (outputs 0 .. 3).
    void SetSquareSpeakers() { SetSpeakers({0.0f, kHalfPi, 2.0f * kHalfPi, 3.0f * kHalfPi}); }
    // Advances the clock and runs one scene tick (step, then device update).
    void Tick(double ms = 25.0);

    TVirtualSource &Source(int n) { return *room->GetSource(n); }
    TVirtualListener &Listener() { return *room->GetListener(); }
    TVirtualStereoObject &Stereo() { return *room->GetStereoObject(); }

    static constexpr float kHalfPi = 1.57079632679f;

    std::shared_ptr<FakeSteadyClock> clock = std::make_shared<FakeSteadyClock>();
    std::shared_ptr<RecordingSceneDevice> device = std::make_shared<RecordingSceneDevice>();
    std::unique_ptr<TVirtualRoom> room;
};
