#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>

// The unit's 8-byte status record. Bit 7 is set in byte 0 and clear in bytes 1 to 7; that is
// the frame's synchronisation. Byte 0 and 1 hold the input levels (0 to 127), byte 4 the
// indicator bits, byte 5 the output clip bits, byte 6 the stored stand-alone modes (bits 1 to 3)
// and byte 7 the DSP load in percent.
class StatusFrame
{
public:
    static constexpr unsigned Length = 8;
    // Realignments tried for one frame before the bytes are given up.
    static constexpr int MaxRealignments = 9;
    static constexpr int RefillReads = 10;
    static constexpr std::chrono::milliseconds RefillWait{10};

    // Reads exactly n bytes when at least n wait; never waits.
    using Reader = std::function<bool(unsigned char *bytes, unsigned n)>;
    using Sleeper = std::function<void(std::chrono::milliseconds)>;

    StatusFrame() = default;
    explicit StatusFrame(const std::array<std::uint8_t, Length> &bytes) : bytes(bytes) {}

    // Reads one frame into `frame`. When the 8 bytes are out of step, the bytes from the next
    // one with bit 7 set move to the front and the missing ones are read after them (up to 10
    // reads, RefillWait apart); bytes shifted out are dropped. False when fewer than 8 bytes
    // wait, when no byte of a read has bit 7 set, when the refill does not come, or after
    // MaxRealignments realignments.
    bool Read(const Reader &read, const Sleeper &sleep);

    // Byte 0 has bit 7 set, bytes 1 to 7 have it clear.
    static bool InStep(const std::array<std::uint8_t, Length> &bytes);

    int Input1Level() const { return bytes[0] & 0x7F; }
    int Input2Level() const { return bytes[1] & 0x7F; }
    bool Indicator(int bit) const { return (bytes[4] >> bit & 1) != 0; }
    int Clips() const { return bytes[5]; }
    // Stand-alone mode 1 to 3 holds a stored setup.
    bool ModeStored(int mode) const { return (bytes[6] >> mode & 1) != 0; }
    int DspLoad() const { return bytes[7] & 0x7F; }
    std::uint8_t Byte(int index) const { return bytes[static_cast<std::size_t>(index)]; }

    // Realignments made by the last Read.
    int Realignments() const { return realignments; }

private:
    std::array<std::uint8_t, Length> bytes{};
    int realignments = 0;
};
