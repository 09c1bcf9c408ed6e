/*
 * Holds a low-pass set A and a high-pass set B. Each set is redesigned from its own prototype
 * whenever its order, type or cut-off changes. The export and the response then read both sets in
 * sequence. Order 0 replaces a set with one pass-through section.
 */
#include "processing/CustomIirFilter.h"

#include "processing/FilterMath.h"
#include "processing/UnitWords.h"

#include <algorithm>

namespace
{

void SetPassThrough(float *set)
{
    // Count 1, then a halved b0 of 0.5 (true b0 = 1) and all other words zero, so the section
    // passes its input unchanged.
    constexpr float passThrough[] = {1.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f};
    std::copy(std::begin(passThrough), std::end(passThrough), set);
}

} // namespace

CustomIirFilter::CustomIirFilter(float fs, std::uint8_t linkwitzRileyA, int orderA, float fA,
                                 std::uint8_t linkwitzRileyB, int orderB, float fB)
    : fs(fs), fA(FilterMath::CheckedFrequency(fA, fs)), fB(FilterMath::CheckedFrequency(fB, fs)),
      orderA(FilterMath::CheckedOrder(orderA, linkwitzRileyA != 0, true)),
      orderB(FilterMath::CheckedOrder(orderB, linkwitzRileyB != 0, true)), prototypeA(fs), prototypeB(fs),
      linkwitzRileyA(linkwitzRileyA != 0 ? 1 : 0), linkwitzRileyB(linkwitzRileyB != 0 ? 1 : 0)
{
    // Each design uses only its own prototype, so A and B do not depend on each other.
    DesignA();
    DesignB();
}

void CustomIirFilter::DesignA()
{
    if (orderA == 0)
    {
        SetPassThrough(setA.data());
        return;
    }
    prototypeA.SetOrder(orderA);
    prototypeA.DesignLowPass(fA, setA.data(), static_cast<int>(setA.size()), linkwitzRileyA != 0);
}

void CustomIirFilter::DesignB()
{
    if (orderB == 0)
    {
        SetPassThrough(setB.data());
        return;
    }
    // The high-pass from a prototype at its own cut-off.
    prototypeB.SetOrder(orderB);
    // DesignHighPass transforms the prototype's most recent poles, so they are computed at fB
    // first.
    prototypeB.ComputePoles(fB);
    prototypeB.DesignHighPass(fB, setB.data(), static_cast<int>(setB.size()), linkwitzRileyB != 0);
}

void CustomIirFilter::SetOrder(int order, std::uint8_t linkwitzRiley, std::uint8_t which)
{
    if (which == 0)
    {
        linkwitzRileyA = linkwitzRiley != 0 ? 1 : 0;
        orderA = FilterMath::CheckedOrder(order, linkwitzRiley != 0, true);
        DesignA();
    }
    else if (which == 2)
    {
        linkwitzRileyB = linkwitzRiley != 0 ? 1 : 0;
        orderB = FilterMath::CheckedOrder(order, linkwitzRiley != 0, true);
        DesignB();
    }
}

void CustomIirFilter::SetFrequency(float cutoff, std::uint8_t which)
{
    if (which == 0)
    {
        fA = FilterMath::CheckedFrequency(cutoff, fs);
        DesignA();
    }
    else if (which == 2)
    {
        fB = FilterMath::CheckedFrequency(cutoff, fs);
        DesignB();
    }
}

int CustomIirFilter::GetCoefficients(int *words) const
{
    // Element 0 holds the section count as a float.
    const int sectionsA = static_cast<int>(setA[0]);
    const int sectionsB = static_cast<int>(setB[0]);
    words[0] = sectionsA + sectionsB;
    int *out = words + 1;
    // Indexes 1 .. 5·S skip the count word; each halved coefficient becomes a 24-bit Q23 word.
    for (int k = 1; k <= 5 * sectionsA; ++k)
        *out++ = ToWord24(setA[k], FilterMath::q23);
    for (int k = 1; k <= 5 * sectionsB; ++k)
        *out++ = ToWord24(setB[k], FilterMath::q23);
    return 1 + 5 * sectionsA + 5 * sectionsB;
}

void CustomIirFilter::GetResponse(float *freqs, float *dB, int count, float fStart, float fEnd) const
{
    const FilterMath::BiquadCascade cascades[] = {
        {setA.data() + 1, static_cast<int>(setA[0]), 0.5f},
        {setB.data() + 1, static_cast<int>(setB[0]), 0.5f},
    };
    FilterMath::CascadeResponse(cascades, 2, fs, freqs, dB, count, fStart, fEnd, false);
}
