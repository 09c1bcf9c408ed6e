// The send buffer between two threads: the scene tick appends its blocks and flushes every tick
// while the GUI thread appends the encoders' buffered writes. ThreadSanitizer sees an append or a
// flush outside the buffer's lock; on every run the unit receives each write whole and once, in the
// order its thread appended it.
#include "tests/support/SimUnitFixture.h"

#include <thread>
#include <vector>

namespace
{

using Kind = SimMessage::Kind;

class SendBufferThreads : public SimUnitFixture
{
};

TEST_F(SendBufferThreads, TheGuiAndTheSceneTickAppendToTheOneBuffer)
{
    auto link = ConnectInMode(0);
    ASSERT_NE(link, nullptr);
    constexpr int kTicks = 150;
    constexpr int kWritesPerTick = 4;
    constexpr int kTickRegister = 770; // the direct delays of the scene's start
    constexpr int kGuiRegister = 776;
    constexpr int kBlockAddress = 0x5900;

    std::thread tick(
        [&]
        {
            std::vector<int> row(26);
            for (int t = 0; t < kTicks; ++t)
            {
                for (int i = 0; i < kWritesPerTick; ++i)
                    link->AddCommandToSendBuffer(kTickRegister, t * kWritesPerTick + i, true);
                row.front() = t;
                link->AddDataToSendBufferDMA(kBlockAddress, row.data(), static_cast<int>(row.size()));
                link->FlushSendBuffer();
            }
        });
    // More than the buffer holds, so that some appends flush it themselves.
    constexpr int kGuiWrites = 4000;
    for (int i = 0; i < kGuiWrites; ++i)
        link->AddCommandToSendBuffer(kGuiRegister, i, true);
    tick.join();
    ASSERT_TRUE(link->FlushSendBuffer());

    EXPECT_TRUE(MessagesOf(Kind::FramingError).empty());
    std::vector<int> fromTick;
    std::vector<int> fromGui;
    for (const SimMessage &message : MessagesOf(Kind::RegisterWrite))
        (message.address == kTickRegister ? fromTick : fromGui).push_back(static_cast<int>(message.value));
    std::vector<int> expectedTick(kTicks * kWritesPerTick);
    std::vector<int> expectedGui(kGuiWrites);
    for (std::size_t i = 0; i < expectedTick.size(); ++i)
        expectedTick[i] = static_cast<int>(i);
    for (std::size_t i = 0; i < expectedGui.size(); ++i)
        expectedGui[i] = static_cast<int>(i);
    EXPECT_EQ(fromTick, expectedTick);
    EXPECT_EQ(fromGui, expectedGui);
    std::vector<int> blocks;
    for (const SimMessage &message : MessagesOf(Kind::DmaBlock))
        if (message.address == kBlockAddress)
            blocks.push_back(static_cast<int>(message.words.empty() ? -1 : message.words.front()));
    ASSERT_EQ(blocks.size(), static_cast<std::size_t>(kTicks));
    for (int t = 0; t < kTicks; ++t)
        EXPECT_EQ(blocks[static_cast<std::size_t>(t)], t);
}

} // namespace
