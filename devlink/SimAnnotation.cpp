/*
 * Fills a message's annotation from the unit address map of the unit mode its link mode maps to,
 * and leaves it untouched when the link mode has no unit mode. Register, task and control writes
 * go through NameWord, which names the word and formats its line; each kind then runs its own
 * check and stores the problem it reports.
 */
#include "devlink/SimAnnotation.h"

#include "processing/UnitAddressMap.h"

#include <vector>

namespace
{

constexpr std::uint32_t ControlWordAddress = 0x33;
constexpr std::uint32_t TaskWordAddress = 0x62;

// text is set even for an address the map does not know; name and value only for a known one.
void NameWord(SimAnnotation &annotation, UnitMode mode, std::uint32_t address, std::int32_t word)
{
    const UnitAddress found = UnitAddressMap::Lookup(mode, address);
    if (found)
    {
        annotation.name = found.Name();
        annotation.hasValue = true;
        annotation.value = WordValue(word, found.WordEncoding());
    }
    annotation.text = UnitAddressMap::Format(mode, address, word);
}

} // namespace

void AnnotateMessage(SimMessage &message, int linkMode)
{
    const auto mode = UnitModeFromLinkMode(linkMode);
    if (!mode)
        return;
    SimAnnotation &annotation = message.annotation;
    switch (message.kind)
    {
    case SimMessage::Kind::RegisterWrite:
    {
        const std::int32_t word = SignExtendWord(message.value);
        NameWord(annotation, *mode, message.address, word);
        if (auto problem = UnitAddressMap::CheckWrite(*mode, message.address, word))
            annotation.problem = *problem;
        break;
    }
    case SimMessage::Kind::TaskWrite:
    {
        const std::int32_t word = SignExtendWord(message.value);
        // Task writes are named and formatted at the task word's address 0x62, whatever
        // message.address holds.
        NameWord(annotation, *mode, TaskWordAddress, word);
        if (auto problem = UnitAddressMap::CheckTaskWord(*mode, word))
            annotation.problem = *problem;
        break;
    }
    case SimMessage::Kind::ControlMessage:
    {
        const std::int32_t word = SignExtendWord(message.value);
        NameWord(annotation, *mode, ControlWordAddress, word);
        // The task word is checked only when the control word itself passes, so a message keeps at
        // most one problem.
        if (auto problem = UnitAddressMap::CheckControlWord(word))
            annotation.problem = *problem;
        else if (auto taskProblem = UnitAddressMap::CheckTaskWord(*mode, SignExtendWord(message.taskWord)))
            annotation.problem = *taskProblem;
        break;
    }
    case SimMessage::Kind::DmaBlock:
    case SimMessage::Kind::DopplerBlock:
    {
        std::vector<std::int32_t> words;
        words.reserve(message.words.size());
        for (const std::uint32_t w : message.words)
            words.push_back(SignExtendWord(w));
        if (const UnitAddress found = UnitAddressMap::Lookup(*mode, message.address))
            annotation.name = found.Name();
        // A block gets no value; its line is formatted from its first word, or from 0 for an empty
        // block.
        annotation.text = UnitAddressMap::Format(*mode, message.address, words.empty() ? 0 : words.front());
        if (auto problem = UnitAddressMap::CheckBlock(*mode, message.address, words))
            annotation.problem = *problem;
        break;
    }
    default:
        break;
    }
}

std::string DescribeMemory(const std::map<std::uint32_t, std::uint32_t> &memory, int linkMode)
{
    const auto mode = UnitModeFromLinkMode(linkMode);
    std::string lines;
    // std::map yields the words in ascending address order; without a unit mode each line holds
    // the address and raw bits unformatted.
    for (const auto &[address, bits] : memory)
    {
        if (mode)
            lines += UnitAddressMap::Format(*mode, address, SignExtendWord(bits));
        else
            lines += "0x" + std::to_string(address) + " = " + std::to_string(bits);
        lines += '\n';
    }
    return lines;
}
