#include "platform/RtMidiInput.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <rtmidi/RtMidi.h>

namespace
{

// Through the ALSA sequencer itself: a virtual output port of the test is listed, opened, and
// delivers a Control Change and a quarter frame. Skips where the machine has no sequencer.
TEST(RtMidiInput, ReceivesFromAnAlsaVirtualPort)
{
    if (!std::filesystem::exists("/dev/snd/seq"))
        GTEST_SKIP() << "no ALSA sequencer";
    RtMidiOut out(RtMidi::LINUX_ALSA, "Vantrel 418 test");
    out.openVirtualPort("Vantrel test out");

    RtMidiInput input;
    const std::vector<std::string> names = input.PortNames();
    int index = -1;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i].find("Vantrel test out") != std::string::npos)
            index = static_cast<int>(i);
    ASSERT_GE(index, 0);

    std::mutex lock;
    std::condition_variable arrived;
    std::vector<std::vector<unsigned char>> received;
    ASSERT_TRUE(input.Open(index,
                           [&](const unsigned char *bytes, std::size_t size)
                           {
                               std::lock_guard guard(lock);
                               received.emplace_back(bytes, bytes + size);
                               arrived.notify_all();
                           }));
    const std::vector<unsigned char> change{0xB1, 7, 99};
    const std::vector<unsigned char> quarter{0xF1, 0x23};
    out.sendMessage(&change);
    out.sendMessage(&quarter);
    std::unique_lock guard(lock);
    // A guard against a lost message, not a wait for a result: it returns as the messages come.
    arrived.wait_for(guard, std::chrono::seconds(10), [&] { return received.size() >= 2; });
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], change);
    EXPECT_EQ(received[1], quarter);
    guard.unlock();
    input.Close();
}

TEST(RtMidiInput, WithoutASequencerNothingIsListedOrOpened)
{
    if (std::filesystem::exists("/dev/snd/seq"))
        GTEST_SKIP() << "this machine has an ALSA sequencer";
    RtMidiInput input;
    EXPECT_TRUE(input.PortNames().empty());
    EXPECT_FALSE(input.Open(0, [](const unsigned char *, std::size_t) {}));
    input.Close();
}

} // namespace
