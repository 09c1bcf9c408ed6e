/*
 * Turns the bytes of one write into big-endian 24-bit words and walks them, taking a DMA block or
 * a two-word register write at each step. Messages collect in a local vector and are appended only
 * when the whole write decoded, so a failure leaves out unchanged. A task write can fold into the
 * control-word write just before it.
 */
#include "devlink/SimDecoder.h"

#include "devlink/WireFormat.h"

namespace
{

struct Ring
{
    std::uint32_t base;
    std::uint32_t length;
};

// The longest length of each ring (507 words for the 13-word reflection blocks).
constexpr Ring Rings[] = {{0x5700, 252}, {0x5800, 252}, {0x5C00, 507}, {0x5E00, 507}};

} // namespace

int SimDecoder::RingOf(std::uint32_t address)
{
    // Ranges are half-open: 0x5C00 + 506 is in ring 3, 0x5C00 + 507 in none.
    for (int i = 0; i < 4; ++i)
        if (address >= Rings[i].base && address < Rings[i].base + Rings[i].length)
            return i + 1;
    return 0;
}

bool SimDecoder::Decode(const unsigned char *bytes, std::size_t n, DeviceClock::Duration time,
                        std::vector<SimMessage> &out)
{
    if (n == 0 || n % 3 != 0)
        return false;
    std::vector<std::uint32_t> words(n / 3);
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] =
            (std::uint32_t(bytes[3 * i]) << 16) | (std::uint32_t(bytes[3 * i + 1]) << 8) | bytes[3 * i + 2];

    std::vector<SimMessage> messages;
    std::size_t i = 0;
    while (i < words.size())
    {
        const std::uint32_t word = words[i];
        SimMessage message;
        message.time = time;
        if ((word & 0xC00000) == WireFormat::DmaHeader)
        {
            // The header's low bits give pairs, so 3 pairs mean 6 data words, 8 words in all with
            // the header and address.
            const std::size_t count = 2 * static_cast<std::size_t>(word & WireFormat::MaxDmaPairs);
            if (words.size() - i < 2 + count)
                return false;
            message.address = words[i + 1];
            message.words.assign(words.begin() + static_cast<std::ptrdiff_t>(i + 2),
                                 words.begin() + static_cast<std::ptrdiff_t>(i + 2 + count));
            // Only a block whose first data word carries the last flag and whose address lies in a
            // ring counts as Doppler; an empty block never does.
            message.ring =
                count > 0 && (message.words[0] & WireFormat::LastFlag) != 0 ? RingOf(message.address) : 0;
            message.kind = message.ring != 0 ? SimMessage::Kind::DopplerBlock : SimMessage::Kind::DmaBlock;
            messages.push_back(std::move(message));
            i += 2 + count;
            continue;
        }
        if (words.size() - i < 2)
            return false;
        message.address = word & WireFormat::MaxAddress;
        message.last = (word & WireFormat::LastFlag) != 0;
        message.value = words[i + 1];
        i += 2;
        if (message.address != static_cast<std::uint32_t>(WireFormat::TaskWordAddress))
        {
            message.kind = SimMessage::Kind::RegisterWrite;
            messages.push_back(std::move(message));
            continue;
        }
        SimMessage *previous = messages.empty() ? nullptr : &messages.back();
        // The task write folds in only after an unfinished register write to the control word; the
        // merged message takes the task write's last flag, and its changed kind keeps a second
        // task write from folding in again.
        if ((message.value & WireFormat::ControlPending) != 0 && previous != nullptr &&
            previous->kind == SimMessage::Kind::RegisterWrite &&
            previous->address == static_cast<std::uint32_t>(WireFormat::ControlWordAddress) &&
            !previous->last)
        {
            previous->kind = SimMessage::Kind::ControlMessage;
            previous->taskWord = message.value;
            previous->last = message.last;
            continue;
        }
        message.kind = SimMessage::Kind::TaskWrite;
        messages.push_back(std::move(message));
    }
    out.insert(out.end(), std::make_move_iterator(messages.begin()), std::make_move_iterator(messages.end()));
    return true;
}
