// One hour of trajectory (144,000 points, one event per tick spread over ids of every channel,
// with runs of repeated values) saved and loaded, and walked the way the scene tick and the
// trajectory editor walk it.
#include "automation/RecordedSequence.h"
#include "automation/TrajectoryFile.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <filesystem>
#include <unistd.h>

namespace
{

constexpr int HourOfTicks = 144000;

RecordedSequence OneHour()
{
    RecordedSequence s;
    s.SetHeader(1, 12.0f, 8.0f, 3.0f, 0.7f, 0.7f, 0.6f, 0.6f, true, false, true, 20.0f, 0.5f, -6.0f);
    constexpr ControlId ids[] = {0, 20, 300, 2000, 3020}; // channels 1, 2, 0; one, two and eight values
    for (int t = 0; t < HourOfTicks; ++t)
    {
        const float k = static_cast<float>(t) * 0.001f;
        RecordedPoint p;
        p.source1.Set(std::cos(k) * 3.0f, std::sin(k) * 3.0f);
        p.source2.Set(std::cos(-k) * 2.0f, 1.0f);
        p.listener.Set(0.0f, t % 400 < 200 ? 0.0f : 0.5f);
        p.listenerAzimuth = 1.5707964f;
        p.listenerReference = 1.0f;
        s.AddPoint(p);

        const ControlId id = ids[t % 5];
        const float value = static_cast<float>(t / 50 % 3);
        if (id == 2000)
            s.AddEvent(t, id, value, value + 1.0f);
        else if (id == 3020)
            s.AddEvent(t, id, std::vector<float>(8, value));
        else
            s.AddEvent(t, id, value);
    }
    return s;
}

const RecordedSequence &Hour()
{
    static const RecordedSequence hour = OneHour();
    return hour;
}

std::filesystem::path BenchFile()
{
    return std::filesystem::temp_directory_path() / ("trajectory_bench_" + std::to_string(getpid()) + ".vtf");
}

void BM_SaveToFile(benchmark::State &state)
{
    const auto path = BenchFile();
    for (auto _ : state)
        Hour().SaveToFile(path);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
    std::filesystem::remove(path);
}
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMillisecond);

void BM_LoadFromFile(benchmark::State &state)
{
    const auto path = BenchFile();
    Hour().SaveToFile(path);
    RecordedSequence s;
    for (auto _ : state)
    {
        s.LoadFromFile(path);
        benchmark::DoNotOptimize(s.PointCount());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMillisecond);

void BM_ReadLength(benchmark::State &state)
{
    const auto path = BenchFile();
    Hour().SaveToFile(path);
    for (auto _ : state)
        benchmark::DoNotOptimize(RecordedSequence::ReadLength(path));
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReadLength)->Unit(benchmark::kMicrosecond);

// Fast forward through the hour, five ticks per scene tick: the cost of one tick's walk.
void BM_EventsBetweenFastForward(benchmark::State &state)
{
    RecordedSequence s = Hour();
    std::vector<RecordedEvent> out;
    int tick = 0;
    for (auto _ : state)
    {
        const int previous = s.CurrentTick();
        tick = tick + 5 < HourOfTicks ? tick + 5 : 0;
        s.SeekTick(tick);
        out.clear();
        s.EventsBetween(out, previous);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_EventsBetweenFastForward);

// A time-code jump over the whole hour: every event at once.
void BM_EventsBetweenWholeHour(benchmark::State &state)
{
    RecordedSequence s = Hour();
    s.SeekTick(HourOfTicks - 1);
    std::vector<RecordedEvent> out;
    for (auto _ : state)
    {
        out.clear();
        s.EventsBetween(out, -1);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(s.EventCount()));
}
BENCHMARK(BM_EventsBetweenWholeHour)->Unit(benchmark::kMillisecond);

// The editor's timeline refresh: thin out repeated events, then the motion ranges and lanes.
void BM_RemoveRedundantEvents(benchmark::State &state)
{
    RecordedSequence s; // replaced while paused, so that freeing the old copy is not timed
    for (auto _ : state)
    {
        state.PauseTiming();
        s = Hour();
        state.ResumeTiming();
        s.RemoveRedundantEvents();
        benchmark::DoNotOptimize(s.EventCount());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Hour().EventCount()));
}
BENCHMARK(BM_RemoveRedundantEvents)->Unit(benchmark::kMillisecond);

void BM_MotionSegments(benchmark::State &state)
{
    const RecordedSequence &s = Hour();
    for (auto _ : state)
    {
        std::vector<TRange> r1, r2, r3;
        std::vector<int> lane1, lane2;
        s.MotionSegments(r1, r2, r3, lane1, lane2, 0, s.PointCount() - 1);
        benchmark::DoNotOptimize(lane2.data());
    }
}
BENCHMARK(BM_MotionSegments)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
