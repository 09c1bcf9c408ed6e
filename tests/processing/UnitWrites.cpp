/*
 * Turns the simulated unit's message log into the host's writes. Writes keeps register, task and
 * control messages in arrival order and fails the test on framing errors and unexpected messages.
 * It also checks that the unit's annotation found no problem with each kept write. Registers,
 * TaskWords and Controls each rebuild that list and filter it, so every call repeats the checks.
 * Memory and Holds read what the unit stores.
 */
#include "tests/processing/UnitWrites.h"

void UnitWrites::ConnectSpatial()
{
    // ASSERT only returns from this helper, so a failed connection still lets the calling test run
    // on.
    ASSERT_NE(ConnectInMode(0), nullptr);
    // Drops the connection's own traffic, so later reads see only what the test causes.
    Clear();
}

void UnitWrites::Clear()
{
    unit->ClearMessages();
}

std::vector<UnitWrites::Write> UnitWrites::Writes() const
{
    std::vector<Write> writes;
    for (const SimMessage &message : unit->Messages())
    {
        switch (message.kind)
        {
        case SimMessage::Kind::RegisterWrite:
            // Register values arrive as 24-bit patterns and are sign-extended, so 0xC00000 reads
            // as -4194304.
            writes.push_back({Write::Register, static_cast<int>(message.address), SignExtendWord(message.value),
                              message.last});
            break;
        case SimMessage::Kind::TaskWrite:
            writes.push_back({Write::Task, 0, static_cast<int>(message.value), message.last});
            break;
        case SimMessage::Kind::ControlMessage:
            // Control messages record no last flag.
            writes.push_back({Write::Control, 0, static_cast<int>(message.value), false});
            break;
        case SimMessage::Kind::FramingError:
        case SimMessage::Kind::Unexpected:
            ADD_FAILURE() << "a write the unit could not take";
            // No Write is kept for these messages, and they skip the annotation check below.
            continue;
        default:
            continue;
        }
        // Reached only by the three kept kinds.
        EXPECT_TRUE(message.annotation.problem.empty()) << message.annotation.text << ": " << message.annotation.problem;
    }
    return writes;
}

std::vector<UnitWrites::Pair> UnitWrites::Registers() const
{
    std::vector<Pair> pairs;
    for (const Write &write : Writes())
        if (write.kind == Write::Register)
            pairs.emplace_back(write.address, write.value);
    return pairs;
}

std::vector<int> UnitWrites::TaskWords() const
{
    std::vector<int> words;
    for (const Write &write : Writes())
        if (write.kind == Write::Task)
            words.push_back(write.value);
    return words;
}

std::vector<ControlWord> UnitWrites::Controls() const
{
    std::vector<ControlWord> words;
    for (const Write &write : Writes())
        if (write.kind == Write::Control)
            words.push_back(UnitAddressMap::DecodeControlWord(write.value));
    return words;
}

int UnitWrites::Memory(int address) const
{
    const auto word = unit->Word(static_cast<std::uint32_t>(address));
    // An address the unit never received reads as 0; Holds tells that apart from a stored zero.
    return word ? SignExtendWord(*word) : 0;
}

bool UnitWrites::Holds(int address) const
{
    return unit->Word(static_cast<std::uint32_t>(address)).has_value();
}
