#pragma once

#include "platform/CpuLoadSampler.h"

#include <deque>

// Hands out the samples it is given, in order; a missing entry is a failed sample.
class FakeCpuLoadSampler : public CpuLoadSampler
{
public:
    std::deque<std::optional<CpuTimes>> samples;

    std::optional<CpuTimes> Sample() override
    {
        if (samples.empty())
            return std::nullopt;
        auto next = samples.front();
        samples.pop_front();
        return next;
    }
};
