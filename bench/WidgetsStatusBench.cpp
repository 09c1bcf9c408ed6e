// The GUI work of one status frame: two meters stepped toward the input levels and the
// indicator lamps set, as the connection thread's hand-over does up to a few hundred times a
// second.
#include "widgets/TQORLed.h"
#include "widgets/TQORMeter.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace
{

void MakeProgramMeter(TQORMeter &meter)
{
    meter.resize(16, 140);
    meter.SetNumberOfRectangles(12);
    meter.SetSpacing(1);
    meter.SetIncrementValue(4);
    meter.SetDecrementValue(1);
    meter.SetPeakLineWidth(2);
    meter.Loaded();
}

// Levels that move the lit count rarely (a steady signal): most steps redraw nothing.
void SteadyLevels(benchmark::State &state)
{
    TQORMeter meter1, meter2;
    MakeProgramMeter(meter1);
    MakeProgramMeter(meter2);
    TQORLed led;
    led.SetAutoOff(true);
    led.SetAutoOffInterval(500);
    int frame = 0;
    for (auto _ : state)
    {
        meter1.StepIt(-20 - frame % 3);
        meter2.StepIt(-22 + frame % 2);
        led.SetStateOn(frame % 4 == 0);
        ++frame;
    }
}
BENCHMARK(SteadyLevels);

// Levels that swing over the whole range: nearly every step redraws a meter.
void SwingingLevels(benchmark::State &state)
{
    TQORMeter meter1, meter2;
    MakeProgramMeter(meter1);
    MakeProgramMeter(meter2);
    int frame = 0;
    for (auto _ : state)
    {
        const int target = (frame / 20) % 2 ? 0 : -63;
        meter1.StepIt(target);
        meter2.StepIt(-63 - target);
        ++frame;
    }
}
BENCHMARK(SwingingLevels);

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
