#pragma once

#include <cstdint>
#include <optional>

// One reading of the host's processor times, in 100-ns units.
struct CpuTimes
{
    // Time all processors together have spent idle since start-up.
    std::int64_t idleTime = 0;
    // A steady wall clock.
    std::int64_t systemTime = 0;
    // Number of processors the idle time is summed over.
    int processors = 0;
};

// Where the CPU monitor reads the host's processor times from. The program uses
// ProcStatCpuLoadSampler; tests hand the monitor a scripted one.
class CpuLoadSampler
{
public:
    virtual ~CpuLoadSampler() = default;
    // The times now; none when they cannot be read.
    virtual std::optional<CpuTimes> Sample() = 0;
};
