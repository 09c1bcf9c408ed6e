/*
 * Turns the simulated unit's message log into Write records and the views built on them. Every
 * accessor rereads the log, so Clear empties them all, while Memory, Block and the mute checks
 * read the unit's own state. Problems the address map attaches to messages are checked when Clear
 * discards them and again at destruction. Destruction also rejects framing errors and unexpected
 * messages.
 */
#include "tests/processing/StereoUnit.h"

StereoUnit::~StereoUnit()
{
    // Without a unit there is no log to check.
    if (!unit)
        return;
    for (const SimMessage &message : unit->Messages())
    {
        EXPECT_NE(message.kind, SimMessage::Kind::FramingError);
        EXPECT_NE(message.kind, SimMessage::Kind::Unexpected);
        EXPECT_TRUE(message.annotation.problem.empty())
            << message.annotation.text << ": " << message.annotation.problem;
    }
}

void StereoUnit::Connect()
{
    // ConnectInMode(1) is stereo mode. A failed ASSERT returns from Connect alone, so Clear is
    // skipped.
    ASSERT_NE(ConnectInMode(1), nullptr);
    Clear();
}

void StereoUnit::Clear()
{
    // Messages are checked before they are dropped, so a problem in a cleared write is still
    // reported.
    for (const SimMessage &message : unit->Messages())
        EXPECT_TRUE(message.annotation.problem.empty())
            << message.annotation.text << ": " << message.annotation.problem;
    unit->ClearMessages();
}

std::vector<StereoUnit::Write> StereoUnit::Writes() const
{
    std::vector<Write> writes;
    for (const SimMessage &message : unit->Messages())
    {
        switch (message.kind)
        {
        case SimMessage::Kind::RegisterWrite:
            // Register and DMA words are sign-extended, task and control words are kept as they
            // came, and other kinds of message are left out.
            writes.push_back({Write::Register, static_cast<int>(message.address), SignExtendWord(message.value), {},
                              message.time});
            break;
        case SimMessage::Kind::TaskWrite:
            writes.push_back({Write::Task, 0, static_cast<int>(message.value), {}, message.time});
            break;
        case SimMessage::Kind::ControlMessage:
            writes.push_back({Write::Control, 0, static_cast<int>(message.value), {}, message.time});
            break;
        case SimMessage::Kind::DmaBlock:
        {
            Write write{Write::Dma, static_cast<int>(message.address), 0, {}, message.time};
            for (std::uint32_t word : message.words)
                write.words.push_back(SignExtendWord(word));
            writes.push_back(std::move(write));
            break;
        }
        default:
            break;
        }
    }
    return writes;
}

std::vector<std::pair<int, int>> StereoUnit::Registers() const
{
    std::vector<std::pair<int, int>> pairs;
    for (const Write &write : Writes())
        if (write.kind == Write::Register)
            pairs.emplace_back(write.address, write.value);
    return pairs;
}

std::vector<ControlWord> StereoUnit::Controls() const
{
    std::vector<ControlWord> words;
    for (const Write &write : Writes())
        if (write.kind == Write::Control)
            words.push_back(UnitAddressMap::DecodeControlWord(write.value));
    return words;
}

std::vector<int> StereoUnit::WritesTo(int address) const
{
    std::vector<int> values;
    for (const auto &[at, value] : Registers())
        if (at == address)
            values.push_back(value);
    return values;
}

int StereoUnit::CountOf(Write::Kind kind) const
{
    int count = 0;
    for (const Write &write : Writes())
        count += write.kind == kind ? 1 : 0;
    return count;
}

int StereoUnit::Memory(int address) const
{
    const auto word = unit->Word(static_cast<std::uint32_t>(address));
    // An address never written reads 0, the same as a written zero, and Holds tells the two apart.
    return word ? SignExtendWord(*word) : 0;
}

bool StereoUnit::Holds(int address) const
{
    return unit->Word(static_cast<std::uint32_t>(address)).has_value();
}

std::vector<int> StereoUnit::Block(int address, int count) const
{
    std::vector<int> words;
    for (int i = 0; i < count; ++i)
        words.push_back(Memory(address + i));
    return words;
}

bool StereoUnit::OutputMuted(int output) const
{
    // Bit o of the mask is output o, counted from 0. Inputs count from 1, so input 1 is bit 0.
    return (unit->OutputMuteMask() & (1 << output)) != 0;
}

bool StereoUnit::InputMuted(int input) const
{
    return (unit->InputMuteMask() & (1 << (input - 1))) != 0;
}
