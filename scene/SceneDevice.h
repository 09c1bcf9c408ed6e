#pragma once

// The unit as the scene talks to it: the device link's operations that the scene start and
// stop, the loudspeaker configuration and the device tick use. The program's is USBSceneDevice;
// tests and benchmarks put their own in its place.
//
// Used under the scene's device lock only. Acquire takes hold of the link for the operations
// that follow until Release, so that a link cannot go away half way through a tick; without a
// connected unit it fails and the scene sends nothing.
class SceneDevice
{
public:
    virtual ~SceneDevice() = default;

    // False, holding nothing, when no unit is connected.
    virtual bool Acquire() = 0;
    virtual void Release() = 0;

    // Immediate writes.
    virtual void SendCommand(int address, int value, bool last) = 0;
    virtual void SendData(int start, const int *values, int count) = 0;
    virtual void AddComTask(int mask) = 0;
    virtual void RemoveComTask(int mask) = 0;
    virtual void GiveComTask(int mask) = 0;
    virtual void ResetStacks() = 0;

    // Appended to the send buffer. The direct block's gains are whole words already.
    virtual void AddDopplerDataToSendBufferDMA(int n, int slope, int which, const float *startGains,
                                               const float *increments, int count) = 0;
    virtual void AddDopplerDataToSendBufferDMA(int n, const int *slopes, int which, int count) = 0;
    virtual void AddDataToSendBufferDMA(int address, const int *values, int count) = 0;
    virtual bool FlushSendBuffer() = 0;
};
