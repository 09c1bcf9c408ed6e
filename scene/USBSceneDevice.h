/*
 * Declares the SceneDevice implementation that hands every command, communication task and DMA
 * send-buffer call to a shared USBConnection.
 */
#pragma once

#include "scene/SceneDevice.h"

#include <memory>

class USBConnection;

// The scene's device over the device link: Acquire asks USBConnection::GetInstance(false) and
// keeps the instance it gets alive until Release.
class USBSceneDevice final : public SceneDevice
{
public:
    // True only when GetInstance returned a connection.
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

private:
    // Empty before Acquire, after Release, or when GetInstance gave nothing; each forwarding
    // method checks it first.
    std::shared_ptr<USBConnection> link;
};
