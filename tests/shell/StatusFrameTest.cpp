// Reading and realigning the unit's status frames from a stream of received bytes.
#include "shell/StatusFrame.h"

#include <deque>
#include <gtest/gtest.h>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;

// Received bytes that arrive in chunks: each refill read may find the next chunk arrived.
struct Stream
{
    std::deque<std::uint8_t> waiting;
    std::deque<Bytes> later; // one chunk arrives with each sleep
    int reads = 0;
    int sleeps = 0;

    bool Read(unsigned char *bytes, unsigned n)
    {
        ++reads;
        if (waiting.size() < n)
            return false;
        for (unsigned i = 0; i < n; ++i)
        {
            bytes[i] = waiting.front();
            waiting.pop_front();
        }
        return true;
    }

    void Sleep()
    {
        ++sleeps;
        if (!later.empty())
        {
            waiting.insert(waiting.end(), later.front().begin(), later.front().end());
            later.pop_front();
        }
    }

    bool ReadFrame(StatusFrame &frame)
    {
        return frame.Read([this](unsigned char *b, unsigned n) { return Read(b, n); },
                          [this](std::chrono::milliseconds) { Sleep(); });
    }
};

Bytes Frame(std::uint8_t level1, std::uint8_t load)
{
    return {static_cast<std::uint8_t>(0x80 | level1), 0x11, 0, 0, 0x3F, 0x05, 0x0E, load};
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(StatusFrame, ReadsAlignedFramesAndTheirFields)
{
    Stream stream{{}, {}};
    const Bytes bytes = Cat({Frame(0x7F, 99), Frame(3, 0)});
    stream.waiting.assign(bytes.begin(), bytes.end());
    StatusFrame frame;
    ASSERT_TRUE(stream.ReadFrame(frame));
    EXPECT_EQ(frame.Input1Level(), 127);
    EXPECT_EQ(frame.Input2Level(), 0x11);
    EXPECT_EQ(frame.DspLoad(), 99);
    EXPECT_EQ(frame.Clips(), 5);
    EXPECT_TRUE(frame.Indicator(0) && frame.Indicator(5));
    EXPECT_TRUE(frame.ModeStored(1) && frame.ModeStored(2) && frame.ModeStored(3));
    EXPECT_EQ(frame.Realignments(), 0);
    ASSERT_TRUE(stream.ReadFrame(frame));
    EXPECT_EQ(frame.Input1Level(), 3);
    EXPECT_FALSE(stream.ReadFrame(frame)); // fewer than 8 bytes wait: nothing is read
    EXPECT_TRUE(stream.waiting.empty());
}

TEST(StatusFrame, RealignsOutOfStepStreams)
{
    const struct
    {
        const char *name;
        Bytes waiting;
        std::deque<Bytes> later;
        bool read;
        int realignments;
        std::size_t left; // bytes still waiting afterwards
    } cases[] = {
        // Three bytes of a frame's tail before the frame: shifted once, refilled at once.
        {"shifted by 3", Cat({{0x01, 0x02, 0x03}, Frame(5, 50), Frame(6, 60)}), {}, true, 1, 8},
        // The missing bytes come later: up to ten reads, 10 ms apart.
        {"refill arrives", Cat({{0x01, 0x02, 0x03}, Frame(5, 50)}), {{}, {}, {0x01, 0x02, 0x03}}, true, 1, 0},
        {"refill never comes", {0x01, 0x02, 0x03, 0x85, 0x11, 0, 0, 0x3F}, {}, false, 0, 0},
        // Eight bytes without any synchronisation bit are dropped; the next read starts fresh.
        {"no sync at all", Cat({{1, 2, 3, 4, 5, 6, 7, 8}, Frame(5, 50)}), {}, false, 0, 8},
        // Every refill brings another sync byte too early: at most nine realignments, one byte
        // dropped with each.
        {"endless resync", Bytes(23, 0x80), {}, false, 9, 23 - 8 - 9},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        Stream stream;
        stream.waiting.assign(c.waiting.begin(), c.waiting.end());
        stream.later = c.later;
        StatusFrame frame;
        EXPECT_EQ(stream.ReadFrame(frame), c.read);
        if (c.read)
        {
            EXPECT_TRUE(StatusFrame::InStep({frame.Byte(0), frame.Byte(1), frame.Byte(2), frame.Byte(3),
                                             frame.Byte(4), frame.Byte(5), frame.Byte(6), frame.Byte(7)}));
            EXPECT_EQ(frame.Input1Level(), 5);
        }
        EXPECT_EQ(frame.Realignments(), c.realignments);
        EXPECT_EQ(stream.waiting.size(), c.left);
    }
}

TEST(StatusFrame, AFailedRefillSleepsTenTimes)
{
    Stream stream;
    const Bytes bytes = {0x01, 0x02, 0x03, 0x85, 0x11, 0, 0, 0x3F};
    stream.waiting.assign(bytes.begin(), bytes.end());
    StatusFrame frame;
    EXPECT_FALSE(stream.ReadFrame(frame));
    EXPECT_EQ(stream.sleeps, StatusFrame::RefillReads);
}

} // namespace
