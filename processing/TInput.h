#pragma once

namespace INOUT
{

// What an input channel needs of its controls on the master window: the state of its on/off
// switch and its level meter. The window hands an adapter over its own controls, so the channel
// itself stays free of widgets.
class InputControls
{
public:
    virtual ~InputControls() = default;
    virtual bool SwitchOn() const = 0;
    virtual void SetMeterEnabled(bool enabled) = 0;
    virtual void SetMeterValue(int value) = 0;
};

// One of the unit's two inputs in spatial mode: its on/off state on the unit and its meter. A
// master mute silences it whatever its switch says; releasing the master mute brings it back
// when its switch is on. Device calls are skipped when no unit is connected.
class TInput
{
public:
    // The meter's value while the input is off.
    static constexpr int MeterOff = -63;

    TInput(InputControls *controls, int index);

    void On();
    void Off();
    void MasterMute();
    void MasterUnmute();

    const int index;
    bool masterMuted = false;
    InputControls *const controls; // not owned
};

} // namespace INOUT
