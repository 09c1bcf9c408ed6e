#pragma once

#include "scene/SceneDevice.h"

#include <functional>
#include <vector>

// A scene device that records every call, for tests of what the scene sends without a unit.
class RecordingSceneDevice final : public SceneDevice
{
public:
    enum class Kind
    {
        Command,
        Data,
        AddTask,
        RemoveTask,
        GiveTask,
        ResetStacks,
        DirectDoppler,
        RegisterDoppler,
        Dma,
        Flush,
    };

    struct Call
    {
        Kind kind;
        int address = 0; // Command, Data, Dma; n of a Doppler block; the mask of a task call
        int value = 0;   // Command; slope of a direct block; source number of a Doppler block
        bool last = false;
        std::vector<int> words;   // Data, Dma, register slopes
        std::vector<float> start; // direct start gains
        std::vector<float> steps; // direct increments
    };

    bool connected = true;
    std::vector<Call> calls;
    // Runs inside FlushSendBuffer (a move that lands while the tick flushes).
    std::function<void()> onFlush;
    int acquired = 0; // Acquire calls that succeeded and are not released

    bool Acquire() override;
    void Release() override;
    void SendCommand(int address, int value, bool last) override;
    void SendData(int start, const int *values, int count) override;
    void AddComTask(int mask) override;
    void RemoveComTask(int mask) override;
    void GiveComTask(int mask) override;
    void ResetStacks() override;
    void AddDopplerDataToSendBufferDMA(int n, int slope, int which, const float *startGains,
                                       const float *increments, int count) override;
    void AddDopplerDataToSendBufferDMA(int n, const int *slopes, int which, int count) override;
    void AddDataToSendBufferDMA(int address, const int *values, int count) override;
    bool FlushSendBuffer() override;

    std::vector<Call> Of(Kind kind) const;
    // The calls after the last flush but one: what the last tick sent.
    std::vector<Call> LastTick() const;
    void Clear() { calls.clear(); }
};
