// One hour of trajectory (144,000 points, one event per tick spread over ids of every channel,
// with runs of repeated values) saved and loaded, and walked the way the scene tick and the
// trajectory editor walk it; the largest files loaded (empty events up to the size limit, a
// 27-hour recording), with the memory they take; the largest playlist the settings hold read back.
#include "automation/PlaylistFile.h"
#include "automation/RecordedSequence.h"
#include "automation/TrajectoryFile.h"
#include "shell/XmlDocument.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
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

// The peak resident memory (VmHWM) or the resident memory now (VmRSS), in bytes.
double MemoryBytes(const char *key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(std::strlen(key))) * 1024.0;
    return 0.0;
}

// Loads the file once per iteration, timed; the peak memory the load adds above what the program
// held before, as counters (the peak is reset before each load, so the order of the benchmarks
// does not matter).
void MeasureLoad(benchmark::State &state, const std::filesystem::path &path)
{
    const double size = static_cast<double>(std::filesystem::file_size(path));
    double growth = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::ofstream("/proc/self/clear_refs") << "5"; // resets VmHWM
        const double before = MemoryBytes("VmRSS:");
        state.ResumeTiming();
        {
            RecordedSequence s;
            s.LoadFromFile(path);
            benchmark::DoNotOptimize(s.EventCount());
            benchmark::DoNotOptimize(s.PointCount());
        }
        growth = std::max(growth, MemoryBytes("VmHWM:") - before);
    }
    state.counters["file_MB"] = size / 1e6;
    state.counters["peak_growth_MB"] = growth / 1e6;
    state.counters["peak_growth_per_file_byte"] = growth / size;
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
    std::filesystem::remove(path);
}

// A file at the size limit of nothing but empty events (12 bytes each in the file, some 11 million),
// the kind of file that takes the most memory for its size. Written straight into the file's
// bytes.
void BM_LoadEmptyEventsAtTheLimit(benchmark::State &state)
{
    const std::uint64_t size = TrajectoryFile::MaxFileSize;
    const std::uint32_t count = static_cast<std::uint32_t>((size - 122) / 12);
    RecordedSequence empty;
    empty.SetHeader(1, 12.0f, 8.0f, 3.0f, 0.7f, 0.7f, 0.6f, 0.6f, true, false, true, 20.0f, 0.5f, -6.0f);
    std::vector<std::uint8_t> bytes = TrajectoryFile::Encode(empty);
    const auto put = [&](std::size_t at, std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    const std::size_t head = bytes.size();
    bytes.resize(head + 12u * count, 0);
    put(4, static_cast<std::uint32_t>(bytes.size() - 8));
    put(head - 4, 16 * count);
    for (std::uint32_t e = 0; e < count; ++e)
    {
        put(head + 12u * e, e / 10);
        put(head + 12u * e + 4, 1);
    }
    const auto path = BenchFile();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes = {};
    MeasureLoad(state, path);
}
BENCHMARK(BM_LoadEmptyEventsAtTheLimit)->Unit(benchmark::kMillisecond)->Iterations(3);

// A 27-hour recording of moving sources: 3.9 million points, some 119 MiB.
void BM_LoadTwentySevenHours(benchmark::State &state)
{
    const auto path = BenchFile();
    {
        RecordedSequence day;
        day.SetHeader(2, 12.0f, 8.0f, 3.0f, 0.7f, 0.7f, 0.6f, 0.6f, true, false, true, 20.0f, 0.5f, -6.0f);
        for (int t = 0; t < 27 * HourOfTicks; ++t)
        {
            const float k = static_cast<float>(t) * 0.001f;
            RecordedPoint p;
            p.source1.Set(std::cos(k) * 3.0f, std::sin(k) * 3.0f);
            p.source2.Set(std::cos(-k) * 2.0f, 1.0f);
            p.listener.Set(0.0f, 0.0f);
            p.listenerAzimuth = 1.5707964f;
            p.listenerReference = 1.0f;
            day.AddPoint(p);
        }
        day.SaveToFile(path);
    }
    MeasureLoad(state, path);
}
BENCHMARK(BM_LoadTwentySevenHours)->Unit(benchmark::kMillisecond)->Iterations(3);

// The largest playlist the settings element holds: every item and every text at its limit.
void BM_ReadLargestSettingsPlaylist(benchmark::State &state)
{
    PlaylistSettings settings;
    const std::string text(PlaylistFile::MaxTextLength, 'n');
    settings.entries.assign(PlaylistFile::MaxItems, PlaylistEntry{text, {text, text, 1}});
    XmlDocument document;
    PlaylistFile::WriteSettings(document.CreateRoot("formPlaylist"), settings);
    const std::string written = document.ToText();
    for (auto _ : state)
    {
        XmlDocument read;
        read.LoadText(written);
        benchmark::DoNotOptimize(PlaylistFile::ReadSettings(read.Root()).entries.size());
    }
    state.counters["settings_bytes"] = static_cast<double>(written.size());
}
BENCHMARK(BM_ReadLargestSettingsPlaylist)->Unit(benchmark::kMillisecond);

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
