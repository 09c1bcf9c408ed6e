// One knob movement of the spatial processing windows, from the window's handler to the bytes
// handed to the unit (a simulated unit this program opens itself): an equaliser knob with both
// response plots shown (the words, the channel's curve recomputed and drawn), the delay knob of a
// running flanger sent at once and, while a coupling drives it, into the send buffer (the tick's
// flush is not counted). 1,000 movements each; p50, p99 and max per movement and the p99 as a
// share of the 25 ms scene tick.
#include "devlink/SimulatedUnit.h"
#include "devlink/USBConnection.h"
#include "processing/TformEffects.h"
#include "processing/TformEqualizer.h"
#include "widgets/TQORKnob.h"
#include "widgets/TQORSwitch.h"

#include <QApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace
{

constexpr int Movements = 1000;
constexpr double TickUs = 25000.0;

double Percentile(std::vector<double> samples, double fraction)
{
    std::sort(samples.begin(), samples.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(samples.size() - 1) + 0.5);
    return samples[std::min(index, samples.size() - 1)];
}

// Times `move(k)` for k = 0 .. Movements - 1, each followed by the untimed `after`, and reports the
// distribution.
void MeasureMovements(benchmark::State &state, const std::function<void(int)> &move,
                      const std::function<void()> &after = {})
{
    std::vector<double> us;
    us.reserve(Movements);
    for (auto _ : state)
    {
        us.clear();
        for (int k = 0; k < Movements; ++k)
        {
            const auto start = std::chrono::steady_clock::now();
            move(k);
            const auto end = std::chrono::steady_clock::now();
            us.push_back(std::chrono::duration<double, std::micro>(end - start).count());
            if (after)
                after();
        }
    }
    const double p99 = Percentile(us, 0.99);
    state.counters["p50_us"] = Percentile(us, 0.5);
    state.counters["p99_us"] = p99;
    state.counters["max_us"] = *std::max_element(us.begin(), us.end());
    state.counters["p99_share_of_tick_%"] = 100.0 * p99 / TickUs;
}

// Positions that sweep a knob back and forth over its range, never the same twice in a row.
int Sweep(const TQORKnob *knob, int k)
{
    const int span = knob->Max() - knob->Min();
    const int step = std::max(1, span / 97);
    const int phase = (k * step) % (2 * span);
    return knob->Min() + (phase <= span ? phase : 2 * span - phase);
}

std::shared_ptr<USBConnection> OpenSimulatedUnit()
{
    static const auto unit = std::make_shared<SimulatedUnit>();
    SimulatedUnit::Install(unit);
    auto link = USBConnection::GetInstance(true);
    if (!link)
        std::abort();
    const char spatial = 0;
    link->SendBytes(&spatial, 1);
    char echo = 1;
    for (int poll = 0; poll < 100 && !link->GetRxData(&echo, 1); ++poll)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (echo != spatial)
        std::abort();
    return link;
}

void EqualizerKnobBothPlots(benchmark::State &state)
{
    const auto link = OpenSimulatedUnit();
    TformEqualizer window(nullptr);
    window.switchShowHidePlots->SetStateOn(true);
    TQORKnob *knob = window.knobs[6]; // mid 1 gain of channel 1
    MeasureMovements(state, [&](int k) { knob->SetPosition(Sweep(knob, k)); });
    USBConnection::FreeInstance();
}
BENCHMARK(EqualizerKnobBothPlots)->Iterations(1)->Unit(benchmark::kMicrosecond);

void FlangerDelayKnob(benchmark::State &state, bool coupled)
{
    const auto link = OpenSimulatedUnit();
    TformEffects window(nullptr, 1);
    window.switchFlangerStart->SetStateOn(true);
    window.dFlangerDelay->SetActive(!coupled);
    MeasureMovements(
        state, [&](int k) { window.dFlangerDelay->SetPosition(Sweep(window.dFlangerDelay, k)); },
        [&] {
            if (coupled)
                link->FlushSendBuffer();
        });
    window.switchFlangerStart->SetStateOn(false);
    USBConnection::FreeInstance();
}

void FlangerDelayKnobAtOnce(benchmark::State &state)
{
    FlangerDelayKnob(state, false);
}
BENCHMARK(FlangerDelayKnobAtOnce)->Iterations(1)->Unit(benchmark::kMicrosecond);

void FlangerDelayKnobBuffered(benchmark::State &state)
{
    FlangerDelayKnob(state, true);
}
BENCHMARK(FlangerDelayKnobBuffered)->Iterations(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
