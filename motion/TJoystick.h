#pragma once

#include "shell/XmlElement.h"

#include <array>
#include <string>

// One joystick slot (j1 to j3): the device it is matched to, the scene object it moves and its
// eight button bindings. Until the motion work lands it holds only what the settings store: the
// devices are not opened or polled yet.
class TJoystick
{
public:
    // `slot` is 1, 2 or 3 for j1 to j3; -1 for a working copy.
    explicit TJoystick(int slot);

    // The element "j1" to "j3": "name", "id", "buttonsNr", "pos2Force", "object", then
    // "buttons"n and "actions"n for n = 0 to 7. A missing key, or a value of the wrong type,
    // throws XmlError.
    void LoadFromXML(const XmlElement &element);
    void SaveToXML(XmlElement element) const;

    // Whether the device is open and calibrated: never before the motion work lands.
    bool IsActive() const { return active; }

    int id = -1;
    int slot;
    std::string name;
    int buttonsNr = 0;
    std::string objectName = "NULL";
    float pos2Force = 0.0001f;
    std::array<int, 8> buttons;
    std::array<int, 8> actions;
    bool active = false;
};

// The three joystick slots, created by the start-up routine. They live in a namespace because the C
// library declares j1 (a Bessel function) at global scope.
namespace Joysticks
{
extern TJoystick *j1;
extern TJoystick *j2;
extern TJoystick *j3;
} // namespace Joysticks
