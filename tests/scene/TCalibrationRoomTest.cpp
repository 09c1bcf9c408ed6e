// The calibration's stepping, levels and mutes against the simulated unit, and its picture.

#include "processing/TInput.h"
#include "processing/TOutput.h"
#include "scene/TCalibrationRoom.h"
#include "tests/processing/UnitWrites.h"

#include <QColor>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace
{

// Stands in for the master window's output strip; the fader is clamped to -720..0, so
// SetFaderPosition(-1000) leaves -720, and tests read on, enabled and fader directly.
class FakeOutputControls : public INOUT::OutputControls
{
public:
    bool SwitchOn() const override { return on; }
    void SetControlsEnabled(bool enabled) override { this->enabled = enabled; }
    int FaderPosition() const override { return fader; }
    void SetFaderPosition(int position) override { fader = std::clamp(position, -720, 0); }
    int FaderMin() const override { return -720; }
    int FaderMax() const override { return 0; }

    bool on = true;
    bool enabled = true;
    // Starting position, which shows which faders calibration left untouched.
    int fader = -200;
};

class FakeInputControls : public INOUT::InputControls
{
public:
    bool SwitchOn() const override { return on; }
    void SetMeterEnabled(bool enabled) override { this->enabled = enabled; }
    void SetMeterValue(int value) override { meter = value; }

    bool on = true;
    bool enabled = true;
    int meter = 0;
};

class TCalibrationRoomTest : public UnitWrites
{
protected:
    TCalibrationRoomTest()
    {
        // Six outputs numbered 1 to 6 and two inputs numbered 1 and 2, each backed by its own fake
        // controls.
        TCalibrationRoom::Outputs outputs{};
        TCalibrationRoom::Inputs inputs{};
        for (int k = 0; k < 6; ++k)
        {
            masterOutputs[k] = std::make_unique<INOUT::TOutput>(&outputControls[k], k + 1);
            outputs[k] = masterOutputs[k].get();
        }
        for (int k = 0; k < 2; ++k)
        {
            masterInputs[k] = std::make_unique<INOUT::TInput>(&inputControls[k], k + 1);
            inputs[k] = masterInputs[k].get();
        }
        outputControls[4].on = false; // output 5 is switched off on the master window
        // A 200 by 200 pixel room; ThePictureFitsTheOutermostLoudspeaker checks its picture
        // coordinates.
        room = std::make_unique<TCalibrationRoom>(nullptr, 200, 200, outputs, inputs);
    }

    // Each test starts with the simulated unit connected, so writes are recorded from the first
    // call.
    void SetUp() override { ConnectSpatial(); }

    // Five loudspeakers 1.5 m from (2, 2) at -2, -1, 0, 1, 2 rad, on outputs 4, 1, 6, 2, 3.
    void FiveAround()
    {
        const float angles[] = {-2.0f, -1.0f, 0.0f, 1.0f, 2.0f};
        std::vector<point2D> positions;
        for (float a : angles)
            positions.emplace_back(2.0f + 1.5f * std::cos(a), 2.0f + 1.5f * std::sin(a));
        const std::vector<int> outputs = {3, 0, 5, 1, 2};
        room->SetLoudspeakers(point2D(2.0f, 2.0f), positions, outputs, 5, 1.5707964f);
    }

    static long long Ms(const SimMessage &message)
    {
        // Message times in whole milliseconds, used to check the gaps between writes.
        return std::chrono::duration_cast<std::chrono::milliseconds>(message.time).count();
    }

    std::array<FakeOutputControls, 6> outputControls;
    std::array<FakeInputControls, 2> inputControls;
    std::array<std::unique_ptr<INOUT::TOutput>, 6> masterOutputs;
    std::array<std::unique_ptr<INOUT::TInput>, 2> masterInputs;
    std::unique_ptr<TCalibrationRoom> room;
};

TEST_F(TCalibrationRoomTest, StartMutesEverythingThenTurnsTheTaskOnAndNextStepsClockwise)
{
    FiveAround();
    room->Start();
    EXPECT_TRUE(room->IsRunning());
    // 0x3 covers both inputs and 0x3F all six outputs, including output 5, whose switch is off.
    EXPECT_EQ(unit->InputMuteMask(), 0x3);
    EXPECT_EQ(unit->OutputMuteMask(), 0x3F);
    EXPECT_EQ(inputControls[0].meter, INOUT::TInput::MeterOff);
    const auto messages = unit->Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().kind, SimMessage::Kind::TaskWrite);
    // Bit 0x20 of the task write is the bit that Stop clears again.
    EXPECT_EQ(messages.back().value & 0x20u, 0x20u);
    EXPECT_GE(Ms(messages.back()) - Ms(messages.front()), 100) << "the task comes 100 ms after the mutes";
    EXPECT_EQ(room->GetCurrentOutput(), 0);

    // By angle 2, 1, 0, -1, -2, then 2 again: outputs 3, 2, 6, 1, 4, 3.
    const int expected[] = {3, 2, 6, 1, 4, 3};
    // Zero means no output, so the first step must differ from it too.
    int previous = 0;
    for (int output : expected)
    {
        room->Next();
        EXPECT_EQ(room->GetCurrentOutput(), output);
        // For output 3 the mask is 0x3F & ~0x4 = 0x3B: every output muted except the current one.
        EXPECT_EQ(unit->OutputMuteMask(), 0x3F & ~(1 << (output - 1))) << "only the current one sounds";
        EXPECT_NE(output, previous);
        previous = output;
    }
}

TEST_F(TCalibrationRoomTest, LevelsGoThroughTheMasterFaders)
{
    FiveAround();
    EXPECT_EQ(room->GetLevel(), -720) << "no loudspeaker is current";
    // Before Start nothing is current, so the level goes nowhere and output 3's fader stays at
    // -200.
    room->SetLevel(-100);
    EXPECT_EQ(outputControls[2].fader, -200);
    room->Start();
    room->Next(); // output 3
    Clear();
    room->SetLevel(-60);
    EXPECT_EQ(outputControls[2].fader, -60);
    EXPECT_EQ(room->GetLevel(), -60);
    EXPECT_EQ(unit->OutputVolume(3), 513);
    // Reset drives the fader of every output carrying a loudspeaker to the bottom, -720, and its
    // unit volume to 0.
    room->Reset();
    for (int output : {1, 2, 3, 4, 6})
    {
        EXPECT_EQ(outputControls[output - 1].fader, -720) << output;
        EXPECT_EQ(unit->OutputVolume(output), 0) << output;
    }
    EXPECT_EQ(outputControls[4].fader, -200) << "output 5 carries no loudspeaker";
}

TEST_F(TCalibrationRoomTest, StopMutesTheCurrentOutputAndReleasesInputsBeforeOutputs)
{
    FiveAround();
    room->Start();
    room->Next();
    room->Next(); // output 2 sounds
    Clear();
    room->Stop();
    EXPECT_FALSE(room->IsRunning());
    EXPECT_EQ(room->GetCurrentOutput(), 0);
    // Expected order: re-mute the sounding output, write the task with bit 0x20 cleared, then
    // unmute both inputs; the outputs' unmute comes at least 100 ms later.
    const std::vector<Write> writes = Writes();
    ASSERT_GE(writes.size(), 4u);
    EXPECT_EQ(writes[0].kind, Write::Control);
    EXPECT_EQ(UnitAddressMap::DecodeControlWord(writes[0].value).mask, 0x3F) << "output 2 muted again";
    EXPECT_EQ(writes[1].kind, Write::Task);
    EXPECT_EQ(writes[1].value & 0x20, 0);
    EXPECT_EQ(UnitAddressMap::DecodeControlWord(writes[2].value).kind, ControlWord::InputMutes);
    EXPECT_EQ(UnitAddressMap::DecodeControlWord(writes[3].value).kind, ControlWord::InputMutes);
    const auto messages = unit->Messages();
    EXPECT_GE(Ms(messages.back()) - Ms(messages.front()), 100) << "outputs 100 ms after the inputs";
    EXPECT_EQ(unit->InputMuteMask(), 0);
    // 0x10 is bit 4, output 5: its own switch keeps it muted after calibration releases everything
    // else.
    EXPECT_EQ(unit->OutputMuteMask(), 0x10) << "output 5's own switch is off";
    EXPECT_TRUE(inputControls[1].enabled);
}

TEST_F(TCalibrationRoomTest, NextBeforeAnySetupDoesNothing)
{
    // No SetLoudspeakers call, so Start runs with no loudspeakers and Next then writes nothing.
    room->Start();
    Clear();
    room->Next();
    EXPECT_TRUE(unit->Messages().empty());
    EXPECT_EQ(room->GetCurrentOutput(), 0);
    EXPECT_EQ(room->GetLevel(), -720);
}

TEST_F(TCalibrationRoomTest, ThePictureFitsTheOutermostLoudspeaker)
{
    // The sweet spot is (2, 2) and loudspeaker 0 is the farthest, at 3 m; 3 m map to 75 pixels, so
    // the scale is 25 pixels per metre.
    const std::vector<point2D> positions = {{5.0f, 2.0f}, {3.0f, 3.0f}, {1.0f, 0.5f}};
    const std::vector<int> outputs = {0, 1, 2};
    room->SetLoudspeakers(point2D(2.0f, 2.0f), positions, outputs, 3, 1.5707964f);
    EXPECT_EQ(room->PointOf(0), QPoint(175, 100)); // 3 m along x: 0.375 x 200 pixels out
    // (3, 3) is 1 m right and 1 m up: column 100 + 25 = 125, row 100 - 25 = 75, because rows grow
    // downward.
    EXPECT_EQ(room->PointOf(1), QPoint(125, 75));
    // (1, 0.5): column 100 - 25 = 75, row 100 + 1.5 × 25 = 137.5, which truncates to 137.
    EXPECT_EQ(room->PointOf(2), QPoint(75, 137));
    const QImage &picture = room->Picture();
    // Seven pixels right of a loudspeaker's centre lies on its mark, which is green while it is
    // not current.
    EXPECT_EQ(picture.pixelColor(175 + 7, 100), QColor(0, 128, 0));
    EXPECT_EQ(picture.pixelColor(100, 90), QColor(255, 255, 0)) << "the arrowhead points up";
    EXPECT_EQ(picture.pixelColor(10, 10), QColor(0, 0, 0));
    room->Start();
    room->Next();
    // The first step picks the loudspeaker at 45 degrees, output 2, the largest angle, as in the
    // descending order of the first test.
    EXPECT_EQ(room->GetCurrentOutput(), 2);
    EXPECT_EQ(room->Picture().pixelColor(125 + 7, 75), QColor(255, 0, 0)) << "the current one is red";

    // All on the sweet spot: drawn at the centre, nothing undefined.
    const std::vector<point2D> same(3, point2D(2.0f, 2.0f));
    // With all distances zero there is no outermost loudspeaker to scale by, and every point is
    // expected at the picture centre.
    room->SetLoudspeakers(point2D(2.0f, 2.0f), same, outputs, 3, 0.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(room->PointOf(i), QPoint(100, 100));
}

} // namespace
