// One step of the crossover knob in the editor of a wired 3-way system: from the knob's change
// through the redesign, the export of the words of the ways it shapes, their send into an
// in-process simulated unit, and the redraw of the response plot 600 pixels wide. Reported in
// milliseconds per step (the median over the repetitions) and the bytes each step sends.

#include "devlink/SimulatedUnit.h"
#include "devlink/USBConnection.h"
#include "devlink/VirtualClock.h"
#include "processing/TSPMSLoudspeakerSystem.h"
#include "processing/TSPMSRoom.h"
#include "processing/TformSystemConfig.h"
#include "widgets/TQORFineKnob.h"
#include "widgets/TQORFrequencyResponsePlot.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace
{

std::size_t BytesSent(const SimulatedUnit &unit)
{
    std::size_t bytes = 0;
    for (const SimTransfer &transfer : unit.Transfers())
        if (transfer.toUnit)
            bytes += transfer.bytes.size();
    return bytes;
}

void Step(benchmark::State &state, bool fir)
{
    DeviceClock::Install(std::make_shared<VirtualClock>());
    auto unit = std::make_shared<SimulatedUnit>();
    SimulatedUnit::Install(unit);
    {
        auto link = USBConnection::GetInstance(true);
        const char mode = 1;
        link->SendBytes(&mode, 1);
        char echo = 0;
        link->GetRxData(&echo, 1);
    }
    {
        TSPMSRoom room;
        SPMSRoom = &room;
        room.AddSystem(3, 0, 0);
        TSPMSLoudspeakerSystem &system = *room.GetSystem(0);
        system.SetInput(1);
        for (int way = 0; way < 3; ++way)
            system.SetOutput(way, way + 1);
        if (fir)
        {
            system.SetLength(511);
            system.SetBeta(8.0f);
            system.SetFilterType(0);
        }
        else
        {
            system.SetOrder(4, true);
            system.SetLFCut(true);
            system.SetFilterType(1);
        }
        TformSystemConfig &editor = *room.GetSystemEditor(0);
        editor.LoadFromSystem();
        TQORFrequencyResponsePlot *plot = editor.fr;
        plot->resize(plot->width() + 600 - plot->GetPlotWidth(), plot->height());
        TQORFineKnob *knob = editor.kFreqs[1];
        unit->ClearTransfers();
        std::int64_t steps = 0;
        for (auto _ : state)
        {
            knob->SetFinePosition(knob->FinePosition() + (steps % 2 == 0 ? 1 : -1));
            ++steps;
        }
        state.counters["bytes_per_step"] =
            benchmark::Counter(static_cast<double>(BytesSent(*unit)), benchmark::Counter::kAvgIterations);
        state.counters["plot_width"] = plot->GetPlotWidth();
        SPMSRoom = nullptr;
    }
    USBConnection::FreeInstance();
    SimulatedUnit::Install(nullptr);
    DeviceClock::Install(nullptr);
}

void FirKnobStep511Taps(benchmark::State &state)
{
    Step(state, true);
}

void IirKnobStepLinkwitzRiley48WithLfCut(benchmark::State &state)
{
    Step(state, false);
}

BENCHMARK(FirKnobStep511Taps)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(IirKnobStepLinkwitzRiley48WithLfCut)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
