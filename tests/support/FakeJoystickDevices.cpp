/*
 * Keeps one slot per joystick id in a fixed array, indexed directly by the id and guarded by a
 * single mutex. Test setters change a slot, and the overridden Capabilities and Read report it.
 * Ids outside 0 to MaxDevices-1 are ignored by setters and report nothing.
 */
#include "tests/support/FakeJoystickDevices.h"

FakeJoystickDevices::FakeJoystickDevices()
{
    JoystickDevices::Install(this);
}

FakeJoystickDevices::~FakeJoystickDevices()
{
    JoystickDevices::Install(nullptr);
}

// Bounds check for every member: a negative id, or one at MaxDevices or above, gives null, so the
// caller does nothing.
FakeJoystickDevices::Device *FakeJoystickDevices::Find(int id)
{
    return id >= 0 && id < MaxDevices ? &devices[static_cast<std::size_t>(id)] : nullptr;
}

void FakeJoystickDevices::Plug(int id, const std::string &name, int buttons, bool hasZ, bool hasR,
                               std::uint32_t zMax)
{
    std::lock_guard guard(lock);
    // Replaces the whole slot, so a replug also clears an earlier read failure, axes and buttons.
    if (Device *device = Find(id))
        *device = Device{true, false, Caps{name, buttons, hasZ, hasR, zMax}, Position{}};
}

void FakeJoystickDevices::Unplug(int id)
{
    std::lock_guard guard(lock);
    // Resetting to a default Device clears both plugged and failing.
    if (Device *device = Find(id))
        *device = Device{};
}

void FakeJoystickDevices::SetAxes(int id, std::uint32_t x, std::uint32_t y, std::uint32_t z, std::uint32_t r)
{
    std::lock_guard guard(lock);
    if (Device *device = Find(id))
    {
        device->position.x = x;
        device->position.y = y;
        device->position.z = z;
        device->position.r = r;
    }
}

void FakeJoystickDevices::SetButtons(int id, std::uint32_t mask)
{
    std::lock_guard guard(lock);
    if (Device *device = Find(id))
        device->position.buttons = mask;
}

void FakeJoystickDevices::FailReads(int id, bool fail)
{
    std::lock_guard guard(lock);
    if (Device *device = Find(id))
        device->failing = fail;
}

int FakeJoystickDevices::Reads() const
{
    std::lock_guard guard(lock);
    return reads;
}

std::optional<JoystickDevices::Caps> FakeJoystickDevices::Capabilities(int id)
{
    std::lock_guard guard(lock);
    const Device *device = Find(id);
    // A device whose reads fail still reports its capabilities; only Read honours the flag.
    if (device == nullptr || !device->plugged)
        return std::nullopt;
    return device->caps;
}

std::optional<JoystickDevices::Position> FakeJoystickDevices::Read(int id)
{
    std::lock_guard guard(lock);
    // Counted before the lookup, so reads of unknown, unplugged or failing devices count too.
    ++reads;
    const Device *device = Find(id);
    if (device == nullptr || !device->plugged || device->failing)
        return std::nullopt;
    return device->position;
}
