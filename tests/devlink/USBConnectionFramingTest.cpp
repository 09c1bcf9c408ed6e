// The wire format of every member, the send buffer and the Doppler rings, checked on the bytes
// each operation hands to the driver and on what the simulated unit decodes from them.
#include "tests/support/SimUnitFixture.h"

#include <climits>
#include <functional>
#include <limits>

namespace
{

using Kind = SimMessage::Kind;

// Every test here runs once for each port from BothPorts, and each starts on a link announced in
// mode 0.
class USBConnectionFraming : public OnBothPorts
{
protected:
    void SetUp() override
    {
        link = ConnectInMode(0);
        ASSERT_NE(link, nullptr);
    }

    std::shared_ptr<USBConnection> link;
};

INSTANTIATE_TEST_SUITE_P(Ports, USBConnectionFraming, testing::ValuesIn(SimUnitFixture::BothPorts()), SimUnitFixture::PortName);

// One wire expectation. Writes made by setup happen before the log is cleared and are not
// compared; writes lists one hex string for each driver write act must cause, in order.
struct WireCase
{
    const char *name;
    std::function<void(USBConnection &)> setup; // not recorded
    std::function<void(USBConnection &)> act;
    std::vector<const char *> writes; // one driver write each
};

TEST_P(USBConnectionFraming, EachOperationIsOneDriverWriteOfTheWorkedBytes)
{
    // Address-value pairs, so four ints make two register writes.
    const int pairs[] = {0x100, 5, 0x101, 7};
    const int three[] = {1, 2, 3};
    const float first[] = {1.9f, -2.7f};
    const float second[] = {3.0f, 4.5f};
    // A register write is six bytes: three for the address, with 0x80 in the first byte marking
    // the last write, then three for the value. A DMA block starts with 0x40, a count of word
    // pairs and the address; three words plus a pad word give a count of 2, ten test words a count
    // of 5.
    const WireCase cases[] = {
        {"register write, last",
         nullptr,
         [](USBConnection &l) { l.SendCommand(0x123, 0xABCD, true); },
         {"80 01 23 00 AB CD"}},
        {"register write",
         nullptr,
         [](USBConnection &l) { l.SendCommand(0x123, 0xABCD, false); },
         {"00 01 23 00 AB CD"}},
        {"negative value is its 24-bit two's complement",
         nullptr,
         [](USBConnection &l) { l.SendCommand(0x840, -4194304, false); },
         {"00 08 40 C0 00 00"}},
        {"interleaved words",
         nullptr,
         [&](USBConnection &l) { l.SendCommands(pairs, 4, true); },
         {"00 01 00 00 00 05 80 01 01 00 00 07"}},
        {"consecutive registers",
         nullptr,
         [&](USBConnection &l) { l.SendData(0x20, three, 3); },
         {"00 00 20 00 00 01 00 00 21 00 00 02 80 00 22 00 00 03"}},
        {"DMA block with pad word",
         nullptr,
         [&](USBConnection &l) { l.SendDataDMA(0x5900, three, 3); },
         {"40 00 02 00 59 00 00 00 01 00 00 02 00 00 03 00 00 00"}},
        {"DMA block of no word",
         nullptr,
         [&](USBConnection &l) { l.SendDataDMA(0x5900, three, 0); },
         {"40 00 00 00 59 00"}},
        {"buffered DMA block of no word",
         nullptr,
         [&](USBConnection &l)
         {
             // A null word pointer is accepted for a block of no words; once flushed, it leaves as
             // the bare six-byte header.
             l.AddDataToSendBufferDMA(0x5900, nullptr, 0);
             l.FlushSendBuffer();
         },
         {"40 00 00 00 59 00"}},
        {"task write", nullptr, [](USBConnection &l) { l.AddComTask(0x10000); }, {"80 00 62 01 00 00"}},
        {"control message",
         [](USBConnection &l) { l.AddComTask(0x0A); },
         [](USBConnection &l) { l.SetOutputVolume(2, 0x123); },
         {"00 00 33 00 31 23 80 00 62 00 00 0B"}},
        {"input 3 mutes nothing but still sends",
         nullptr,
         [](USBConnection &l) { l.MuteInput(3); },
         {"00 00 33 00 D0 00 80 00 62 00 00 01"}},
        {"input mute mask",
         nullptr,
         [](USBConnection &l)
         {
             // Inputs 1 and 2 own bits 0 and 1 under 0xD000, and each call resends the whole mask:
             // 0xD002, 0xD003, then 0xD001 after input 2 is unmuted. Input 3 has no bit at all.
             l.MuteInput(2);
             l.MuteInput(1);
             l.OnInput(2);
         },
         {"00 00 33 00 D0 02 80 00 62 00 00 01", "00 00 33 00 D0 03 80 00 62 00 00 01",
          "00 00 33 00 D0 01 80 00 62 00 00 01"}},
        {"unmuting an output that is not muted still sends",
         nullptr,
         [](USBConnection &l) { l.OnOutput(4); },
         {"00 00 33 00 10 00 80 00 62 00 00 01"}},
        {"output mute mask",
         nullptr,
         [](USBConnection &l)
         {
             // Output n owns bit n-1 under 0x1000: output 6 gives 0x1020, and adding output 1
             // gives 0x1021.
             l.MuteOutput(6);
             l.MuteOutput(1);
         },
         {"00 00 33 00 10 20 80 00 62 00 00 01", "00 00 33 00 10 21 80 00 62 00 00 01"}},
        {"volume of output 6 at the top level",
         nullptr,
         [](USBConnection &l) { l.SetOutputVolume(6, 1023); },
         {"00 00 33 00 73 FF 80 00 62 00 00 01"}},
        {"volumes beyond the unit's levels are clamped to 0 and 1023",
         nullptr,
         [](USBConnection &l)
         {
             // A volume goes out on 0x33 as (output+1) << 12 with the clamped level, followed by
             // register 0x62 with bit 0 set. Output 1 at 1024 or 4095 both become 0x23FF; output 2
             // at -1 becomes 0x3000.
             l.SetOutputVolume(1, 1024);
             l.SetOutputVolume(1, 4095);
             l.SetOutputVolume(2, -1);
         },
         {"00 00 33 00 23 FF 80 00 62 00 00 01", "00 00 33 00 23 FF 80 00 62 00 00 01",
          "00 00 33 00 30 00 80 00 62 00 00 01"}},
        {"one-shot bit is not kept",
         nullptr,
         [](USBConnection &l)
         {
             // The one-shot bit leaves in its own task write and is absent from the next one,
             // which carries only 0x20.
             l.GiveComTask(0x200000);
             l.AddComTask(0x20);
         },
         {"80 00 62 20 00 00", "80 00 62 00 00 20"}},
        {"equalisers and effects",
         nullptr,
         [](USBConnection &l)
         {
             // Each change resends the whole task word. Traced: equaliser 1 is 0x02, equaliser 4
             // 0x10, effect 1 0x200, effect 4 0x1000.
             l.StartEqualizer(1);
             l.StartEqualizer(4);
             l.StartFX(1);
             l.StartFX(4);
             l.StopEqualizer(1);
             l.StopFX(4);
             l.RemoveComTask(0x10);
         },
         {"80 00 62 00 00 02", "80 00 62 00 00 12", "80 00 62 00 02 12", "80 00 62 00 12 12",
          "80 00 62 00 12 10", "80 00 62 00 02 10", "80 00 62 00 02 00"}},
        {"raw bytes",
         nullptr,
         [](USBConnection &l) { l.SendBytes("\x00\x01\x23\x80\xFF\x01", 6); },
         {"00 01 23 80 FF 01"}},
        {"test block",
         nullptr,
         [](USBConnection &l) { l.TestDMA(); },
         {"40 00 05 00 71 00 F0 FF FF F1 FF FF F2 FF FF F3 FF FF F4 FF FF F5 FF FF F6 FF FF F7 FF FF F8 FF "
          "FF "
          "F9 FF FF"}},
        {"Doppler block: floats truncated toward zero",
         nullptr,
         [&](USBConnection &l)
         {
             // Goes to ring 1's base 0x5700. The block holds 0x800000 with the first argument,
             // then the second argument, then both float arrays in order, truncated toward zero:
             // 1.9, -2.7, 3.0 and 4.5 become 1, -2, 3 and 4. That is six words in three pairs.
             l.AddDopplerDataToSendBufferDMA(0x300, 5, 1, first, second, 2);
             l.FlushSendBuffer();
         },
         {"40 00 03 00 57 00 80 03 00 00 00 05 00 00 01 FF FF FE 00 00 03 00 00 04"}},
        {"buffered writes leave in one flush",
         nullptr,
         [&](USBConnection &l)
         {
             // The three appends leave as a single driver write in append order, each keeping its
             // own last flag.
             l.AddCommandToSendBuffer(0x123, 0xABCD, true);
             l.AddCommandsToSendBuffer(pairs, 2, false);
             l.AddDataToSendBuffer(0x20, three, 1);
             l.FlushSendBuffer();
         },
         {"80 01 23 00 AB CD 00 01 00 00 00 05 80 00 20 00 00 01"}},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh link per case, so the task word and the mute masks start empty and earlier cases
        // cannot shift the expected bytes.
        USBConnection::FreeInstance();
        link = ConnectInMode(0);
        ASSERT_NE(link, nullptr);
        if (c.setup)
            c.setup(*link);
        // Clearing the log after setup keeps setup's writes out of the comparison.
        log->Clear();
        c.act(*link);
        std::vector<Bytes> expected;
        for (const char *w : c.writes)
            expected.push_back(Hex(w));
        EXPECT_EQ(log->Writes(), expected);
    }
    // None of the cases produced bytes the unit could not decode.
    EXPECT_TRUE(MessagesOf(Kind::FramingError).empty());
}

TEST_P(USBConnectionFraming, ArgumentsOutOfRangeSendNothing)
{
    const int words[] = {0x100, 5, 0x101};
    const float f[] = {1.0f};
    // Each call must be refused before anything is sent or buffered. Out of range here includes
    // odd word counts, null arrays, negative counts, addresses beyond 23 bits, and data running
    // past 0x7FFFFF, as 0x7FFFFE plus three words does.
    const std::pair<const char *, std::function<void(USBConnection &)>> cases[] = {
        {"input 5", [](USBConnection &l) { l.MuteInput(5); }},
        {"input 0", [](USBConnection &l) { l.OnInput(0); }},
        {"output 7 volume", [](USBConnection &l) { l.SetOutputVolume(7, 100); }},
        {"output 0 volume", [](USBConnection &l) { l.SetOutputVolume(0, 100); }},
        {"output 7 mute", [](USBConnection &l) { l.MuteOutput(7); }},
        {"output 0 unmute", [](USBConnection &l) { l.OnOutput(0); }},
        {"equaliser 5", [](USBConnection &l) { l.StartEqualizer(5); }},
        {"effect 0", [](USBConnection &l) { l.StopFX(0); }},
        {"odd word count", [&](USBConnection &l) { l.SendCommands(words, 3, false); }},
        {"odd word count, buffered", [&](USBConnection &l) { l.AddCommandsToSendBuffer(words, 1, false); }},
        {"last flag without a pair", [&](USBConnection &l) { l.SendCommands(words, 0, true); }},
        {"no data", [&](USBConnection &l) { l.SendData(0x20, words, 0); }},
        {"no bytes", [](USBConnection &l) { l.SendBytes("x", 0); }},
        {"negative address", [](USBConnection &l) { l.SendCommand(-1, 0, false); }},
        {"address with bit 23", [](USBConnection &l) { l.SendCommand(0x800000, 0, false); }},
        {"data past the last address", [&](USBConnection &l) { l.SendData(0x7FFFFE, words, 3); }},
        {"negative DMA count", [&](USBConnection &l) { l.SendDataDMA(0x100, words, -1); }},
        {"DMA words missing", [](USBConnection &l) { l.SendDataDMA(0x100, nullptr, 2); }},
        {"Doppler floats missing",
         [&](USBConnection &l) { l.AddDopplerDataToSendBufferDMA(1, 2, 1, f, nullptr, 1); }},
        {"negative Doppler count",
         [&](USBConnection &l) { l.AddDopplerDataToSendBufferDMA(1, words, 1, -1); }},
    };
    for (const auto &[name, act] : cases)
    {
        SCOPED_TRACE(name);
        log->Clear();
        act(*link);
        // A successful flush with no driver writes shows that the refused call left nothing in the
        // buffer either.
        EXPECT_TRUE(link->FlushSendBuffer());
        EXPECT_TRUE(log->Writes().empty());
    }
    // The refused Doppler calls did not move ring 1's pointer off its base.
    EXPECT_EQ(link->GetStackAddress(1, 0), USBConnection::DirectStackBase1);
}

TEST_P(USBConnectionFraming, IntToHexStoresTheLowBytesMostSignificantFirst)
{
    unsigned char out[4] = {};
    // Stores the low three bytes most significant first, so -2 becomes FF FF FE, and returns the
    // count. A width of 5 is refused with 0.
    EXPECT_EQ(USBConnection::IntToHex(-2, out, 3), 3);
    EXPECT_EQ(Bytes(out, out + 3), Hex("FF FF FE"));
    EXPECT_EQ(USBConnection::IntToHex(0x12345678, out, 4), 4);
    EXPECT_EQ(Bytes(out, out + 4), Hex("12 34 56 78"));
    EXPECT_EQ(USBConnection::IntToHex(1, out, 5), 0);
}

TEST_P(USBConnectionFraming, DopplerBlocksFillTheRingsAndWrap)
{
    const float gains[6] = {};
    // 14-word blocks: 18 fill the 252-word ring, the 19th starts at the base again.
    for (int block = 0; block < 19; ++block)
    {
        // Two header words plus 6 floats from each array make a 14-word block on ring 1 and on
        // ring 2.
        link->AddDopplerDataToSendBufferDMA(512, 0, 1, gains, gains, 6);
        link->AddDopplerDataToSendBufferDMA(512, 0, 2, gains, gains, 6);
    }
    // 13-word reflection blocks fill 507 words; other lengths run in a ring of 500.
    const int slopes[12] = {};
    for (int block = 0; block < 40; ++block)
        link->AddDopplerDataToSendBufferDMA(512, slopes, 1, 12);
    for (int block = 0; block < 3; ++block)
        link->AddDopplerDataToSendBufferDMA(512, slopes, 2, 11);
    ASSERT_TRUE(link->FlushSendBuffer());
    // All 81 Doppler blocks leave in a single driver write.
    ASSERT_EQ(log->Writes().size(), 1u);

    std::vector<std::uint32_t> ring1, ring2, ring3, ring4;
    for (const auto &m : MessagesOf(Kind::DopplerBlock))
    {
        // The float form with ring arguments 1 and 2 lands on rings 1 and 2; the slope form with
        // ring arguments 1 and 2 lands on rings 3 and 4.
        auto &ring = m.ring == 1 ? ring1 : m.ring == 2 ? ring2 : m.ring == 3 ? ring3 : ring4;
        ring.push_back(m.address);
        // Every block's first word is 0x800000 combined with 512, that is 0x200.
        EXPECT_EQ(m.words[0], 0x800200u);
    }
    ASSERT_EQ(ring1.size(), 19u);
    ASSERT_EQ(ring2.size(), 19u);
    EXPECT_EQ(ring1[1], 0x570Eu);
    EXPECT_EQ(ring1[17], 0x5700u + 17 * 14);
    EXPECT_EQ(ring1[18], 0x5700u);
    EXPECT_EQ(ring2[18], 0x5800u);
    ASSERT_EQ(ring3.size(), 40u);
    EXPECT_EQ(ring3[38], 0x5C00u + 38 * 13);
    EXPECT_EQ(ring3[39], 0x5C00u);
    ASSERT_EQ(ring4.size(), 3u);
    // 0x5E18 lies 2 × 12 words past ring 4's base.
    EXPECT_EQ(ring4[2], 0x5E18u);

    // Gives where ring 1's next block will go: 0x570E, because the 19th block wrapped to 0x5700.
    // GetStackAddress_1 does the same for the slope rings and gives 0x5C0D after the 40th block.
    EXPECT_EQ(link->GetStackAddress(1, 0), 0x570E);
    EXPECT_EQ(link->GetStackAddress_1(1, 0), 0x5C0D);
    link->ResetStacks();
    EXPECT_EQ(link->GetStackAddress(1, 0), 0x5700);
    EXPECT_EQ(link->GetStackAddress(2, 0), 0x5800);
    EXPECT_EQ(link->GetStackAddress_1(1, 0), 0x5C00);
    EXPECT_EQ(link->GetStackAddress_1(2, 0), 0x5E00);
}

TEST_P(USBConnectionFraming, DopplerFloatsOutsideTheWordSaturate)
{
    const float first[] = {1e12f, -1e12f, std::numeric_limits<float>::quiet_NaN()};
    const float second[] = {-0.9f, 8388605.5f, -8388608.5f};
    link->AddDopplerDataToSendBufferDMA(0, 0, 2, first, second, 3);
    ASSERT_TRUE(link->FlushSendBuffer());
    const auto blocks = MessagesOf(Kind::DopplerBlock);
    ASSERT_EQ(blocks.size(), 1u);
    // The block opens with 0x800000 and 0. Then 1e12 saturates to 0x7FFFFF, -1e12 to 0x800000 and
    // NaN gives 0; -0.9 truncates to 0, 8388605.5 to 0x7FFFFD, and -8388608.5 saturates to the
    // 24-bit minimum 0x800000.
    const std::vector<std::uint32_t> expected = {0x800000, 0, 0x7FFFFF, 0x800000, 0, 0, 0x7FFFFD, 0x800000};
    EXPECT_EQ(blocks[0].words, expected);
}

TEST_P(USBConnectionFraming, FlushOfAnEmptyBufferMakesNoDriverCall)
{
    log->Clear();
    EXPECT_TRUE(link->FlushSendBuffer());
    // Counts every driver call, not only writes, so an empty flush must not touch the driver at
    // all.
    EXPECT_EQ(log->Calls(), 0);
}

TEST_P(USBConnectionFraming, FailedOrShortFlushKeepsTheWholeBuffer)
{
    // Fail refuses the write and Short accepts only part of it. Either way the flush reports false
    // and drops nothing.
    for (auto mode : {RecordingPort::WriteMode::Fail, RecordingPort::WriteMode::Short})
    {
        log->Clear();
        link->AddCommandToSendBuffer(0x10, 1, false);
        link->AddCommandToSendBuffer(0x11, 2, true);
        log->mode = mode;
        EXPECT_FALSE(link->FlushSendBuffer());
        log->mode = RecordingPort::WriteMode::Normal;
        EXPECT_TRUE(link->FlushSendBuffer());
        const auto writes = log->Writes();
        ASSERT_FALSE(writes.empty());
        // The retry sends both queued writes as one 12-byte write, so nothing was lost by the
        // failed attempt.
        EXPECT_EQ(writes.back(), Hex("00 00 10 00 00 01 80 00 11 00 00 02"));
        // The successful flush emptied the buffer, so a third flush adds no further write.
        EXPECT_TRUE(link->FlushSendBuffer());
        EXPECT_EQ(log->Writes().size(), writes.size());
    }
}

TEST_P(USBConnectionFraming, AnAppendThatDoesNotFitFlushesFirstOrIsDropped)
{
    std::vector<int> words(1000, 7); // a block of 3006 bytes
    // Six blocks take 18,036 bytes and stay buffered.
    for (int i = 0; i < 6; ++i)
        link->AddDataToSendBufferDMA(0x6000, words.data(), 1000);
    EXPECT_TRUE(log->Writes().empty());
    // The seventh does not fit into 20,000 bytes: the six go out first.
    link->AddDataToSendBufferDMA(0x6000, words.data(), 1000);
    ASSERT_EQ(log->Writes().size(), 1u);
    EXPECT_EQ(log->Writes()[0].size(), 6 * 3006u);
    ASSERT_TRUE(link->FlushSendBuffer());
    ASSERT_EQ(log->Writes().size(), 2u);
    EXPECT_EQ(log->Writes()[1].size(), 3006u);

    // While the unit takes nothing, what does not fit is dropped; the buffer never overflows.
    log->Clear();
    // Every flush now fails, so blocks seven to ten find the buffer full and are dropped rather
    // than displacing the six already buffered.
    log->mode = RecordingPort::WriteMode::Fail;
    for (int i = 0; i < 10; ++i)
        link->AddDataToSendBufferDMA(0x6000 + i, words.data(), 1000);
    log->mode = RecordingPort::WriteMode::Normal;
    ASSERT_TRUE(link->FlushSendBuffer());
    ASSERT_EQ(log->Writes().size(), 1u);
    EXPECT_EQ(log->Writes()[0].size(), 6 * 3006u);
    const auto blocks = MessagesOf(Kind::DmaBlock);
    ASSERT_GE(blocks.size(), 6u);
    // The last block the unit decoded is the sixth, at 0x6005; the blocks for 0x6006 to 0x6009
    // never left.
    EXPECT_EQ(blocks.back().address, 0x6005u);

    // A block larger than the whole buffer can never be appended.
    std::vector<int> huge(7000, 1);
    log->Clear();
    // 7000 words make 21,006 bytes, more than even an empty buffer holds, so the append is refused
    // and nothing is flushed.
    link->AddDataToSendBufferDMA(0x6000, huge.data(), 7000);
    EXPECT_TRUE(link->FlushSendBuffer());
    EXPECT_TRUE(log->Writes().empty());
}

TEST_P(USBConnectionFraming, TheUnitDecodesWritesIntoItsMemoryImage)
{
    const int values[] = {0x111, -1, 0x333};
    // Consecutive writes to 0x800 to 0x802; the -1 arrives as its 24-bit form 0xFFFFFF.
    link->SendData(0x800, values, 3);
    link->SendDataDMA(0x6000, values, 3);
    // The task word becomes 0x2. The control messages that follow send it with bit 0 set, yet the
    // unit keeps only 0x2.
    link->AddComTask(0x2);
    link->SetOutputVolume(3, 0x200);
    link->MuteOutput(2);
    link->MuteInput(2);
    link->AddCommandToSendBuffer(0x63, 0x15, true);
    ASSERT_TRUE(link->FlushSendBuffer());

    EXPECT_EQ(unit->Word(0x800), 0x111u);
    EXPECT_EQ(unit->Word(0x801), 0xFFFFFFu);
    EXPECT_EQ(unit->Word(0x802), 0x333u);
    EXPECT_EQ(unit->Word(0x6002), 0x333u);
    EXPECT_EQ(unit->Word(0x6003), 0u); // the pad word
    EXPECT_EQ(unit->Word(0x63), 0x15u);
    EXPECT_EQ(unit->Word(0x62), 0x2u); // bit 0 of a control message is not kept
    EXPECT_EQ(unit->OutputVolume(3), 0x200);
    // -1 marks an output whose volume was never written.
    EXPECT_EQ(unit->OutputVolume(1), -1);
    EXPECT_EQ(unit->OutputMuteMask(), 0x02);
    EXPECT_EQ(unit->InputMuteMask(), 0x02);

    const auto registers = MessagesOf(Kind::RegisterWrite);
    // Four register writes: the three from SendData, of which only the last is flagged, plus 0x63
    // from the buffer.
    ASSERT_EQ(registers.size(), 4u);
    EXPECT_FALSE(registers[1].last);
    EXPECT_TRUE(registers[2].last);
    const auto controls = MessagesOf(Kind::ControlMessage);
    ASSERT_EQ(controls.size(), 3u);
    // The volume message for output 3 at level 0x200 is (3+1) << 12 with 0x200, giving 0x4200,
    // sent with task word 0x2 plus bit 0.
    EXPECT_EQ(controls[0].value, 0x4200u);
    EXPECT_EQ(controls[0].taskWord, 0x3u);
    EXPECT_EQ(MessagesOf(Kind::TaskWrite).size(), 1u);
    EXPECT_TRUE(MessagesOf(Kind::FramingError).empty());
}

} // namespace
