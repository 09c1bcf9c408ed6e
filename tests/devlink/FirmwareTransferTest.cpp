// Firmware transfer to the simulated unit in link mode 2, in virtual time.
#include "devlink/IdentificationSettings.h"
#include "tests/support/SimUnitFixture.h"
#include "tests/support/TempFolder.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <tuple>

namespace
{

using Kind = SimMessage::Kind;

// A well-formed S1 line for the address and data bytes.
std::string S1(int address, const std::vector<int> &data)
{
    // The count byte is the data length + 3 (two address bytes and the checksum); the checksum is
    // the ones' complement of the low byte of the sum. For address 0 and AA BB CC DD: 7 + 0 + 0 +
    // 170 + 187 + 204 + 221 = 789 = 0x315, low byte 0x15, complement 0xEA, as the first test
    // asserts.
    std::vector<int> bytes = {static_cast<int>(data.size()) + 3, address >> 8, address & 0xFF};
    bytes.insert(bytes.end(), data.begin(), data.end());
    int sum = 0;
    std::string line = "S1";
    char pair[3];
    for (int b : bytes)
    {
        // Masking keeps each field to two digits, which fits the three-byte buffer with its
        // terminator.
        std::snprintf(pair, sizeof pair, "%02X", b & 0xFF);
        line += pair;
        sum += b;
    }
    std::snprintf(pair, sizeof pair, "%02X", ~sum & 0xFF);
    return line + pair;
}

class FirmwareTransfer : public OnBothPorts
{
protected:
    // Every test starts on a unit already switched to link mode 2.
    void SetUp() override { Connect2(); }

    void Connect2(const SimBehaviour &behaviour = {})
    {
        // The previous link is freed first, so Connect2 can be called again mid-test with a new
        // behaviour.
        USBConnection::FreeInstance();
        Start(behaviour);
        link = ConnectInMode(2);
        ASSERT_NE(link, nullptr);
    }

    std::string File(const std::string &content)
    {
        // Each call writes a new file (image1.s19, image2.s19 and so on), so cases in one test
        // never share a file.
        const auto path = folder / ("image" + std::to_string(++files) + ".s19");
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    // Runs the transfer and counts the progress calls.
    bool Transfer(const std::string &content)
    {
        // Reset per transfer, so each count covers one UpdateFirmware call.
        progress = 0;
        return link->UpdateFirmware(File(content), [this] { ++progress; });
    }

    TempFolder folder;
    int files = 0;
    int progress = 0;
    std::shared_ptr<USBConnection> link;
};

INSTANTIATE_TEST_SUITE_P(Ports, FirmwareTransfer, testing::ValuesIn(SimUnitFixture::BothPorts()), SimUnitFixture::PortName);

TEST_P(FirmwareTransfer, RecordGoesOutWithoutItsChecksumWhichIsTheReply)
{
    ASSERT_EQ(S1(0, {0xAA, 0xBB, 0xCC, 0xDD}), "S1070000AABBCCDDEA");
    EXPECT_TRUE(Transfer("S1070000AABBCCDDEA\r\n"));
    EXPECT_EQ(progress, 1);
    EXPECT_EQ(log->Writes(), (std::vector<Bytes>{Hex("07 00 00 AA BB CC DD"), Hex("00")}));
    // The byte the host read back is the record's checksum, which is the unit's reply.
    EXPECT_EQ(BytesRead(), Hex("EA"));
    EXPECT_EQ(unit->ImagesReceived(), 1);
}

TEST_P(FirmwareTransfer, OtherLinesAreSkippedButCountForProgress)
{
    const std::string file = "S00F000068656C6C6F202020202000003C\r\n" + S1(0x100, {1, 2}) + "\r\n\r\n" +
                             S1(0x102, {3}) + "\r\nS9030000FC\r\n";
    EXPECT_TRUE(Transfer(file));
    // Five lines count: the S0 line, two S1 lines, the empty line and the S9 line; only the two S1
    // records are written, then the end byte.
    EXPECT_EQ(progress, 5);
    EXPECT_EQ(log->Writes(), (std::vector<Bytes>{Hex("05 01 00 01 02"), Hex("04 01 02 03"), Hex("00")}));
}

TEST_P(FirmwareTransfer, LastLineWithoutLineFeedStillGoesOut)
{
    // Both a bare end and a lone CR leave the last line without a line feed.
    for (const char *end : {"", "\r"})
    {
        SCOPED_TRACE(end);
        log->Clear();
        EXPECT_TRUE(Transfer(S1(0, {9}) + "\n" + S1(1, {8}) + end));
        EXPECT_EQ(progress, 2);
        EXPECT_EQ(log->Writes(), (std::vector<Bytes>{Hex("04 00 00 09"), Hex("04 00 01 08"), Hex("00")}));
    }
}

TEST_P(FirmwareTransfer, WrongRepliesResendTheRecordUpToTenSendings)
{
    const std::tuple<int, bool, std::size_t> cases[] = {
        // wrong replies, result, sendings of the record
        {1, true, 2},
        {8, true, 9},
        {9, false, 10}, // the tenth sending fails even with the right reply
        {50, false, 10},
    };
    // With w wrong replies the record goes out w + 1 times while that stays under ten: 8 wrong
    // replies give 9 sendings and success, 50 stop at 10 with failure.
    for (const auto &[wrong, result, sendings] : cases)
    {
        SCOPED_TRACE(wrong);
        SimBehaviour behaviour;
        behaviour.firmwareWrongReplies = wrong;
        Connect2(behaviour);
        EXPECT_EQ(Transfer(S1(0x10, {1, 2, 3})), result);
        EXPECT_EQ(progress, 1);
        const auto writes = log->Writes();
        // On success the last write is the end byte, not a record, so it is left out of the count.
        const std::size_t records = writes.size() - (result ? 1 : 0);
        EXPECT_EQ(records, sendings);
        for (std::size_t i = 0; i < records; ++i)
            EXPECT_EQ(writes[i], Hex("06 00 10 01 02 03"));
        EXPECT_EQ(writes.back() == Hex("00"), result);
    }
}

TEST_P(FirmwareTransfer, ReplyIsAwaitedForFiveReadsTwentyMillisecondsApart)
{
    // The reads fall at 0, 20, 40, 60 and 80 ms: a reply delayed 80 ms is still caught, one
    // delayed 81 ms is not.
    const std::pair<int, bool> cases[] = {{0, true}, {60, true}, {80, true}, {81, false}};
    for (const auto &[delay, result] : cases)
    {
        SCOPED_TRACE(delay);
        SimBehaviour behaviour;
        behaviour.firmwareReplyDelayMs = delay;
        Connect2(behaviour);
        const long long start = ElapsedMs();
        EXPECT_EQ(Transfer(S1(0, {1}) + "\n" + S1(1, {2}) + "\n"), result);
        if (!result)
        {
            // A timed-out record ends the transfer after exactly 80 ms; the second record and the
            // end byte never go out.
            EXPECT_EQ(ElapsedMs() - start, 80);
            EXPECT_EQ(log->Writes(), std::vector<Bytes>{Hex("04 00 00 01")});
        }
    }
}

TEST_P(FirmwareTransfer, NoReplyFailsWithoutTheEndByte)
{
    SimBehaviour behaviour;
    behaviour.firmwareNoReply = true;
    Connect2(behaviour);
    EXPECT_FALSE(Transfer(S1(0, {1}) + "\n" + S1(1, {2}) + "\n"));
    EXPECT_EQ(log->Writes(), std::vector<Bytes>{Hex("04 00 00 01")});
    // Without the end byte the unit never counts an image.
    EXPECT_EQ(unit->ImagesReceived(), 0);
}

TEST_P(FirmwareTransfer, FilesTheUnitCouldNotTakeFailBeforeTheirRecordGoesOut)
{
    // A line of 1999 characters is taken and one of 2000 refused. An S1 line with 60 data bytes
    // has 2 + 2 × (60 + 4) = 130 characters; with 61 it has 132 and is refused.
    const std::string longest(1999, 'x');
    const std::string record130 = S1(0, std::vector<int>(60, 0x55));
    ASSERT_EQ(record130.size(), 130u);
    const std::string record132 = S1(0, std::vector<int>(61, 0x55));
    const std::tuple<const char *, std::string, bool, std::size_t> cases[] = {
        // name, content, result, records sent
        {"line of 1999 characters", longest + "\r\n" + S1(0, {1}), true, 1},
        {"line of 2000 characters", longest + "x\n" + S1(0, {1}), false, 0},
        {"S1 line of 130 characters", record130 + "\n", true, 1},
        {"S1 line of 132 characters", S1(0, {1}) + "\n" + record132 + "\n", false, 1},
        {"no hexadecimal digit", "S1040000ZZ00\n", false, 0},
        {"count byte does not match", "S105000001FA\n", false, 0},
        {"odd length", "S10400000\n", false, 0},
        {"no address", "S10200FD\n", false, 0},
        {"empty file", "", true, 0},
    };
    // A bad line stops the transfer where it is reached: records before it are already out (one in
    // the 132-character case) and no end byte follows. An empty file succeeds with the end byte
    // alone.
    for (const auto &[name, content, result, records] : cases)
    {
        SCOPED_TRACE(name);
        log->Clear();
        EXPECT_EQ(Transfer(content), result);
        EXPECT_EQ(log->Writes().size(), records + (result ? 1 : 0));
    }
    EXPECT_FALSE(link->UpdateFirmware((folder / "missing.s19").string(), {}));
    // Nobody writes to the FIFO: the transfer must not wait for a writer.
    ASSERT_EQ(mkfifo((folder / "fifo.s19").c_str(), 0600), 0);
    log->Clear();
    EXPECT_FALSE(link->UpdateFirmware((folder / "fifo.s19").string(), {}));
    // Not even the end byte goes out when the file cannot be read.
    EXPECT_TRUE(log->Writes().empty());
}

TEST_P(FirmwareTransfer, OtherWritesAreDroppedWhileATransferRuns)
{
    const std::string file = S1(0, {1}) + "\n" + S1(1, {2}) + "\n";
    bool called = false;
    EXPECT_TRUE(link->UpdateFirmware(File(file),
                                     [&]
                                     {
                                         called = true;
                                         // A knob handler or the scene tick between two records.
                                         link->SendCommand(0x800, 1, true);
                                         link->AddCommandToSendBuffer(0x801, 2, true);
                                         link->FlushSendBuffer();
                                         link->SetOutputVolume(1, 5);
                                     }));
    EXPECT_TRUE(called);
    EXPECT_TRUE(link->FlushSendBuffer());
    // None of the callback's writes appear, whether direct, buffered, flushed or through
    // SetOutputVolume; even the flush after the transfer adds nothing, so the buffered command was
    // dropped, not held back.
    EXPECT_EQ(log->Writes(), (std::vector<Bytes>{Hex("04 00 00 01"), Hex("04 00 01 02"), Hex("00")}));
    // The unit saw no broken framing, so nothing slipped in between record bytes.
    EXPECT_TRUE(MessagesOf(Kind::FramingError).empty());
    // A callback that throws ends the transfer, and nothing leaves the library.
    EXPECT_FALSE(link->UpdateFirmware(File(file), [] { throw std::runtime_error("cancelled"); }));
    // Afterwards writes go out again.
    log->Clear();
    link->SendBytes("\x00", 1);
    EXPECT_EQ(log->Writes().size(), 1u);
}

TEST_P(FirmwareTransfer, AfterThreeImagesTheUnitWritesItsMemoryAndRestarts)
{
    for (int image = 0; image < 3; ++image)
        ASSERT_TRUE(Transfer(S1(image, {image}) + "\n"));
    EXPECT_EQ(unit->ImagesReceived(), 3);
    EXPECT_EQ(unit->CurrentState(), SimulatedUnit::State::WritingMemory);
    // The unit restarts 5000 ms after the third image: at 4990 ms nothing is readable, and at 5000
    // ms it offers the first identification character.
    AdvanceMs(4990);
    char byte = 0;
    EXPECT_FALSE(link->GetRxData(&byte, 1));
    AdvanceMs(10);
    ASSERT_TRUE(link->GetRxData(&byte, 1));
    EXPECT_EQ(byte, IdentificationSettings::Current().identificationString[0]);

    // The restarted unit takes a fresh handshake.
    USBConnection::FreeInstance();
    link = Connect();
    ASSERT_NE(link, nullptr);
}

TEST_P(FirmwareTransfer, AfterACompleteTransferTheUnitReportsTheImagesVersion)
{
    SimBehaviour old;
    old.version = 0x10;
    // A failed transfer leaves the old firmware in place.
    old.firmwareWrongReplies = 100;
    Connect2(old);
    EXPECT_FALSE(Transfer(S1(0, {1}) + "\n"));
    USBConnection::FreeInstance();
    unit->PowerCycle();
    ASSERT_NE(Connect(), nullptr);
    // Version byte 0x10 still reads as 1.0 after the failed transfer and the power cycle.
    EXPECT_FLOAT_EQ(USBConnection::GetVersion(), 1.0f);

    // Three images of the size the program carries, each record acknowledged.
    old.firmwareWrongReplies = 0;
    Connect2(old);
    // 546 records in all = 26 + 458 + 62. Each line carries 30 bytes at address line × 30; the
    // highest, 457 × 30 = 13710, still fits two address bytes, and line & 0xFF makes the data byte
    // wrap after 255 lines.
    for (const int lines : {26, 458, 62})
    {
        std::string image;
        for (int line = 0; line < lines; ++line)
            image += S1(line * 30, std::vector<int>(30, line & 0xFF)) + "\r\n";
        ASSERT_TRUE(Transfer(image));
        EXPECT_EQ(progress, lines);
    }
    EXPECT_EQ(MessagesOf(Kind::FirmwareRecord).size(), 546u);
    USBConnection::FreeInstance();
    // The same 5000 ms restart that follows a third image in the test above.
    AdvanceMs(5000);
    ASSERT_NE(Connect(), nullptr);
    EXPECT_FLOAT_EQ(USBConnection::GetVersion(), 1.1f);
}

TEST_P(FirmwareTransfer, AFailedTransferLeavesTheUnitWaitingUntilItIsPowerCycled)
{
    SimBehaviour behaviour;
    behaviour.firmwareWrongReplies = 100;
    Connect2(behaviour);
    EXPECT_FALSE(Transfer(S1(0, {1}) + "\n"));
    USBConnection::FreeInstance();
    link.reset();
    // While the unit still waits on the failed transfer, Connect fails; only PowerCycle lets it
    // connect again.
    EXPECT_EQ(Connect(), nullptr);
    unit->PowerCycle();
    EXPECT_NE(Connect(), nullptr);
}

} // namespace
