#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Encoders of the unit's wire format. Everything is framed in 24-bit words, most significant
// byte first; each encoder appends to out.
namespace WireFormat
{

using Bytes = std::vector<unsigned char>;

inline constexpr std::uint32_t WordMask = 0xFFFFFF;
inline constexpr std::uint32_t LastFlag = 0x800000;
inline constexpr std::uint32_t DmaHeader = 0x400000;
// Largest register address (bit 23 is the last flag).
inline constexpr int MaxAddress = 0x7FFFFF;
// Largest pair count a DMA header can carry.
inline constexpr int MaxDmaPairs = 0x3FFFFF;
inline constexpr int ControlWordAddress = 0x33;
inline constexpr int TaskWordAddress = 0x62;
inline constexpr int ControlPending = 0x1;

// The low 24 bits of value.
void PutWord(Bytes &out, std::int64_t value);
// Address word (with the last flag when last) and value word.
void PutRegisterWrite(Bytes &out, int address, int value, bool last);
// The words in order; with last, the last flag goes on word count - 2 (the final pair's address).
void PutWords(Bytes &out, const int *words, int count, bool last);
// count register writes (start + i, values[i]); the final pair carries the last flag.
void PutData(Bytes &out, int start, const int *values, int count);
// Header 0x400000 + pairs, the start address, the words, and one zero word when count is odd.
void PutDmaBlock(Bytes &out, int address, const int *values, int count);
// The control word without the last flag, then the task word with the control-pending bit.
void PutControlMessage(Bytes &out, int value, int taskWord);

// Bytes of a DMA block of count words: 6p + 6 with p pairs.
constexpr std::size_t DmaBlockBytes(int count)
{
    return 6 * ((static_cast<std::size_t>(count) + 1) / 2) + 6;
}

} // namespace WireFormat
