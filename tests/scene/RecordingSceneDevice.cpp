/*
 * Implements SceneDevice by appending each call to `calls` as a Call record, leaving unused fields
 * empty, so tests can inspect what was sent in order. Of filters the records by kind, and LastTick
 * picks the calls between the last two flushes. Acquire succeeds only while `connected`, and
 * FlushSendBuffer always reports success after running the optional onFlush hook.
 */
#include "tests/scene/RecordingSceneDevice.h"

bool RecordingSceneDevice::Acquire()
{
    // Only successful Acquires are counted; Release decrements without checking, so `acquired`
    // balances only when each successful Acquire has exactly one Release.
    if (connected)
        ++acquired;
    return connected;
}

void RecordingSceneDevice::Release()
{
    --acquired;
}

void RecordingSceneDevice::SendCommand(int address, int value, bool last)
{
    calls.push_back({Kind::Command, address, value, last, {}, {}, {}});
}

void RecordingSceneDevice::SendData(int start, const int *values, int count)
{
    // Copies `count` values starting at `values`; a count of zero records an empty list.
    calls.push_back({Kind::Data, start, 0, false, std::vector<int>(values, values + count), {}, {}});
}

void RecordingSceneDevice::AddComTask(int mask)
{
    calls.push_back({Kind::AddTask, mask, 0, false, {}, {}, {}});
}

void RecordingSceneDevice::RemoveComTask(int mask)
{
    calls.push_back({Kind::RemoveTask, mask, 0, false, {}, {}, {}});
}

void RecordingSceneDevice::GiveComTask(int mask)
{
    calls.push_back({Kind::GiveTask, mask, 0, false, {}, {}, {}});
}

void RecordingSceneDevice::ResetStacks()
{
    calls.push_back({Kind::ResetStacks, 0, 0, false, {}, {}, {}});
}

void RecordingSceneDevice::AddDopplerDataToSendBufferDMA(int n, int slope, int which, const float *startGains,
                                                         const float *increments, int count)
{
    // The block's number goes in address, its slope in value, and `which` becomes the only element
    // of words.
    Call call{Kind::DirectDoppler, n, slope, false, {which}, {}, {}};
    call.start.assign(startGains, startGains + count);
    call.steps.assign(increments, increments + count);
    calls.push_back(call);
}

void RecordingSceneDevice::AddDopplerDataToSendBufferDMA(int n, const int *slopes, int which, int count)
{
    // Here value holds `which`, unlike the direct block, where value holds the slope.
    calls.push_back(
        {Kind::RegisterDoppler, n, which, false, std::vector<int>(slopes, slopes + count), {}, {}});
}

void RecordingSceneDevice::AddDataToSendBufferDMA(int address, const int *values, int count)
{
    calls.push_back({Kind::Dma, address, 0, false, std::vector<int>(values, values + count), {}, {}});
}

bool RecordingSceneDevice::FlushSendBuffer()
{
    calls.push_back({Kind::Flush, 0, 0, false, {}, {}, {}});
    // The hook runs after this Flush is recorded, so any calls it makes fall into the next tick.
    if (onFlush)
        onFlush();
    return true;
}

std::vector<RecordingSceneDevice::Call> RecordingSceneDevice::Of(Kind kind) const
{
    std::vector<Call> found;
    for (const Call &call : calls)
        if (call.kind == kind)
            found.push_back(call);
    return found;
}

std::vector<RecordingSceneDevice::Call> RecordingSceneDevice::LastTick() const
{
    std::vector<Call> tick;
    bool sawLastFlush = false;
    // Walking backwards: records after the last Flush are skipped, that Flush sets the flag, and
    // the walk stops at the flush before it. Example: A, Flush, B, C, Flush, D gives B, C. With a
    // single Flush, every record before it is returned; with no Flush the result is empty.
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
    {
        if (it->kind == Kind::Flush)
        {
            if (sawLastFlush)
                break;
            sawLastFlush = true;
            continue;
        }
        if (sawLastFlush)
            tick.insert(tick.begin(), *it);
    }
    return tick;
}
