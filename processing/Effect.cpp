/*
 * Controls one effect slot of the unit as a flanger, chorus or vibrato. Each setter recomputes a
 * coefficient from its percent, millisecond or Hz value and writes it to the slot's register,
 * either at once or through the link's send buffer. Start writes the mode's mixing coefficients,
 * waits, starts this slot and any linked slot, and updates the link register. Stop and Link keep
 * the linked slot and the link register in step. Without a device link, only the stored values
 * change.
 */
#include "processing/Effect.h"

#include "devlink/DeviceClock.h"
#include "devlink/USBConnection.h"
#include "processing/UnitWords.h"

#include <chrono>
#include <cmath>
#include <numbers>

namespace
{

// 2^23 is the full scale of a Q23 coefficient; mix words use 2^23 - 1, and levels use a quarter of
// 2^23.
constexpr long double Q23 = 8388608.0L;
constexpr long double MixScale = 8388607.0L;
constexpr long double LevelScale = Q23 * 0.25L;
// The mixing constant of the unit's effect, in single precision (0.699999988).
constexpr float Seven = 0.7f;

} // namespace

Effect::Effect(int sampleRate, int slot)
    : lfoRegister(Base(slot)), excursionRegister(Base(slot) + 2), baseDelayRegister(Base(slot) + 3),
      baseDelayRegister2(Base(slot) + 16), feedbackRegister(Base(slot) + 17), coefficientARegister(Base(slot) + 19),
      coefficientBRegister(Base(slot) + 20), dryRegister(Base(slot) + 21), wetRegister(Base(slot) + 22),
      levelRegister(Base(slot) + 15), flagRegister(Base(slot) + 18), slot(slot), sampleRate(sampleRate)
{
    // The constructor derives the coefficients from the member defaults and sends nothing.
    lfoCoefficient = static_cast<float>(2.0 * std::sin(std::numbers::pi * rate / sampleRate));
    ComputeDelays();
    feedbackCoefficient = static_cast<float>(feedback * 0.01 * Seven);
}

void Effect::SendPairs(const int *words, int count, bool buffered) const
{
    const auto link = USBConnection::GetInstance(false);
    if (!link)
        return;
    if (buffered)
        link->AddCommandsToSendBuffer(words, count, true);
    else
        link->SendCommands(words, count, true);
}

void Effect::SendLinkMode() const
{
    if (const auto link = USBConnection::GetInstance(false))
        link->SendCommand(LinkRegister, LinkWord(), true);
}

int Effect::LinkWord() const
{
    // Link word: 0 when unlinked or stopped, 1 for a linked flanger, 3 for a linked chorus or
    // vibrato.
    if (linked == nullptr || mode == Stopped)
        return 0;
    return mode == Flanger ? 1 : 3;
}

void Effect::SetRate(float hz, bool buffered)
{
    rate = hz;
    lfoCoefficient = static_cast<float>(2.0 * std::sin(std::numbers::pi * rate / sampleRate));
    const int words[2] = {lfoRegister, ToWord24(lfoCoefficient, Q23)};
    SendPairs(words, 2, buffered);
}

void Effect::ComputeDelays()
{
    // In extended precision: with a double 0.001, 1.0 ms would come out one sample longer.
    const long double n = sampleRate * static_cast<long double>(delay) * 0.001L;
    // Excursion is half the delay scaled by depth, rounded down, and the base delay is the rest,
    // rounded up; e.g. 48000 Hz, 1 ms and 50% give n = 48, excursion 12, base 36.
    excursion = static_cast<float>(std::floor(n * (0.01L * depth) * 0.5L));
    baseDelay = static_cast<float>(std::ceil(n - excursion));
}

void Effect::SetDelay(float ms, bool buffered)
{
    delay = ms;
    ComputeDelays();
    const int words[6] = {excursionRegister, ToWord24(excursion), baseDelayRegister, ToWord24(baseDelay),
                          baseDelayRegister2, ToWord24(baseDelay)};
    // Both base-delay registers get the same length.
    SendPairs(words, 6, buffered);
}

void Effect::SetDepth(float percent, bool buffered)
{
    depth = percent;
    ComputeDelays();
    const int words[6] = {excursionRegister, ToWord24(excursion), baseDelayRegister, ToWord24(baseDelay),
                          baseDelayRegister2, ToWord24(baseDelay)};
    SendPairs(words, 6, buffered);
}

void Effect::SetFeedback(float percent, bool buffered)
{
    feedback = percent;
    feedbackCoefficient = static_cast<float>(percent * 0.01 * Seven);
    const int words[2] = {feedbackRegister, ToWord24(feedbackCoefficient, Q23)};
    SendPairs(words, 2, buffered);
}

void Effect::SetMix(float percent, bool chorusLaw, bool buffered)
{
    mix = percent;
    wet = static_cast<float>(0.01 * percent);
    const double w = wet;
    // The chorus law keeps dry² + wet = 1, the other law keeps dry² + wet² = 1; e.g. wet 0.6 gives
    // dry 0.632 or 0.8.
    dry = static_cast<float>(std::sqrt(chorusLaw ? 1.0 - w : 1.0 - w * w));
    const int words[4] = {dryRegister, ToWord24(dry, MixScale), wetRegister, ToWord24(wet, MixScale)};
    SendPairs(words, 4, buffered);
}

void Effect::SetLevel(float dB)
{
    level = dB;
    // Converts dB to linear amplitude; 0 dB gives 1.0, scaled by 2^21.
    const int words[2] = {levelRegister, ToWord24(std::pow(10.0, 0.05 * dB), LevelScale)};
    SendPairs(words, 2, false);
}

void Effect::SetStrong(bool on)
{
    // Bit 0 of the flag word is the strong flag; the other bits are kept.
    flags = on ? flags | 1 : flags & ~1;
    const int words[2] = {flagRegister, flags};
    SendPairs(words, 2, false);
}

void Effect::Start(Mode newMode)
{
    mode = newMode;
    // Vibrato always runs at full depth, and that depth is sent at once.
    if (newMode == Vibrato)
        SetDepth(100.0f, false);
    // Only the flanger keeps its strong flag and its feedback.
    if (newMode != Flanger)
        SetStrong(false);
    coefficientA = newMode == Vibrato ? 1.0f : Seven;
    coefficientB = newMode == Flanger ? Seven : newMode == Chorus ? 1.0f : 0.0f;
    if (newMode != Flanger)
        feedbackCoefficient = 0.0f;

    // One hold on the link for the group, the wait and the task.
    const auto link = USBConnection::GetInstance(false);
    if (!link)
        return;
    const int words[6] = {coefficientBRegister, ToWord24(coefficientB, Q23), coefficientARegister,
                          ToWord24(coefficientA, Q23), feedbackRegister, 0};
    // The flanger sends only the two coefficient pairs, so its feedback register keeps its value;
    // the other modes also write 0 to feedback.
    link->SendCommands(words, newMode == Flanger ? 4 : 6, true);
    // With drivenByLink set, the slot is not started here and the link register is not written.
    if (drivenByLink)
        return;
    // Waits startDelayMs on the current DeviceClock between the coefficient writes and the slot
    // start.
    DeviceClock::Current()->Sleep(std::chrono::milliseconds(startDelayMs));
    link->StartFX(slot);
    link->SendCommand(LinkRegister, LinkWord(), true);
    if (linked != nullptr)
        link->StartFX(linked->slot);
}

void Effect::StartFlanger()
{
    Start(Flanger);
}

void Effect::StartChorus()
{
    Start(Chorus);
}

void Effect::StartVibrato()
{
    Start(Vibrato);
}

void Effect::Stop()
{
    mode = Stopped;
    if (drivenByLink)
        return;
    const auto link = USBConnection::GetInstance(false);
    if (!link)
        return;
    link->StopFX(slot);
    if (linked != nullptr)
        link->StopFX(linked->slot);
    // The link register is written after the slots stop; mode is already Stopped, so LinkWord
    // gives 0.
    link->SendCommand(LinkRegister, LinkWord(), true);
}

void Effect::Link(Effect *other)
{
    linked = other;
    const auto link = USBConnection::GetInstance(false);
    if (!link)
        return;
    link->SendCommand(LinkRegister, LinkWord(), true);
    if (other == nullptr)
        return;
    // The newly linked slot follows this slot's run state.
    if (mode != Stopped)
        link->StartFX(other->slot);
    else
        link->StopFX(other->slot);
}

void Effect::Unlink()
{
    linked = nullptr;
    // linked is now null, so the word is 0; the previously linked slot is not stopped here.
    SendLinkMode();
}
