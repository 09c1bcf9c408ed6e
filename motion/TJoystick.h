#pragma once

#include "shell/XmlElement.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TVirtualObject;

// A button action that a poll collected, to be run on the GUI thread once the scene lock is
// released.
using JoystickAction = std::function<void()>;

// One joystick slot (j1 to j3, or a working copy of the options dialog with slot -1): the device
// it is matched to (by id and product name), the scene object it moves, its force factor and eight
// bindings of a button to a button action. Polled every scene tick while active: the stick beyond
// a dead zone pushes the bound object, the rudder or throttle turns the listener, and each newly
// pressed button collects its actions.
//
// Axis arithmetic is signed 64-bit. Every operation but Poll runs on the GUI thread; changes of
// j1 to j3 and their polls exclude each other through the scene lock.
class TJoystick
{
public:
    // `slot` is 1, 2 or 3 for j1 to j3; -1 for a working copy.
    explicit TJoystick(int slot);

    // Copies the device's state, force factors and bindings, then opens the source's device and
    // binds the source's object. The slot stays.
    void Assign(const TJoystick &source);
    // Takes the device of the id (calibrated, button memory cleared) when it is present; else the
    // joystick has no device: inactive, id -1, no name, no buttons, no object.
    void Open(int id);
    // Takes the rest position and the device's capabilities, becomes active, and binds the object
    // its settings name.
    void Calibrate();
    void Deactivate();
    // Binds the object (none unbinds); j1 to j3 also take its name for the settings and show it in
    // the layout window's status bar.
    void SetObject(TVirtualObject *value);

    bool IsActive() const { return active; }
    int GetId() const { return id; }
    const std::string &GetName() const { return name; }
    int GetButtonCount() const { return buttonsNr; }
    TVirtualObject *GetObject() const { return object; }
    const std::string &GetObjectName() const { return objectName; }
    // The options dialog sets the acceleration with a slider of positions 0 .. MaxAcceleration,
    // position * 0.005 * 0.01; a stored one is read as the value of the slider's position for it.
    static constexpr int MaxAcceleration = 100;
    static constexpr double AccelerationPerUnit = 100.0 * 200.0;
    static constexpr float MaxPosToForce = static_cast<float>(MaxAcceleration / AccelerationPerUnit);
    void SetPosToForce(float value) { pos2Force = value; }
    float GetPosToForce() const { return pos2Force; }
    int GetSlot() const { return slot; }

    // One poll on the scene tick's thread, under the scene lock: the force on the bound object,
    // the listener's turn, and the actions of newly pressed buttons, appended to `actions`. A read
    // that fails makes the joystick inactive (its status-bar refresh is appended too) and changes
    // nothing else.
    void Poll(std::vector<JoystickAction> &actions);
    // Appends the actions bound to the button, in binding order. Each looks its joystick up by slot
    // when it runs and does nothing when the joystick or the action table is gone.
    void FireButton(int button, std::vector<JoystickAction> &actions) const;

    // The element "j1" to "j3": "name", "id", "buttonsNr", "pos2Force", "object", then
    // "buttons"n and "actions"n for n = 0 to 7. A missing key or a value of the wrong type throws
    // XmlError. It opens and binds nothing.
    void LoadFromXML(const XmlElement &element);
    void SaveToXML(XmlElement element) const;

    static constexpr std::int32_t kDeadZone = 1500;
    static constexpr float kFollowPathStep = 0.043f;

    int id = -1;
    int slot;
    std::string name;
    int buttonsNr = 0;
    TVirtualObject *object = nullptr;
    std::string objectName = "NULL";
    std::uint32_t restX = 32768;
    std::uint32_t restY = 32768;
    std::uint32_t restR = 32768;
    std::uint32_t zMax = 65535;
    std::uint32_t lastButtons = 0;
    std::int32_t deadZone = kDeadZone;
    float pos2Force = 0.0001f;
    float rot2Force = 0.000001f;
    // Written by the poll on the tick's thread, read by the status bar on the GUI thread.
    std::atomic<bool> active = false;
    bool hasR = false;
    bool hasZ = false;
    std::int32_t zSign = 1;
    std::array<int, 8> buttons;
    std::array<int, 8> actions;

private:
    // The layout window's joystick panels, for j1 to j3 (GUI thread).
    void RefreshStatusBar() const;
};

// The three joystick slots, made at start-up and living to program end. They stand in a namespace
// because the C library declares a function j1 in the global one.
namespace Joysticks
{
extern TJoystick *j1;
extern TJoystick *j2;
extern TJoystick *j3;
// j1, j2 or j3 for the slot 1, 2 or 3; none otherwise or when it is gone.
TJoystick *BySlot(int slot);

// The present devices, in id order.
struct Device
{
    int id;
    std::string name;
};
std::vector<Device> PresentDevices();
// Matches the joysticks (inactive ones only) to the devices: first a device with the same name
// and id is calibrated, then one with the same name is opened, then any free one is taken in order;
// every joystick left inactive gets no device. The caller holds the scene lock.
void MatchDevices(const std::array<TJoystick *, 3> &joysticks, const std::vector<Device> &devices);
} // namespace Joysticks
