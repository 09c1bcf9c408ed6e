#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The machine's joysticks as devices 0 to 15: a product name, a number of buttons, the X and Y
// axes, an optional Z (throttle) and R (rudder) axis, all in units 0 to 65535 (32768 centred),
// and the buttons 0 to 31 as a mask. Reads never wait. Safe to use from several threads (the
// scene tick reads, the GUI thread lists and calibrates).
class JoystickDevices
{
public:
    static constexpr int MaxDevices = 16;
    static constexpr std::uint32_t AxisMax = 65535;

    struct Caps
    {
        std::string name;
        int buttons = 0;
        bool hasZ = false;
        bool hasR = false;
        std::uint32_t zMax = AxisMax;
    };

    struct Position
    {
        std::uint32_t x = 32768;
        std::uint32_t y = 32768;
        std::uint32_t z = 32768;
        std::uint32_t r = 32768;
        std::uint32_t buttons = 0; // bit n: button n pressed
    };

    virtual ~JoystickDevices() = default;

    // The device of the id when it is present and can be opened; none otherwise (any id outside
    // 0 to 15 included).
    virtual std::optional<Caps> Capabilities(int id) = 0;
    // The device's present state, without waiting; none when it cannot be read (unplugged, an
    // error, no such device).
    virtual std::optional<Position> Read(int id) = 0;

    // The devices in use: the system's unless others were installed.
    static JoystickDevices &Current();
    // Installs `devices` (not owned) as the devices in use; nullptr restores the system's.
    static void Install(JoystickDevices *devices);
};
