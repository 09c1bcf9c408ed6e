#pragma once

// Everything a loudspeaker system of the stereo setup stores: its place in the schematic, its
// ways' wiring, alignment and equalisers, and its crossover. The defaults are those of a system
// freshly taken into use. Standard library only: the stored element reads and writes it without
// any window.

#include <array>
#include <cstdint>
#include <string>

struct TSPMSSystemData
{
    static constexpr int MaxWays = 3;
    static constexpr int EqBands = 4;
    // The ranges of the controls that show the alignment: the output mixer's fader in tenths of a
    // dB and its delay knob in seconds, the editor's way faders in samples at 48 kHz and in tenths
    // of a dB.
    static constexpr int MinLevel = -720;
    static constexpr int MaxLevel = 0;
    static constexpr float MaxDelay = 0.150f;
    // The delay knob's 300 coarse by 100 fine steps over 0 .. MaxDelay: 5 microseconds each.
    static constexpr int DelaySteps = 30000;
    static constexpr double DelayStepsPerSecond = DelaySteps * 1000.0 / 150;
    static constexpr int MaxSmallDelay = 480;
    static constexpr int MaxSmallLevel = 60;
    template <typename T> using PerWay = std::array<T, MaxWays>;
    template <typename T> using PerBand = std::array<std::array<T, EqBands>, MaxWays>;

    // The editor's name field takes up to MaxNameLength characters (UTF-16 units, as Qt counts).
    static constexpr int MaxNameLength = 15;
    std::string name;
    float lsX = 0.0f; // centre of the loudspeaker icon, room units
    float lsY = 0.0f;
    float fX = 0.0f; // centre of the filter box, room units
    float fY = 0.0f;
    int numberOfDrivers = 0;     // ways, 1 to 3 once typed
    std::uint8_t filterType = 1; // 0 FIR, 1 IIR
    PerWay<int> outputs{};       // unit output of each way: 0 none, 1 to 6
    int input = 0;               // 0 none, 1 input 1, 2 the mix, 3 input 2
    float delay = 0.0f;          // seconds, whole system
    PerWay<float> smallDelays{}; // seconds, per way
    float level = -72.0f;        // dB, whole system
    PerWay<float> smallLevels{}; // dB, per way
    PerWay<bool> phaseInverts{};
    bool mute = true;
    float freq1 = 100.0f;   // LF cut (2, 3 ways) or high-pass corner (1 way)
    float freq2 = 1000.0f;  // first crossover (2, 3 ways) or low-pass corner (1 way)
    float freq3 = 10000.0f; // second crossover (3 ways)
    bool lfCut = true;
    float beta = 5.0f;
    int length = 101;
    int order = 4;
    std::uint8_t iirType = 0; // 0 Butterworth, 1 Linkwitz-Riley
    bool lp = true;
    int orderLF = 4;
    std::uint8_t iirTypeLF = 0;
    bool hp = true;
    PerBand<bool> eqOn{};
    PerBand<std::uint8_t> eqType = Filled<std::uint8_t>(2); // 0 low shelf, 1 high shelf, 2 peak
    PerBand<float> eqFreq = Filled(10000.0f);
    PerBand<float> eqGain{};
    PerBand<float> eqQ = Filled(10.0f);
    PerBand<float> eqSlope = Filled(6.0f);

    template <typename T> static PerBand<T> Filled(T value)
    {
        PerBand<T> bands;
        for (auto &way : bands)
            way.fill(value);
        return bands;
    }

    bool operator==(const TSPMSSystemData &) const = default;
};
