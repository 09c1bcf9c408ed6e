#include "automation/EventDispatcher.h"
#include "automation/MIDIDispatcher.h"
#include "processing/TformEqualizer.h"
#include "processing/TformMaster.h"
#include "tests/support/FakeMidiInput.h"
#include "widgets/TQORKnob.h"
#include "widgets/TQORSlider.h"
#include "widgets/TQORSwitch.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{

// Control Changes through a MIDI input, the MIDI map and the event queue onto the equaliser and
// master windows themselves, found by their globals and the controls' names.
class RealControlsTest : public testing::Test
{
protected:
    RealControlsTest()
    {
        formEqualizer = equalizer.get();
        formMaster = master.get();
        auto input = std::make_unique<FakeMidiInput>();
        state = input->Shared();
        midi.SetInput(std::move(input));
        EXPECT_EQ(midi.Open(0), 0);
    }
    ~RealControlsTest() override
    {
        midi.SetInput(nullptr);
        delete EventDispatcher::GetInstance();
        formEqualizer = nullptr;
        formMaster = nullptr;
    }

    void Change(int channel, int controller, int value)
    {
        FakeMidiInput::Inject(*state, {static_cast<unsigned char>(0xB0 | channel), static_cast<unsigned char>(controller),
                                       static_cast<unsigned char>(value)});
    }

    std::unique_ptr<TformEqualizer> equalizer = std::make_unique<TformEqualizer>(nullptr);
    std::unique_ptr<TformMaster> master = std::make_unique<TformMaster>(nullptr);
    MIDIDispatcher &midi = *MIDIDispatcher::GetInstance();
    std::shared_ptr<FakeMidiInput::State> state;
};

TEST_F(RealControlsTest, ControllersMoveTheEqualiserAndTheMaster)
{
    EventDispatcher &dispatcher = *EventDispatcher::GetInstance();
    dispatcher.SetMidiAssignment({0, 1}, 100);  // EQ Channel 1 High Freq
    dispatcher.SetMidiAssignment({1, 2}, 129);  // EQ Channel 2 Low Gain
    dispatcher.SetMidiAssignment({0, 3}, 1101); // EQ Channel 2 On/Off
    dispatcher.SetMidiAssignment({0, 4}, 4002); // Master Volume 3
    dispatcher.SetMidiAssignment({0, 5}, 1311); // Master Mute Input 2

    auto *highFreq = equalizer->findChild<TQORKnob *>("dHiFreq1");
    auto *lowGain = equalizer->findChild<TQORKnob *>("dLoGain2");
    auto *start2 = equalizer->findChild<TQORSwitch *>("switchStart2");
    auto *volume = master->findChild<TQORSlider *>("slider3");
    auto *mute = master->findChild<TQORSwitch *>("switchIn2");
    ASSERT_TRUE(highFreq && lowGain && start2 && volume && mute);
    EXPECT_EQ(dispatcher.ControlOfId(100), highFreq);
    EXPECT_EQ(dispatcher.IdOfControl(lowGain), 129);

    Change(0, 1, 127);
    Change(1, 2, 0);
    Change(0, 3, 64);
    Change(0, 4, 127);
    Change(0, 5, 127);
    FakeMidiInput::WaitDelivered(*state);
    dispatcher.DrainQueue();
    EXPECT_EQ(highFreq->Position(), highFreq->Max());
    EXPECT_EQ(lowGain->Position(), lowGain->Min());
    EXPECT_TRUE(start2->StateOn());
    EXPECT_EQ(volume->Position(), volume->Max());
    EXPECT_EQ(mute->StateOn(), true);

    // A recorded event carries the knob's value, which the knob maps back to its position.
    const float value = highFreq->GetValue();
    highFreq->SetPosition(highFreq->Min());
    dispatcher.ApplyEvent(RecordedEvent(100, value, false));
    EXPECT_EQ(highFreq->Position(), highFreq->Max());
}

} // namespace
