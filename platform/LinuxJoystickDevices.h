#pragma once

#include "platform/JoystickDevices.h"

#include <array>
#include <filesystem>
#include <mutex>

// The kernel's joystick interface: device n is /dev/input/jsn, opened for reading without
// blocking when it is first asked for and kept open while it answers. Its name, button count and
// axis map come from the device; the X and Y axes are ABS_X and ABS_Y, Z is ABS_THROTTLE else
// ABS_Z, R is ABS_RUDDER else ABS_RZ. A read takes every event waiting (the first ones are the
// initial state) and keeps the latest value of each axis and button; an axis value v becomes
// v + 32768. A device that cannot be opened (missing, no read access) is absent; one whose read
// fails is closed and counts as absent until it opens again.
class LinuxJoystickDevices final : public JoystickDevices
{
public:
    // `folder` holds the device files js0 to js15.
    explicit LinuxJoystickDevices(std::filesystem::path folder = "/dev/input");
    ~LinuxJoystickDevices() override;
    LinuxJoystickDevices(const LinuxJoystickDevices &) = delete;
    LinuxJoystickDevices &operator=(const LinuxJoystickDevices &) = delete;

    std::optional<Caps> Capabilities(int id) override;
    std::optional<Position> Read(int id) override;

private:
    struct Device
    {
        int fd = -1;
        Caps caps;
        // The device's axis number of X, Y, Z and R; -1 when it has none.
        int axisX = -1;
        int axisY = -1;
        int axisZ = -1;
        int axisR = -1;
        Position state;
    };

    // Opens the device unless it is open; false when it cannot be. Under `lock`.
    bool Open(int id, Device &device);
    // Takes the waiting events into the state; false when the device failed (it is closed then).
    bool Drain(Device &device);
    static void Close(Device &device);

    std::filesystem::path folder;
    std::mutex lock; // guards `devices`; never held across anything but the device calls
    std::array<Device, MaxDevices> devices;
};
