/*
 * Reads the unit's status frames through a caller's Reader and keeps them in step. Read fills the
 * buffer and checks it with InStep. On a mismatch it moves to the next byte with bit 7 set,
 * refills the tail, and counts that realignment.
 */
#include "shell/StatusFrame.h"

#include <algorithm>

bool StatusFrame::InStep(const std::array<std::uint8_t, Length> &bytes)
{
    return (bytes[0] & 0x80) != 0 &&
           std::none_of(bytes.begin() + 1, bytes.end(), [](std::uint8_t byte) { return (byte & 0x80) != 0; });
}

bool StatusFrame::Read(const Reader &read, const Sleeper &sleep)
{
    realignments = 0;
    if (!read(bytes.data(), Length))
        return false;
    for (int failedChecks = 1;; ++failedChecks)
    {
        if (InStep(bytes))
            return true;
        if (failedChecks > MaxRealignments)
            return false;
        const auto next = std::find_if(bytes.begin() + 1, bytes.end(),
                                       [](std::uint8_t byte) { return (byte & 0x80) != 0; });
        if (next == bytes.end())
            return false;
        // Example: bit 7 set in byte 3 gives shift 3. Bytes 3 to 7 move to 0 to 4, and three new
        // bytes fill 5 to 7.
        const auto shift = static_cast<unsigned>(next - bytes.begin());
        std::copy(next, bytes.end(), bytes.begin());
        unsigned char *refill = bytes.data() + (Length - shift);
        bool refilled = false;
        for (int attempt = 0; attempt < RefillReads && !refilled; ++attempt)
        {
            refilled = read(refill, shift);
            if (!refilled)
                sleep(RefillWait);
        }
        if (!refilled)
            return false;
        ++realignments;
    }
}
