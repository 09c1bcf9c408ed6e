// The loudspeaker setup's largest room (99 wall points, 100 obstacles of 99 points) on a
// 1000-pixel plan: one drag step of a loudspeaker with the composed picture, the background of
// each zoom and pan, and reading and writing the stored setup element. Goals: a drag step under
// 4 ms, the background under 16 ms, reading and writing under 20 ms each.

#include "scene/LoudspeakerSetup.h"
#include "scene/TRealRoom.h"
#include "shell/XmlDocument.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace
{

constexpr float kPi = std::numbers::pi_v<float>;

// Builds a setup with every count at its limit: kMaxWallPoints wall points, kMaxObstacles
// obstacles and kMaxObstaclePoints points per obstacle, all centred at (10, 10) in a view of size
// 20.
LoudspeakerSetup LargestRoom()
{
    LoudspeakerSetup setup;
    setup.viewSize = 20.0f;
    setup.setupType = TRealRoom::Custom;
    setup.sweetSpot = {10.0f, 10.0f};
    setup.radius = 3.0f;
    for (int i = 0; i < LoudspeakerSetup::kMaxWallPoints; ++i)
    {
        const float a = 2.0f * kPi * static_cast<float>(i) / LoudspeakerSetup::kMaxWallPoints;
        // The radius swings seven times around the wall, from 9.2 to 9.8, so the wall is a wavy
        // outline rather than a plain circle, yet it stays inside the 20-wide view.
        const float r = 9.5f + 0.3f * std::sin(7.0f * a);
        setup.walls.push_back({10.0f + r * std::cos(a), 10.0f + r * std::sin(a)});
    }
    for (int i = 0; i < LoudspeakerSetup::kMaxObstacles; ++i)
    {
        // A ring of small round obstacles between the listening area and the walls.
        const float a = 2.0f * kPi * static_cast<float>(i) / LoudspeakerSetup::kMaxObstacles;
        const float cx = 10.0f + 7.0f * std::cos(a);
        const float cy = 10.0f + 7.0f * std::sin(a);
        std::vector<LoudspeakerSetup::Point> outline;
        for (int j = 0; j < LoudspeakerSetup::kMaxObstaclePoints; ++j)
        {
            const float b = 2.0f * kPi * static_cast<float>(j) / LoudspeakerSetup::kMaxObstaclePoints;
            // Each obstacle is a circle of radius 0.15 at distance 7 from the centre, outside the
            // listening radius of 3 and inside the nearest wall at 9.2.
            outline.push_back({cx + 0.15f * std::cos(b), cy + 0.15f * std::sin(b)});
        }
        setup.obstacles.push_back(std::move(outline));
    }
    // Loudspeakers step 60 degrees apart on a circle of radius 3, matching setup.radius, and each
    // starts at its own reference point.
    for (std::size_t k = 0; k < setup.loudspeakers.size(); ++k)
    {
        const float a = 2.0f * kPi * static_cast<float>(k) / 6.0f;
        setup.loudspeakers[k].position = {10.0f + 3.0f * std::cos(a), 10.0f + 3.0f * std::sin(a)};
        setup.loudspeakers[k].reference = setup.loudspeakers[k].position;
    }
    return setup;
}

void DragStep(benchmark::State &state)
{
    TRealRoom room(nullptr);
    room.SetSetup(LargestRoom());
    room.SetViewport(1000, 24);
    // The press lands on the pixel of the first loudspeaker's centre, found with the room's own
    // mapping, so that it grabs that loudspeaker.
    const TRealLoudSpeaker &first = *room.loudspeakers[0];
    const int column = room.ToColumn(first.x);
    const int row = room.ToRow(first.y);
    room.MouseDown(column, row, false);
    // Without a grab the loop would time plain hovering moves, so the run is marked as failed
    // instead.
    if (room.editMode != TRealRoom::Dragging)
        state.SkipWithError("the press did not grab the loudspeaker");
    int step = 0;
    for (auto _ : state)
    {
        ++step;
        // The offsets cycle through 8 columns and 5 rows, so every step moves the loudspeaker to a
        // new place within a 40-step cycle.
        benchmark::DoNotOptimize(room.MouseMove(column + (step % 8), row - (step % 5), false));
    }
    // Ends the drag only after timing, so releasing it is not measured.
    room.EndDrag();
}

void Background(benchmark::State &state)
{
    TRealRoom room(nullptr);
    room.SetSetup(LargestRoom());
    room.SetViewport(1000, 24);
    for (auto _ : state)
    {
        room.DrawBackground();
        benchmark::DoNotOptimize(room.BackgroundImage().constBits());
    }
}

void ReadElement(benchmark::State &state)
{
    XmlDocument document;
    // The element is written once before the loop, so only Read is timed.
    LargestRoom().Write(document.CreateRoot("vls"));
    for (auto _ : state)
        benchmark::DoNotOptimize(LoudspeakerSetup::Read(document.Root()));
}

void WriteElement(benchmark::State &state)
{
    const LoudspeakerSetup setup = LargestRoom();
    for (auto _ : state)
    {
        // A fresh document each iteration makes every write start from an empty root, and its
        // creation is timed as well.
        XmlDocument document;
        setup.Write(document.CreateRoot("vls"));
        benchmark::DoNotOptimize(document.Root().Node());
    }
}

} // namespace

BENCHMARK(DragStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(Background)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadElement)->Unit(benchmark::kMicrosecond);
BENCHMARK(WriteElement)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // An overwrite flag of 0 keeps any platform already set in the environment; offscreen lets Qt
    // run without a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Exits with 1 when arguments are left that the benchmark library did not recognise.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
