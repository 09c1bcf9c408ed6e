// The simulated unit's side of a session: mode echo, status frames and their faults, stand-alone
// modes, decoding of what it cannot take, the trace and the behaviour text.
#include "devlink/UnitProtocol.h"
#include "tests/support/SimUnitFixture.h"
#include "tests/devlink/TraceLine.h"
#include "tests/support/TempFolder.h"

#include <fstream>
#include <set>
#include <tuple>

namespace
{

using Kind = SimMessage::Kind;

class SimulatedUnitSession : public SimUnitFixture
{
protected:
    // Every byte waiting now.
    Bytes Drain(USBConnection &link)
    {
        Bytes bytes;
        char byte;
        // Reads one byte per call until GetRxData reports nothing waiting, so the result holds
        // exactly what the unit has queued up to the current simulated time.
        while (link.GetRxData(&byte, 1))
            bytes.push_back(static_cast<unsigned char>(byte));
        return bytes;
    }

    // Starts the unit with the given behaviour, connects, and announces the link mode as one raw
    // byte. When no link could be opened it returns null without sending anything, so callers must
    // check the result before use.
    std::shared_ptr<USBConnection> Session(const SimBehaviour &behaviour, int mode)
    {
        Start(behaviour);
        auto link = Connect();
        if (link)
        {
            const char byte = static_cast<char>(mode);
            link->SendBytes(&byte, 1);
        }
        return link;
    }

    // A fixed status whose frame is known byte for byte: byte 0 is input1Level 0x12 with sync bit
    // 7 set (0x92), byte 1 is 0x34, byte 4 the indicators 0x2A, byte 5 the clips 0x15 and byte 7
    // the DSP load 42, also 0x2A.
    static SimStatus Still()
    {
        SimStatus status;
        status.input1Level = 0x12;
        status.input2Level = 0x34;
        status.indicators = 0x2A;
        status.clips = 0x15;
        status.dspLoad = 42;
        return status;
    }
};

TEST_F(SimulatedUnitSession, EchoesTheModeAndStreamsFramesAtItsCadence)
{
    // Mode 2 still echoes its byte but streams no frames. For the other modes the count is 200 ms
    // divided by the cadence: 10 frames at 20 ms, 4 at 50 ms.
    const std::tuple<int, int, std::size_t> cases[] = {
        // mode, cadence, frames in 200 ms
        {0, 20, 10},
        {1, 20, 10},
        {1, 50, 4},
        {2, 20, 0},
    };
    for (const auto &[mode, cadence, frames] : cases)
    {
        // Labels the case as mode times 100 plus cadence, for example 150 for mode 1 at 50 ms.
        SCOPED_TRACE(mode * 100 + cadence);
        // Drops the previous link so that Connect builds a new session for this case instead of
        // reusing the last one.
        USBConnection::FreeInstance();
        SimBehaviour behaviour;
        behaviour.frameIntervalMs = cadence;
        auto link = Session(behaviour, mode);
        ASSERT_NE(link, nullptr);
        unit->SetStatus(Still());
        char echo = -1;
        // The echo is the first byte waiting, ahead of any frame.
        ASSERT_TRUE(link->GetRxData(&echo, 1));
        EXPECT_EQ(echo, mode);
        AdvanceMs(200);
        const Bytes bytes = Drain(*link);
        // Every frame is 8 bytes, so the drained length alone fixes the frame count.
        ASSERT_EQ(bytes.size(), frames * 8);
        for (std::size_t f = 0; f < frames; ++f)
            EXPECT_EQ(Bytes(bytes.begin() + 8 * f, bytes.begin() + 8 * f + 8),
                      Hex("92 34 00 00 2A 15 00 2A"));
        EXPECT_EQ(unit->LinkMode(), mode);
    }
}

TEST_F(SimulatedUnitSession, AnimatedFramesKeepTheirSynchronisation)
{
    // The default behaviour animates the status, so frame contents change from one frame to the
    // next.
    auto link = Session({}, 0);
    ASSERT_NE(link, nullptr);
    char echo;
    ASSERT_TRUE(link->GetRxData(&echo, 1));
    std::set<int> levels, loads;
    // 400 frames of 20 ms cover 8 simulated seconds. Each frame must keep bit 7 set in byte 0 and
    // clear in bytes 1 to 7, so a reader can resynchronise on it, and must report a load of at
    // most 100.
    for (int i = 0; i < 400; ++i)
    {
        AdvanceMs(20);
        char frame[8];
        ASSERT_TRUE(link->GetRxData(frame, 8));
        EXPECT_NE(frame[0] & 0x80, 0);
        for (int b = 1; b < 8; ++b)
            EXPECT_EQ(frame[b] & 0x80, 0);
        EXPECT_LE(frame[7], 100);
        levels.insert(frame[0] & 0x7F);
        loads.insert(frame[7]);
    }
    // Enough distinct levels and loads show that the status really moves rather than repeating one
    // frame.
    EXPECT_GT(levels.size(), 20u);
    EXPECT_GT(loads.size(), 5u);
}

TEST_F(SimulatedUnitSession, FaultsOfTheModeEchoAndTheStream)
{
    struct Case
    {
        const char *name;
        std::function<void(SimBehaviour &)> fault;
        const char *expected; // the bytes waiting 50 ms after the mode byte 0
    };
    // Each expectation starts with the echo byte, followed by the frames sent at 20 and 40 ms. A
    // shift of three puts three zero bytes before the first frame, a missing sync turns 0x92 into
    // 0x12, and stopping at 30 ms leaves only the 20 ms frame.
    const Case cases[] = {
        {"correct", [](SimBehaviour &) {}, "00 92 34 00 00 2A 15 00 2A 92 34 00 00 2A 15 00 2A"},
        {"wrong echo", [](SimBehaviour &b) { b.echo = SimBehaviour::Echo::Wrong; },
         "01 92 34 00 00 2A 15 00 2A 92 34 00 00 2A 15 00 2A"},
        {"no echo and nothing after it", [](SimBehaviour &b) { b.echo = SimBehaviour::Echo::None; }, ""},
        {"out of step by three", [](SimBehaviour &b) { b.shiftBytes = 3; },
         "00 00 00 00 92 34 00 00 2A 15 00 2A 92 34 00 00 2A 15 00 2A"},
        {"first frame without bit 7", [](SimBehaviour &b) { b.framesWithoutSync = 1; },
         "00 12 34 00 00 2A 15 00 2A 92 34 00 00 2A 15 00 2A"},
        {"frames stop after 30 ms", [](SimBehaviour &b) { b.stopFramesAfterMs = 30; },
         "00 92 34 00 00 2A 15 00 2A"},
        {"silent", [](SimBehaviour &b) { b.silent = true; }, ""},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        USBConnection::FreeInstance();
        SimBehaviour behaviour;
        c.fault(behaviour);
        const bool silent = behaviour.silent;
        // A silent unit cannot be identified: switch the fault on after the handshake.
        behaviour.silent = false;
        Start(behaviour);
        auto link = Connect();
        ASSERT_NE(link, nullptr);
        // Restores the requested silence and applies the whole fault set to the running unit only
        // now, after the handshake has identified it.
        behaviour.silent = silent;
        unit->SetBehaviour(behaviour);
        unit->SetStatus(Still());
        // Mode byte 0, so a correct echo is 00 and frames follow at the default 20 ms cadence.
        link->SendBytes("\x00", 1);
        AdvanceMs(50);
        EXPECT_EQ(Drain(*link), Hex(c.expected));
    }
}

TEST_F(SimulatedUnitSession, UnpluggedUnitFailsEveryTransfer)
{
    SimBehaviour behaviour;
    behaviour.unplugAfterMs = 1000;
    auto link = Session(behaviour, 0);
    ASSERT_NE(link, nullptr);
    // Only buffered: nothing reaches the driver yet, so the unplug at 1000 ms finds the write
    // still waiting.
    link->AddCommandToSendBuffer(0x800, 1, true);
    AdvanceMs(1000);
    char byte;
    EXPECT_FALSE(link->GetRxData(&byte, 1));
    EXPECT_FALSE(link->FlushSendBuffer());
    unit->Replug();
    // The buffer was kept whole.
    EXPECT_TRUE(link->FlushSendBuffer());
    // Word 0x800 holding 1 proves the buffered write reached the unit once the cable came back.
    EXPECT_EQ(unit->Word(0x800), 1u);
    // Frames resume after the replug: one cadence later a byte is waiting again.
    AdvanceMs(20);
    EXPECT_TRUE(link->GetRxData(&byte, 1));
}

TEST_F(SimulatedUnitSession, StandAloneModesAreStoredAndClearedThroughRegister63)
{
    auto link = ConnectInMode(0);
    ASSERT_NE(link, nullptr);
    // A kept task bit that rides along in every later task write, so each written task word is
    // 0x100000 combined with that step's one-shot bits.
    link->AddComTask(0x100000);
    // With 0x20000 alone a code is added to the stored modes; with 0x40 as well it is removed.
    // Traced: 4 gives 0x04, 2 gives 0x06, 8 gives 0x0E, then removing 4 leaves 0x0A and removing 2
    // leaves 0x08.
    const std::tuple<int, int, int> steps[] = {
        // code for register 0x3F, one-shot task bits, byte 6 of the next frame
        {4, 0x20000, 0x04}, {2, 0x20000, 0x06}, {8, 0x20000, 0x0E}, {4, 0x20040, 0x0A}, {2, 0x20040, 0x08},
    };
    for (const auto &[code, task, stored] : steps)
    {
        // Code 4 with task 0x20040 is labelled 0x420040.
        SCOPED_TRACE(code * 0x100000 + task);
        unit->ClearMessages();
        link->SendCommand(63, code, true);
        link->GiveComTask(task);
        const auto messages = unit->Messages();
        // Exactly the register write to 0x3F followed by the task write; any extra transfer fails
        // here.
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0].address, 0x3Fu);
        EXPECT_EQ(messages[1].kind, Kind::TaskWrite);
        EXPECT_EQ(messages[1].value, 0x100000u | static_cast<unsigned>(task));
        // Discards frames queued before the change, so the next frame read reflects the new stored
        // modes.
        Drain(*link);
        AdvanceMs(20);
        char frame[8];
        ASSERT_TRUE(link->GetRxData(frame, 8));
        EXPECT_EQ(frame[6], stored);
    }
    // The one-shot bits are not kept: a later task write changes nothing.
    link->AddComTask(0x2);
    EXPECT_EQ(unit->StoredModes(), 0x08);
    // Stored modes survive power.
    unit->PowerCycle();
    EXPECT_EQ(unit->StoredModes(), 0x08);
}

TEST_F(SimulatedUnitSession, WritesThatDoNotDecodeAreFramingErrors)
{
    auto link = ConnectInMode(0);
    ASSERT_NE(link, nullptr);
    const int pairs[] = {0x400002, 0x5900, 1};
    // Each write breaks the framing in a different way. The pair list makes a register write to
    // address 0x400002, whose first three bytes 40 00 02 are the header of a two-pair DMA block,
    // so the unit takes it as a block and runs out of words.
    const std::pair<const char *, std::function<void()>> cases[] = {
        {"no multiple of three", [&] { link->SendBytes("\x00\x01\x23\x00", 4); }},
        {"address without value", [&] { link->SendBytes("\x80\x01\x23", 3); }},
        {"DMA block cut short", [&] { link->SendBytes("\x40\x00\x02\x00\x59\x00\x00\x00\x01", 9); }},
        {"DMA header as the last word", [&] { link->SendCommands(pairs, 2, false); }},
        {"a single byte", [&] { link->SendBytes("\x01", 1); }},
    };
    for (const auto &[name, write] : cases)
    {
        SCOPED_TRACE(name);
        unit->ClearMessages();
        write();
        const auto messages = unit->Messages();
        // Exactly one framing error per bad write, with no register write or block decoded from
        // it.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].kind, Kind::FramingError);
    }
    // Nothing from the rejected writes reached memory: neither the DMA target 0x5900 nor 0x123
    // from the first case.
    EXPECT_FALSE(unit->Word(0x5900).has_value());
    EXPECT_FALSE(unit->Word(0x123).has_value());
}

TEST_F(SimulatedUnitSession, DecodedWritesAreNamedAndCheckedAgainstTheAddressMap)
{
    auto link = ConnectInMode(1);
    ASSERT_NE(link, nullptr);
    link->SendCommand(0x805, 0x100000, false); // mixGainA = 0.5 in Q21
    link->SendCommand(0x821, 7680, false);     // output 1 delay one sample beyond the line
    link->SendCommand(0x7000, 1, true);        // no register of the stereo map
    // Volume level 1024 for output 2, beyond 1023: the host clamps it, so it goes out as bytes.
    const auto volume = Hex("00 00 33 00 34 00 80 00 62 00 00 01");
    link->SendBytes(reinterpret_cast<const char *>(volume.data()), static_cast<int>(volume.size()));
    // The three SendCommand calls are register writes. The raw bytes write 0x33 and then 0x62,
    // which the unit decodes together as one control message rather than as register writes.
    const auto writes = MessagesOf(Kind::RegisterWrite);
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].annotation.name, "mixGainA");
    EXPECT_DOUBLE_EQ(writes[0].annotation.value, 0.5);
    EXPECT_EQ(writes[0].annotation.text, "0x805 mixGainA Q21 = 0.5");
    EXPECT_TRUE(writes[0].annotation.problem.empty());
    EXPECT_EQ(writes[1].annotation.name, "output1.delay");
    // The out-of-range delay still gets its name but is flagged with a problem. 0x7000 gets no
    // name at all because the map has no entry for it.
    EXPECT_FALSE(writes[1].annotation.problem.empty());
    EXPECT_TRUE(writes[2].annotation.name.empty());
    EXPECT_FALSE(writes[2].annotation.problem.empty());
    const auto controls = MessagesOf(Kind::ControlMessage);
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_FALSE(controls[0].annotation.problem.empty());
    // The memory description carries the same annotation text as the write, ending in a line
    // break.
    EXPECT_NE(unit->DescribeMemory().find("0x805 mixGainA Q21 = 0.5\n"), std::string::npos);
}

TEST_F(SimulatedUnitSession, TraceHasOneLinePerTransfer)
{
    TempFolder folder;
    const auto path = (folder / "trace.txt").string();
    // The trace file is set before the handshake, so the handshake transfers are its first lines.
    Start();
    ASSERT_TRUE(unit->SetTrace(path));
    // The clock moves 7 ms before the handshake. The expected last line subtracts those 7, so each
    // line's time counts from the handshake at 0.
    AdvanceMs(7);
    auto link = Connect();
    ASSERT_NE(link, nullptr);
    AdvanceMs(1234);
    link->SendCommand(0x123, 0xABCD, true);
    // The session ends and the trace path is cleared before the file is read back, so the read
    // sees the whole session.
    USBConnection::FreeInstance();
    unit->SetTrace("");

    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_GE(lines.size(), 12u);
    // Every line must match the strict form TraceLine checks, not just the first and the last.
    for (const auto &line : lines)
        EXPECT_TRUE(TraceLine::Parse(line).has_value()) << line;
    // The handshake opens the trace: first a line from the unit, then one to it, both at time 0.
    EXPECT_EQ(lines[0], "0 < 56");
    EXPECT_EQ(lines[1], "0 > 41");
    EXPECT_EQ(lines.back(), std::to_string(ElapsedMs() - 7) + " > 80 01 23 00 AB CD");
    // One recorded transfer per line, so nothing is traced twice or left out.
    EXPECT_EQ(unit->Transfers().size(), lines.size());
}

TEST(SimBehaviourText, KeysSetTheBehaviour)
{
    SimBehaviour b;
    std::string errors;
    // Keys are separated by commas, and a space after a comma is accepted. 0x introduces
    // hexadecimal; yes and 1 set a flag, off clears one.
    EXPECT_TRUE(
        b.Apply("version=0x10, serial=ABC123,frames=50,echo=wrong,shift=3,nosync=2,stopframes=900,"
                "unplug=5000,fwwrong=9,fwnoreply=1,fwlate=30,silent=0,wrongid=yes,openfail=no,animate=off",
                errors))
        << errors;
    EXPECT_EQ(b.version, 0x10);
    EXPECT_EQ(b.serials, std::vector<std::string>{"ABC123"});
    EXPECT_EQ(b.frameIntervalMs, 50);
    EXPECT_EQ(b.echo, SimBehaviour::Echo::Wrong);
    EXPECT_EQ(b.shiftBytes, 3);
    EXPECT_EQ(b.framesWithoutSync, 2);
    EXPECT_EQ(b.stopFramesAfterMs, 900);
    EXPECT_EQ(b.unplugAfterMs, 5000);
    EXPECT_EQ(b.firmwareWrongReplies, 9);
    EXPECT_TRUE(b.firmwareNoReply);
    EXPECT_EQ(b.firmwareReplyDelayMs, 30);
    EXPECT_TRUE(b.wrongIdentification);
    EXPECT_FALSE(b.animatedStatus);

    SimBehaviour units;
    // devices=3 makes three serials from the one given, suffixing the second and third with -2 and
    // -3. The order of keys does not matter: serial=Y followed by devices=0 still ends with no
    // serial.
    EXPECT_TRUE(units.Apply("devices=3,serial=X", errors));
    EXPECT_EQ(units.serials, (std::vector<std::string>{"X", "X-2", "X-3"}));
    EXPECT_TRUE(units.Apply("serial=Y,devices=0", errors));
    EXPECT_TRUE(units.serials.empty());

    // Cadences take up to three decimals; the cable goes back in after replug.
    const std::pair<const char *, double> cadences[] = {{"frames=12.8", 12.8}, {"frames=1.001", 1.001},
                                                        {"frames=0x14", 20}, {"frames=60000", 60000}};
    for (const auto &[text, cadence] : cadences)
    {
        SimBehaviour c;
        EXPECT_TRUE(c.Apply(text, errors)) << text;
        EXPECT_DOUBLE_EQ(c.frameIntervalMs, cadence) << text;
    }
    EXPECT_TRUE(units.Apply("unplug=300,replug=1000", errors));
    EXPECT_EQ(units.replugAfterMs, 1000);
}

TEST(SimBehaviourText, WhatCannotBeUsedIsLeftOutAndNamed)
{
    SimBehaviour b;
    std::string errors;
    // Apply reports failure but still applies every valid key, with later keys overriding earlier
    // ones. version=0x100 is refused and x11 is then taken as 0x11; frames=0 is refused and
    // frames=25 is applied.
    EXPECT_FALSE(b.Apply(
        "version=0x100,frames=0,echo=maybe,colour=red,shift=8,version=x11,serial=,,frames=25", errors));
    EXPECT_EQ(b.version, 0x11);
    EXPECT_EQ(b.frameIntervalMs, 25);
    EXPECT_EQ(b.echo, SimBehaviour::Echo::Correct);
    EXPECT_EQ(b.shiftBytes, 0);
    // The refused empty serial leaves the default single serial in place.
    EXPECT_EQ(b.serials, std::vector<std::string>{"VT418SIM"});
    for (const char *named : {"version", "frames", "echo", "colour", "shift", "serial"})
        EXPECT_NE(errors.find(named), std::string::npos) << named;
    // Each of these breaks a rule of the cadence parser: a trailing or second dot, a value below 1
    // ms, four decimals, a value above 60000, a hexadecimal fraction, or a sign. Each failed key
    // leaves the default cadence of 20 ms.
    for (const char *text : {"frames=12.", "frames=12.8.1", "frames=0.5", "frames=12.8125", "frames=60000.1",
                             "frames=0x1.8", "frames=-3", "replug=-1"})
    {
        SimBehaviour c;
        EXPECT_FALSE(c.Apply(text, errors)) << text;
        EXPECT_DOUBLE_EQ(c.frameIntervalMs, 20) << text;
    }
}

} // namespace
