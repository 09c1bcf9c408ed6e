#include "automation/TformSyncSetup.h"

#include <string>

TformSyncSetup *formSyncSetup = nullptr;

namespace
{

int IntegerOrMinusOne(const XmlElement &key)
{
    const auto value = XmlElement::ParseInteger(key.Text());
    return value && *value >= -2147483648LL && *value <= 2147483647LL ? static_cast<int>(*value) : -1;
}

} // namespace

TformSyncSetup::TformSyncSetup(QWidget *owner) : TformStandInDialog(owner, "MIDI Setup", QSize(343, 288)) {}

void TformSyncSetup::LoadSettings(const XmlElement &element)
{
    const XmlElement index = element.Find("midiInIndex");
    const XmlElement offset = element.Find("midiOffset");
    if (index && offset)
    {
        midiInIndex = IntegerOrMinusOne(index);
        midiOffset = IntegerOrMinusOne(offset);
    }
    else
    {
        midiInIndex = -1;
        midiOffset = 0;
    }
    const int count = element.ReadInt("midiControlNr");
    for (int i = 0; i < count; ++i)
    {
        const std::string n = std::to_string(i);
        const int id = element.ReadInt("midiControlId" + n);
        const int channel = element.ReadInt("midiControlCH" + n);
        const int controller = element.ReadInt("midiControlCC" + n);
        assignments[{channel, controller}] = id;
    }
    midiToForce = 0.5;
}

void TformSyncSetup::SaveSettings(XmlElement element)
{
    element.AddInt("midiInIndex", midiInIndex);
    element.AddInt("midiOffset", midiOffset);
    element.AddFloat("midiToForce", midiToForce);
    element.AddInt("midiControlNr", static_cast<long long>(assignments.size()));
    int i = 0;
    for (const auto &[pair, id] : assignments)
    {
        const std::string n = std::to_string(i++);
        element.AddInt("midiControlId" + n, id);
        element.AddInt("midiControlCH" + n, pair.first);
        element.AddInt("midiControlCC" + n, pair.second);
    }
}

void TformSyncSetup::AssignLearnedEvent(int, int) {}
