// The whole program started from stored values (the controls' own defaults, INT_MIN and INT_MAX,
// values within the ranges), then File > Connect: every level, gain and delay word the unit holds
// equals what the control that shows it gives, at the first start and again after a restart that
// moved nothing.
#include "processing/GraphicEqualizer.h"
#include "processing/InputMixer.h"
#include "processing/OutputMixer.h"
#include "processing/ParameterEqualizer.h"
#include "processing/TOutput.h"
#include "processing/TSPMSLoudspeakerSystem.h"
#include "processing/TSPMSRoom.h"
#include "processing/TformEqualizer.h"
#include "processing/TformInputMixer.h"
#include "processing/TformMaster.h"
#include "processing/TformOutputMixer.h"
#include "processing/TformSystemConfig.h"
#include "processing/TframeConfig.h"
#include "processing/TframeGraphicEQ.h"
#include "processing/TframeMixer.h"
#include "processing/UnitWords.h"
#include "shell/XmlDocument.h"
#include "tests/shell/ConnectedProgram.h"
#include "widgets/TQORFineKnob.h"
#include "widgets/TQORKnob.h"
#include "widgets/TQORSlider.h"
#include "widgets/TQORSwitch.h"

#include <cmath>
#include <ostream>
#include <string>

namespace
{

// One text stored for every control of a kind.
struct Stored
{
    const char *what;
    const char *fader;       // the mixers' and the master window's faders, tenths of a dB
    const char *delay;       // the mixer strips' delays, ms
    const char *balance;     // the input mix balance, 0 to 100
    const char *band;        // the graphic equalisers' band and output faders, tenths of a dB
    const char *gain;        // the equaliser's gains, dB
    const char *level;       // each loudspeaker system's level, dB
    const char *systemDelay; // each loudspeaker system's delay, s
    const char *wayLevel;    // each way's level, dB
    const char *wayDelay;    // each way's delay, s
};

// The PrintTo overload lets googletest print the row's label in failure messages instead of its
// raw bytes.
void PrintTo(const Stored &stored, std::ostream *os)
{
    *os << stored.what;
}

// These are INT_MIN and INT_MAX written as text. Each is stored in every field, so the words sent
// must still equal what the controls show after loading numbers far outside every range.
constexpr const char *kMin = "-2147483648";
constexpr const char *kMax = "2147483647";

const Stored kStored[] = {
    {"the controls' defaults", "-720", "0", "50", "0", "0", "-72", "0", "0", "0"},
    {"INT_MIN", kMin, kMin, kMin, kMin, kMin, kMin, kMin, kMin, kMin},
    {"INT_MAX", kMax, kMax, kMax, kMax, kMax, kMax, kMax, kMax, kMax},
    {"values within the ranges", "-235", "12.34", "30", "-35", "-4.5", "-23.5", "0.0425", "-2.5", "0.003"},
};

// Writes the text only when the element already has a child of that name; a name the full settings
// lack is left alone.
void SetEach(XmlElement parent, const std::string &name, const char *text)
{
    if (!parent.Child(name).IsNull())
        parent.Child(name).SetText(text);
}

// The full settings with `stored` in every control of its kind, in stereo or spatial mode.
std::string SettingsWith(const Stored &stored, bool stereo)
{
    XmlDocument document;
    EXPECT_TRUE(document.LoadText(FullSettings()));
    XmlElement root = document.Root();
    // Stereo mode stores "SPMS" and spatial mode stores "VBAP".
    root.Child("mode").SetText(stereo ? "SPMS" : "VBAP");

    XmlElement mixer = root.Child("formInputMixer");
    // Each of the three graphic equalisers gets band on its faders slider1 to slider Bands and on
    // its sliderGain.
    for (const char *eq : {"eq1", "eq2", "eqMix"})
    {
        for (int b = 1; b <= GraphicEqualizer::Bands; ++b)
            SetEach(mixer.Child(eq), "slider" + std::to_string(b), stored.band);
        SetEach(mixer.Child(eq), "sliderGain", stored.band);
    }
    // The three input strips get the fader value on their gain and the delay on their kDelay.
    for (const char *strip : {"mix1", "mix2", "mixMix"})
    {
        SetEach(mixer.Child(strip), "sliderGain", stored.fader);
        SetEach(mixer.Child(strip), "kDelay", stored.delay);
    }
    SetEach(mixer, "dMix", stored.balance);

    XmlElement room = root.Child("SPMSRoom");
    // Each of the two loudspeaker systems gets a level and a delay, plus three way levels and
    // three way delays (smallLevels0 to 2 and smallDelays0 to 2).
    for (const char *speaker : {"speaker0", "speaker1"})
    {
        XmlElement system = room.Child(speaker);
        SetEach(system, "level", stored.level);
        SetEach(system, "delay", stored.systemDelay);
        for (int d = 0; d < 3; ++d)
        {
            SetEach(system, "smallLevels" + std::to_string(d), stored.wayLevel);
            SetEach(system, "smallDelays" + std::to_string(d), stored.wayDelay);
        }
    }

    // The master faders slider1 to slider6 take the same fader text as the mixer strips.
    for (int n = 1; n <= 6; ++n)
        SetEach(root.Child("formMaster").Child("master"), "slider" + std::to_string(n), stored.fader);
    for (const char *channel : {"eq1", "eq2"})
        for (const char *gain : {"dHiGain", "dLoGain", "dMid1Gain", "dMid2Gain"})
            SetEach(root.Child("formEqualizer").Child(channel), gain, stored.gain);
    return document.ToText();
}

// Parameterised on Stored, so each TEST_P runs once per row of kStored.
class FirstConnect : public ConnectedProgram, public testing::WithParamInterface<Stored>
{
protected:
    int Word(int address) const
    {
        const auto word = unit->Word(static_cast<std::uint32_t>(address));
        // The word is sign-extended to match signed expected values. A register the unit never got
        // reads as INT32_MIN, which fails against every expected word except INT32_MIN itself.
        return word ? SignExtendWord(*word) : INT32_MIN;
    }

    // Starts the program, connects a unit that holds nothing yet and runs `check` on what the unit
    // then holds; twice, the second time from the settings the first run wrote.
    void StartConnectAndCheck(bool stereo, const std::function<void()> &check)
    {
        WriteSettings(SettingsWith(GetParam(), stereo));
        for (const char *start : {"first start", "restart"})
        {
            SCOPED_TRACE(start);
            // Plug is called on each pass, so the restart is checked against a unit that again
            // holds nothing, and every word must be sent again.
            Plug();
            EXPECT_EQ(Run(
                          [&]
                          {
                              ConnectAndShow(3);
                              check();
                              EndConnection();
                          }),
                      0);
        }
        // Checked once after both passes: neither start may have produced a message.
        EXPECT_TRUE(messages.messages.empty());
    }

    void CheckInputMixer() const
    {
        // frameMixer1 feeds input 1, frameMixer3 feeds input 2 and frameMixer2 feeds the mix.
        // Fader positions are tenths of a dB, hence the 0.1, and kDelay is in ms, hence the 0.001.
        const TformInputMixer &window = *formInputMixer;
        const auto gain = [](const TframeMixer *strip)
        { return static_cast<float>(strip->sliderGain->Position()) * 0.1f; };
        const auto delay = [](const TframeMixer *strip) { return strip->kDelay->GetValue() * 0.001f; };
        EXPECT_EQ(Word(InputMixer::Delay1Register), InputMixer::DelayWord(delay(window.frameMixer1)));
        EXPECT_EQ(Word(InputMixer::Gain1Register), InputMixer::GainWord(gain(window.frameMixer1)));
        EXPECT_EQ(Word(InputMixer::Delay2Register), InputMixer::DelayWord(delay(window.frameMixer3)));
        EXPECT_EQ(Word(InputMixer::Gain2Register), InputMixer::GainWord(gain(window.frameMixer3)));
        EXPECT_EQ(Word(InputMixer::MixDelayRegister), InputMixer::DelayWord(delay(window.frameMixer2)));
        // The mix fader is turned from dB into a Q21 amplitude, 10^(dB/20) * 2^21, and split by
        // the balance share: A gets share and B gets 1 - share. For the -72 dB default this gives
        // 526.78, and a share of one half gives 263 to each, as the last test checks.
        const double mix = std::pow(10.0, static_cast<double>(gain(window.frameMixer2)) * 0.05) * 2097152.0;
        const double share = window.dMix->GetValue();
        EXPECT_EQ(Word(InputMixer::MixGainARegister), ToWord24(mix * share));
        EXPECT_EQ(Word(InputMixer::MixGainBRegister), ToWord24(mix * (1.0 - share)));
        // Bit 0 of the mask is input 1 and bit 1 is input 2. A bit is clear when the strip's mute
        // switch is on and set when it is off.
        EXPECT_EQ(unit->InputMuteMask() & 1, window.frameMixer1->switchMute->StateOn() ? 0 : 1);
        EXPECT_EQ(unit->InputMuteMask() & 2, window.frameMixer3->switchMute->StateOn() ? 0 : 2);

        for (const TframeGraphicEQ *frame :
             {window.frameGraphicEQ1, window.frameGraphicEQ2, window.frameGraphicEQ3})
        {
            const GraphicEqualizer &eq = *frame->GetEqualizer();
            EXPECT_EQ(eq.Gain(), static_cast<float>(frame->sliderGain->Position()) * 0.1f);
            EXPECT_EQ(Word(eq.GainRegister()), eq.GainWord());
            // The bandwidth is the dBW value plus 2, divided by 6.
            EXPECT_EQ(eq.Bandwidth(), (frame->dBW->GetValue() + 2.0f) / 6.0f);
            for (int b = 0; b < GraphicEqualizer::Bands; ++b)
            {
                EXPECT_EQ(eq.BandGain(b),
                          static_cast<float>(frame->sliders[static_cast<std::size_t>(b)]->Position()) * 0.1f);
                // Each band takes five consecutive words starting at BandRegister(b), and each
                // must equal the equaliser's own word for that position.
                const std::array<int, 5> words = eq.BandWords(b);
                for (int k = 0; k < 5; ++k)
                    EXPECT_EQ(Word(eq.BandRegister(b) + k), words[static_cast<std::size_t>(k)])
                        << "band " << b;
            }
        }
    }

    // Each system's strip and its editor's way faders against the words of the outputs it feeds.
    void CheckOutputMixer() const
    {
        formOutputMixer->show();
        // There are two systems, matching speaker0 and speaker1 in the stored settings.
        ASSERT_EQ(SPMSRoom->GetSystemCount(), 2);
        for (int k = 0; k < SPMSRoom->GetSystemCount(); ++k)
        {
            const TSPMSLoudspeakerSystem &system = *SPMSRoom->GetSystem(k);
            const TframeMixer &strip = *formOutputMixer->frameMixers[static_cast<std::size_t>(k)];
            const TframeConfig &ways = *system.GetEditor()->frameConfig;
            const float level = static_cast<float>(strip.sliderGain->Position()) * 0.1f;
            const float delay = strip.kDelay->GetValue() * 0.001f;
            for (int d = 0; d < system.GetNumberOfDrivers(); ++d)
            {
                // Outputs are numbered from 1 and 0 marks a way with no output. That gives -1
                // here, and the way is skipped.
                const int output = system.Data().outputs[static_cast<std::size_t>(d)] - 1;
                if (output < 0)
                    continue;
                SCOPED_TRACE(system.GetName() + " way " + std::to_string(d + 1));
                const auto w = static_cast<std::size_t>(d);
                // The way delay fader position is divided by 48000 and added to the strip's delay.
                // The way level is in tenths of a dB.
                const float wayDelay = static_cast<float>(ways.sDelay[w]->Position()) / 48000.0f;
                const float wayLevel = static_cast<float>(ways.sGain[w]->Position()) * 0.1f;
                // The output volume follows only the strip level. The delay register takes the
                // strip delay plus the way delay, and the gain register takes the way level with
                // that way's phase inversion.
                EXPECT_EQ(unit->OutputVolume(output + 1), OutputMixer::VolumeLevel(level));
                EXPECT_EQ(Word(OutputMixer::DelayRegister(output)),
                          OutputMixer::DelaySamples(delay + wayDelay));
                EXPECT_EQ(Word(OutputMixer::GainRegister(output)),
                          OutputMixer::GainWord(wayLevel, system.Data().phaseInverts[w]));
            }
        }
        formOutputMixer->hide();
    }

    void CheckMasterAndEqualizer() const
    {
        for (int n = 1; n <= 6; ++n)
        {
            // Output n is shown by master fader n-1.
            const TQORSlider *fader = formMaster->sliders[static_cast<std::size_t>(n - 1)];
            // An output the loudspeaker setup does not use is greyed and stays muted.
            if (fader->isEnabled())
            {
                EXPECT_EQ(unit->OutputVolume(n), INOUT::TOutput::VolumeWord(fader->Position()))
                    << "output " << n;
            }
            else
            {
                // A greyed fader's output must have bit n-1 of the output mute mask set.
                EXPECT_NE(unit->OutputMuteMask() & (1 << (n - 1)), 0) << "output " << n;
            }
        }
        // For channel c, knob k is knobs[Per*(c-1)+k]. The pairs map knobs 1, 3, 6 and 9 to word
        // offsets 1, 5, 9 and 13 from ChannelBase(c). Each gain in dB becomes a Q21 amplitude, so
        // 0 dB gives 2097152.
        constexpr int Per = ParameterEqualizer::ParametersPerChannel;
        for (int channel = 1; channel <= 2; ++channel)
            for (const auto &[k, offset] : {std::pair{1, 1}, {3, 5}, {6, 9}, {9, 13}})
            {
                const float dB =
                    formEqualizer->knobs[static_cast<std::size_t>(Per * (channel - 1) + k)]->GetValue();
                const auto amplitude = static_cast<float>(std::pow(10.0, 0.05 * dB));
                EXPECT_EQ(Word(ParameterEqualizer::ChannelBase(channel) + offset),
                          ToWord24(amplitude, 2097152.0L))
                    << "channel " << channel << " gain " << k;
            }
    }
};

// In stereo mode the input and output mixers are checked.
TEST_P(FirstConnect, TheStereoUnitGetsWhatTheMixersAndEditorsShow)
{
    StartConnectAndCheck(true,
                         [this]
                         {
                             CheckInputMixer();
                             CheckOutputMixer();
                         });
}

// In spatial mode the master faders and the equaliser gains are checked.
TEST_P(FirstConnect, TheSpatialUnitGetsWhatTheMasterAndEqualizerShow)
{
    StartConnectAndCheck(false, [this] { CheckMasterAndEqualizer(); });
}

// Uses the first row, the controls' defaults, and compares with literal numbers instead of
// InputMixer's word helpers.
TEST_F(ConnectedProgram, InputFadersNeverTouchedSendMinus72DbAtTheFirstConnect)
{
    WriteSettings(SettingsWith(kStored[0], true));
    Plug();
    EXPECT_EQ(Run(
                  [&]
                  {
                      ConnectAndShow(3);
                      // -72.0 dB in Q21 (10^-3.6 * 2^21 = 526.78) on both inputs; half of it into the
                      // mix from each.
                      EXPECT_EQ(unit->Word(InputMixer::Gain1Register), 526u);
                      EXPECT_EQ(unit->Word(InputMixer::Gain2Register), 526u);
                      EXPECT_EQ(unit->Word(InputMixer::MixGainARegister), 263u);
                      EXPECT_EQ(unit->Word(InputMixer::MixGainBRegister), 263u);
                      EndConnection();
                  }),
              0);
}

// Instance names keep only the label's letters and digits, so "the controls' defaults" becomes
// "thecontrolsdefaults" and "INT_MIN" becomes "INTMIN". The four names stay distinct.
INSTANTIATE_TEST_SUITE_P(Stored, FirstConnect, testing::ValuesIn(kStored),
                         [](const testing::TestParamInfo<Stored> &info)
                         {
                             std::string name;
                             for (const char *c = info.param.what; *c != '\0'; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

} // namespace
