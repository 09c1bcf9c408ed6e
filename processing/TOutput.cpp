/*
 * Keeps one output's level and on/off state in step with its fader and the unit. SendLevel turns
 * the fader's position into a volume word. MoveBy and SetPosition move the fader and send the
 * level, Enable and Disable take the output into and out of the layout, and a master mute blocks
 * On. position mirrors the fader while the output is active.
 */
#include "processing/TOutput.h"

#include "devlink/USBConnection.h"
#include "processing/UnitWords.h"

#include <cmath>

namespace INOUT
{

TOutput::TOutput(OutputControls *controls, int index)
    : index(index), controls(controls), position(controls->FaderPosition())
{
}

int TOutput::VolumeWord(int tenthsOfDb)
{
    // p tenths of a dB give 10^(p/200) = 10^(dB/20). For example, -6.0 dB (p = -60) gives 0.501 ×
    // 1023 ≈ 512.7, which rounds to 513.
    return ToWord24(std::pow(10.0, tenthsOfDb * 0.005) * 1023.0, 1.0L, WordRounding::Nearest);
}

void TOutput::SendLevel()
{
    // The count lets SetPosition tell whether the fader's events already sent the level.
    ++levelsSent;
    if (const auto link = USBConnection::GetInstance(false))
        link->SetOutputVolume(index, VolumeWord(controls->FaderPosition()));
}

void TOutput::Enable()
{
    controls->SetControlsEnabled(true);
    active = true;
    // position is taken again from the fader, which may have moved while the output was inactive.
    position = controls->FaderPosition();
    SendLevel();
    if (controls->SwitchOn())
        On();
}

void TOutput::Disable()
{
    controls->SetControlsEnabled(false);
    active = false;
    if (const auto link = USBConnection::GetInstance(false))
        link->MuteOutput(index);
}

void TOutput::On()
{
    if (masterMuted || !active)
        return;
    if (const auto link = USBConnection::GetInstance(false))
        link->OnOutput(index);
}

void TOutput::Off()
{
    if (const auto link = USBConnection::GetInstance(false))
        link->MuteOutput(index);
}

void TOutput::MoveBy(int delta)
{
    if (!active)
        return;
    // The target counts from the last level sent, not from the fader.
    const int target = position + delta;
    if (controls->FaderPosition() != target)
        controls->SetFaderPosition(target);
    // The fader clamps: the level is what it shows.
    position = controls->FaderPosition();
    SendLevel();
}

void TOutput::SetPosition(int tenthsOfDb)
{
    if (!active)
        return;
    // The fader's events may already move this output and send its level; send it here only
    // when they did not.
    const int sentBefore = levelsSent;
    controls->SetFaderPosition(tenthsOfDb);
    position = controls->FaderPosition();
    if (levelsSent == sentBefore)
        SendLevel();
}

int TOutput::GetPosition() const
{
    return controls->FaderPosition();
}

bool TOutput::CanMoveBy(int delta) const
{
    if (!active)
        return true;
    // Widened to long long so position + delta cannot overflow int.
    const long long target = static_cast<long long>(position) + delta;
    return target >= controls->FaderMin() && target <= controls->FaderMax();
}

void TOutput::MasterMute()
{
    masterMuted = true;
    Off();
}

void TOutput::MasterUnmute()
{
    masterMuted = false;
    if (controls->SwitchOn())
        On();
}

} // namespace INOUT
