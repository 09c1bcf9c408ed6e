// The road of automation events, measured on the system clock.
//
// ControllerToUnit: a Control Change from a MIDI input (the fake input's own thread) through the
// MIDI map, the event queue and the 40 ms hand-over onto a real knob, whose handler writes one
// register to a simulated unit: p50, p99 and max from the message to the write. Goal: p99 <= 45
// ms, the hand-over's wait dominating. ControllerToUnitWithoutWait: the same with the queue
// drained as soon as the message has been handled. Goal: p99 <= 0.5 ms.
//
// CallbackMessage: what one message costs the MIDI input's thread (a mapped Control Change, a
// quarter frame). Goal: <= 10 us.
//
// BusyHour/<normal|fast forward>: a one-hour trajectory (144,000 points, 8 events every tick on
// each input channel, a 110-event snapshot at tick 0): the scene tick's collect-and-post of one
// tick, playing and winding forward 5 ticks a tick. Goal: p99 <= 0.1 ms.
// BusyHourDrain/per_channel: one 40 ms drain of that trajectory's events (8, and for comparison
// 4, a tick on each channel) onto the real effects and equaliser windows, offscreen. Goal: p99
// <= 2 ms.
#include "automation/ControlIdTable.h"
#include "automation/EventDispatcher.h"
#include "automation/MIDIDispatcher.h"
#include "automation/RecordedSequence.h"
#include "devlink/DriverPort.h"
#include "devlink/SimulatedUnit.h"
#include "devlink/USBConnection.h"
#include "processing/TformEffects.h"
#include "processing/TformEqualizer.h"
#include "tests/support/FakeMidiInput.h"
#include "widgets/TQORKnob.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

void Report(benchmark::State &state, const std::vector<double> &us, const std::string &prefix = "")
{
    state.counters[prefix + "p50_us"] = Percentile(us, 0.5);
    state.counters[prefix + "p99_us"] = Percentile(us, 0.99);
    state.counters[prefix + "max_us"] = us.empty() ? 0.0 : *std::max_element(us.begin(), us.end());
}

// A simulated unit on a connected link, a fake MIDI input opened, a knob on a window found as
// "formEffects1" whose handler writes one register, and the MIDI map onto it.
struct ControllerRoad
{
    ControllerRoad()
    {
        unit = std::make_shared<SimulatedUnit>();
        auto installed = unit;
        DriverPort::Install([installed] { return SimulatedUnit::CreatePort(installed); });
        link = USBConnection::GetInstance(true);
        const char mode = 0;
        if (link)
            link->SendBytes(&mode, 1);

        dispatcher = EventDispatcher::GetInstance();
        knob = new TQORKnob(&window);
        knob->setObjectName("dFlangerMix");
        knob->SetMin(0);
        knob->SetMax(127);
        dispatcher->SetWindowLookup([this](std::string_view name) -> QObject *
                                    { return name == "formEffects1" ? &window : nullptr; });
        QObject::connect(knob, &TQORKnob::OnChange,
                         [this]
                         {
                             if (auto device = USBConnection::GetInstance(false))
                                 device->SendCommand(0x120, knob->Position(), true);
                             written = Clock::now();
                             ++writes;
                         });
        dispatcher->SetMidiAssignment({0, 7}, 5);

        auto fake = std::make_unique<FakeMidiInput>();
        input = fake->Shared();
        midi.SetInput(std::move(fake));
        midi.Open(0);
    }

    ~ControllerRoad()
    {
        midi.SetInput(nullptr);
        delete dispatcher;
        link.reset();
        USBConnection::FreeInstance();
        DriverPort::Install({});
    }

    // Sends a Control Change with a new value; the time until the unit got its register. Without
    // drainAtOnce the message comes at a random moment of the hand-over's period, as a
    // controller's do.
    Clock::duration Change(bool drainAtOnce)
    {
        if (!drainAtOnce)
        {
            QEventLoop pause;
            QTimer::singleShot(static_cast<int>(random() % EventDispatcher::PeriodMs), &pause, &QEventLoop::quit);
            pause.exec();
        }
        const int before = writes;
        value = value == 127 ? 0 : value + 1;
        const Clock::time_point sent = Clock::now();
        FakeMidiInput::Inject(*input, {0xB0, 7, static_cast<unsigned char>(value)});
        if (drainAtOnce)
        {
            FakeMidiInput::WaitDelivered(*input);
            dispatcher->DrainQueue();
        }
        while (writes == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return written - sent;
    }

    std::shared_ptr<SimulatedUnit> unit;
    std::shared_ptr<USBConnection> link;
    EventDispatcher *dispatcher = nullptr;
    QWidget window;
    TQORKnob *knob = nullptr;
    MIDIDispatcher midi;
    std::shared_ptr<FakeMidiInput::State> input;
    Clock::time_point written;
    int writes = 0;
    int value = 0;
    std::mt19937 random{418};
};

void ControllerToUnit(benchmark::State &state, bool drainAtOnce)
{
    ControllerRoad road;
    std::vector<double> us;
    for (auto _ : state)
        us.push_back(Micros(road.Change(drainAtOnce)));
    Report(state, us);
    state.counters["unit_writes"] = static_cast<double>(road.unit->Messages().size());
}

void ControllerToUnitTimer(benchmark::State &state)
{
    ControllerToUnit(state, false);
}
BENCHMARK(ControllerToUnitTimer)->Name("ControllerToUnit")->Iterations(200)->Unit(benchmark::kMillisecond);

void ControllerToUnitWithoutWait(benchmark::State &state)
{
    ControllerToUnit(state, true);
}
BENCHMARK(ControllerToUnitWithoutWait)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void CallbackMessage(benchmark::State &state)
{
    EventDispatcher *dispatcher = EventDispatcher::GetInstance();
    dispatcher->SetMidiAssignment({3, 21}, 101);
    MIDIDispatcher midi;
    const unsigned char change[] = {0xB3, 21, 64};
    const unsigned char quarter[] = {0xF1, 0x30};
    int n = 0;
    for (auto _ : state)
    {
        midi.HandleMessage(change, sizeof change);
        midi.HandleMessage(quarter, sizeof quarter);
        if (++n % 4096 == 0)
        {
            state.PauseTiming();
            dispatcher->TakeQueue();
            state.ResumeTiming();
        }
    }
    state.counters["messages"] = benchmark::Counter(2.0 * static_cast<double>(state.iterations()));
    delete dispatcher;
}
BENCHMARK(CallbackMessage)->Unit(benchmark::kMicrosecond);

constexpr int HourOfTicks = 144000;

// Ids of the effects and equaliser knobs of each channel that the busy hour moves.
constexpr ControlId Channel1Ids[] = {0, 1, 5, 7, 11, 13, 100, 104};
constexpr ControlId Channel2Ids[] = {20, 21, 25, 27, 31, 33, 120, 124};

// The real windows, offscreen, with the value every knob takes at each position of its range.
struct BusyWindows
{
    BusyWindows()
    {
        formEffects1 = effects1.get();
        formEffects2 = effects2.get();
        formEqualizer = equalizer.get();
        dispatcher = EventDispatcher::GetInstance();
    }
    ~BusyWindows()
    {
        delete dispatcher;
        formEffects1 = nullptr;
        formEffects2 = nullptr;
        formEqualizer = nullptr;
    }

    // A value of the id's knob, at a position that moves with the tick.
    float Value(ControlId id, int tick)
    {
        std::vector<float> &range = values[id];
        if (range.empty())
        {
            auto *knob = qobject_cast<TQORKnob *>(dispatcher->ControlOfId(id));
            if (knob == nullptr)
                range.push_back(0.0f);
            else
            {
                const int old = knob->Position();
                knob->blockSignals(true);
                for (int position = knob->Min(); position <= knob->Max(); ++position)
                {
                    knob->SetPosition(position);
                    range.push_back(knob->GetValue());
                }
                knob->SetPosition(old);
                knob->blockSignals(false);
            }
        }
        return range[static_cast<std::size_t>(tick * 7 + id) % range.size()];
    }

    std::unique_ptr<TformEffects> effects1 = std::make_unique<TformEffects>(nullptr, 1);
    std::unique_ptr<TformEffects> effects2 = std::make_unique<TformEffects>(nullptr, 2);
    std::unique_ptr<TformEqualizer> equalizer = std::make_unique<TformEqualizer>(nullptr);
    EventDispatcher *dispatcher = nullptr;
    std::map<ControlId, std::vector<float>> values;
};

// `perChannel` events every tick on each input channel.
RecordedSequence BusyHour(BusyWindows &windows, int perChannel = 8)
{
    RecordedSequence hour;
    for (int t = 0; t < HourOfTicks; ++t)
    {
        RecordedPoint point;
        point.source1.Set(1.0f + 0.00001f * static_cast<float>(t), 2.0f);
        hour.AddPoint(point);
    }
    hour.Rewind();
    windows.dispatcher->SnapshotToSequence(hour); // every control the windows have
    for (int t = 0; t < HourOfTicks; ++t)
        for (std::size_t k = 0; k < static_cast<std::size_t>(perChannel); ++k)
        {
            hour.AddEvent(t, Channel1Ids[k], windows.Value(Channel1Ids[k], t));
            hour.AddEvent(t, Channel2Ids[k], windows.Value(Channel2Ids[k], t));
        }
    return hour;
}

void BusyHourTick(benchmark::State &state)
{
    const bool winding = state.range(0) != 0;
    BusyWindows windows;
    RecordedSequence hour = BusyHour(windows);
    state.counters["events"] = static_cast<double>(hour.EventCount());
    std::vector<RecordedEvent> events;
    std::vector<double> us;
    int previous = -1;
    hour.Rewind();
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        events.clear();
        if (winding)
            hour.EventsBetween(events, previous);
        else
            hour.EventsAtCurrentTick(events);
        windows.dispatcher->PostAll(events);
        previous = hour.CurrentTick();
        hour.Step(false, winding ? 5 : 1);
        us.push_back(Micros(Clock::now() - start));
        state.PauseTiming();
        if (!hour.IsInRange())
        {
            hour.Rewind();
            previous = -1;
        }
        if (us.size() % 64 == 0)
            windows.dispatcher->TakeQueue();
        state.ResumeTiming();
    }
    Report(state, us);
}
BENCHMARK(BusyHourTick)->Arg(0)->Arg(1)->ArgNames({"fast_forward"})->Iterations(20000)->Unit(benchmark::kMicrosecond);

void BusyHourDrain(benchmark::State &state)
{
    BusyWindows windows;
    RecordedSequence hour = BusyHour(windows, static_cast<int>(state.range(0)));
    std::vector<RecordedEvent> events;
    std::vector<double> us;
    hour.Rewind();
    // The ticks of 40 ms: two ticks, and every fifth hand-over one (1.6 ticks on average).
    int handOver = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const int ticks = ++handOver % 5 == 0 ? 1 : 2;
        for (int i = 0; i < ticks; ++i)
        {
            if (!hour.IsInRange())
                hour.Rewind();
            events.clear();
            hour.EventsAtCurrentTick(events);
            windows.dispatcher->PostAll(events);
            hour.Step(false, 1);
        }
        state.ResumeTiming();
        const Clock::time_point start = Clock::now();
        windows.dispatcher->DrainQueue();
        us.push_back(Micros(Clock::now() - start));
    }
    Report(state, us);
    // The first drain carries the snapshot at tick 0 as well.
    state.counters["first_drain_us"] = us.empty() ? 0.0 : us.front();
}
BENCHMARK(BusyHourDrain)->Arg(4)->Arg(8)->ArgNames({"per_channel"})->Iterations(3000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
