// Drives the trajectory file reader and probe with arbitrary bytes. Only the plain wrong-file
// error may escape them; a file that reads is written back canonically, and reading that again
// gives the same file. The timeline and editing operations then run on what was read, with
// whatever ticks the file held.
#include "automation/RecordedSequence.h"
#include "automation/TrajectoryFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <span>
#include <typeinfo>
#include <vector>

namespace
{

void CheckRejection(const std::exception &e)
{
    if (typeid(e) != typeid(std::exception))
        std::abort();
}

void Exercise(RecordedSequence &s)
{
    std::vector<RecordedEvent> events;
    std::vector<TRange> r1, r2, r3;
    std::vector<int> lane1, lane2;
    s.MotionSegments(r1, r2, r3, lane1, lane2, 0, std::max(s.PointCount(), 2) - 1);
    s.SeekMs(1010);
    if (s.PointCount() > 0)
        s.InterpolatedPoint();
    s.EventsBetween(events, 0);
    s.EventsBetween(events, s.PointCount() + 5);
    s.RemoveRedundantEvents();
    s.InsertStillness(0, 3);
    s.ClearBeforeMarker(1);
    s.ClearAfterMarker(s.PointCount() / 2);
    s.ClearEvents();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::span<const std::uint8_t> file(data, size);
    int probed = -1;
    try
    {
        probed = TrajectoryFile::ProbeLength(file.first(std::min(size, TrajectoryFile::HeadSize)), size);
    }
    catch (const std::exception &e)
    {
        CheckRejection(e);
    }

    RecordedSequence s;
    try
    {
        TrajectoryFile::Decode(file, s);
    }
    catch (const std::exception &e)
    {
        CheckRejection(e);
        Exercise(s);
        return 0;
    }
    if (probed != s.PointCount())
        std::abort();

    const std::vector<std::uint8_t> once = TrajectoryFile::Encode(s);
    RecordedSequence again;
    TrajectoryFile::Decode(once, again);
    if (TrajectoryFile::Encode(again) != once)
        std::abort();
    Exercise(again);
    return 0;
}
