#pragma once

#include "platform/CpuLoadSampler.h"

#include <string>
#include <string_view>

// The host's processor times from the kernel's /proc/stat: idle time is the "idle" and "iowait"
// ticks of the summary "cpu" line, the processors are the "cpuN" lines, the wall clock is
// CLOCK_MONOTONIC.
class ProcStatCpuLoadSampler : public CpuLoadSampler
{
public:
    explicit ProcStatCpuLoadSampler(std::string path = "/proc/stat");

    std::optional<CpuTimes> Sample() override;

    struct Ticks
    {
        std::int64_t idle = 0; // idle + iowait, in clock ticks
        int processors = 0;    // "cpuN" lines (0 when the text lists none)
    };
    // Reads the summary line and counts the processor lines; none when the text has no
    // well-formed "cpu" line.
    static std::optional<Ticks> Parse(std::string_view text);

    // Clock ticks in 100-ns units, without overflow for any realistic uptime.
    static std::int64_t TicksTo100ns(std::int64_t ticks, long ticksPerSecond);

private:
    std::string path;
};
