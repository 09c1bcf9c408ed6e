// The drawing work behind the plots and the trajectory timeline: the timeline is repainted in
// full every 100 ms while the editor records, the stereo configuration window redraws its
// response curves at every knob change, the equaliser window one curve at every knob change.
#include "widgets/TQOREqualizerPlot.h"
#include "widgets/TQORFrequencyResponsePlot.h"
#include "widgets/TQORSequenceRecorder.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{

// A ten-minute trajectory with a busy recording: many movement ranges and events per lane.
void TimelineRepaint(benchmark::State &state)
{
    TQORSequenceRecorder sr;
    sr.resize(393, 169);
    sr.SetLength(24000);
    sr.SetSelStop(24000 - 1);
    sr.SetSelStart(0);
    for (int lane = 0; lane < 3; ++lane)
    {
        std::vector<TRange> ranges;
        std::vector<int> events;
        for (int t = lane * 37; t + 60 < 24000; t += 150)
        {
            ranges.push_back({t, t + 60 + lane * 10});
            events.push_back(t + 20);
        }
        sr.SetMovementRanges(ranges, lane);
        if (lane < 2)
            sr.SetEventsPositions(events, lane);
    }
    sr.SetPosition(12000);
    QImage target(sr.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
    {
        sr.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(TimelineRepaint)->Unit(benchmark::kMicrosecond);

// Seven curves of one point per column, published in one step.
void ResponseCurvesUpdate(benchmark::State &state)
{
    TQORFrequencyResponsePlot plot;
    plot.Loaded();
    const int n = plot.GetPlotWidth();
    std::vector<float> freqs(static_cast<size_t>(n)), dBs(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        freqs[static_cast<size_t>(i)] =
            static_cast<float>(20.0 * std::pow(1000.0, static_cast<double>(i) / (n - 1)));
        dBs[static_cast<size_t>(i)] = static_cast<float>(-40.0 * std::sin(i * 0.05));
    }
    for (auto _ : state)
    {
        plot.ClearCurves();
        for (int line = 0; line < 7; ++line)
            plot.DrawCurve(freqs, dBs, line);
        plot.UpdateCurves();
    }
}
BENCHMARK(ResponseCurvesUpdate)->Unit(benchmark::kMicrosecond);

// One equaliser curve, the other line shown beside it.
void EqualizerCurveUpdate(benchmark::State &state)
{
    TQOREqualizerPlot plot;
    plot.SetShowLine(1, true);
    std::vector<float> values(static_cast<size_t>(plot.GetPlotWidth()));
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>(6.0 * std::sin(static_cast<double>(i) * 0.04));
    plot.DrawCurve(values, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(plot.DrawCurve(values, 0));
}
BENCHMARK(EqualizerCurveUpdate)->Unit(benchmark::kMicrosecond);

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
