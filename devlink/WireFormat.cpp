/*
 * Encodes register writes, word lists and DMA blocks as 24-bit words, each sent as three bytes
 * high first through PutWord; bit 23 of an address word marks the final pair of a message.
 */
#include "devlink/WireFormat.h"

namespace WireFormat
{

void PutWord(Bytes &out, std::int64_t value)
{
    // Higher bits are dropped: -1 becomes 0xFFFFFF, giving bytes FF FF FF.
    const auto word = static_cast<std::uint32_t>(value) & WordMask;
    out.push_back(static_cast<unsigned char>(word >> 16));
    out.push_back(static_cast<unsigned char>(word >> 8));
    out.push_back(static_cast<unsigned char>(word));
}

void PutRegisterWrite(Bytes &out, int address, int value, bool last)
{
    PutWord(out, static_cast<std::uint32_t>(address) | (last ? LastFlag : 0u));
    PutWord(out, value);
}

void PutWords(Bytes &out, const int *words, int count, bool last)
{
    for (int i = 0; i < count; ++i)
    {
        // With fewer than two words no word gets the flag.
        const bool flagged = last && i == count - 2;
        PutWord(out, static_cast<std::uint32_t>(words[i]) | (flagged ? LastFlag : 0u));
    }
}

void PutData(Bytes &out, int start, const int *values, int count)
{
    for (int i = 0; i < count; ++i)
        PutRegisterWrite(out, start + i, values[i], i == count - 1);
}

void PutDmaBlock(Bytes &out, int address, const int *values, int count)
{
    // Pairs round up: five words give header 0x400003 and one zero pad word.
    const int pairs = static_cast<int>((static_cast<long long>(count) + 1) / 2);
    PutWord(out, DmaHeader + static_cast<std::uint32_t>(pairs));
    PutWord(out, address);
    for (int i = 0; i < count; ++i)
        PutWord(out, values[i]);
    if (count % 2 != 0)
        PutWord(out, 0);
}

void PutControlMessage(Bytes &out, int value, int taskWord)
{
    PutRegisterWrite(out, ControlWordAddress, value, false);
    PutRegisterWrite(out, TaskWordAddress, taskWord | ControlPending, true);
}

} // namespace WireFormat
