#pragma once

#include "devlink/SimMessage.h"

#include <cstddef>
#include <vector>

// Decodes one host write of a session (link modes 0 and 1) into messages, the way the unit reads
// it: 24-bit words, most significant byte first. A word with bit 22 set and bit 23 clear starts a
// DMA block of 2p words (p in its low 22 bits) after a start address word; any other word is a
// register address (bit 23 the last flag) followed by its value. A register write to 0x33
// followed by a task write with bit 0 is a control message; a DMA block whose first word has
// bit 23 set and that starts in one of the four rings is a Doppler block.
class SimDecoder
{
public:
    // Appends the messages of the write to out, stamped with time. False, leaving out alone, when
    // the write does not decode cleanly: a length that is no multiple of three, or a message cut
    // off at the end of the write.
    static bool Decode(const unsigned char *bytes, std::size_t n, DeviceClock::Duration time,
                       std::vector<SimMessage> &out);

    // 1 to 4 when address lies in the ring based at 0x5700, 0x5800, 0x5C00 or 0x5E00; else 0.
    static int RingOf(std::uint32_t address);
};
