// What motion control costs the scene: one tick's motion work (three joystick polls with deflected
// sticks and a button edge, the scene step with a spiral, a planetary path and an order-10
// cardioid running, both sources' coupling pushes), one coupling pass of both spatial effects
// windows, and the repaint that draws the three paths (the spiral at its most points): how long it
// holds the scene lock and the full 1920 x 1080 redraw. The goals: 25 us per tick (0.1 % of it),
// 0.5 ms of lock, 4 ms per redraw.

#include "motion/CoupleAzi.h"
#include "motion/CoupleDist.h"
#include "motion/CoupleSet.h"
#include "motion/CoupleSpeed.h"
#include "motion/TAutoMove.h"
#include "motion/TJoystick.h"
#include "platform/JoystickDevices.h"
#include "scene/TVirtualListener.h"
#include "scene/TVirtualRoom.h"
#include "scene/TVirtualSource.h"
#include "widgets/TQORKnob.h"

#include <QApplication>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace
{

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Three pads held off centre; one button goes down and up every other poll.
class HeldPads final : public JoystickDevices
{
public:
    std::optional<Caps> Capabilities(int id) override
    {
        if (id < 0 || id > 2)
            return std::nullopt;
        return Caps{"Bench Pad", 12, id == 1, id == 2, AxisMax};
    }
    std::optional<Position> Read(int id) override
    {
        if (id < 0 || id > 2)
            return std::nullopt;
        Position position;
        position.x = 32768 + 9000;
        position.y = 32768 - 6000;
        position.z = 20000;
        position.r = 32768 + 4000;
        position.buttons = (++reads / 3) % 2 != 0 ? 1u : 0u;
        return position;
    }

private:
    unsigned reads = 0;
};

// A scene of 20 x 15 m in "Motion optimized" with the three patterns running on its objects.
struct Scene
{
    Scene() : room(nullptr, kWidth, kHeight)
    {
        room.SetFieldModel({0.9f, 0.9f, 0.9f, 0.9f}, TVirtualRoom::MotionOptimized, 20.0f, 15.0f, 3.0f);
        room.Resize(kWidth, kHeight);
        spiral = TAutoMove::Create(2);
        planetary = TAutoMove::Create(1);
        cardioid = TAutoMove::Create(3);
        // b / a of 1/100 would draw millions of points: the spiral draws its most, 5,000.
        spiral->Init(point2D(10.0f, 7.0f), 6.0f, 0.06f, 0.3f, 0.0125f, 1, 0.0f, 40.0, 1, 1.0f);
        planetary->Init(point2D(5.0f, 5.0f), 4.0f, 2.0f, 0.0f, 0.02f, 1, 0.0f, 0.0, 1, 1.0f);
        cardioid->Init(point2D(14.0f, 9.0f), 2.0f, 1.5f, 1.0f, 0.01f, -1, 0.005f, 0.0, 10, 1.0f);
        std::lock_guard guard(room.SceneLock());
        room.GetSource(1)->SetAutoMove(spiral.get());
        room.GetSource(2)->SetAutoMove(planetary.get());
        room.GetListener()->SetAutoMove(cardioid.get());
        for (TAutoMove *pattern : {spiral.get(), planetary.get(), cardioid.get()})
            pattern->Start();
    }

    ~Scene()
    {
        std::lock_guard guard(room.SceneLock());
        room.GetSource(1)->SetAutoMove(nullptr);
        room.GetSource(2)->SetAutoMove(nullptr);
        room.GetListener()->SetAutoMove(nullptr);
    }

    TVirtualRoom room;
    std::unique_ptr<TAutoMove> spiral;
    std::unique_ptr<TAutoMove> planetary;
    std::unique_ptr<TAutoMove> cardioid;
};

void BM_MotionTick(benchmark::State &state)
{
    HeldPads pads;
    JoystickDevices::Install(&pads);
    Scene scene;
    virtualRoom = &scene.room;
    std::array<std::unique_ptr<TJoystick>, 3> joysticks;
    const char *objects[3] = {"Source 1", "Source 2", "Listener"};
    for (int n = 0; n < 3; ++n)
    {
        joysticks[static_cast<std::size_t>(n)] = std::make_unique<TJoystick>(-1);
        TJoystick &pad = *joysticks[static_cast<std::size_t>(n)];
        pad.objectName = objects[n];
        pad.Open(n);
        pad.SetObject(scene.room.FindObject(objects[n]));
        pad.buttons[0] = 0;
        pad.actions[0] = 4;
    }
    CoupleSet sets[2];
    scene.room.GetSource(1)->SetCoupleSet(&sets[0]);
    scene.room.GetSource(2)->SetCoupleSet(&sets[1]);
    std::vector<JoystickAction> actions;
    actions.reserve(8);
    for (auto _ : state)
    {
        actions.clear();
        {
            std::lock_guard guard(scene.room.SceneLock());
            for (auto &pad : joysticks)
                pad->Poll(actions);
        }
        scene.room.StepScene();
        const listener2D &listener = *scene.room.GetListener();
        for (int s = 1; s <= 2; ++s)
        {
            TVirtualSource &source = *scene.room.GetSource(s);
            source.UpdateCoupleSet(point2D(source.x, source.y), listener, true, true);
        }
        benchmark::DoNotOptimize(actions.data());
    }
    scene.room.GetSource(1)->SetCoupleSet(nullptr);
    scene.room.GetSource(2)->SetCoupleSet(nullptr);
    virtualRoom = nullptr;
    JoystickDevices::Install(nullptr);
    state.counters["goal_us"] = 25.0;
}

void BM_CouplingPass(benchmark::State &state)
{
    // Both windows with three couplings each on knobs of the effects' range.
    std::array<TQORKnob, 6> knobs;
    std::vector<std::unique_ptr<Couple>> couples;
    CoupleSet sets[2];
    for (std::size_t k = 0; k < knobs.size(); ++k)
    {
        knobs[k].SetMax(100);
        knobs[k].SetValueMode(vmLinear);
        knobs[k].SetValueMin(0.01f);
        knobs[k].SetValueMax(10.0f);
        knobs[k].Loaded();
        switch (k % 3)
        {
        case 0:
            couples.push_back(std::make_unique<CoupleAzi>(&knobs[k]));
            couples.back()->Set(0.01f, 10.0f, 0.0f, 3.1415927f, false, true, 1.0f);
            break;
        case 1:
            couples.push_back(std::make_unique<CoupleDist>(&knobs[k]));
            couples.back()->Set(0.01f, 10.0f, 0.0f, 25.0f, true, false, 25.0f);
            break;
        default:
            couples.push_back(std::make_unique<CoupleSpeed>(&knobs[k]));
            couples.back()->Set(0.01f, 10.0f, 0.0f, 0.5f, true, true, 25.0f);
            break;
        }
        couples.back()->Capture();
        sets[k / 3].SetCouple(couples.back().get(), static_cast<int>(k % 3));
    }
    for (CoupleSet &set : sets)
        set.Stop();
    float phase = 0.0f;
    for (auto _ : state)
    {
        phase += 0.01f;
        for (CoupleSet &set : sets)
        {
            set.SetSourceState(std::sin(phase) * 3.0f, 10.0f + 8.0f * std::cos(phase),
                               5.0f + 4.0f * std::sin(phase));
            set.ApplyAll();
        }
    }
}

void BM_PathsRedraw(benchmark::State &state)
{
    Scene scene;
    double lockSeconds = 0.0;
    for (auto _ : state)
    {
        scene.room.StepScene();
        scene.room.SetRedraw(true);
        scene.room.Repaint();
        lockSeconds += std::chrono::duration<double>(scene.room.GetPaintLockTime()).count();
        benchmark::DoNotOptimize(scene.room.GetRoomBitmap().constBits());
    }
    state.counters["lock_us"] = benchmark::Counter(lockSeconds * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["lock_goal_us"] = 500.0;
    state.counters["redraw_goal_us"] = 4000.0;
}

} // namespace

BENCHMARK(BM_MotionTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CouplingPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PathsRedraw)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
