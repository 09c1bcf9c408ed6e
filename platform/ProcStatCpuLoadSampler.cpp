/*
 * Reads /proc/stat as text, takes idle plus iowait ticks from the summary cpu line and counts the
 * cpuN lines, then converts the ticks to 100-ns units with the kernel's tick rate and stamps the
 * sample with the monotonic clock in the same units. Parse and the conversion are static and work
 * on given text and numbers alone.
 */
#include "platform/ProcStatCpuLoadSampler.h"

#include <charconv>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace
{

// The next whitespace-separated unsigned number of the line; none at its end or on other text.
std::optional<std::int64_t> NextNumber(std::string_view &line)
{
    const auto start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return std::nullopt;
    line.remove_prefix(start);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
    // from_chars accepts a leading minus, so negative values are refused here; text that is not a
    // number or that overflows int64 also gives an error.
    if (error != std::errc() || value < 0)
        return std::nullopt;
    line.remove_prefix(static_cast<size_t>(end - line.data()));
    return value;
}

bool IsProcessorLine(std::string_view line)
{
    // Requires a digit right after "cpu", so the summary line "cpu " is never counted as a
    // processor.
    return line.size() > 3 && line.substr(0, 3) == "cpu" && line[3] >= '0' && line[3] <= '9';
}

} // namespace

ProcStatCpuLoadSampler::ProcStatCpuLoadSampler(std::string path) : path(std::move(path)) {}

std::optional<ProcStatCpuLoadSampler::Ticks> ProcStatCpuLoadSampler::Parse(std::string_view text)
{
    std::optional<Ticks> result;
    int processors = 0;
    while (!text.empty())
    {
        const auto eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        if (IsProcessorLine(line))
            ++processors;
        else if (!result && line.size() > 3 && line.substr(0, 4) == "cpu ")
        {
            // user nice system idle iowait ...: idle is the fourth field, iowait (not in very
            // old kernels) the fifth.
            line.remove_prefix(3);
            std::int64_t fields[5] = {};
            int count = 0;
            for (; count < 5; ++count)
            {
                const auto number = NextNumber(line);
                if (!number)
                    break;
                fields[count] = *number;
            }
            // Fewer than four numbers make the line malformed; capping each at half of INT64_MAX
            // keeps their sum from overflowing. With only four fields, fields[4] stays 0.
            if (count < 4 || fields[3] > INT64_MAX / 2 || fields[4] > INT64_MAX / 2)
                return std::nullopt;
            // processors is filled in after the loop, because the cpuN lines follow the summary
            // line.
            result = Ticks{fields[3] + fields[4], 0};
        }
    }
    if (result)
        result->processors = processors;
    return result;
}

std::int64_t ProcStatCpuLoadSampler::TicksTo100ns(std::int64_t ticks, long ticksPerSecond)
{
    constexpr std::int64_t PerSecond = 10'000'000;
    if (ticksPerSecond <= 0)
        return 0;
    // Divides before multiplying so that ticks times 10,000,000 cannot overflow: with 100 ticks
    // per second, 12345 ticks give 123 * 10^7 + 45 * 10^7 / 100 = 1,234,500,000.
    return ticks / ticksPerSecond * PerSecond + ticks % ticksPerSecond * PerSecond / ticksPerSecond;
}

std::optional<CpuTimes> ProcStatCpuLoadSampler::Sample()
{
    // The kernel's counters in /proc, not a program file (and not a regular file of fixed size, as
    // the program's file reader requires).
    std::ifstream file(path);
    if (!file)
        return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    const auto ticks = Parse(text.str());
    if (!ticks)
        return std::nullopt;
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return std::nullopt;
    int processors = ticks->processors;
    // When the text lists no cpuN line, the count of online processors from sysconf is used
    // instead.
    if (processors <= 0)
        processors = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    if (processors <= 0)
        return std::nullopt;
    CpuTimes times;
    times.idleTime = TicksTo100ns(ticks->idle, sysconf(_SC_CLK_TCK));
    // tv_nsec / 100 turns nanoseconds into the same 100-ns units as idleTime.
    times.systemTime = static_cast<std::int64_t>(now.tv_sec) * 10'000'000 + now.tv_nsec / 100;
    times.processors = processors;
    return times;
}
