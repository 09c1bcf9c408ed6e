#pragma once

#include <array>
#include <memory>
#include <string>

class TJoystick;

// What a joystick button does: rebind its joystick to another scene object, switch one of the
// auto-move slots of the bound object, or switch one of the spatial effects of the bound source.
// Runs on the GUI thread. The family is small: each action overrides only Execute.
class TJoystickButtonAction
{
public:
    explicit TJoystickButtonAction(std::string caption) : caption(std::move(caption)) {}
    virtual ~TJoystickButtonAction() = default;

    virtual void Execute(TJoystick &joystick) = 0;
    // The text in the options dialog's action lists.
    const std::string &Caption() const { return caption; }

private:
    std::string caption;
};

// Rebinds to the listener, Source 1 or Source 2 (actions 0, 1, 2).
class TJoystickButtonActionChangeObjectToListener final : public TJoystickButtonAction
{
public:
    TJoystickButtonActionChangeObjectToListener() : TJoystickButtonAction("Change object to listener") {}
    void Execute(TJoystick &joystick) override;
};

class TJoystickButtonActionChangeObjectToSource1 final : public TJoystickButtonAction
{
public:
    TJoystickButtonActionChangeObjectToSource1() : TJoystickButtonAction("Change object to source 1") {}
    void Execute(TJoystick &joystick) override;
};

class TJoystickButtonActionChangeObjectToSource2 final : public TJoystickButtonAction
{
public:
    TJoystickButtonActionChangeObjectToSource2() : TJoystickButtonAction("Change object to source 2") {}
    void Execute(TJoystick &joystick) override;
};

// Bound to Source 1: binds Source 2; bound to anything else or nothing: binds Source 1 (action 3).
class TJoystickButtonActionToggleSources final : public TJoystickButtonAction
{
public:
    TJoystickButtonActionToggleSources() : TJoystickButtonAction("Toggle source control") {}
    void Execute(TJoystick &joystick) override;
};

// Toggles the auto-move slot switch n (1 to 5) of the bound object (actions 4 to 8).
class TJoystickButtonActionAutoMove final : public TJoystickButtonAction
{
public:
    explicit TJoystickButtonActionAutoMove(int n)
        : TJoystickButtonAction("On/Off auto move nr " + std::to_string(n)), n(n)
    {
    }
    void Execute(TJoystick &joystick) override;

private:
    int n;
};

// Toggles an effect switch of the bound source's spatial effects window (actions 9 to 12); bound to
// the listener or nothing, does nothing.
class TJoystickButtonActionEQ final : public TJoystickButtonAction
{
public:
    TJoystickButtonActionEQ() : TJoystickButtonAction("Start/Stop spatial EQ") {}
    void Execute(TJoystick &joystick) override;
};

class TJoystickButtonActionFlanger final : public TJoystickButtonAction
{
public:
    TJoystickButtonActionFlanger() : TJoystickButtonAction("Start/Stop spatial Flanger") {}
    void Execute(TJoystick &joystick) override;
};

class TJoystickButtonActionVibrato final : public TJoystickButtonAction
{
public:
    TJoystickButtonActionVibrato() : TJoystickButtonAction("Start/Stop spatial Vibrato") {}
    void Execute(TJoystick &joystick) override;
};

class TJoystickButtonActionChorus final : public TJoystickButtonAction
{
public:
    TJoystickButtonActionChorus() : TJoystickButtonAction("Start/Stop spatial Chorus") {}
    void Execute(TJoystick &joystick) override;
};

// The 13 actions by action number; filled by the joystick options dialog while it exists.
constexpr int ButtonActionCount = 13;
extern std::array<std::unique_ptr<TJoystickButtonAction>, ButtonActionCount> buttonsActions;
// Fills the table in action order, and empties it.
void CreateButtonActions();
void FreeButtonActions();
