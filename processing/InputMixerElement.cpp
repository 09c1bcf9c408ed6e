/*
 * Reads the stored input-mixer content through XmlElement and writes it back, clamping each value
 * into its control's range as it is read. The equaliser and strip readers let read errors
 * propagate. InputMixerContent::Read catches them, so fields read before the failure stay set and
 * the later ones stay empty. Write emits only the fields that are present, so content from a
 * partial read is written back as the same partial element.
 */
#include "processing/InputMixerElement.h"

#include <algorithm>

GraphicEqContent GraphicEqContent::Read(const XmlElement &element)
{
    GraphicEqContent content;
    for (int b = 0; b < Bands; ++b)
        content.sliders[static_cast<std::size_t>(b)] =
            std::clamp(element.ReadInt("slider" + std::to_string(b + 1)), -MaxPosition, MaxPosition);
    content.sliderGain = std::clamp(element.ReadInt("sliderGain"), -MaxPosition, MaxPosition);
    content.bandWidth = std::clamp(element.ReadInt("bandWidth"), 0, 2);
    return content;
}

void GraphicEqContent::Write(XmlElement element) const
{
    for (int b = 0; b < Bands; ++b)
        element.AddInt("slider" + std::to_string(b + 1), sliders[static_cast<std::size_t>(b)]);
    element.AddInt("sliderGain", sliderGain);
    element.AddInt("bandWidth", bandWidth);
}

MixerStripContent MixerStripContent::Read(const XmlElement &element)
{
    MixerStripContent content;
    // Strip gains run from -720 to 120 tenths of a dB, which is a wider range than the equaliser
    // sliders.
    content.sliderGain = std::clamp(element.ReadInt("sliderGain"), MinGain, MaxGain);
    content.switchMute = element.ReadFlag("switchMute");
    content.kDelay = std::clamp(element.ReadSingle("kDelay"), 0.0f, MaxDelay);
    return content;
}

void MixerStripContent::Write(XmlElement element) const
{
    element.AddInt("sliderGain", sliderGain);
    element.AddFlag("switchMute", switchMute);
    element.AddFloat("kDelay", kDelay);
}

InputMixerContent InputMixerContent::Read(const XmlElement &element)
{
    InputMixerContent content;
    try
    {
        content.eq1 = GraphicEqContent::Read(element.Child("eq1"));
        content.eq2 = GraphicEqContent::Read(element.Child("eq2"));
        content.eqMix = GraphicEqContent::Read(element.Child("eqMix"));
        content.mix1 = MixerStripContent::Read(element.Child("mix1"));
        content.mix2 = MixerStripContent::Read(element.Child("mix2"));
        content.mixMix = MixerStripContent::Read(element.Child("mixMix"));
        // dMix is read last, so Complete() holds only when every child before it was read.
        content.dMix = std::clamp(element.ReadInt("dMix"), 0, 100);
    }
    catch (const std::exception &error)
    {
        // Each field is assigned only after its read returns, so the field that threw and every
        // field after it stay empty.
        content.error = error.what();
    }
    return content;
}

void InputMixerContent::Write(XmlElement element) const
{
    if (eq1)
        eq1->Write(element.Add("eq1"));
    if (eq2)
        eq2->Write(element.Add("eq2"));
    if (eqMix)
        eqMix->Write(element.Add("eqMix"));
    if (mix1)
        mix1->Write(element.Add("mix1"));
    if (mix2)
        mix2->Write(element.Add("mix2"));
    if (mixMix)
        mixMix->Write(element.Add("mixMix"));
    // A dMix of 0 is still written, because the test is for presence, not value.
    if (dMix)
        element.AddInt("dMix", *dMix);
}
