// One repaint of the scene picture at 1920 x 1080 with every object moving, then the canvas's
// paint of what changed; a full redraw and paint of the whole area for comparison. Reports the
// time per frame and how long the repaint held the scene lock, which the 25 ms scene tick shares.

#include "scene/TVirtualListener.h"
#include "scene/TVirtualRoom.h"
#include "scene/TVirtualSource.h"
#include "scene/TVirtualStereoObject.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace
{

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Arguments: field model, full redraw (1) or only what moved (0).
void SceneRepaint(benchmark::State &state)
{
    // Argument 0 is the field model; any nonzero argument 1 selects the full redraw.
    const auto model = static_cast<std::uint8_t>(state.range(0));
    const bool full = state.range(1) != 0;
    TVirtualRoom room(nullptr, kWidth, kHeight);
    room.SetFieldModel({0.9f, 0.9f, 0.9f, 0.9f}, model, 8.0f, 6.0f, 3.0f);
    room.Resize(kWidth, kHeight);
    // Draws the picture once before timing, so the loop starts from a picture that is already
    // drawn.
    room.Repaint();
    // Stands for the window's surface at the room's size, so the full region covers it exactly.
    QImage canvas(kWidth, kHeight, QImage::Format_RGB32);
    const float cx = room.GetRoomX() / 2.0f;
    const float cy = room.GetRoomY() / 2.0f;
    double lockSeconds = 0.0;
    float phase = 0.0f;
    for (auto _ : state)
    {
        phase += 0.05f;
        {
            // Moves the objects under the scene lock, which the scene tick also takes. The guard
            // is released before the repaint, so only the repaint's own lock time is counted.
            std::lock_guard guard(room.SceneLock());
            room.GetSource(1)->SetPosition(cx + 2.0f * std::cos(phase), cy + 2.0f * std::sin(phase));
            room.GetSource(2)->SetPosition(cx - 1.5f * std::cos(phase), cy + 1.5f * std::sin(phase));
            room.GetListener()->SetPosition(cx + 0.3f * std::sin(phase), cy);
            room.GetListener()->TurnBy(0.05f);
        }
        // Forces the whole picture to be drawn again, for comparison with repainting only the
        // moved objects.
        if (full)
            room.SetRedraw(true);
        room.Repaint();
        QRegion changed;
        if (full)
            changed = QRegion(0, 0, kWidth, kHeight);
        else
            for (const TVirtualObject *object : {static_cast<const TVirtualObject *>(room.GetSource(1)),
                                                 static_cast<const TVirtualObject *>(room.GetSource(2)),
                                                 static_cast<const TVirtualObject *>(room.GetListener()),
                                                 static_cast<const TVirtualObject *>(room.GetStereoObject())})
            {
                // Each dirty box is a square in room coordinates; the room's offsets shift it onto
                // the canvas, and the four boxes are joined into one region.
                const PixelBox &box = object->GetDirtyBox();
                changed +=
                    QRect(room.GetOffsetX() + box.left, room.GetOffsetY() + box.top, box.side, box.side);
            }
        QPainter painter(&canvas);
        room.Paint(painter, changed);
        // Ends painting before the canvas bits are read and before the next frame paints again.
        painter.end();
        lockSeconds += std::chrono::duration<double>(room.GetPaintLockTime()).count();
        benchmark::DoNotOptimize(canvas.constBits());
    }
    // Counted as an average per iteration, so the lock time is reported in microseconds per frame.
    state.counters["lock_us"] = benchmark::Counter(lockSeconds * 1e6, benchmark::Counter::kAvgIterations);
}

} // namespace

// Four runs: each of the two field models, once with only what moved and once with the full
// redraw.
BENCHMARK(SceneRepaint)
    ->Args({TVirtualRoom::PanningOnly, 0})
    ->Args({TVirtualRoom::MotionOptimized, 0})
    ->Args({TVirtualRoom::PanningOnly, 1})
    ->Args({TVirtualRoom::MotionOptimized, 1})
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
