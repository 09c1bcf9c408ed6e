// Opening and identifying the unit, in virtual time against the simulated unit.
#include "devlink/IdentificationSettings.h"
#include "tests/support/SimUnitFixture.h"

#include <climits>
#include <functional>
#include <tuple>

namespace
{

using Kind = SimMessage::Kind;

// Runs each test on both port kinds.
class Handshake : public OnBothPorts
{
};

INSTANTIATE_TEST_SUITE_P(Ports, Handshake, testing::ValuesIn(SimUnitFixture::BothPorts()), SimUnitFixture::PortName);

TEST_P(Handshake, VersionByteGivesTheFirmwareVersion)
{
    // The high nibble is the whole part and the low nibble tenths: 0x23 gives 2 + 3/10 = 2.3, and
    // 0x1A gives 1 + 10/10 = 2.0.
    const std::pair<int, float> cases[] = {{0x11, 1.1f}, {0x10, 1.0f}, {0x1A, 2.0f}, {0x23, 2.3f}};
    for (const auto &[byte, version] : cases)
    {
        SCOPED_TRACE(byte);
        SimBehaviour behaviour;
        behaviour.version = byte;
        // A serial per case, so the serial checked below comes from this case's connection.
        behaviour.serials = {"SN-" + std::to_string(byte)};
        Start(behaviour);
        log->Clear();
        auto link = Connect();
        ASSERT_NE(link, nullptr);
        EXPECT_FLOAT_EQ(USBConnection::GetVersion(), version);
        EXPECT_EQ(USBConnection::GetSerialNumber(), "SN-" + std::to_string(byte));
        // The host answers every other identification character and echoes the version.
        std::vector<Bytes> expected = {Hex("41"), Hex("54"), Hex("45"),
                                       Hex("34"), Hex("38"), Bytes{static_cast<unsigned char>(byte)}};
        EXPECT_EQ(log->Writes(), expected);
        // Connect ends at the handshake; the unit then waits for a link mode byte.
        EXPECT_EQ(unit->CurrentState(), SimulatedUnit::State::AwaitingLinkMode);
        USBConnection::FreeInstance();
        // GetInstance(false) only hands out an existing link and opens nothing.
        EXPECT_EQ(USBConnection::GetInstance(false), nullptr);
        // The statics outlive the instance.
        EXPECT_FLOAT_EQ(USBConnection::GetVersion(), version);
    }
}

TEST_P(Handshake, VersionAndSerialConversions)
{
    EXPECT_FLOAT_EQ(USBConnection::CharToVersion('\x11'), 1.1f);
    // 0xF5 follows the same rule: 15 + 5/10.
    EXPECT_FLOAT_EQ(USBConnection::CharToVersion('\xF5'), 15.5f);
    // CharsToInt reads at most n hexadecimal digits in either case and stops at the first other
    // character: "1g" gives 1, "g1" 0, and "0x1F" 0 because the x stops it after the 0. "FF" with
    // n = 1 gives F, and n of 0 or less gives 0.
    const std::tuple<const char *, int, int> cases[] = {
        {"EA", 2, 0xEA}, {"ea", 2, 0xEA}, {"1g", 2, 1},
        {"g1", 2, 0},    {"", 0, 0},      {"FF", 1, 0xF},
        {"12", -1, 0},   {"0x1F", 4, 0},  {"7FFFFFFF", 8, INT_MAX},
    };
    for (const auto &[text, n, value] : cases)
        EXPECT_EQ(USBConnection::CharsToInt(text, n), value) << text << " " << n;
    // A null text gives 0.
    EXPECT_EQ(USBConnection::CharsToInt(nullptr, 2), 0);
}

TEST_P(Handshake, FirstListedUnitIsOpened)
{
    SimBehaviour behaviour;
    behaviour.serials = {"FIRST", "SECOND"};
    Start(behaviour);
    ASSERT_NE(Connect(), nullptr);
    EXPECT_EQ(USBConnection::GetSerialNumber(), "FIRST");
    EXPECT_TRUE(unit->IsOpen());
    // A second GetInstance(true) hands out the same link.
    EXPECT_EQ(USBConnection::GetInstance(true), USBConnection::GetInstance(false));
}

TEST_P(Handshake, NoUnitGivesNoLinkAndLeavesNothingOpen)
{
    const std::pair<const char *, std::function<void(SimulatedUnit &)>> cases[] = {
        {"no unit listed",
         [](SimulatedUnit &u)
         {
             auto b = u.Behaviour();
             b.serials.clear();
             u.SetBehaviour(b);
         }},
        {"open fails",
         [](SimulatedUnit &u)
         {
             auto b = u.Behaviour();
             b.openFails = true;
             u.SetBehaviour(b);
         }},
        {"cable pulled", [](SimulatedUnit &u) { u.Unplug(); }},
    };
    for (const auto &[name, fault] : cases)
    {
        SCOPED_TRACE(name);
        // Start returns the simulated unit, so each fault is in place before the connection
        // attempt.
        fault(Start());
        EXPECT_EQ(USBConnection::GetInstance(true), nullptr);
        EXPECT_EQ(USBConnection::GetInstance(false), nullptr);
        // A failed open leaves no link instance and the unit closed.
        EXPECT_FALSE(unit->IsOpen());
    }
}

TEST_P(Handshake, SilentUnitFailsAfterOneHundredPollsOfTwentyMilliseconds)
{
    SimBehaviour behaviour;
    behaviour.silent = true;
    Start(behaviour);
    EXPECT_EQ(Connect(), nullptr);
    // 100 polls of 20 ms: 2000 ms of virtual time before Connect gives up.
    EXPECT_EQ(ElapsedMs(), 100 * 20);
    // After five silent polls the reset character goes out once, in case the unit's first
    // characters came before the open.
    EXPECT_EQ(log->Writes(), std::vector<Bytes>{Bytes{IdentificationSettings::Current().resetCharacter}});
    EXPECT_FALSE(unit->IsOpen());
}

TEST_P(Handshake, OnlyWrongBytesFailAtTheHundredTwentyFifth)
{
    SimBehaviour behaviour;
    behaviour.wrongIdentification = true;
    Start(behaviour);
    EXPECT_EQ(Connect(), nullptr);
    EXPECT_FALSE(unit->IsOpen());
    if (port == Port::FakeChip)
    {
        // Bytes come in per latency period there, and each restart drops what is queued: the
        // handshake still ends on wrong bytes, long before the 2 s of a silent unit.
        EXPECT_GT(MessagesOf(Kind::Reset).size(), 1u);
        EXPECT_LT(ElapsedMs(), 1000);
        return;
    }
    // The first wrong byte restarts at once, then every fifth; the other four count as polls.
    EXPECT_EQ(BytesRead().size(), 125u);
    EXPECT_EQ(MessagesOf(Kind::Reset).size(), 25u);
    EXPECT_EQ(ElapsedMs(), 0);
}

TEST_P(Handshake, ReconnectsToAUnitStillStreamingFromAnEarlierConnection)
{
    auto link = ConnectInMode(0);
    ASSERT_NE(link, nullptr);
    AdvanceMs(200);
    // More than five frames in 200 ms shows the unit streaming in mode 0.
    EXPECT_GT(unit->FramesSent(), 5u);
    USBConnection::FreeInstance();
    link.reset();
    // Freeing the host's link does not stop the unit, which keeps streaming through the next 500
    // ms.
    EXPECT_EQ(unit->CurrentState(), SimulatedUnit::State::Streaming);
    AdvanceMs(500);

    unit->ClearMessages();
    log->Clear();
    ASSERT_NE(Connect(), nullptr);
    // The first stale frame byte makes the host purge and send the reset character.
    const auto writes = log->Writes();
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.front(), Bytes{IdentificationSettings::Current().resetCharacter});
    EXPECT_EQ(MessagesOf(Kind::Reset).size(), 1u);
    // After the reset and a new handshake, the unit waits for a link mode again.
    EXPECT_EQ(unit->CurrentState(), SimulatedUnit::State::AwaitingLinkMode);
}

TEST_P(Handshake, ResetFromEveryStateOfTheUnit)
{
    // Mode -1 stops after the handshake; 0, 1 and 2 also switch the unit into that link mode.
    const std::pair<const char *, int> cases[] = {
        {"after the handshake", -1}, {"streaming", 0}, {"stereo streaming", 1}, {"receiving firmware", 2}};
    for (const auto &[name, mode] : cases)
    {
        SCOPED_TRACE(name);
        Start();
        auto link = mode < 0 ? Connect() : ConnectInMode(mode);
        ASSERT_NE(link, nullptr);
        const char reset = static_cast<char>(IdentificationSettings::Current().resetCharacter);
        // The reset character goes out as a raw byte, the same way in every state.
        link->SendBytes(&reset, 1);
        EXPECT_EQ(unit->CurrentState(), SimulatedUnit::State::Identifying);
        EXPECT_EQ(unit->LinkMode(), -1);
        char offered = 0;
        ASSERT_TRUE(Receive(*link, &offered, 1));
        // After the reset the unit offers the first identification character again, ready for a
        // new handshake.
        EXPECT_EQ(offered, IdentificationSettings::Current().identificationString[0]);
        USBConnection::FreeInstance();
    }
}

TEST_P(Handshake, PowerCycleStartsTheIdentificationAfresh)
{
    auto link = ConnectInMode(1);
    ASSERT_NE(link, nullptr);
    link->SendCommand(0x800, 5, true);
    // The word at 0x800 shows the command reached the unit's memory before the power cycle clears
    // it.
    EXPECT_EQ(unit->Word(0x800), 5u);
    USBConnection::FreeInstance();
    link.reset();
    unit->PowerCycle();
    EXPECT_EQ(unit->CurrentState(), SimulatedUnit::State::Identifying);
    EXPECT_TRUE(unit->Memory().empty());
    unit->ClearMessages();
    ASSERT_NE(Connect(), nullptr);
    // A freshly powered unit is already identifying, so the handshake needs no reset.
    EXPECT_TRUE(MessagesOf(Kind::Reset).empty());
}

} // namespace
