// A firmware session: from its mode byte on, the link carries only the transfer's bytes.
#include "tests/support/SimUnitFixture.h"
#include "tests/support/TempFolder.h"

#include <fstream>

namespace
{

using Kind = SimMessage::Kind;

// Runs each test once per port kind that SimUnitFixture::BothPorts lists.
class FirmwareSession : public OnBothPorts
{
protected:
    // Every kind of write that other parts of the program make, directly or through the buffer.
    static void WriteAsOthersDo(USBConnection &link)
    {
        link.SendCommand(0x100, 0x123456, true);
        const int words[] = {0x101, 1, 0x102, 2};
        link.SendCommands(words, 4, true);
        link.SendDataDMA(0x200, words, 4);
        link.SendBytes("\x55", 1);
        link.MuteInput(1);
        link.StartFX(1);
        link.GiveComTask(0x20000);
        // The two buffered writes leave together in FlushSendBuffer's single write, which is why
        // an ordinary session logs eight writes, not nine.
        link.AddCommandToSendBuffer(0x103, 3, true);
        link.AddDataToSendBufferDMA(0x300, words, 4);
        link.FlushSendBuffer();
    }
};

INSTANTIATE_TEST_SUITE_P(Ports, FirmwareSession, testing::ValuesIn(SimUnitFixture::BothPorts()), SimUnitFixture::PortName);

TEST_P(FirmwareSession, OnlyTheTransferReachesTheUnitAfterTheModeByte)
{
    auto link = Connect();
    ASSERT_NE(link, nullptr);
    log->Clear();
    unit->ClearMessages();

    // Mode byte 2 opens the session, and the unit echoes it back, as the read below checks.
    link->BeginFirmwareSession(2);
    EXPECT_TRUE(link->InFirmwareSession());
    WriteAsOthersDo(*link);
    char echo = 0;
    ASSERT_TRUE(Receive(*link, &echo, 1));
    EXPECT_EQ(echo, 2);

    TempFolder folder;
    const auto image = folder / "image.s19";
    std::ofstream(image, std::ios::binary) << "S1070000AABBCCDDEA\r\n";
    EXPECT_TRUE(link->UpdateFirmware(image.string(), {}));
    // These writes after the transfer are dropped as well; the log ends with the end byte 00.
    WriteAsOthersDo(*link);

    // Only the mode byte, the record without its checksum EA, and the end byte go out; none of the
    // WriteAsOthersDo calls before or after the transfer reach the log.
    EXPECT_EQ(log->Writes(), (std::vector<Bytes>{Hex("02"), Hex("07 00 00 AA BB CC DD"), Hex("00")}));
    std::vector<Kind> kinds;
    for (const SimMessage &message : unit->Messages())
        kinds.push_back(message.kind);
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::LinkMode, Kind::FirmwareRecord, Kind::ImageEnd}));
}

TEST_P(FirmwareSession, AnOrdinarySessionKeepsEveryWriter)
{
    auto link = ConnectInMode(0);
    ASSERT_NE(link, nullptr);
    EXPECT_FALSE(link->InFirmwareSession());
    WriteAsOthersDo(*link);
    EXPECT_EQ(log->Writes().size(), 8u); // seven direct writes and one flush
}

} // namespace
