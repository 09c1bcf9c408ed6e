// The scene engine's work per 25 ms tick.
//
// DeviceUpdate/<model>: TVirtualRoom::UpdateDevice with both sources and the listener moving
// every tick, into a device that only counts the bytes the wire would carry: p50, p99 and max
// of the update, their share of the 25 ms tick, and the bytes per tick.
//
// TimerLateness: a PeriodicTimer of 25 ms on the system clock for 2,000 ticks while busy threads
// load the machine; how late each call came after its due time (p50, p99, max), labelled with the
// scheduling policy the timer thread got (see the README on granting real-time priority).

#include "platform/PeriodicTimer.h"
#include "scene/SceneDevice.h"
#include "scene/TVirtualListener.h"
#include "scene/TVirtualRoom.h"
#include "scene/TVirtualSource.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

namespace
{

constexpr double kTickUs = 25000.0;

// Bytes of a DMA block of count words: header, address, the words padded to pairs.
std::size_t DmaBytes(int count)
{
    return 6 * ((static_cast<std::size_t>(count) + 1) / 2) + 6;
}

// A connected unit that takes everything and counts the bytes.
class CountingDevice final : public SceneDevice
{
public:
    std::size_t bytes = 0;

    bool Acquire() override { return true; }
    void Release() override {}
    void SendCommand(int, int, bool) override { bytes += 6; }
    void SendData(int, const int *, int count) override { bytes += 6 * static_cast<std::size_t>(count); }
    void AddComTask(int) override { bytes += 6; }
    void RemoveComTask(int) override { bytes += 6; }
    void GiveComTask(int) override { bytes += 6; }
    void ResetStacks() override {}
    void AddDopplerDataToSendBufferDMA(int, int, int, const float *start, const float *, int count) override
    {
        benchmark::DoNotOptimize(start);
        bytes += DmaBytes(2 * count + 2);
    }
    void AddDopplerDataToSendBufferDMA(int, const int *, int, int count) override
    {
        bytes += DmaBytes(count + 1);
    }
    void AddDataToSendBufferDMA(int, const int *values, int count) override
    {
        benchmark::DoNotOptimize(values);
        bytes += DmaBytes(count);
    }
    bool FlushSendBuffer() override { return true; }
};

// A clock the benchmark moves by one tick per update, so that every update counts two frames.
class TickClock final : public SteadyClock
{
public:
    Duration now{};
    Duration Now() const override { return now; }
    void WaitUntil(std::unique_lock<std::mutex> &, std::condition_variable &, Duration deadline,
                   const std::function<bool()> &) override
    {
        now = std::max(now, deadline);
    }
};

double Percentile(std::vector<double> samples, double fraction)
{
    if (samples.empty())
        return 0.0;
    std::sort(samples.begin(), samples.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(samples.size() - 1) + 0.5);
    return samples[std::min(index, samples.size() - 1)];
}

void ReportPercentiles(benchmark::State &state, const std::vector<double> &us, const char *prefix)
{
    const double p50 = Percentile(us, 0.5);
    const double p99 = Percentile(us, 0.99);
    const double max = us.empty() ? 0.0 : *std::max_element(us.begin(), us.end());
    state.counters[std::string(prefix) + "p50_us"] = p50;
    state.counters[std::string(prefix) + "p99_us"] = p99;
    state.counters[std::string(prefix) + "max_us"] = max;
    state.counters[std::string(prefix) + "p50_share_of_tick_%"] = 100.0 * p50 / kTickUs;
    state.counters[std::string(prefix) + "max_share_of_tick_%"] = 100.0 * max / kTickUs;
}

void DeviceUpdate(benchmark::State &state)
{
    const auto model = static_cast<std::uint8_t>(state.range(0));
    auto clock = std::make_shared<TickClock>();
    SteadyClock::Install(clock);
    auto device = std::make_shared<CountingDevice>();
    {
        TVirtualRoom room(nullptr, 800, 600);
        room.SetDevice(device);
        room.SetFieldModel({0.85f, 0.8f, 0.9f, 0.75f}, model, 12.0f, 9.0f, 3.0f);
        const float cx = room.GetRoomX() / 2.0f;
        const float cy = room.GetRoomY() / 2.0f;
        std::vector<point2D> positions;
        std::vector<int> outputs;
        for (int i = 0; i < 6; ++i)
        {
            const double a = i * std::numbers::pi / 3 + 0.2;
            positions.emplace_back(cx + 2.5f * static_cast<float>(std::cos(a)),
                                   cy + 2.5f * static_cast<float>(std::sin(a)));
            outputs.push_back(i);
        }
        room.SetSpeakerSet(std::make_unique<speakerset>(positions, outputs, point2D(cx, cy),
                                                        std::numbers::pi_v<float> / 2,
                                                        std::span<const point2D>{}, std::span<const int>{}),
                           false, {}, 100.0f, 0, 4);
        room.StartScene();
        room.SetBoom(true);
        const float reach = std::min(cx, cy) * 0.6f;

        std::vector<double> us;
        std::size_t ticks = 0;
        device->bytes = 0;
        float phase = 0.0f;
        for (auto _ : state)
        {
            phase += 0.01f;
            {
                std::lock_guard guard(room.SceneLock());
                room.GetSource(1)->SetPosition(cx + reach * std::cos(phase), cy + reach * std::sin(phase));
                room.GetSource(2)->SetPosition(cx + reach * std::cos(-1.3f * phase),
                                               cy + 0.5f * reach * std::sin(phase));
                if (model != TVirtualRoom::PanningOnly)
                    room.GetListener()->SetPosition(cx + 0.3f * std::sin(phase), cy + 0.2f * std::cos(phase));
                room.GetListener()->TurnBy(0.01f);
            }
            clock->now += std::chrono::milliseconds(25);
            const auto start = std::chrono::steady_clock::now();
            room.UpdateDevice();
            const auto end = std::chrono::steady_clock::now();
            const double elapsed = std::chrono::duration<double, std::micro>(end - start).count();
            us.push_back(elapsed);
            state.SetIterationTime(elapsed * 1e-6);
            ++ticks;
        }
        ReportPercentiles(state, us, "update_");
        state.counters["bytes_per_tick"] =
            ticks ? static_cast<double>(device->bytes) / static_cast<double>(ticks) : 0.0;
        state.counters["images"] = room.GetImageCount();
    }
    SteadyClock::Install(nullptr);
}

void TimerLateness(benchmark::State &state)
{
    constexpr int kTicks = 2000;
    const unsigned busyThreads = std::max(2u, std::thread::hardware_concurrency() / 2);
    for (auto _ : state)
    {
        std::atomic<bool> loaded = true;
        std::vector<std::thread> load;
        for (unsigned i = 0; i < busyThreads; ++i)
            load.emplace_back(
                [&loaded]
                {
                    volatile double x = 1.0;
                    while (loaded.load(std::memory_order_relaxed))
                        x = std::sqrt(x + 1.0);
                });

        std::mutex lock;
        std::condition_variable done;
        std::vector<double> late;
        late.reserve(kTicks);
        const auto period = std::chrono::milliseconds(25);
        // The due time of each call by the timer's own rule: one period after the previous due
        // time, or at once when the previous call ended later than that.
        std::chrono::steady_clock::time_point due;
        PeriodicTimer timer(period,
                            [&]
                            {
                                const auto now = std::chrono::steady_clock::now();
                                std::lock_guard guard(lock);
                                if (late.size() >= kTicks)
                                    return;
                                late.push_back(std::chrono::duration<double, std::micro>(now - due).count());
                                due = std::max(due + period, std::chrono::steady_clock::now());
                                if (late.size() == kTicks)
                                    done.notify_all();
                            },
                            SteadyClock::Current(), true);
        {
            std::lock_guard guard(lock);
            due = std::chrono::steady_clock::now() + period;
        }
        timer.Start();
        {
            std::unique_lock guard(lock);
            done.wait(guard, [&] { return late.size() >= kTicks; });
        }
        timer.Stop();
        loaded = false;
        for (auto &thread : load)
            thread.join();

        ReportPercentiles(state, late, "late_");
        state.counters["busy_threads"] = busyThreads;
        // Which scheduling the tick got: the lateness means little without it.
        state.SetLabel("policy " + RealtimeScheduling::Name(timer.Policy()));
    }
}

} // namespace

BENCHMARK(DeviceUpdate)
    ->ArgName("model")
    ->DenseRange(0, 3)
    ->UseManualTime()
    ->Iterations(4000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(TimerLateness)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
