#include "platform/LinuxJoystickDevices.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <linux/input.h>
#include <linux/joystick.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace
{

// The axis number whose code is `first`, else the one whose code is `second`; -1 when none.
int AxisOf(const std::array<std::uint8_t, ABS_CNT> &map, int count, int first, int second = -1)
{
    for (int code : {first, second})
        for (int axis = 0; axis < count && code >= 0; ++axis)
            if (map[static_cast<std::size_t>(axis)] == code)
                return axis;
    return -1;
}

} // namespace

LinuxJoystickDevices::LinuxJoystickDevices(std::filesystem::path folder) : folder(std::move(folder)) {}

LinuxJoystickDevices::~LinuxJoystickDevices()
{
    for (Device &device : devices)
        Close(device);
}

void LinuxJoystickDevices::Close(Device &device)
{
    if (device.fd >= 0)
        ::close(device.fd);
    device = Device{};
}

bool LinuxJoystickDevices::Open(int id, Device &device)
{
    if (device.fd >= 0)
        return true;
    const std::string path = (folder / ("js" + std::to_string(id))).string();
    // A kernel device, not a program file: the file reader refuses anything but a regular file.
    // It is opened without blocking, so a FIFO put in its place is never waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    char name[128] = {};
    std::uint8_t buttons = 0;
    std::uint8_t axes = 0;
    std::array<std::uint8_t, ABS_CNT> map{};
    if (::ioctl(fd, JSIOCGNAME(sizeof(name) - 1), name) < 0 || ::ioctl(fd, JSIOCGBUTTONS, &buttons) < 0 ||
        ::ioctl(fd, JSIOCGAXES, &axes) < 0 || ::ioctl(fd, JSIOCGAXMAP, map.data()) < 0)
    {
        ::close(fd);
        return false;
    }
    device.fd = fd;
    device.caps.name = name;
    device.caps.buttons = buttons;
    device.axisX = AxisOf(map, axes, ABS_X);
    device.axisY = AxisOf(map, axes, ABS_Y);
    device.axisZ = AxisOf(map, axes, ABS_THROTTLE, ABS_Z);
    device.axisR = AxisOf(map, axes, ABS_RUDDER, ABS_RZ);
    device.caps.hasZ = device.axisZ >= 0;
    device.caps.hasR = device.axisR >= 0;
    device.caps.zMax = AxisMax;
    device.state = Position{};
    // The initial-state events wait to be read: take them now, so the first read starts from them.
    if (!Drain(device))
        return false;
    return true;
}

bool LinuxJoystickDevices::Drain(Device &device)
{
    js_event events[32];
    for (;;)
    {
        const ssize_t got = ::read(device.fd, events, sizeof(events));
        if (got < 0)
        {
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return true;
            if (errno == EINTR)
                continue;
            Close(device);
            return false;
        }
        if (got == 0)
        {
            Close(device);
            return false;
        }
        const auto count = static_cast<std::size_t>(got) / sizeof(js_event);
        for (std::size_t i = 0; i < count; ++i)
        {
            const js_event &event = events[i];
            const int type = event.type & ~JS_EVENT_INIT;
            if (type == JS_EVENT_BUTTON)
            {
                if (event.number >= 32)
                    continue;
                const std::uint32_t bit = 1u << event.number;
                device.state.buttons =
                    event.value != 0 ? device.state.buttons | bit : device.state.buttons & ~bit;
            }
            else if (type == JS_EVENT_AXIS)
            {
                const auto value = static_cast<std::uint32_t>(static_cast<std::int32_t>(event.value) + 32768);
                const int axis = event.number;
                if (axis == device.axisX)
                    device.state.x = value;
                else if (axis == device.axisY)
                    device.state.y = value;
                else if (axis == device.axisZ)
                    device.state.z = value;
                else if (axis == device.axisR)
                    device.state.r = value;
            }
        }
    }
}

std::optional<JoystickDevices::Caps> LinuxJoystickDevices::Capabilities(int id)
{
    if (id < 0 || id >= MaxDevices)
        return std::nullopt;
    std::lock_guard guard(lock);
    Device &device = devices[static_cast<std::size_t>(id)];
    // A device kept open may have gone since (a read tells, and closes it); then the file may
    // hold another device.
    if (device.fd >= 0)
        Drain(device);
    if (!Open(id, device))
        return std::nullopt;
    return device.caps;
}

std::optional<JoystickDevices::Position> LinuxJoystickDevices::Read(int id)
{
    if (id < 0 || id >= MaxDevices)
        return std::nullopt;
    std::lock_guard guard(lock);
    Device &device = devices[static_cast<std::size_t>(id)];
    if (!Open(id, device) || !Drain(device))
        return std::nullopt;
    return device.state;
}
