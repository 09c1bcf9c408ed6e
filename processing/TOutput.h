#pragma once

namespace INOUT
{

// What an output channel needs of its controls on the master window: its on/off switch and its
// fader (positions in tenths of a dB). Setting the fader runs the fader's own events, as a move
// by hand does.
class OutputControls
{
public:
    virtual ~OutputControls() = default;
    virtual bool SwitchOn() const = 0;
    virtual void SetControlsEnabled(bool enabled) = 0;
    virtual int FaderPosition() const = 0;
    virtual void SetFaderPosition(int position) = 0;
    virtual int FaderMin() const = 0;
    virtual int FaderMax() const = 0;
};

// One of the unit's six outputs in spatial mode: its level and on/off state on the unit. An
// output that the loudspeaker layout does not use is inactive: its controls are disabled, it
// stays muted and it neither follows nor blocks a ganged fader move. A master mute silences it
// whatever its switch says. Device calls are skipped when no unit is connected.
class TOutput
{
public:
    TOutput(OutputControls *controls, int index);

    // The unit's volume word for a fader position: floor(10^(p / 200) * 1023 + 0.5), so 0 dB
    // gives 1023 and -72.0 dB gives 0.
    static int VolumeWord(int tenthsOfDb);

    // Takes the output into the layout: controls enabled, its fader's level sent, then switched
    // on when its switch is on (a master mute still holds).
    void Enable();
    // Takes it out of the layout: controls disabled, output muted.
    void Disable();
    // Switches the output on unless a master mute holds or it is inactive.
    void On();
    void Off();
    // Moves the level by delta tenths of a dB (the fader follows and clamps it) and sends it.
    void MoveBy(int delta);
    // Sets the fader and sends its level.
    void SetPosition(int tenthsOfDb);
    int GetPosition() const;
    // Whether a move by delta keeps the level within the fader's range; always for an inactive
    // output, which does not take part in ganged moves.
    bool CanMoveBy(int delta) const;
    void MasterMute();
    void MasterUnmute();
    // Sends the level of the fader's position.
    void SendLevel();

    const int index;
    bool masterMuted = false;
    OutputControls *const controls; // not owned
    bool active = true;
    // The level last sent, always the fader's position while the output is active.
    int position;

private:
    int levelsSent = 0;
};

} // namespace INOUT
