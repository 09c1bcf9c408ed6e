/*
 * Drives the virtual room through the scene fixture: field-model switches, the impulse response,
 * the picture mapping, and trajectory playback, clock following, fast forward, recording and speed
 * measurement. Each test sets a model, may build a trajectory with MakeSequence, then advances the
 * scene with Tick and reads positions and dispatched events. Events posted to the EventDispatcher
 * singleton are drained by Posted, so each check sees only what was posted since the previous
 * drain. The MIDIDispatcher singleton carries the external clock, and the test that shifts its
 * offset sets it back to 0 at its end so later tests start unshifted.
 */
#include "automation/EventDispatcher.h"
#include "automation/MIDIDispatcher.h"
#include "automation/RecordedSequence.h"
#include "tests/scene/SceneFixture.h"
#include "widgets/TQORKnob.h"
#include "widgets/TQORSwitch.h"
#include "widgets/VclCanvas.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace
{

constexpr float kPi = std::numbers::pi_v<float>;

// Adds a trajectory builder, an event drain and a time-code feed to the scene fixture; the room is
// handed the address of the sequence member, which lives as long as the test.
class TVirtualRoomTest : public SceneFixture
{
protected:
    // A trajectory of n points: source 1 at (1 + i/10, 1), source 2 at (2, 1 + i/10), the listener
    // at (3, 2) facing pi/2 with radius 0.6; one event (id 1, value i) at every tick.
    void MakeSequence(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            RecordedPoint p;
            p.source1.Set(1.0f + 0.1f * static_cast<float>(i), 1.0f);
            p.source2.Set(2.0f, 1.0f + 0.1f * static_cast<float>(i));
            p.listener.Set(3.0f, 2.0f);
            p.listenerAzimuth = kPi / 2.0f;
            p.listenerReference = 0.6f;
            sequence.AddPoint(p);
            // The event goes on tick i with value i, so playing tick k posts the value k, which is
            // what Posted is compared against.
            sequence.AddEvent(i, 1, static_cast<float>(i));
        }
        // Rewinding before attaching puts the room on point 0; the tests rely on the first Tick
        // giving that point.
        sequence.Rewind();
        room->AttachSequence(&sequence);
    }

    // The values of the events posted since the last call.
    std::vector<float> Posted()
    {
        std::vector<float> values;
        // TakeQueue empties the queue, so a second call with no new ticks returns nothing, as the
        // playback test checks once the trajectory has ended.
        for (const RecordedEvent &event : EventDispatcher::GetInstance()->TakeQueue())
            values.push_back(event.GetValue(0));
        return values;
    }

    // A full time code 00:00:00:00 (25 frames per second) arrives, with the offset that puts the
    // external clock at `ms`.
    static void TimeCodeAt(int ms)
    {
        MIDIDispatcher &midi = *MIDIDispatcher::GetInstance();
        // The offset is set before the pieces arrive, so the decoded all-zero time code reads as
        // `ms`; the sync test passes 50 ms for tick 2, 25 ms per tick.
        midi.SetOffset(ms);
        // Eight quarter-frame messages with status 0xF1 and the piece number in the high nibble;
        // every time nibble is zero, and only piece 7 carries 0x2 in its data.
        for (int piece = 0; piece < 8; ++piece)
        {
            const unsigned char message[] = {0xF1, static_cast<unsigned char>(piece << 4 | (piece == 7 ? 0x2 : 0))};
            midi.HandleMessage(message, sizeof message);
        }
    }

    // Attached to the room by address, so it stays valid for the whole test.
    RecordedSequence sequence;
};

TEST_F(TVirtualRoomTest, ConstructionPlacesTheObjectsInTheStartingRoom)
{
    EXPECT_EQ(room->GetImageCount(), 181);
    EXPECT_FLOAT_EQ(Source(1).x, 3.0f);
    EXPECT_FLOAT_EQ(Source(1).y, 2.5f);
    EXPECT_FLOAT_EQ(Source(2).x, 2.0f);
    EXPECT_FLOAT_EQ(Source(2).y, 2.5f);
    EXPECT_FLOAT_EQ(Listener().x, 2.5f);
    EXPECT_FLOAT_EQ(Listener().y, 2.0f);
    EXPECT_FLOAT_EQ(Stereo().x, 1.25f);
    EXPECT_FLOAT_EQ(Stereo().y, 1.0f);
    EXPECT_FLOAT_EQ(room->GetRoomLength(), 5.0f);
    EXPECT_FLOAT_EQ(room->GetRoomWidth(), 4.0f);
    EXPECT_FLOAT_EQ(room->GetRoomHeight(), 2.0f);
    EXPECT_EQ(Source(1).GetColour(), 0x00007F);
    EXPECT_EQ(Listener().GetColour(), 0x7F3F7F);
    // Sources are numbered 1 and 2; 0 and 3 fall outside and give null.
    EXPECT_EQ(room->GetSource(0), nullptr);
    EXPECT_EQ(room->GetSource(3), nullptr);
    EXPECT_EQ(room->FindObject("Listener"), &Listener());
    EXPECT_EQ(room->FindObject("Source 2"), &Source(2));
    // Lookup by name finds the listener and the sources; the stereo handle and unknown names give
    // null.
    EXPECT_EQ(room->FindObject("Stereo Object"), nullptr);
    EXPECT_EQ(room->FindObject("NULL"), nullptr);
}

TEST_F(TVirtualRoomTest, FieldModels)
{
    // images and registers are the counts expected for the model, and userLength is the length the
    // room reports afterwards.
    struct Case
    {
        int model;
        float length, width, height;
        float roomX, roomY;
        int images, registers;
        float userLength;
    };
    // Traced row by row: PanningOnly and FreeField keep the reported length (5 from construction,
    // then 10 left by the MotionOptimized row), while SpaceOptimized and MotionOptimized take the
    // length passed in; PanningOnly gives a 5 × 5 room whatever size is passed.
    const Case cases[] = {
        {TVirtualRoom::PanningOnly, 9.0f, 7.0f, 2.5f, 5.0f, 5.0f, 1, 0, 5.0f},
        {TVirtualRoom::FreeField, 9.0f, 7.0f, 2.5f, 194.0f, 194.0f, 1, 0, 5.0f},
        {TVirtualRoom::SpaceOptimized, 8.0f, 6.0f, 3.0f, 8.0f, 6.0f, 145, 12, 8.0f},
        {TVirtualRoom::MotionOptimized, 10.0f, 7.0f, 3.5f, 10.0f, 7.0f, 25, 24, 10.0f},
        {TVirtualRoom::PanningOnly, 9.0f, 7.0f, 2.5f, 5.0f, 5.0f, 1, 0, 10.0f},
    };
    for (const Case &c : cases)
    {
        SetModel(c.model, c.length, c.width, c.height);
        EXPECT_EQ(room->GetFieldModel(), c.model);
        EXPECT_FLOAT_EQ(room->GetRoomX(), c.roomX);
        EXPECT_FLOAT_EQ(room->GetRoomY(), c.roomY);
        EXPECT_FLOAT_EQ(room->GetRoomZ(), c.height);
        EXPECT_EQ(room->GetImageCount(), c.images);
        EXPECT_EQ(room->GetRegisterCount(), c.registers);
        EXPECT_FLOAT_EQ(room->GetRoomLength(), c.userLength);
        // The image list holds at least 13 entries even when the model uses a single image.
        EXPECT_EQ(static_cast<int>(Source(1).GetImages().size()), std::max(13, c.images));
        EXPECT_EQ(static_cast<int>(Source(2).GetRegisterDelays().size()), c.registers);
        // Each model switch marks both sources as moved.
        EXPECT_TRUE(Source(1).IsMoved());
        EXPECT_TRUE(Source(2).IsMoved());
        // For the MotionOptimized row the diagonal is sqrt(10² + 7²) ≈ 12.21.
        EXPECT_FLOAT_EQ(room->GetDiagonal(), std::sqrt(c.roomX * c.roomX + c.roomY * c.roomY));
    }
    // The stored height stays 3.5 from the MotionOptimized row, although GetRoomZ followed the
    // last row's 2.5.
    EXPECT_FLOAT_EQ(room->GetRoomHeight(), 3.5f);
    EXPECT_FLOAT_EQ(room->GetWallCoefficient(2), 0.9f);
    // Only bounds the reverberation time to within 10 of zero.
    EXPECT_NEAR(room->GetReverbTime(), 0.0f, 10.0f);
}

TEST_F(TVirtualRoomTest, TheImpulseResponseHoldsTheImagesOfAFixedSourceAndListener)
{
    // The fifth argument, 0.9, is the wall coefficient that scales the gains checked below.
    SetModel(TVirtualRoom::MotionOptimized, 8.0f, 6.0f, 3.0f, 0.9f);
    // Filled with -1 so untouched entries show: 24 images are written and index 24 stays -1.
    std::vector<float> delays(30, -1.0f);
    std::vector<float> gains(30, -1.0f);
    room->GetImpulseResponse(delays, gains);
    // Images 1 .. 24 in generator order; image 1 is the source mirrored in the wall y = 0.
    EXPECT_EQ(delays[23] >= 0.0f, true);
    EXPECT_EQ(delays[24], -1.0f);
    // With these values dx ≈ -3.606 and dy ≈ -5.308, so d ≈ 6.417 m; the delay is trunc(6.417 ×
    // 40000 / 335) = 766 samples and the gain 0.9 / 6.417 ≈ 0.1403.
    const double dx = 8.0 / 3.14 - 8.0 / 1.3;
    const double dy = -6.0 / 2.6 - 3.0;
    const double d = std::hypot(dx, dy);
    EXPECT_EQ(delays[0], std::trunc(d * 40000.0 / 335.0));
    EXPECT_NEAR(gains[0], 0.9 / d, 1e-6);
}

TEST_F(TVirtualRoomTest, PictureScaleKeepsTheRoomsProportions)
{
    SetModel(TVirtualRoom::PanningOnly);
    // The 5 m PanningOnly room in 400 × 300 pixels: the smaller side gives 300 / 5 = 60 pixels per
    // metre, and the 100 spare pixels across are split, 50 on the left.
    room->Resize(400, 300);
    EXPECT_FLOAT_EQ(room->GetScale(), 60.0f);
    EXPECT_EQ(room->GetOffsetX(), 50);
    EXPECT_EQ(room->GetOffsetY(), 0);
    room->Resize(300, 400);
    EXPECT_FLOAT_EQ(room->GetScale(), 60.0f);
    EXPECT_EQ(room->GetOffsetX(), 0);
    EXPECT_EQ(room->GetOffsetY(), 50);
    // y grows downward: world 0 lands on pixel 300, which is 5 m × 60.
    EXPECT_EQ(room->WorldToPixelY(5.0f), 0);
    EXPECT_EQ(room->WorldToPixelY(0.0f), 300);
    EXPECT_FLOAT_EQ(room->PixelToWorldY(50), 5.0f);
    // Far positions (a pattern of a damaged slot) stay within the painter's range, never wrap.
    EXPECT_EQ(room->WorldToPixelX(3e38f), VclCanvas::kPainterLimit);
    EXPECT_EQ(room->WorldToPixelX(-3e38f), -VclCanvas::kPainterLimit);
    EXPECT_EQ(room->WorldToPixelY(3e38f), -VclCanvas::kPainterLimit);
    EXPECT_EQ(room->WorldToPixelY(std::numeric_limits<float>::infinity()), -VclCanvas::kPainterLimit);
    EXPECT_EQ(room->WorldToPixelX(std::numeric_limits<float>::quiet_NaN()), 0);
    // A zero or negative size still leaves a positive scale.
    room->Resize(0, -5);
    EXPECT_GT(room->GetScale(), 0.0f);
}

TEST_F(TVirtualRoomTest, PlaybackPlacesTheObjectsAndStopsOnTheLastPoint)
{
    SetModel(TVirtualRoom::MotionOptimized);
    MakeSequence(3);
    room->StartPlayback();
    for (int i = 0; i < 3; ++i)
    {
        // Each Tick places the next point and posts that tick's single event.
        Tick();
        EXPECT_FLOAT_EQ(Source(1).x, 1.0f + 0.1f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(Source(2).y, 1.0f + 0.1f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(Listener().x, 3.0f);
        EXPECT_FLOAT_EQ(Listener().GetRadius(), 0.6f);
        EXPECT_TRUE(room->IsPlaying());
    }
    EXPECT_EQ(Posted(), (std::vector<float>{0.0f, 1.0f, 2.0f}));
    Tick(); // the trajectory has run out
    EXPECT_FALSE(room->IsPlaying());
    // Running out leaves the sequence on its last tick, still in range, and posts nothing more.
    EXPECT_TRUE(sequence.IsInRange());
    EXPECT_EQ(sequence.CurrentTick(), 2);
    EXPECT_TRUE(Posted().empty());
}

TEST_F(TVirtualRoomTest, FollowingTheClockNeverStopsAndJumpsPostTheEventsInBetween)
{
    SetModel(TVirtualRoom::MotionOptimized);
    MakeSequence(10);
    // Following the clock: positions come from the decoded time code, not from a count of ticks.
    room->SyncOn();
    TimeCodeAt(2 * 25); // tick 2, from "before the start": everything up to it
    Tick(0.0);
    EXPECT_EQ(Posted(), (std::vector<float>{0.0f, 1.0f, 2.0f}));
    // At tick 2 source 1 is at 1 + 2 × 0.1 = 1.2.
    EXPECT_FLOAT_EQ(Source(1).x, 1.2f);

    TimeCodeAt(3 * 25); // one tick on: only this tick's events
    Tick(0.0);
    EXPECT_EQ(Posted(), (std::vector<float>{3.0f}));

    TimeCodeAt(7 * 25); // a jump of four ticks
    Tick(0.0);
    EXPECT_EQ(Posted(), (std::vector<float>{4.0f, 5.0f, 6.0f, 7.0f}));
    EXPECT_EQ(sequence.CurrentTick(), 7); // the clock, not the step, moves the position

    TimeCodeAt(40 * 25); // past the end: rests on the last point, keeps following
    Tick(0.0);
    EXPECT_TRUE(room->IsSynced());
    EXPECT_EQ(sequence.CurrentTick(), 9);

    // Without valid time code nothing is placed from the trajectory.
    Tick(250.0);
    Source(1).SetPosition(4.0f, 4.0f);
    Tick(25.0);
    EXPECT_FLOAT_EQ(Source(1).x, 4.0f);
    // Syncing off and the offset back to 0 so the singleton's clock does not shift later tests.
    room->SyncOff();
    MIDIDispatcher::GetInstance()->SetOffset(0);
}

TEST_F(TVirtualRoomTest, FastForwardStepsFiveTicksAndIsRefusedWhileRecording)
{
    SetModel(TVirtualRoom::MotionOptimized);
    MakeSequence(20);
    // Fast forward starts playback on its own.
    room->FastForwardOn();
    EXPECT_TRUE(room->IsPlaying());
    Tick();
    Tick();
    Tick();
    // Three ticks of five ticks each: 15.
    EXPECT_EQ(sequence.CurrentTick(), 15);
    // Every event passed over is posted (the first tick posts from "before the start").
    EXPECT_EQ(Posted().size(), 11u);
    room->FastForwardOff();
    EXPECT_FALSE(room->IsPlaying());

    room->RewindOn();
    Tick();
    // One tick of rewind goes back five, from 15 to 10.
    EXPECT_EQ(sequence.CurrentTick(), 10);
    room->RewindOff();
    EXPECT_FALSE(room->IsPlaying());

    // While recording a fast forward is refused, and letting go of it leaves the recording on.
    room->StartRecording(true, false, false, false);
    room->FastForwardOn();
    room->FastForwardOff();
    room->RewindOff();
    EXPECT_TRUE(room->IsPlaying());
    EXPECT_TRUE(room->IsRecording());
    // While recording, each Tick advances a single tick, not five.
    const int before = sequence.CurrentTick();
    Tick();
    EXPECT_EQ(sequence.CurrentTick(), before + 1);
}

TEST_F(TVirtualRoomTest, RecordingWritesTheRecordedObjectsAndGrowsTheTrajectory)
{
    SetModel(TVirtualRoom::MotionOptimized);
    // Attached with no points: the recording builds the trajectory from nothing.
    room->AttachSequence(&sequence);
    Source(1).SetPosition(2.0f, 2.0f);
    Listener().SetHeading(1.0f);
    room->StartRecording(true, false, true, false);
    // Starting writes one point at once from the present positions, so five ticks later there are
    // six.
    ASSERT_EQ(sequence.PointCount(), 1);
    EXPECT_FLOAT_EQ(sequence.PointAt(0).source1.x, 2.0f);
    EXPECT_FLOAT_EQ(sequence.PointAt(0).listenerAzimuth, 1.0f);

    // The force acts along x only, so x grows across the recorded points while y stays 2.
    Source(1).SetExternalForceX(100.0f);
    for (int i = 0; i < 5; ++i)
        Tick();
    EXPECT_EQ(sequence.PointCount(), 6);
    EXPECT_GT(sequence.PointAt(4).source1.x, sequence.PointAt(1).source1.x);
    EXPECT_FLOAT_EQ(sequence.PointAt(4).source1.y, 2.0f);
    // Source 2 is not recorded: it keeps what the trajectory held.
    EXPECT_EQ(sequence.PointAt(4).source2.x, sequence.PointAt(0).source2.x);
    room->StopSequence();
    // Stopping clears the recorded flag on the source.
    EXPECT_FALSE(Source(1).IsRecorded());
}

TEST_F(TVirtualRoomTest, TheSpeedIsFirstMeasuredInTheEleventhTick)
{
    SetModel(TVirtualRoom::MotionOptimized);
    Source(1).SetPosition(2.0f, 2.0f);
    Source(1).SetExternalForceX(50.0f);
    // The speed stays 0 for ten ticks, is measured on tick 11, held through tick 20 and changes on
    // tick 21: one measurement per ten ticks.
    for (int i = 1; i <= 10; ++i)
    {
        Tick();
        EXPECT_EQ(Source(1).GetSpeed(), 0.0f) << "tick " << i;
    }
    Tick();
    const float firstSpeed = Source(1).GetSpeed();
    EXPECT_GT(firstSpeed, 0.0f);
    for (int i = 12; i <= 20; ++i)
    {
        Tick();
        EXPECT_EQ(Source(1).GetSpeed(), firstSpeed) << "tick " << i;
    }
    Tick();
    EXPECT_NE(Source(1).GetSpeed(), firstSpeed);
    // Source 2 never moved, so its speed stays 0.
    EXPECT_EQ(Source(2).GetSpeed(), 0.0f);
    // The displacements (3, 0) and (0, 4) differ by a vector of length hypot(3, 4) = 5.
    EXPECT_FLOAT_EQ(TVirtualRoom::RelativeSpeed(point2D(0, 0), point2D(3, 0), point2D(0, 0), point2D(0, 4)),
                    5.0f);
}

TEST_F(TVirtualRoomTest, AnInactiveKnobIsNotRecordedAndASwitchAlwaysIs)
{
    SetModel(TVirtualRoom::MotionOptimized);
    // The dispatcher finds the controls by window and name: the flanger mix (id 5) and the
    // flanger switch (id 1001) of the first effects window.
    QWidget window;
    // Position 40 on a linear 0..100 knob mapped onto 0..1 gives the recorded value 0.4.
    TQORKnob knob(&window);
    knob.setObjectName("dFlangerMix");
    knob.SetValueMode(vmLinear);
    knob.SetMin(0);
    knob.SetMax(100);
    knob.SetValueMin(0.0f);
    knob.SetValueMax(1.0f);
    knob.SetPosition(40);
    TQORSwitch button(&window);
    button.setObjectName("switchFlangerStart");
    EventDispatcher &dispatcher = *EventDispatcher::GetInstance();
    // The lookup returns the local window only for the first effects window's name, so the
    // dispatcher resolves the two controls to the widgets made here.
    dispatcher.SetWindowLookup([&](std::string_view name) -> QObject *
                               { return name == "formEffects1" ? &window : nullptr; });
    room->AttachSequence(&sequence);

    room->RecordKnobChange(&knob); // not recording events yet
    EXPECT_EQ(sequence.EventCount(), 0u);

    // Only the last flag is set; the events recorded from here on show it turns on event
    // recording.
    room->StartRecording(false, false, false, true);
    // The snapshot holds the present values of the bound recordable ids.
    ASSERT_EQ(sequence.EventCount(), 2u);
    room->RecordKnobChange(&knob);
    knob.SetActive(false);
    // The inactive knob adds no event, while the inactive switch below is still recorded.
    room->RecordKnobChange(&knob);
    button.SetActive(false);
    button.SetStateOn(true);
    room->RecordSwitchChange(&button);
    room->RecordVector(3000, {1, 2, 3, 4, 5, 6, 7, 8});
    // Two snapshot events, the active knob, the switch and the vector make five.
    ASSERT_EQ(sequence.EventCount(), 5u);
    const auto &events = sequence.Events();
    // Skips the two snapshot events.
    auto it = std::next(events.begin(), 2);
    EXPECT_EQ(it->second.GetId(), 5);
    EXPECT_FLOAT_EQ(it->second.GetValue(0), 0.4f);
    ++it;
    EXPECT_EQ(it->second.GetId(), 1001);
    EXPECT_EQ(it->second.GetValue(0), 1.0f);
    ++it;
    EXPECT_EQ(it->second.ValueCount(), 8);
    room->StopSequence();
}

} // namespace
