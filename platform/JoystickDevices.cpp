/*
 * Current returns the installed devices, else a static Linux instance; the atomic pointer lets
 * Install and Current run on different threads.
 */
#include "platform/JoystickDevices.h"

#include "platform/LinuxJoystickDevices.h"

#include <atomic>

namespace
{

std::atomic<JoystickDevices *> installed = nullptr;

} // namespace

JoystickDevices &JoystickDevices::Current()
{
    static LinuxJoystickDevices system;
    JoystickDevices *devices = installed.load();
    return devices != nullptr ? *devices : system;
}

void JoystickDevices::Install(JoystickDevices *devices)
{
    installed.store(devices);
}
