#pragma once

// The stored content of the input mixer and its graphic equalisers, read and checked without any
// window, and written back. The input mixer's element holds, in this order, "eq1", "eq2", "eqMix"
// (each equaliser's 33 integers "slider1" to "slider31", "sliderGain", "bandWidth"), "mix1",
// "mix2", "mixMix" (each strip's "sliderGain", "switchMute", "kDelay") and "dMix"; a preset of
// "presets/graphiceq.xml" holds one equaliser's 33 integers.
//
// Values beyond their controls' ranges are brought into them, as the controls would. A read that
// meets a missing or unreadable child stops there, keeping what came before, with an error that
// names the key.

#include "shell/XmlElement.h"

#include <array>
#include <optional>
#include <string>

struct GraphicEqContent
{
    static constexpr int Bands = 31;
    static constexpr int MaxPosition = 120; // tenths of a dB, either way

    std::array<int, Bands> sliders{};
    int sliderGain = 0;
    int bandWidth = 0; // 0 narrow, 1 mid, 2 large

    bool operator==(const GraphicEqContent &) const = default;

    // Throws XmlError.
    static GraphicEqContent Read(const XmlElement &element);
    void Write(XmlElement element) const;
};

struct MixerStripContent
{
    static constexpr int MinGain = -720; // tenths of a dB
    static constexpr int MaxGain = 120;
    static constexpr float MaxDelay = 300.0f; // ms

    int sliderGain = MinGain;
    bool switchMute = false; // on: sound on
    float kDelay = 0.0f;     // ms

    bool operator==(const MixerStripContent &) const = default;

    // Throws XmlError.
    static MixerStripContent Read(const XmlElement &element);
    void Write(XmlElement element) const;
};

struct InputMixerContent
{
    std::optional<GraphicEqContent> eq1;   // input 1
    std::optional<GraphicEqContent> eq2;   // input 2
    std::optional<GraphicEqContent> eqMix; // the mix
    std::optional<MixerStripContent> mix1;
    std::optional<MixerStripContent> mix2;
    std::optional<MixerStripContent> mixMix;
    std::optional<int> dMix; // 0 to 100
    std::optional<std::string> error;

    bool operator==(const InputMixerContent &) const = default;
    bool Complete() const { return dMix.has_value(); }

    // Never throws; stops at the first child that cannot be read.
    static InputMixerContent Read(const XmlElement &element);
    // Writes the children that are present, in their order.
    void Write(XmlElement element) const;
};
