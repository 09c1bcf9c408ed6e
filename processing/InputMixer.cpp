/*
 * Keeps the input stage's settings and turns them into register words: delays become whole samples
 * at 48,000 per second and gains become amplitudes on the Q21 scale. Each setter stores its value
 * before writing, so without a link only the write is skipped. The mix gain and ratio share one
 * register pair, which ComputeMixGains refills before SendMixGains writes it. SendAll passes last
 * as false for every word except the final mix-gain word, and sends the mutes through the link's
 * separate input calls.
 */
#include "processing/InputMixer.h"

#include "devlink/USBConnection.h"
#include "processing/UnitWords.h"

#include <cmath>

int InputMixer::DelayWord(float seconds)
{
    // Rounds to the nearest sample at 48,000 per second, so 0.0125 s gives 600; a negative time
    // gives a negative count, which the next line raises to 0.
    const int samples = ToWord24(SampleRate * static_cast<long double>(seconds), 1.0L, WordRounding::Nearest);
    return samples < 0 ? 0 : samples;
}

int InputMixer::GainWord(float dB)
{
    // Amplitude is 10^(dB/20) before Q21 scaling: 0 dB gives 1.0 and 6 dB about 1.995.
    return ToWord24(std::pow(10.0, static_cast<double>(dB) * 0.05), EncodingScale(Encoding::Q21));
}

void InputMixer::Send(int address, int word, bool last)
{
    // With no link the word is dropped; the caller has already stored the value.
    if (auto link = USBConnection::GetInstance(false))
        link->SendCommand(address, word, last);
}

void InputMixer::SendMute(int input, bool mute)
{
    if (auto link = USBConnection::GetInstance(false))
    {
        if (mute)
            link->MuteInput(input);
        else
            link->OnInput(input);
    }
}

void InputMixer::SetDelay1(float seconds)
{
    delay1 = seconds;
    Send(Delay1Register, DelayWord(seconds), true);
}

void InputMixer::SetDelay2(float seconds)
{
    delay2 = seconds;
    Send(Delay2Register, DelayWord(seconds), true);
}

void InputMixer::SetMixDelay(float seconds)
{
    mixDelay = seconds;
    Send(MixDelayRegister, DelayWord(seconds), true);
}

void InputMixer::SetGain1(float dB)
{
    gain1 = dB;
    Send(Gain1Register, GainWord(dB), true);
}

void InputMixer::SetGain2(float dB)
{
    gain2 = dB;
    Send(Gain2Register, GainWord(dB), true);
}

void InputMixer::SetMixGain(float dB)
{
    mixGain = dB;
    ComputeMixGains();
    SendMixGains(true);
}

void InputMixer::SetMixRatio(float ratio)
{
    mixRatio = ratio;
    ComputeMixGains();
    SendMixGains(true);
}

void InputMixer::SetMute1(bool mute)
{
    mute1 = mute;
    SendMute(1, mute);
}

void InputMixer::SetMute2(bool mute)
{
    mute2 = mute;
    SendMute(2, mute);
}

void InputMixer::ComputeMixGains()
{
    // At 0 dB and a ratio of 0.5, each input gets half of the Q21 scale; the ratio is not limited
    // here.
    const double gain = std::pow(10.0, static_cast<double>(mixGain) * 0.05) * EncodingScale(Encoding::Q21);
    mixGainA = gain * static_cast<double>(mixRatio);
    mixGainB = gain * (1.0 - static_cast<double>(mixRatio));
}

void InputMixer::SendMixGains(bool last)
{
    // Only B carries the caller's last flag; A is always sent with false.
    Send(MixGainARegister, ToWord24(mixGainA), false);
    Send(MixGainBRegister, ToWord24(mixGainB), last);
}

void InputMixer::SendAll()
{
    Send(Delay1Register, DelayWord(delay1), false);
    Send(Gain1Register, GainWord(gain1), false);
    Send(Delay2Register, DelayWord(delay2), false);
    Send(Gain2Register, GainWord(gain2), false);
    Send(MixDelayRegister, DelayWord(mixDelay), false);
    // Sends the stored mixGainA and mixGainB without recomputing them, so both are 0 until
    // SetMixGain or SetMixRatio has run once.
    SendMixGains(true);
    SendMute(1, mute1);
    SendMute(2, mute2);
}
