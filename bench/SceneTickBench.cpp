// One device tick's scene mathematics for both sources at the largest image order the scene uses
// (8, 145 images each): image generation, listener transform, pairwise panning and the near-field
// spread of the direct image. Reports the time per tick and its share of the 25 ms tick.

#include "scene/reflection2D.h"
#include "scene/room2D.h"
#include "scene/speakerset.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <numbers>
#include <ostream>
#include <vector>

namespace
{

constexpr double kTickSeconds = 0.025;

speakerset Hexagon(point2D centre)
{
    std::vector<point2D> positions;
    std::vector<int> outputs;
    for (int i = 0; i < 6; ++i)
    {
        const double a = i * std::numbers::pi / 3 + 0.2;
        positions.emplace_back(centre.x + 2.5f * static_cast<float>(std::cos(a)),
                               centre.y + 2.5f * static_cast<float>(std::sin(a)));
        outputs.push_back(i);
    }
    return speakerset(positions, outputs, centre, std::numbers::pi_v<float> / 2, {}, {});
}

void SceneTick(benchmark::State &state)
{
    const int order = static_cast<int>(state.range(0));
    room2D room(12.0f, 9.0f, 3.0f, {0.9f, 0.85f, 0.8f, 0.9f});
    const int count = room.SetOrder(order);
    const speakerset set = Hexagon(point2D(6.0f, 4.5f));
    const listener2D listener(6.0f, 4.5f, std::numbers::pi_v<float> / 2, 1.0f);
    std::vector<reflection2D> images(room.GeneratedImageCount());
    std::vector<reflection2D> relative(images.size());
    float phase = 0.0f;
    for (auto _ : state)
    {
        phase += 0.01f;
        for (int source = 0; source < 2; ++source)
        {
            const float a = phase + source * 2.0f;
            room.ComputeImageSources(point2D(6.0f + 3.0f * std::cos(a), 4.5f + 3.0f * std::sin(a)), images);
            TransformToListener(listener, images, relative, count);
            set.PanReflections(std::span(relative).first(count));
            set.SpreadNearField(relative[0], listener, 3);
            benchmark::DoNotOptimize(relative.data());
        }
        benchmark::ClobberMemory();
    }
    state.counters["images_per_source"] = count;
}

} // namespace

BENCHMARK(SceneTick)->Arg(8)->Arg(3)->Arg(0)->Unit(benchmark::kMicrosecond);

// The console table, then per run the time of one tick and its share of the 25 ms tick.
class TickShareReporter : public benchmark::ConsoleReporter
{
public:
    TickShareReporter() : benchmark::ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        benchmark::ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
        {
            if (run.iterations == 0)
                continue;
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            GetOutputStream() << "  " << run.benchmark_name() << ": " << seconds * 1e6 << " us per tick, "
                              << 100.0 * seconds / kTickSeconds << " % of the 25 ms tick\n";
        }
    }
};

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TickShareReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
