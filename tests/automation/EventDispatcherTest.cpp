/*
 * Drives the event dispatcher through the fixture's test windows. Events are queued with Post,
 * PostAll or PostToInstance and applied by Execute or DrainQueue, while ApplyEvent applies one
 * event at once; the cases cover the order by priority, posts from other threads during a drain,
 * how values reach each kind of control by MIDI origin, speed buttons, spatial vectors and MIDI
 * learn, control lookup by window and object name, the MIDI map, snapshots into a recorded
 * sequence, Stop, and which thread may create the instance.
 */
#include "automation/RecordedSequence.h"
#include "automation/TformSyncSetup.h"
#include "tests/automation/DispatcherFixture.h"
#include "widgets/TQORDoubleKnob.h"
#include "widgets/TQORKnob.h"
#include "widgets/TQORSlider.h"
#include "widgets/TQORSwitch.h"

#include <QCoreApplication>
#include <QToolButton>
#include <QTreeWidget>
#include <atomic>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <thread>

namespace
{

using EventDispatcherTest = DispatcherFixture;

// Sets a known range so positions can be checked against exact numbers; returns the knob so it can
// wrap Add.
TQORKnob *Knob(TQORKnob *knob, int min, int max)
{
    knob->SetMin(min);
    knob->SetMax(max);
    return knob;
}

TEST_F(EventDispatcherTest, DrainAppliesPriorityZeroThenOneThenTheRestInQueueOrder)
{
    std::vector<ControlId> applied;
    // Each connection captures its own id by value and the shared log by reference.
    auto log = [&](ControlId id) { return [&applied, id] { applied.push_back(id); }; };
    // A: a knob without priority; B: a coupling knob of priority 1; C: a spatial switch of
    // priority 0; D: a switch without priority.
    QObject::connect(Knob(Add<TQORKnob>(5), 0, 100), &TQORKnob::OnChange, log(5));
    QObject::connect(Knob(Add<TQORKnob>(200), 0, 100), &TQORKnob::OnChange, log(200));
    QObject::connect(Add<TQORSwitch>(1200), &TQORSwitch::OnChange, log(1200));
    QObject::connect(Add<TQORSwitch>(1001), &TQORSwitch::OnChange, log(1001));

    dispatcher->Post(RecordedEvent(5, 10.0f, true));
    dispatcher->Post(RecordedEvent(200, 20.0f, true));
    dispatcher->Post(RecordedEvent(1200, 100.0f, true));
    dispatcher->Post(RecordedEvent(1001, 100.0f, true));
    dispatcher->Execute();
    // From the table, 1200 has priority 0 and 200 priority 1, so they lead; 5 and 1001 have none
    // and keep the order they were posted in.
    EXPECT_EQ(applied, (std::vector<ControlId>{1200, 200, 5, 1001}));
    EXPECT_TRUE(dispatcher->QueueEmpty());
}

TEST_F(EventDispatcherTest, EventsPostedDuringADrainAreAppliedInThatDrain)
{
    TQORKnob *knob = Knob(Add<TQORKnob>(5), 0, 127);
    auto *spatial = Add<TQORSwitch>(1200);
    std::vector<int> positions;
    int spatialChanges = 0;
    std::thread producer;
    QObject::connect(knob, &TQORKnob::OnChange,
                     [&]
                     {
                         positions.push_back(knob->Position());
                         // Only the first change starts the producer; the changes its own posts
                         // cause must not start another thread.
                         if (positions.size() == 1)
                             // The MIDI thread posts while the GUI thread applies: a flood of
                             // knob values and one priority-0 switch in the middle.
                             producer = std::thread(
                                 [&]
                                 {
                                     // The knob's range 0..127 equals the MIDI range, so MIDI
                                     // value v gives position v: 1 from the first post, then 2 to
                                     // 100.
                                     for (int v = 2; v <= 100; ++v)
                                     {
                                         dispatcher->Post(RecordedEvent(5, static_cast<float>(v), true));
                                         if (v == 50)
                                             dispatcher->Post(RecordedEvent(1200, 127.0f, true));
                                     }
                                 });
                     });
    QObject::connect(spatial, &TQORSwitch::OnChange, [&] { ++spatialChanges; });

    dispatcher->Post(RecordedEvent(5, 1.0f, true));
    dispatcher->DrainQueue();
    // The producer may still be posting while the first drain runs; joining before the second
    // drain leaves no post behind.
    producer.join();
    // Whatever the producer managed to post before the drain ran dry was applied in order; the
    // rest waits for the next cycle, and nothing is lost or applied twice.
    dispatcher->DrainQueue();
    // 1 + 99 knob events; positions 1 to 100 in order show the knob's events kept their order
    // around the priority-0 switch, with none lost or repeated.
    ASSERT_EQ(positions.size(), 100u);
    for (std::size_t i = 0; i < positions.size(); ++i)
        EXPECT_EQ(positions[i], static_cast<int>(i) + 1);
    // The one switch event is applied exactly once, whichever drain took it.
    EXPECT_EQ(spatialChanges, 1);
    EXPECT_TRUE(dispatcher->QueueEmpty());
}

TEST_F(EventDispatcherTest, ARunningDrainTakesEventsThatArriveBeforeItEnds)
{
    TQORKnob *first = Knob(Add<TQORKnob>(5), 0, 127);
    TQORKnob *second = Knob(Add<TQORKnob>(6), 0, 127);
    QObject::connect(first, &TQORKnob::OnChange,
                     [&] { std::thread([&] { dispatcher->Post(RecordedEvent(6, 127.0f, true)); }).join(); });
    dispatcher->Post(RecordedEvent(5, 127.0f, true));
    dispatcher->DrainQueue();
    EXPECT_EQ(second->Position(), 127);
    EXPECT_TRUE(dispatcher->QueueEmpty());
}

TEST_F(EventDispatcherTest, ValuesReachTheControlsByKindAndOrigin)
{
    TQORKnob *knob = Knob(Add<TQORKnob>(0), 0, 100);
    auto *slider = Add<TQORSlider>(4000);
    slider->SetMin(0);
    slider->SetMax(255);
    auto *onOff = Add<TQORSwitch>(1100);
    auto *range = Add<TQORDoubleKnob>(2000);
    range->SetMin(0);
    range->SetMax(100);

    struct Case
    {
        RecordedEvent event;
        std::function<bool()> holds;
    };
    // The cases run in order on the same controls, so each one starts from the state the one
    // before left.
    const Case cases[] = {
        // MIDI 0..127 onto the knob's positions, exactly: 127 reaches the top.
        {RecordedEvent(0, 127.0f, true), [&] { return knob->Position() == 100; }},
        {RecordedEvent(0, 64.0f, true), [&] { return knob->Position() == 50; }},
        {RecordedEvent(0, 1.0f, true), [&] { return knob->Position() == 0; }},
        // Not from MIDI: the knob's own value.
        {RecordedEvent(0, 33.0f, false), [&] { return knob->Position() == 33; }},
        {RecordedEvent(4000, 127.0f, true), [&] { return slider->Position() == 255; }},
        {RecordedEvent(4000, 7.9f, false), [&] { return slider->Position() == 7; }},
        // Far beyond int: saturated, then clamped by the slider.
        {RecordedEvent(4000, 1e30f, false), [&] { return slider->Position() == 255; }},
        {RecordedEvent(4000, -1e30f, false), [&] { return slider->Position() == 0; }},
        {RecordedEvent(1100, 64.0f, true), [&] { return onOff->StateOn(); }},
        {RecordedEvent(1100, 63.0f, true), [&] { return !onOff->StateOn(); }},
        {RecordedEvent(1100, 0.5f, false), [&] { return onOff->StateOn(); }},
        {RecordedEvent(1100, 0.0f, false), [&] { return !onOff->StateOn(); }},
        {RecordedEvent(2000, 20.0f, 70.0f, false),
         [&] { return range->Position1() == 20 && range->Position2() == 70; }},
        // Too few values, or a value that is not finite: dropped.
        {RecordedEvent(2000, 5.0f, false), [&] { return range->Position1() == 20; }},
        {RecordedEvent(0, std::nanf(""), false), [&] { return knob->Position() == 33; }},
        {RecordedEvent(4000, std::numeric_limits<float>::infinity(), true), [&] { return slider->Position() == 0; }},
        {RecordedEvent(0, std::vector<float>{}, true), [&] { return knob->Position() == 33; }},
    };
    for (const Case &c : cases)
    {
        dispatcher->ApplyEvent(c.event);
        // An event without values prints -1 so the message never reads a value that is not there.
        EXPECT_TRUE(c.holds()) << "id " << c.event.GetId() << " value "
                               << (c.event.ValueCount() ? c.event.GetValue(0) : -1.0f) << " midi "
                               << c.event.IsFromMidi();
    }
}

TEST_F(EventDispatcherTest, ASpeedButtonFromMidiSetsItsStateAndRunsItsHandlerOnce)
{
    auto *play = Add<QToolButton>(902);
    play->setCheckable(true);
    std::vector<bool> clicks;
    QObject::connect(play, &QToolButton::clicked, [&](bool checked) { clicks.push_back(checked); });

    // A checkable button follows MIDI like a switch, 64 checking and 63 unchecking it, and clicked
    // fires once each time with that state.
    dispatcher->ApplyEvent(RecordedEvent(902, 64.0f, true));
    EXPECT_TRUE(play->isChecked());
    dispatcher->ApplyEvent(RecordedEvent(902, 63.0f, true));
    EXPECT_FALSE(play->isChecked());
    dispatcher->ApplyEvent(RecordedEvent(902, 127.0f, false)); // not from MIDI: nothing
    EXPECT_EQ(clicks, (std::vector<bool>{true, false}));

    // A button that is not checkable clicks for any MIDI value and is never left checked.
    auto *next = Add<QToolButton>(904); // a plain button clicks on both values
    int nextClicks = 0;
    QObject::connect(next, &QToolButton::clicked, [&] { ++nextClicks; });
    dispatcher->ApplyEvent(RecordedEvent(904, 127.0f, true));
    dispatcher->ApplyEvent(RecordedEvent(904, 0.0f, true));
    EXPECT_EQ(nextClicks, 2);
    EXPECT_FALSE(next->isChecked());
}

TEST_F(EventDispatcherTest, SpatialVectorsAndLearnedPairsGoToTheirWindows)
{
    dispatcher->ApplyEvent(RecordedEvent(3022, std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}, false));
    dispatcher->ApplyEvent(RecordedEvent(3001, std::vector<float>{8, 7}, false));
    // A NaN in the values drops the whole vector, so only two reach the player.
    dispatcher->ApplyEvent(RecordedEvent(3005, std::vector<float>{std::nanf(""), 1}, false));
    ASSERT_EQ(played.size(), 2u);
    // 3022 lands on channel 2, row 2 and 3001 on channel 1, row 1, matching the window and index
    // from the table test.
    EXPECT_EQ(played[0].channel, 2);
    EXPECT_EQ(played[0].row, 2);
    EXPECT_EQ(played[0].values.size(), 8u);
    EXPECT_EQ(played[1].channel, 1);
    EXPECT_EQ(played[1].row, 1);

    TformSyncSetup setup(nullptr);
    // MIDI learn events go to the sync setup held in formSyncSetup; it is cleared at the end
    // because setup lives on this stack.
    formSyncSetup = &setup;
    setup.AddControl(500);
    dispatcher->ApplyEvent(RecordedEvent(10000, 2.0f, 74.0f, false));
    dispatcher->ApplyEvent(RecordedEvent(10000, 5.0f, false)); // one value: dropped
    // The learned pair (2, 74) shows the channel value 2 as "CH 3".
    EXPECT_EQ(setup.lv->topLevelItem(0)->text(1), "CH 3 CC 74");
    formSyncSetup = nullptr;
}

// The knob's handler calls Execute and runs the event loop inside a drain, as a modal box would; a
// nested drain would call this handler again and push depth to 2.
TEST_F(EventDispatcherTest, AHandlerThatFailsLosesItsEventOnlyAndADrainIsNeverReentered)
{
    TQORKnob *knob = Knob(Add<TQORKnob>(5), 0, 127);
    TQORKnob *other = Knob(Add<TQORKnob>(6), 0, 127);
    int depth = 0;
    int maxDepth = 0;
    QObject::connect(knob, &TQORKnob::OnChange,
                     [&]
                     {
                         ++depth;
                         maxDepth = std::max(maxDepth, depth);
                         // A modal box in a handler runs the event loop, which fires the timer.
                         dispatcher->Execute();
                         QCoreApplication::processEvents();
                         --depth;
                         // Throwing on the first knob event checks that only that event is lost:
                         // 6:1, then 5:20 and 6:2 are still applied in order.
                         if (knob->Position() == 10)
                             throw std::runtime_error("handler failed");
                     });
    std::vector<int> seen;
    QObject::connect(other, &TQORKnob::OnChange, [&] { seen.push_back(other->Position()); });

    dispatcher->Post(RecordedEvent(5, 10.0f, true));
    dispatcher->Post(RecordedEvent(6, 1.0f, true));
    dispatcher->Post(RecordedEvent(5, 20.0f, true));
    dispatcher->Post(RecordedEvent(6, 2.0f, true));
    dispatcher->DrainQueue();
    EXPECT_EQ(maxDepth, 1);
    EXPECT_EQ(knob->Position(), 20);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_TRUE(dispatcher->QueueEmpty());
}

TEST_F(EventDispatcherTest, ControlsAreFoundByNameAndADestroyedOneIsNoControl)
{
    // No window for id 5 exists yet, so the lookup finds nothing.
    EXPECT_EQ(dispatcher->ControlOfId(5), nullptr); // no window yet
    TQORKnob *knob = Add<TQORKnob>(5);
    EXPECT_EQ(dispatcher->ControlOfId(5), knob);
    EXPECT_EQ(dispatcher->IdOfControl(knob), 5);
    TQORKnob *sameName = Add<TQORKnob>(25); // dFlangerMix of the second effects window
    // Another knob with the same object name resolves by its window, so id 25 and id 5 stay apart.
    EXPECT_EQ(dispatcher->IdOfControl(sameName), 25);
    TQORKnob stranger;
    stranger.setObjectName("dFlangerMix");
    // A control with a known name but on no table window has id -1.
    EXPECT_EQ(dispatcher->IdOfControl(&stranger), -1);

    delete knob;
    EXPECT_EQ(dispatcher->ControlOfId(5), nullptr);
    // After the knob is destroyed, the lookup gives null, and applying an event to its id changes
    // no control.
    dispatcher->ApplyEvent(RecordedEvent(5, 1.0f, false));
    TQORKnob *rebuilt = Add<TQORKnob>(5);
    EXPECT_EQ(dispatcher->ControlOfId(5), rebuilt);

    // A control of another class than its row names is no control for the event.
    auto *wrong = Add<TQORKnob>(1001);
    dispatcher->ApplyEvent(RecordedEvent(1001, 1.0f, false));
    EXPECT_EQ(wrong->Position(), 0);
}

TEST_F(EventDispatcherTest, LookupsAndTheMidiMap)
{
    EXPECT_EQ(EventDispatcher::NameOfId(2000), "");
    EXPECT_EQ(EventDispatcher::NameOfId(4000), "Master Volume 1");
    EXPECT_EQ(EventDispatcher::ChannelOfId(1300), 0);
    EXPECT_EQ(EventDispatcher::ChannelOfId(501), 2);

    EXPECT_EQ(dispatcher->MidiToId(0, 7), -1);
    dispatcher->SetMidiAssignment({0, 7}, 5);
    // A second assignment of the same MIDI pair replaces the first: the map holds 2 entries, not
    // 3, and the pair gives 6.
    dispatcher->SetMidiAssignment({0, 7}, 6);
    dispatcher->SetMidiAssignment({1, 0}, 1100);
    EXPECT_EQ(dispatcher->MidiToId(0, 7), 6);
    EXPECT_EQ(*EventDispatcher::MidiToIdOfInstance(1, 0), 1100);
    EXPECT_EQ(dispatcher->GetMidiAssignments().size(), 2u);
    dispatcher->ClearMidiAssignments();
    EXPECT_EQ(dispatcher->MidiToId(0, 7), -1);
}

TEST_F(EventDispatcherTest, ASnapshotHoldsEveryRecordableControl)
{
    // Every row with a control gets one of its class.
    for (const ControlIdRow &row : ControlIdTable::Rows())
        switch (row.controlClass)
        {
        case ControlClass::TQORKnob:
            // Known values to check in the snapshot: a knob at id % 100, a switch on for odd ids,
            // every double knob at 10 and 20.
            Knob(Add<TQORKnob>(row.id), 0, 100)->SetPosition(row.id % 100);
            break;
        case ControlClass::TQORSwitch:
            Add<TQORSwitch>(row.id)->SetStateOn(row.id % 2 == 1);
            break;
        case ControlClass::TQORDoubleKnob:
            Add<TQORDoubleKnob>(row.id)->SetValues(10.0f, 20.0f);
            break;
        case ControlClass::TQORSlider:
            Add<TQORSlider>(row.id);
            break;
        case ControlClass::TSpeedButton:
            Add<QToolButton>(row.id);
            break;
        case ControlClass::None:
            break;
        }
    RecordedSequence sequence;
    sequence.AddPoint({});
    sequence.AddPoint({});
    // The snapshot writes at the sequence's current tick, 1 after this seek, as the loop below
    // checks.
    sequence.SeekTick(1);
    dispatcher->SnapshotToSequence(sequence);

    // One event per recordable id, in the table's recordable order; sliders and speed buttons have
    // controls but no event.
    ASSERT_EQ(sequence.EventCount(), 110u);
    int knobs = 0, switches = 0, pairs = 0;
    auto recordable = ControlIdTable::Recordable().begin();
    for (const auto &[tick, event] : sequence.Events())
    {
        EXPECT_EQ(tick, 1);
        EXPECT_EQ(event.GetId(), *recordable++);
        EXPECT_FALSE(event.IsFromMidi());
        switch (ControlIdTable::KindOfId(event.GetId()))
        {
        case ControlKind::Knob:
            ++knobs;
            // For example, knob 127 sits at 27 on its 0..100 range and its event holds 27.
            EXPECT_EQ(event.GetValue(0), static_cast<float>(event.GetId() % 100));
            break;
        case ControlKind::Switch:
            ++switches;
            EXPECT_EQ(event.GetValue(0), event.GetId() % 2 == 1 ? 1.0f : 0.0f);
            break;
        case ControlKind::DoubleKnob:
            ++pairs;
            EXPECT_EQ(event.ValueCount(), 2);
            break;
        default:
            ADD_FAILURE() << event.GetId();
        }
    }
    // 30 effects, 20 EQ, 12 spatial and 3 room knobs make 65; 1 + 4 + 4 + 2 + 10 + 10 + 2 switches
    // make 33; two runs of 6 double knobs make 12.
    EXPECT_EQ(knobs, 65);
    EXPECT_EQ(switches, 33);
    EXPECT_EQ(pairs, 12);
}

TEST_F(EventDispatcherTest, StopDropsTheQueueAndLaterPosts)
{
    TQORKnob *knob = Knob(Add<TQORKnob>(5), 0, 127);
    dispatcher->Post(RecordedEvent(5, 100.0f, true));
    // Stop drops the queued 100, and Post and PostAll after it queue nothing, so Execute leaves
    // the knob at 0.
    dispatcher->Stop();
    dispatcher->Post(RecordedEvent(5, 90.0f, true));
    dispatcher->PostAll({RecordedEvent(5, 80.0f, true)});
    dispatcher->Execute();
    EXPECT_TRUE(dispatcher->QueueEmpty());
    EXPECT_EQ(knob->Position(), 0);
    // PostToInstance still reports true while the stopped dispatcher queues nothing.
    EXPECT_TRUE(EventDispatcher::PostToInstance(RecordedEvent(5, 1.0f, true)));
    EXPECT_TRUE(dispatcher->QueueEmpty());
}

TEST(EventDispatcherInstance, OnlyTheGuiThreadCreatesTheInstance)
{
    // Starts non-null so the check below shows GetInstance itself returned null on the worker.
    EventDispatcher *fromWorker = reinterpret_cast<EventDispatcher *>(1);
    std::thread([&] { fromWorker = EventDispatcher::GetInstance(); }).join();
    EXPECT_EQ(fromWorker, nullptr);
    // Without an instance, posting reports false and the MIDI lookup gives no value.
    EXPECT_FALSE(EventDispatcher::PostToInstance(RecordedEvent(5, 1.0f, true)));
    EXPECT_FALSE(EventDispatcher::MidiToIdOfInstance(0, 0).has_value());

    EventDispatcher *made = EventDispatcher::GetInstance();
    ASSERT_NE(made, nullptr);
    // Once the GUI thread has made the instance, a worker gets that same one.
    std::thread([&] { fromWorker = EventDispatcher::GetInstance(); }).join();
    EXPECT_EQ(fromWorker, made);
    EXPECT_EQ(EventDispatcher::GetInstance(), made);
    delete made;
    // Deleting the instance makes posting fail again.
    EXPECT_FALSE(EventDispatcher::PostToInstance(RecordedEvent(5, 1.0f, true)));
}

// Without the fixture: the test owns the instance and deletes it at the end.
TEST(EventDispatcherInstance, TheTimerHandsTheQueueOverOnTheGuiThread)
{
    EventDispatcher *dispatcher = EventDispatcher::GetInstance();
    QWidget window;
    auto *knob = new TQORKnob(&window);
    // The name of id 5's control on formEffects1; with max 127, MIDI 127 reaches position 127.
    knob->setObjectName("dFlangerMix");
    knob->SetMax(127);
    dispatcher->SetWindowLookup([&](std::string_view name) -> QObject *
                                { return name == "formEffects1" ? &window : nullptr; });
    std::atomic<bool> posted = false;
    std::thread([&] { posted = EventDispatcher::PostToInstance(RecordedEvent(5, 127.0f, true)); }).join();
    ASSERT_TRUE(posted);
    // The timer's first cycle applies it; wait on the event loop, not on a clock of the test.
    while (knob->Position() != 127)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_TRUE(dispatcher->QueueEmpty());
    delete dispatcher;
}

} // namespace
