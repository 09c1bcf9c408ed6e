/*
 * Keeps a crossover's frequencies, order and filter type, and redesigns every set that the layout
 * uses after each change. The constructor and setters range-check their values and then call
 * Design. Design hands the section work to the ButterworthPrototype member, and each high-pass
 * reuses the prototype state left by the low-pass designed just before it. Sets are stored as
 * halved floats. GetCoefficients scales them to 24-bit words, and GetResponse evaluates them as a
 * cascade with a0 = 0.5.
 */
#include "processing/IirNetwork.h"

#include "processing/FilterMath.h"
#include "processing/UnitWords.h"

#include <algorithm>
#include <cmath>

namespace
{

// A frequency other than the exact 0 that switches a band off, brought into range.
float CheckedOptionalFrequency(float hz, float fs)
{
    // Exactly 0 passes through as the "off" mark. Any other value, negatives included, is limited
    // to 10 Hz .. 0.45 × fs.
    return hz == 0.0f ? 0.0f : FilterMath::CheckedFrequency(hz, fs);
}

} // namespace

IirNetwork::IirNetwork(std::uint8_t linkwitzRiley, int order, float fs, float f1, float f2, float f3)
    : fs(fs), f1(FilterMath::CheckedFrequency(f1, fs)), f2(CheckedOptionalFrequency(f2, fs)),
      f3(CheckedOptionalFrequency(f3, fs)), order(FilterMath::CheckedOrder(order, linkwitzRiley != 0, false)),
      prototype(fs), linkwitzRiley(linkwitzRiley != 0 ? 1 : 0)
{
    Design();
}

void IirNetwork::SetOrder(int order, std::uint8_t linkwitzRiley)
{
    // The flag is normalised to 0 or 1, and CheckedOrder gets the same test.
    this->linkwitzRiley = linkwitzRiley != 0 ? 1 : 0;
    this->order = FilterMath::CheckedOrder(order, linkwitzRiley != 0, false);
    Design();
}

void IirNetwork::SetFrequencies(float f1, float f2, float f3)
{
    this->f1 = FilterMath::CheckedFrequency(f1, fs);
    this->f2 = CheckedOptionalFrequency(f2, fs);
    this->f3 = CheckedOptionalFrequency(f3, fs);
    Design();
}

void IirNetwork::DesignLowPass(float fc, float *set, int capacity)
{
    prototype.DesignLowPass(fc, set, capacity, linkwitzRiley != 0);
}

void IirNetwork::DesignHighPass(float fc, float *set, int capacity)
{
    prototype.DesignHighPass(fc, set, capacity, linkwitzRiley != 0);
}

void IirNetwork::DesignBandPass(float fLow, float fHigh, float *set, int capacity)
{
    // The low-pass at the upper edge, then the high-pass at the lower edge from its prototype.
    std::array<float, 21> scratch{};
    // The scratch array holds 21 words: a section count, then up to 4 sections of 5 words each.
    DesignLowPass(fHigh, scratch.data(), static_cast<int>(scratch.size()));
    const int sections = static_cast<int>(scratch[0]);
    // A band-pass needs twice the sections. For example, 4 sections need 41 words, which fits set0
    // and set1. When the sections do not fit, a count of 0 marks the set as empty.
    if (1 + 10 * sections > capacity)
    {
        set[0] = 0.0f;
        return;
    }
    set[0] = static_cast<float>(2 * sections);
    std::copy_n(scratch.data() + 1, 5 * sections, set + 1);
    // This reuses scratch and assumes the high-pass has as many sections as the low-pass just
    // designed.
    DesignHighPass(fLow, scratch.data(), static_cast<int>(scratch.size()));
    std::copy_n(scratch.data() + 1, 5 * sections, set + 1 + 5 * sections);
}

void IirNetwork::Design()
{
    // The order goes into the prototype before any set is designed.
    prototype.SetOrder(order);
    // Each high-pass takes its prototype from the low-pass designed just before it.
    if (f3 == 0.0f)
    {
        DesignLowPass(f1, set0.data(), static_cast<int>(set0.size()));
        // With two ways (f2 exactly 0), the high-pass sits at f1.
        DesignHighPass(f2 == 0.0f ? f1 : f2, set2.data(), static_cast<int>(set2.size()));
    }
    else
    {
        DesignLowPass(f3, set3.data(), static_cast<int>(set3.size()));
        DesignHighPass(f2 == 0.0f ? f1 : f2, set2.data(), static_cast<int>(set2.size()));
        // In the LF-cut layout, set0 becomes the band-pass from f3 up to f1.
        DesignBandPass(f3, f1, set0.data(), static_cast<int>(set0.size()));
    }
    // In two-way layouts set1 is not touched and keeps its earlier contents.
    if (f2 != 0.0f)
        DesignBandPass(f1, f2, set1.data(), static_cast<int>(set1.size()));
}

const float *IirNetwork::GetSet(std::uint8_t set) const
{
    switch (set)
    {
    case 0:
        return set0.data();
    case 1:
        return set1.data();
    case 2:
        return set2.data();
    case 3:
        return set3.data();
    default:
        return nullptr;
    }
}

int IirNetwork::GetCoefficients(std::uint8_t set, int *words) const
{
    const float *source = GetSet(set);
    if (source == nullptr)
        return 0;
    const int sections = static_cast<int>(source[0]);
    words[0] = sections;
    // Each halved float is scaled by 2^23. For example, 0.25 × 2^23 = 2097152 before ToWord24
    // converts it.
    for (int k = 1; k <= 5 * sections; ++k)
        words[k] = ToWord24(source[k], FilterMath::q23);
    return 5 * sections + 1;
}

void IirNetwork::GetResponse(std::uint8_t set, float *freqs, float *dB, int count, float fStart,
                             float fEnd) const
{
    const float *source = GetSet(set);
    if (source == nullptr)
        return;
    // a0 is 0.5 because the stored words are halved.
    const FilterMath::BiquadCascade cascade{source + 1, static_cast<int>(source[0]), 0.5f};
    // The result is ignored, so an unusable grid leaves freqs and dB unwritten.
    FilterMath::CascadeResponse(&cascade, 1, fs, freqs, dB, count, fStart, fEnd, false);
}
