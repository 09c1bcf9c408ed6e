/*
 * Implements the unit's word conversions: link-mode mapping, encoding scales and names, and the
 * rounding and saturation that turn reals into 24-bit words and control positions. ToWord24 is
 * where rounding and saturation happen; ToPosition, PositionValue and EncodeWord all go through
 * it, and WordValue divides by the same EncodingScale, so each encoding's round trip uses a single
 * number.
 */
#include "processing/UnitWords.h"

#include <algorithm>
#include <cmath>

std::optional<UnitMode> UnitModeFromLinkMode(int linkMode)
{
    // Only link modes 0 and 1 have a unit mode; any other byte, 2 included, gives no value.
    switch (linkMode)
    {
    case 0:
        return UnitMode::Spatial;
    case 1:
        return UnitMode::Stereo;
    default:
        return std::nullopt;
    }
}

const char *UnitModeName(UnitMode mode)
{
    return mode == UnitMode::Spatial ? "spatial" : "stereo";
}

long double EncodingScale(Encoding encoding)
{
    // Samples and Integer fall through to a scale of 1, so their words are the values themselves.
    // Mix uses 2^23 - 1, so a mix value of 1.0 lands exactly on kWordMax.
    switch (encoding)
    {
    case Encoding::Q23:
        return 8388608.0L;
    case Encoding::Q22:
    case Encoding::HalvedQ23:
        return 4194304.0L;
    case Encoding::Q21:
        return 2097152.0L;
    case Encoding::Q20:
        return 1048576.0L;
    case Encoding::Mix:
        return 8388607.0L;
    case Encoding::Samples:
    case Encoding::Integer:
        break;
    }
    return 1.0L;
}

const char *EncodingName(Encoding encoding)
{
    switch (encoding)
    {
    case Encoding::Q23:
        return "Q23";
    case Encoding::Q22:
        return "Q22";
    case Encoding::Q21:
        return "Q21";
    case Encoding::Q20:
        return "Q20";
    case Encoding::Mix:
        return "mix";
    case Encoding::HalvedQ23:
        return "halved Q23";
    case Encoding::Samples:
        return "samples";
    case Encoding::Integer:
        break;
    }
    // Integer and any value outside the enumerators both name as "integer".
    return "integer";
}

std::int32_t ToWord24(long double value, long double scale, WordRounding rounding)
{
    long double x = value * scale;
    // NaN is caught after scaling and gives 0; infinities pass on and saturate below.
    if (std::isnan(x))
        return 0;
    // Nearest rounds halves up: 2.5 gives 3 and -2.5 gives -2; truncation gives 2 and -2.
    x = rounding == WordRounding::Nearest ? std::floor(x + 0.5L) : std::trunc(x);
    // Comparing before the cast keeps values beyond the int32 range from reaching it.
    if (x >= kWordMax)
        return kWordMax;
    if (x <= kWordMin)
        return kWordMin;
    return static_cast<std::int32_t>(x);
}

std::optional<int> ToPosition(long double value, long double scale, int min, int max, WordRounding rounding)
{
    // Unlike ToWord24, infinities are refused here rather than saturated.
    if (!std::isfinite(value))
        return std::nullopt;
    const std::int32_t word = ToWord24(value, scale, rounding);
    // With max below min the result is min whatever the word. Example: 0.37 at scale 10 in 0 .. 3
    // rounds to 4, then clamps to 3.
    return max < min ? min : std::clamp<std::int32_t>(word, min, max);
}

std::optional<double> PositionValue(long double value, long double scale, int min, int max, WordRounding rounding)
{
    const auto position = ToPosition(value, scale, min, max, rounding);
    if (!position)
        return std::nullopt;
    // The division runs in long double before narrowing, e.g. position 3 at scale 10 gives 0.3.
    return static_cast<double>(*position / scale);
}

std::int32_t EncodeWord(long double value, Encoding encoding, WordRounding rounding)
{
    return ToWord24(value, EncodingScale(encoding), rounding);
}

double WordValue(std::int32_t word, Encoding encoding)
{
    // Example: word 0x400000 gives 0.5 in Q23 and 1.0 in Q22 or halved Q23.
    return static_cast<double>(static_cast<long double>(word) / EncodingScale(encoding));
}
