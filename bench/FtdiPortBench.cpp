// The libftdi1 port in real time on a fake chip in front of the simulated unit: a connected
// minute with status frames every 12.8 ms, the connection thread's polls every 5 ms and the scene
// tick's flush of about 2 KB every 25 ms. It reports what QueueStatus and Read of one status frame
// cost in the port, which is how long the link's lock is held for a poll (p50, p99, and the
// longest hold of any poll), the same seen from the connection thread (with the waits for the
// lock while a flush writes), the longest flush, and frames lost. Goal: p99 <= 50 µs, longest
// hold <= 1 ms. VANTREL_BENCH_SECONDS shortens the minute.
#include "devlink/LibFtdiPort.h"
#include "devlink/SimulatedUnit.h"
#include "devlink/USBConnection.h"
#include "tests/support/FakeFtdiChip.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Times the port's receive calls: QueueStatus and the Read that follows it make one poll.
class TimingPort final : public DriverPort
{
public:
    explicit TimingPort(std::unique_ptr<DriverPort> inner) : inner(std::move(inner)) {}

    bool ListCount(int &count) override { return inner->ListCount(count); }
    bool ListSerials(std::vector<std::string> &serials) override { return inner->ListSerials(serials); }
    bool OpenBySerial(const std::string &serial) override { return inner->OpenBySerial(serial); }
    void Close() override { inner->Close(); }
    bool Write(const unsigned char *bytes, std::size_t n, std::size_t &written) override
    {
        return inner->Write(bytes, n, written);
    }
    bool QueueStatus(std::size_t &waiting) override
    {
        const auto before = Clock::now();
        const bool ok = inner->QueueStatus(waiting);
        pending = Clock::now() - before;
        longest = std::max(longest, pending);
        return ok;
    }
    bool Read(unsigned char *buffer, std::size_t n, std::size_t &read) override
    {
        const auto before = Clock::now();
        const bool ok = inner->Read(buffer, n, read);
        const auto took = Clock::now() - before;
        longest = std::max(longest, pending + took);
        if (ok && read == 8)
            polls.push_back(pending + took);
        return ok;
    }
    bool Purge(bool receive, bool transmit) override { return inner->Purge(receive, transmit); }

    // Written under the link's lock, read after the link is closed.
    std::vector<Clock::duration> polls;
    Clock::duration longest{};

private:
    std::unique_ptr<DriverPort> inner;
    Clock::duration pending{};
};

double Micros(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

void ConnectedMinute(benchmark::State &state)
{
    int seconds = 60;
    if (const char *text = std::getenv("VANTREL_BENCH_SECONDS"); text != nullptr && std::atoi(text) > 0)
        seconds = std::atoi(text);
    for (auto _ : state)
    {
        SimBehaviour behaviour;
        behaviour.frameIntervalMs = 12.8;
        auto unit = std::make_shared<SimulatedUnit>(behaviour);
        auto chip = std::make_shared<FakeFtdiChip>(SimulatedUnit::CreatePort(unit), DeviceClock::Current());
        TimingPort *timing = nullptr;
        DriverPort::Install(
            [chip, &timing]
            {
                auto port = std::make_unique<TimingPort>(std::make_unique<LibFtdiPort>(chip));
                timing = port.get();
                return port;
            });
        auto link = USBConnection::GetInstance(true);
        if (!link)
        {
            state.SkipWithError("no connection to the simulated unit");
            break;
        }
        const char mode = 0;
        link->SendBytes(&mode, 1);

        std::atomic<bool> stop{false};
        std::vector<double> frameReads;
        Clock::duration longestPoll{};
        std::size_t frames = 0;
        std::thread poller(
            [&]
            {
                char echo = 0;
                while (!link->GetRxData(&echo, 1))
                    std::this_thread::sleep_for(1ms);
                while (!stop)
                {
                    char frame[8];
                    for (;;)
                    {
                        const auto before = Clock::now();
                        const bool got = link->GetRxData(frame, 8);
                        const auto took = Clock::now() - before;
                        longestPoll = std::max(longestPoll, took);
                        if (!got)
                            break;
                        frameReads.push_back(Micros(took));
                        ++frames;
                    }
                    std::this_thread::sleep_for(5ms);
                }
            });
        Clock::duration longestFlush{};
        std::thread tick(
            [&]
            {
                std::vector<int> gains(340);
                auto due = Clock::now();
                for (int n = 0; !stop; ++n)
                {
                    due += 25ms;
                    std::this_thread::sleep_until(due);
                    for (std::size_t k = 0; k < gains.size(); ++k)
                        gains[k] = n + static_cast<int>(k);
                    link->AddDataToSendBufferDMA(0x6000, gains.data(), static_cast<int>(gains.size()));
                    const auto before = Clock::now();
                    link->FlushSendBuffer();
                    longestFlush = std::max(longestFlush, Clock::now() - before);
                }
            });
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        stop = true;
        poller.join();
        tick.join();
        // What was sent until now has arrived within a few milliseconds.
        const std::size_t sent = unit->FramesSent();
        std::this_thread::sleep_for(20ms);
        for (char frame[8]; link->GetRxData(frame, 8);)
            ++frames;
        std::vector<double> polls;
        for (const auto poll : timing->polls)
            polls.push_back(Micros(poll));
        const double longestHold = Micros(timing->longest);
        link.reset();
        USBConnection::FreeInstance();
        DriverPort::Install({});

        state.counters["poll_p50_us"] = Percentile(polls, 0.50);
        state.counters["poll_p99_us"] = Percentile(polls, 0.99);
        state.counters["longest_poll_hold_us"] = longestHold;
        state.counters["thread_read_p99_us"] = Percentile(frameReads, 0.99);
        state.counters["thread_read_max_us"] = Micros(longestPoll);
        state.counters["longest_flush_us"] = Micros(longestFlush);
        state.counters["frames"] = static_cast<double>(frames);
        state.counters["frames_lost"] = static_cast<double>(sent > frames ? sent - frames : 0);
        state.counters["chip_overrun"] = static_cast<double>(chip->Overrun());
    }
}

} // namespace

BENCHMARK(ConnectedMinute)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
