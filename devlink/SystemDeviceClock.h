#pragma once

#include "devlink/DeviceClock.h"

// The steady system clock; Sleep blocks the calling thread.
class DEVLINK_API SystemDeviceClock final : public DeviceClock
{
public:
    Duration Now() const override;
    void Sleep(Duration duration) override;
};
