/*
 * Tests for the CPU monitor widget and for the sampler that parses processor times from proc-stat
 * style text. A fake sampler feeds scripted samples, so the usage the monitor derives from
 * consecutive samples can be checked exactly. The drawn bar is checked by grabbing the widget and
 * reading single pixels. The last test runs the real sampler on the host and against a file that
 * does not exist.
 */
#include "widgets/TQORCPUMonitor.h"

#include "platform/ProcStatCpuLoadSampler.h"
#include "tests/support/TempFolder.h"
#include "tests/widgets/FakeCpuLoadSampler.h"

#include <fstream>
#include <gtest/gtest.h>

namespace
{

// Renders the widget off-screen, so its pixels can be read without showing it.
QRgb PixelAt(QWidget *w, QPoint p)
{
    return w->grab().toImage().pixel(p);
}

const QRgb Lime = qRgb(0, 255, 0);
const QRgb Red = qRgb(255, 0, 0);
const QRgb White = qRgb(255, 255, 255);
const QRgb Black = qRgb(0, 0, 0);

} // namespace

TEST(TQORCPUMonitor, HostLoadIsTheShareOfTimeNotIdle)
{
    TQORCPUMonitor monitor;
    auto sampler = std::make_unique<FakeCpuLoadSampler>();
    auto &samples = sampler->samples;
    // {idle, wall clock, processors} in 100-ns units.
    samples = {CpuTimes{10'000'000, 50'000'000, 4},
               CpuTimes{13'000'000, 51'000'000, 4},  // idle 3 of 4 processors' time: 25 %
               std::nullopt,                         // failed
               CpuTimes{13'500'000, 53'000'000, 4},  // against the last good sample: 93.75 -> 94
               CpuTimes{13'500'000, 53'000'000, 4},  // no time passed: nothing new
               CpuTimes{23'500'000, 54'000'000, 4}}; // more idle than time (clock skew)
    monitor.SetSampler(std::move(sampler));
    // Usage is 100 minus idle time over elapsed time times processors. The first sample has
    // nothing to compare with and gives 0. The second idles 3,000,000 of 1,000,000 × 4, giving 25.
    // A failed sample gives -1. The next compares with the last good sample, 500,000 idle of
    // 2,000,000 × 4, so 93.75, shown as 94. Equal samples keep 94, and idle time beyond elapsed
    // time drives the usage negative.
    const int expected[] = {0, 25, -1, 94, 94, -149};
    for (int usage : expected)
    {
        monitor.TimerTimer();
        EXPECT_EQ(monitor.Usage(), usage);
    }
    // A negative measurement shows its number and no bar.
    EXPECT_EQ(PixelAt(&monitor, QPoint(1, 13)), White);
}

TEST(TQORCPUMonitor, BarLengthAndColourFollowTheLoad)
{
    TQORCPUMonitor monitor;
    struct Case
    {
        int usage;
        int lastFilled; // column, -1 for none
        QRgb fill;
    };
    // Above 80 the bar turns red. Usage over 100 fills no further than column 98, and 0 or -1 draw
    // no bar.
    const Case cases[] = {
        {50, 48, Lime}, {80, 78, Lime}, {81, 79, Red},  {100, 98, Red},
        {0, -1, Lime},  {-1, -1, Lime}, {250, 98, Red},
    };
    for (const auto &c : cases)
    {
        monitor.SetUsage(c.usage);
        const QImage image = monitor.grab().toImage();
        // Row 13 lies below the text; the frame is black all round.
        if (c.lastFilled >= 1)
        {
            EXPECT_EQ(image.pixel(1, 13), c.fill) << c.usage;
            EXPECT_EQ(image.pixel(c.lastFilled, 13), c.fill) << c.usage;
        }
        EXPECT_EQ(image.pixel(std::max(c.lastFilled + 1, 1), 13), c.lastFilled >= 98 ? Black : White)
            << c.usage;
        EXPECT_EQ(image.pixel(50, 14), Black) << c.usage;
    }
}

TEST(TQORCPUMonitor, TimerRunsOnlyWhileShowingTheHostLoad)
{
    TQORCPUMonitor monitor;
    EXPECT_FALSE(monitor.SamplingTimer().isActive());
    // The interval set while the timer is stopped is the one it starts with.
    monitor.SetRefreshInterval(500);
    monitor.SetShowCPUUsage(true);
    EXPECT_TRUE(monitor.SamplingTimer().isActive());
    EXPECT_EQ(monitor.SamplingTimer().interval(), 500);
    monitor.SetShowCPUUsage(false);
    EXPECT_FALSE(monitor.SamplingTimer().isActive());
}

TEST(ProcStatCpuLoadSampler, ReadsIdleAndIowaitAndCountsProcessors)
{
    // Idle is the fourth plus fifth field of the summary cpu line, 4000 + 25. Processors are
    // counted only from the numbered cpu lines, so cpu_other is not counted.
    const auto ticks = ProcStatCpuLoadSampler::Parse("cpu  100 5 50 4000 25 0 3 0 0 0\n"
                                                     "cpu0 50 2 25 2000 10 0 1 0 0 0\n"
                                                     "cpu1 50 3 25 2000 15 0 2 0 0 0\n"
                                                     "intr 12345 0 0\n"
                                                     "cpu_other 1 2 3 4\n");
    ASSERT_TRUE(ticks);
    EXPECT_EQ(ticks->idle, 4025);
    EXPECT_EQ(ticks->processors, 2);
    EXPECT_FALSE(ProcStatCpuLoadSampler::Parse("intr 1 2 3\n"));
    EXPECT_FALSE(ProcStatCpuLoadSampler::Parse("cpu  1 2 x\n"));
    // At 100 ticks per second, 250 ticks are 2.5 s, or 25,000,000 units of 100 ns. The large case
    // checks that the product does not overflow.
    EXPECT_EQ(ProcStatCpuLoadSampler::TicksTo100ns(250, 100), 25'000'000);
    EXPECT_EQ(ProcStatCpuLoadSampler::TicksTo100ns(1'000'000'000'000LL, 100), 100'000'000'000'000'000LL);
}

TEST(ProcStatCpuLoadSampler, TheHostGivesTwoSamplesAndAMissingFileNone)
{
    ProcStatCpuLoadSampler host;
    const auto first = host.Sample();
    const auto second = host.Sample();
    ASSERT_TRUE(first && second);
    EXPECT_GT(first->processors, 0);
    EXPECT_GE(second->idleTime, first->idleTime);
    EXPECT_GE(second->systemTime, first->systemTime);

    TempFolder folder;
    EXPECT_FALSE(ProcStatCpuLoadSampler((folder.Path() / "missing").string()).Sample());

    // The monitor shows such a failure as -1.
    TQORCPUMonitor monitor;
    monitor.SetSampler(std::make_unique<ProcStatCpuLoadSampler>((folder.Path() / "missing").string()));
    monitor.RefreshCPUUsage();
    EXPECT_EQ(monitor.Usage(), -1);
}
