/*
 * Converts a spatial effects window's couplings to and from XML children. Of copies a couple's
 * stored settings into a CoupleRecord. WriteCouple and ReadCouple handle one couple element, and
 * Write and Read walk all 36 couple elements and then the 12 kind elements, in the same nesting
 * order. Every integer is read through Lenient, so bad integer text turns into -1 instead of
 * failing. The only error this file raises itself is for a couple without "init".
 */
#include "motion/SpatialEffectsElement.h"

#include <cstdint>
#include <limits>

namespace SpatialEffectsElement
{

namespace
{

// Text that is not an integer, or that falls outside int32, gives -1; for example "3000000000"
// gives -1.
int Lenient(const std::string &text)
{
    const auto value = XmlElement::ParseInteger(text);
    if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
        *value > std::numeric_limits<std::int32_t>::max())
        return -1;
    return static_cast<int>(*value);
}

// For example, effect 1, parameter 2 and column 0 give "Flanger20".
std::string CoupleName(int effect, int parameter, int column)
{
    return EffectPrefixes[effect] + std::to_string(parameter) + std::to_string(column);
}

// For example, effect 3 and parameter 1 give "ctChorus1".
std::string KindName(int effect, int parameter)
{
    return std::string("ct") + EffectPrefixes[effect] + std::to_string(parameter);
}

} // namespace

int LenientInt(const XmlElement &element, const std::string &name)
{
    return Lenient(element.Child(name).Text());
}

CoupleRecord Of(const Couple &couple)
{
    CoupleRecord record;
    record.initialised = couple.IsInitialised();
    record.minValue = couple.StoredMinValue();
    record.maxValue = couple.StoredMaxValue();
    record.minParam = couple.StoredMinParam();
    record.maxParam = couple.StoredMaxParam();
    record.isLin = couple.StoredIsLin();
    record.isAsc = couple.StoredIsAsc();
    return record;
}

void WriteCouple(XmlElement element, const CoupleRecord &couple)
{
    element.SetAttribute("init", couple.initialised ? "-1" : "0");
    // An uninitialised couple gets only the attribute and no children.
    if (!couple.initialised)
        return;
    element.AddFloat("minValue", couple.minValue);
    element.AddFloat("maxValue", couple.maxValue);
    element.AddFloat("minParam", couple.minParam);
    element.AddFloat("maxParam", couple.maxParam);
    element.AddFlag("isLin", couple.isLin);
    element.AddFlag("isAsc", couple.isAsc);
}

CoupleRecord ReadCouple(const XmlElement &element)
{
    if (!element.HasAttribute("init"))
        throw XmlError("the couple " + element.Name() + " has no attribute \"init\"");
    CoupleRecord couple;
    // Any nonzero value counts as initialised, including the -1 that Lenient returns for text that
    // is not an integer.
    couple.initialised = Lenient(element.Attribute("init")) != 0;
    if (!couple.initialised)
        return couple;
    couple.minValue = element.ReadSingle("minValue");
    couple.maxValue = element.ReadSingle("maxValue");
    couple.minParam = element.ReadSingle("minParam");
    couple.maxParam = element.ReadSingle("maxParam");
    // The flags follow the same rule: any nonzero value, including -1 for bad text, is true.
    couple.isLin = LenientInt(element, "isLin") != 0;
    couple.isAsc = LenientInt(element, "isAsc") != 0;
    return couple;
}

void Write(XmlElement element, const Record &record)
{
    for (int p = 0; p < 3; ++p)
        for (int k = 0; k < 3; ++k)
            for (int e = 0; e < 4; ++e)
                WriteCouple(element.Add(CoupleName(e, p, k)),
                            record.couples[static_cast<std::size_t>(e * 3 + p)][static_cast<std::size_t>(k)]);
    for (int p = 0; p < 3; ++p)
        for (int e = 0; e < 4; ++e)
            element.AddInt(KindName(e, p),
                           record.kinds[static_cast<std::size_t>(e)][static_cast<std::size_t>(p)]);
}

Record Read(const XmlElement &element)
{
    Record record;
    for (int p = 0; p < 3; ++p)
        for (int k = 0; k < 3; ++k)
            for (int e = 0; e < 4; ++e)
                record.couples[static_cast<std::size_t>(e * 3 + p)][static_cast<std::size_t>(k)] =
                    ReadCouple(element.Child(CoupleName(e, p, k)));
    for (int p = 0; p < 3; ++p)
        for (int e = 0; e < 4; ++e)
            record.kinds[static_cast<std::size_t>(e)][static_cast<std::size_t>(p)] =
                static_cast<std::uint8_t>(LenientInt(element, KindName(e, p)));
    return record;
}

} // namespace SpatialEffectsElement
