/*
 * Reads and writes the stereo setup's "SPMSRoom" element. Read walks the "speaker<i>" children
 * through ReadSystem and ReadWay. These pull each key from an XmlElement and bring it into range
 * with the filter designs' own Checked functions or the control grids, while ReadStructural throws
 * on a structural value out of range. Read catches anything thrown, keeps only the systems
 * completed before it, and frees outputs claimed twice as it goes. Write and WriteSystem put out
 * the same keys for all three ways, whatever the driver count, followed by each system's window
 * state.
 */
#include "processing/SPMSRoomElement.h"

#include "processing/FilterMath.h"
#include "processing/FirNetwork.h"
#include "processing/ParametricEQ.h"
#include "processing/UnitWords.h"

#include <algorithm>

namespace
{

// Sample rate for every frequency check and for the grid of the ways' small delays, one position
// per sample.
constexpr float kSampleRate = 48000.0f;

// Per-way key: Key("outputs", 2) gives "outputs2".
std::string Key(const std::string &name, int d)
{
    return name + std::to_string(d);
}

// Per-band key, the way's digits then the band's: Key("eqOn", 1, 3) gives "eqOn13".
std::string Key(const std::string &name, int d, int b)
{
    return name + std::to_string(d) + std::to_string(b);
}

// An integer key that must lie in lo .. hi; otherwise the read fails like a missing key.
int ReadStructural(const XmlElement &element, const std::string &key, int lo, int hi)
{
    const int value = element.ReadInt(key);
    // Both bounds are inclusive, so "iirType" 1 passes and 2 throws, with a message naming the
    // key, the element, the value read and the range.
    if (value < lo || value > hi)
        throw XmlError("\"" + key + "\" in \"" + element.Name() + "\" is " + std::to_string(value) +
                       ", not " + std::to_string(lo) + " to " + std::to_string(hi));
    return value;
}

// The text without blanks at its ends: a document does not give a text of blanks back as it was.
std::string Trimmed(const std::string &text)
{
    // Only the space character counts as a blank. An empty or all-space text gives an empty
    // string, and "  ab  " gives "ab".
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A name cut to the length the editor's name field takes, as the field cuts a longer paste: at
// most MaxNameLength UTF-16 units of UTF-8 text, never splitting a character.
std::string FieldLength(const std::string &name)
{
    // end is the byte length kept so far; units counts the UTF-16 units of the characters up to
    // and including the one being tried.
    std::size_t end = 0;
    int units = 0;
    while (end < name.size())
    {
        const auto lead = static_cast<unsigned char>(name[end]);
        // The lead byte gives the character's length: below 0xC0 (ASCII or a stray continuation
        // byte) one byte, then 2, 3 or 4 bytes. Only a 4-byte character needs two UTF-16 units, a
        // surrogate pair.
        const std::size_t bytes = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        units += bytes == 4 ? 2 : 1;
        // The character that would pass the limit is dropped whole, so a 4-byte character with one
        // unit left is cut entirely.
        if (units > TSPMSSystemData::MaxNameLength)
            break;
        // min stops a sequence cut short at the end of the text from running past it.
        end = std::min(name.size(), end + bytes);
    }
    return name.substr(0, end);
}

// A stored real that a control shows, `perUnit` positions a unit over positions min .. max: the
// value of the position the control takes for it, so the unit gets what the control shows.
float ReadOnGrid(const XmlElement &element, const std::string &key, double perUnit, int min, int max)
{
    // perUnit is positions per unit: 10 gives tenths of a dB for levels, and kSampleRate gives
    // whole samples for delays stored in seconds.
    return static_cast<float>(*PositionValue(element.ReadSingle(key), perUnit, min, max));
}

float Frequency(float hz)
{
    // Crossover frequencies are checked against the filter-design range at 48 kHz.
    return FilterMath::CheckedFrequency(hz, kSampleRate);
}

void ReadWay(const XmlElement &e, TSPMSSystemData &data, int d)
{
    const auto w = static_cast<std::size_t>(d);
    // Output 0 leaves the way unwired; 1 to 6 name the unit's outputs.
    data.outputs[w] = ReadStructural(e, Key("outputs", d), 0, 6);
    constexpr int maxLevel = TSPMSSystemData::MaxSmallLevel;
    // Small delays lie on a grid of one position per sample, from 0 to MaxSmallDelay samples.
    data.smallDelays[w] = ReadOnGrid(e, Key("smallDelays", d), kSampleRate, 0, TSPMSSystemData::MaxSmallDelay);
    // Small levels lie on a grid of tenths of a dB, within ±MaxSmallLevel positions.
    data.smallLevels[w] = ReadOnGrid(e, Key("smallLevels", d), 10.0, -maxLevel, maxLevel);
    data.phaseInverts[w] = e.ReadFlag(Key("phaseInverts", d));
    // Each band keeps both its Q and its slope whatever its type, so a later change of type finds
    // a checked value for either.
    for (int b = 0; b < TSPMSSystemData::EqBands; ++b)
    {
        const auto k = static_cast<std::size_t>(b);
        data.eqOn[w][k] = e.ReadFlag(Key("eqOn", d, b));
        const auto type = static_cast<std::uint8_t>(ReadStructural(e, Key("eqType", d, b), 0, 2));
        data.eqType[w][k] = type;
        data.eqFreq[w][k] = ParametricEQ::CheckedFrequency(e.ReadSingle(Key("eqFreq", d, b)), kSampleRate);
        data.eqGain[w][k] = ParametricEQ::CheckedGain(e.ReadSingle(Key("eqGain", d, b)));
        // Q is checked against the peaking range and slope against a shelf's range, regardless of
        // the band's stored type.
        data.eqQ[w][k] = ParametricEQ::CheckedQOrSlope(e.ReadSingle(Key("eqQ", d, b)), ParametricEQ::peaking);
        data.eqSlope[w][k] =
            ParametricEQ::CheckedQOrSlope(e.ReadSingle(Key("eqSlope", d, b)), ParametricEQ::lowShelf);
    }
}

SPMSStoredSystem ReadSystem(const XmlElement &e)
{
    SPMSStoredSystem stored;
    TSPMSSystemData &data = stored.data;
    data.name = SPMSRoomElement::FitName(e.ReadName("name"));
    data.lsX = e.ReadSingle("lsX");
    data.lsY = e.ReadSingle("lsY");
    data.fX = e.ReadSingle("fX");
    data.fY = e.ReadSingle("fY");
    // The driver count is read before the ways, so only ways below it are read. The others keep
    // TSPMSSystemData's defaults.
    data.numberOfDrivers = ReadStructural(e, "numberOfDrivers", 1, TSPMSSystemData::MaxWays);
    for (int d = 0; d < data.numberOfDrivers; ++d)
        ReadWay(e, data, d);
    data.input = ReadStructural(e, "input", 0, 3);
    data.filterType = static_cast<std::uint8_t>(ReadStructural(e, "filterType", 0, 1));
    // A 1-way system has no FIR crossover, so it always reads as IIR (1).
    if (data.numberOfDrivers == 1)
        data.filterType = 1;
    // The delay lies on a grid of DelayStepsPerSecond positions per second, from 0 to DelaySteps.
    data.delay = ReadOnGrid(e, "delay", TSPMSSystemData::DelayStepsPerSecond, 0, TSPMSSystemData::DelaySteps);
    data.level = ReadOnGrid(e, "level", 10.0, TSPMSSystemData::MinLevel, TSPMSSystemData::MaxLevel);
    data.mute = e.ReadFlag("mute");
    data.freq1 = Frequency(e.ReadSingle("freq1"));
    data.freq2 = Frequency(e.ReadSingle("freq2"));
    data.freq3 = Frequency(e.ReadSingle("freq3"));
    data.lfCut = e.ReadFlag("lfCut");
    data.beta = FirNetwork::CheckedBeta(e.ReadSingle("beta"));
    data.length = FirNetwork::CheckedLength(e.ReadInt("length"));
    // "order" is read before "iirType" is checked, so a missing order is the error reported before
    // a bad type. The order is then checked for the type that was read.
    const int order = e.ReadInt("order");
    data.iirType = static_cast<std::uint8_t>(ReadStructural(e, "iirType", 0, 1));
    data.order = FilterMath::CheckedOrder(order, data.iirType != 0, false);
    data.lp = e.ReadFlag("lp");
    const int orderLF = e.ReadInt("orderLF");
    data.iirTypeLF = static_cast<std::uint8_t>(ReadStructural(e, "iirTypeLF", 0, 1));
    data.orderLF = FilterMath::CheckedOrder(orderLF, data.iirTypeLF != 0, false);
    data.hp = e.ReadFlag("hp");
    // The window state is read last, matching the place where Write puts it.
    stored.window = ToolWindowState::Read(e);
    return stored;
}

} // namespace

ToolWindowState ToolWindowState::Read(const XmlElement &element)
{
    ToolWindowState state;
    // panelMain is true only for the exact text "yes"; visible goes through ReadYesNo.
    state.panelMain = element.ReadText("panelMain") == "yes";
    state.left = element.ReadInt("left");
    state.top = element.ReadInt("top");
    state.visible = element.ReadYesNo("visible");
    return state;
}

void ToolWindowState::Write(XmlElement element) const
{
    element.AddInt("left", left);
    element.AddInt("top", top);
    element.AddYesNo("panelMain", panelMain);
    element.AddYesNo("visible", visible);
}

std::string SPMSRoomElement::FitName(const std::string &name)
{
    // The first trim keeps leading blanks from using up the field. The second removes blanks the
    // cut leaves at the new end, so a name cut just after a blank ends at the word before it.
    return Trimmed(FieldLength(Trimmed(name)));
}

SPMSRoomContent SPMSRoomElement::Read(const XmlElement &element)
{
    SPMSRoomContent content;
    try
    {
        // A negative count reads as no systems, and a count above MaxSystems reads as six.
        const int count = std::clamp(element.ReadInt("numberOfLoudspeakers"), 0, MaxSystems);
        // ways sums numberOfDrivers over the systems read so far. Passing MaxWaysInAll ends the
        // read at this system: 3 + 2 + 2 = 7 fails at the third.
        int ways = 0;
        for (int i = 0; i < count; ++i)
        {
            const std::string name = "speaker" + std::to_string(i);
            // A throw here leaves this system out; the systems already pushed stay in content.
            SPMSStoredSystem system = ReadSystem(element.Child(name));
            ways += system.data.numberOfDrivers;
            if (ways > MaxWaysInAll)
                throw XmlError("\"numberOfDrivers\" in \"" + name + "\" makes more than six ways in all");
            // An output stored on two ways stays with the later one.
            for (int d = 0; d < system.data.numberOfDrivers; ++d)
            {
                const int output = system.data.outputs[static_cast<std::size_t>(d)];
                // Output 0 means unwired and never clashes.
                if (output == 0)
                    continue;
                // Example: ways 0 and 2 both stored on output 4 leave way 0 at 0 and way 2 on
                // output 4.
                for (int e = 0; e < d; ++e)
                    if (system.data.outputs[static_cast<std::size_t>(e)] == output)
                        system.data.outputs[static_cast<std::size_t>(e)] = 0;
                // Earlier systems lose the output too, in every slot of their outputs array,
                // including ways at or beyond their driver count.
                for (SPMSStoredSystem &earlier : content.systems)
                    for (int &taken : earlier.data.outputs)
                        if (taken == output)
                            taken = 0;
            }
            content.systems.push_back(std::move(system));
        }
    }
    catch (const std::exception &error)
    {
        // The message is kept beside the systems read before the failure.
        content.error = error.what();
    }
    return content;
}

void SPMSRoomElement::WriteSystem(XmlElement e, const TSPMSSystemData &data)
{
    e.AddText("name", data.name);
    e.AddFloat("lsX", data.lsX);
    e.AddFloat("lsY", data.lsY);
    e.AddFloat("fX", data.fX);
    e.AddFloat("fY", data.fY);
    e.AddInt("numberOfDrivers", data.numberOfDrivers);
    // All MaxWays ways are written even past numberOfDrivers; Read skips those keys.
    for (int d = 0; d < TSPMSSystemData::MaxWays; ++d)
    {
        const auto w = static_cast<std::size_t>(d);
        e.AddInt(Key("outputs", d), data.outputs[w]);
        e.AddFloat(Key("smallDelays", d), data.smallDelays[w]);
        e.AddFloat(Key("smallLevels", d), data.smallLevels[w]);
        e.AddFlag(Key("phaseInverts", d), data.phaseInverts[w]);
        for (int b = 0; b < TSPMSSystemData::EqBands; ++b)
        {
            const auto k = static_cast<std::size_t>(b);
            e.AddFlag(Key("eqOn", d, b), data.eqOn[w][k]);
            e.AddInt(Key("eqType", d, b), data.eqType[w][k]);
            e.AddFloat(Key("eqFreq", d, b), data.eqFreq[w][k]);
            e.AddFloat(Key("eqGain", d, b), data.eqGain[w][k]);
            e.AddFloat(Key("eqQ", d, b), data.eqQ[w][k]);
            e.AddFloat(Key("eqSlope", d, b), data.eqSlope[w][k]);
        }
    }
    e.AddInt("input", data.input);
    e.AddInt("filterType", data.filterType);
    e.AddFloat("delay", data.delay);
    e.AddFloat("level", data.level);
    e.AddFlag("mute", data.mute);
    e.AddFloat("freq1", data.freq1);
    e.AddFloat("freq2", data.freq2);
    e.AddFloat("freq3", data.freq3);
    e.AddFlag("lfCut", data.lfCut);
    e.AddFloat("beta", data.beta);
    e.AddInt("length", data.length);
    e.AddInt("order", data.order);
    e.AddInt("iirType", data.iirType);
    e.AddFlag("lp", data.lp);
    e.AddInt("orderLF", data.orderLF);
    e.AddInt("iirTypeLF", data.iirTypeLF);
    e.AddFlag("hp", data.hp);
}

void SPMSRoomElement::Write(XmlElement element, const std::vector<SPMSStoredSystem> &systems)
{
    // The count comes from the vector's size, so Read finds children "speaker0" to "speaker<n-1>".
    element.AddInt("numberOfLoudspeakers", static_cast<long long>(systems.size()));
    for (std::size_t i = 0; i < systems.size(); ++i)
    {
        XmlElement speaker = element.Add("speaker" + std::to_string(i));
        WriteSystem(speaker, systems[i].data);
        // The window state goes into the same child, after the system's keys.
        systems[i].window.Write(speaker);
    }
}
