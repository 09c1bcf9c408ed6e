#pragma once

#include "shell/XmlElement.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

class TVirtualObject;

// A button action that a poll collected, to be run on the GUI thread.
using JoystickAction = std::function<void()>;

// One joystick slot (j1 to j3): the device it is matched to, the scene object it moves and its
// eight button bindings.
//
// Stand-in: the slot's stored fields, their settings element and the two operations the scene
// tick calls. No device is opened yet, so a joystick is never active and its poll does nothing;
// the device layer, calibration, forces and button actions come with the motion control work.
class TJoystick
{
public:
    // `slot` is 1, 2 or 3 for j1 to j3; -1 for a working copy.
    explicit TJoystick(int slot);

    // The element "j1" to "j3": "name", "id", "buttonsNr", "pos2Force", "object", then
    // "buttons"n and "actions"n for n = 0 to 7. A missing key, or a value of the wrong type,
    // throws XmlError. It opens and binds nothing.
    void LoadFromXML(const XmlElement &element);
    void SaveToXML(XmlElement element) const;

    // One poll on the scene timer thread, under the scene lock: the stick's force on the bound
    // object, the listener's turn, and the actions of newly pressed buttons, which it appends to
    // `actions` for the caller to hand to the GUI thread once the lock is released. Nothing while
    // the joystick is inactive.
    void Poll(std::vector<JoystickAction> &actions);

    // Whether the device is open and calibrated.
    bool IsActive() const { return active; }
    TVirtualObject *GetObject() const { return object; }

    int id = -1;
    int slot;
    std::string name;
    int buttonsNr = 0;
    std::string objectName = "NULL";
    float pos2Force = 0.0001f;
    std::array<int, 8> buttons;
    std::array<int, 8> actions;
    bool active = false;
    TVirtualObject *object = nullptr;
};

// The three joystick slots, made at start-up and living to program end. They stand in a namespace
// because the C library declares a function j1 in the global one.
namespace Joysticks
{
extern TJoystick *j1;
extern TJoystick *j2;
extern TJoystick *j3;
} // namespace Joysticks
