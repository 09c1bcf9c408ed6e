// Feeds arbitrary received bytes to the status-frame reader: the first byte of the input sets how
// many bytes arrive with each refill wait, the rest is the stream. Every frame read must be in
// step, and the reader must never read more than the stream holds.
#include "shell/StatusFrame.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t perWait = data[0] % 8;
    const std::uint8_t *stream = data + 1;
    const std::size_t length = size - 1;
    std::size_t arrived = std::min(length, std::size_t{16});
    std::size_t position = 0;
    StatusFrame frame;
    const auto read = [&](unsigned char *bytes, unsigned n)
    {
        Check(n >= 1 && n <= StatusFrame::Length);
        if (arrived - position < n)
            return false;
        std::memcpy(bytes, stream + position, n);
        position += n;
        return true;
    };
    const auto sleep = [&](std::chrono::milliseconds) { arrived = std::min(length, arrived + perWait); };
    for (int reads = 0; reads < 10000 && position < length; ++reads)
    {
        const std::size_t before = position;
        if (frame.Read(read, sleep))
        {
            std::array<std::uint8_t, StatusFrame::Length> bytes{};
            for (unsigned i = 0; i < StatusFrame::Length; ++i)
                bytes[i] = frame.Byte(static_cast<int>(i));
            Check(StatusFrame::InStep(bytes));
            Check(frame.Realignments() <= StatusFrame::MaxRealignments);
        }
        if (position == before)
        {
            // Nothing more can be read: the rest of the stream is shorter than a frame.
            if (arrived == length)
                break;
            arrived = std::min(length, arrived + 8);
        }
    }
    return 0;
}
