#pragma once

#include "platform/JoystickDevices.h"

#include <array>
#include <mutex>

// Joystick devices a test plugs, moves, presses and unplugs; reads can be made to fail while the
// device stays listed. Installs itself as the devices in use for its lifetime.
class FakeJoystickDevices final : public JoystickDevices
{
public:
    FakeJoystickDevices();
    ~FakeJoystickDevices() override;
    FakeJoystickDevices(const FakeJoystickDevices &) = delete;
    FakeJoystickDevices &operator=(const FakeJoystickDevices &) = delete;

    // A device at the id, centred, no button pressed.
    void Plug(int id, const std::string &name, int buttons = 8, bool hasZ = false, bool hasR = false,
              std::uint32_t zMax = AxisMax);
    void Unplug(int id);
    void SetAxes(int id, std::uint32_t x, std::uint32_t y, std::uint32_t z = 32768, std::uint32_t r = 32768);
    void SetButtons(int id, std::uint32_t mask);
    // While set, reads of the device fail although it is listed.
    void FailReads(int id, bool fail);
    // How many reads were asked for, of any device.
    int Reads() const;

    std::optional<Caps> Capabilities(int id) override;
    std::optional<Position> Read(int id) override;

private:
    struct Device
    {
        bool plugged = false;
        bool failing = false;
        Caps caps;
        Position position;
    };

    Device *Find(int id);

    mutable std::mutex lock;
    std::array<Device, MaxDevices> devices;
    int reads = 0;
};
