// The port of the real unit: its ids and its calls without a unit, then its reader, queue,
// settings and diagnostics on a fake chip in front of the simulated unit.
#include "devlink/LibFtdiPort.h"

#include "devlink/USBConnection.h"
#include "tests/support/SimUnitFixture.h"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <tuple>

namespace
{

TEST(LibFtdiPort, UsbIdsTakeTheFormVendorColonProduct)
{
    // Each case holds the text, whether parsing succeeds, and the expected vendor and product. The
    // rejected texts cover a missing side, more than four digits, a zero vendor, leading or
    // trailing junk, a third field and a bare "0x" prefix.
    const std::tuple<const char *, bool, int, int> cases[] = {
        {"0403:6001", true, 0x0403, 0x6001},
        {"0x0403:0X6015", true, 0x0403, 0x6015},
        {"abcd:EF01", true, 0xABCD, 0xEF01},
        {"1:2", true, 1, 2},
        {"0403", false, 0, 0},
        {"0403:", false, 0, 0},
        {":6001", false, 0, 0},
        {"12345:1", false, 0, 0},
        {"0000:6001", false, 0, 0},
        {"0403:6001x", false, 0, 0},
        {"g403:6001", false, 0, 0},
        {"0403:6001:1", false, 0, 0},
        {"0x:6001", false, 0, 0},
        {" 0403:6001", false, 0, 0},
    };
    for (const auto &[text, ok, vendor, product] : cases)
    {
        // Both outputs start at -1. A failed parse must leave them untouched, and a successful one
        // must overwrite them, so "1:2" gives exactly 1 and 2.
        int v = -1;
        int p = -1;
        EXPECT_EQ(LibFtdiPort::ParseUsbIds(text, v, p), ok) << text;
        EXPECT_EQ(v, ok ? vendor : -1) << text;
        EXPECT_EQ(p, ok ? product : -1) << text;
    }
    int v = 0;
    int p = 0;
    // A null text must return false.
    EXPECT_FALSE(LibFtdiPort::ParseUsbIds(nullptr, v, p));
}

TEST(LibFtdiPort, EnvironmentChoosesTheIdsOrLeavesTheUnitsOwn)
{
    // The variable is read each time a port is constructed, so each setenv applies to the next
    // LibFtdiPort. Text that does not parse falls back to the defaults, which the unset case pins
    // to 0403:6001.
    setenv("VANTREL418_USB_IDS", "1234:5678", 1);
    EXPECT_EQ(LibFtdiPort().Vendor(), 0x1234);
    EXPECT_EQ(LibFtdiPort().Product(), 0x5678);
    setenv("VANTREL418_USB_IDS", "serial adapter", 1);
    EXPECT_EQ(LibFtdiPort().Vendor(), LibFtdiPort::DefaultVendor);
    EXPECT_EQ(LibFtdiPort().Product(), LibFtdiPort::DefaultProduct);
    unsetenv("VANTREL418_USB_IDS");
    EXPECT_EQ(LibFtdiPort().Vendor(), 0x0403);
    EXPECT_EQ(LibFtdiPort().Product(), 0x6001);
}

TEST(LibFtdiPort, WithoutADeviceEveryCallFailsCleanly)
{
    // These ids are not carried by any device, so the list calls either fail or report nothing
    // whatever is plugged in. The test accepts both outcomes and only checks that a success is
    // empty.
    setenv("VANTREL418_USB_IDS", "FFFF:FFFE", 1);
    LibFtdiPort port;
    int count = -1;
    if (port.ListCount(count))
    {
        EXPECT_EQ(count, 0);
    }
    std::vector<std::string> serials{"stale"};
    if (port.ListSerials(serials))
    {
        EXPECT_TRUE(serials.empty());
    }
    EXPECT_FALSE(port.OpenBySerial("VT418"));
    // n starts at 7 so the check after Write shows that a failed write still sets the count to
    // zero.
    std::size_t n = 7;
    unsigned char byte = 0;
    EXPECT_FALSE(port.Write(&byte, 1, n));
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(port.QueueStatus(n));
    EXPECT_FALSE(port.Read(&byte, 1, n));
    EXPECT_FALSE(port.Purge(true, true));
    port.Close();

    // The device link over the real port: no unit, no link.
    unsetenv("VANTREL418_UNIT");
    // With the unit variable unset, the link uses the real port, so both connecting and fetching
    // the existing instance give null.
    EXPECT_EQ(USBConnection::GetInstance(true), nullptr);
    EXPECT_EQ(USBConnection::GetInstance(false), nullptr);
    unsetenv("VANTREL418_USB_IDS");
}

} // namespace

namespace
{

using Kind = SimMessage::Kind;

// The port on a fake chip in front of the simulated unit, in virtual time.
class LibFtdiPortOnChip : public SimUnitFixture
{
protected:
    // Selects the fake chip as the fixture's port, so the simulated unit is reached through
    // LibFtdiPort and the chip.
    LibFtdiPortOnChip() { port = Port::FakeChip; }

    // A unit streaming fixed frames at the cadence, the link in mode 0.
    std::shared_ptr<USBConnection> Streaming(double cadenceMs)
    {
        SimBehaviour behaviour;
        behaviour.frameIntervalMs = cadenceMs;
        Start(behaviour);
        SimStatus status;
        // The poll test expects the dspLoad value, 40, in the last byte of each frame.
        status.input1Level = 5;
        status.dspLoad = 40;
        unit->SetStatus(status);
        return ConnectInMode(0);
    }
};

TEST_F(LibFtdiPortOnChip, OpeningSetsTheChipsModeLineFlowControlAndLatency)
{
    Start();
    // Before Connect, the chip still has its default latency and none of the three settings, so
    // each check after Connect proves that opening applied it.
    EXPECT_EQ(chip->LatencyMs(), FakeFtdiChip::DefaultLatencyMs);
    EXPECT_FALSE(chip->NormalMode() || chip->Line8N1() || chip->FlowControlOff());
    ASSERT_NE(Connect(), nullptr);
    EXPECT_TRUE(chip->NormalMode());
    EXPECT_TRUE(chip->Line8N1());
    EXPECT_TRUE(chip->FlowControlOff());
    EXPECT_EQ(chip->LatencyMs(), LibFtdiPort::LatencyMs);
}

TEST_F(LibFtdiPortOnChip, PollsAreAnsweredFromTheQueueAndNoFrameIsLost)
{
    auto link = Streaming(12.8);
    ASSERT_NE(link, nullptr);
    std::size_t frames = 0;
    // Records the longest virtual time spent inside one poll. It must stay zero because reads are
    // served from the port's queue, which its reader fills, and not by waiting on the chip.
    DeviceClock::Duration longestPoll{};
    for (int poll = 0; poll < 2000; ++poll)
    {
        const auto before = clock->Now();
        unsigned char frame[8];
        while (link->GetRxData(reinterpret_cast<char *>(frame), 8))
        {
            ++frames;
            EXPECT_EQ(frame[0], 0x85);
            EXPECT_EQ(frame[7], 40);
        }
        longestPoll = std::max(longestPoll, clock->Now() - before);
        AdvanceMs(5);
    }
    // No poll waited for the chip: virtual time moves only between polls.
    EXPECT_EQ(longestPoll, DeviceClock::Duration::zero());
    EXPECT_EQ(chip->UsbReadsOffReader(), 0);
    // 2000 polls of 5 ms cover 10,000 ms. At a 12.8 ms cadence that is about 781 frames, and the
    // floor 10000/13 = 769 leaves room for rounding. At most one sent frame may still be unread
    // when the loop ends.
    EXPECT_GE(frames, 10000u / 13);
    EXPECT_LE(unit->FramesSent() - frames, 1u);
    EXPECT_EQ(chip->Overrun(), 0u);
    EXPECT_EQ(ftdiPort->Overflowed(), 0u);
}

TEST_F(LibFtdiPortOnChip, AFullQueueDropsItsOldestBytesAndCountsThem)
{
    // One 8-byte frame every millisecond fills the receive queue long before the 10 s pass.
    auto link = Streaming(1);
    ASSERT_NE(link, nullptr);
    // Nobody polls for 10 s: 80,000 bytes arrive, the reader keeps the chip drained.
    AdvanceMs(10000);
    std::size_t waiting = 0;
    ASSERT_TRUE(ftdiPort->QueueStatus(waiting));
    // Once full, the queue stays at its capacity. Overflowed counts the dropped bytes, which is
    // what arrived minus the capacity, within a tolerance of two frames.
    EXPECT_EQ(waiting, LibFtdiPort::ReceiveQueueSize);
    const std::size_t arrived = 8 * unit->FramesSent();
    EXPECT_NEAR(static_cast<double>(ftdiPort->Overflowed()),
                static_cast<double>(arrived - LibFtdiPort::ReceiveQueueSize), 16);
    EXPECT_EQ(chip->Overrun(), 0u);
    // What is left starts with a whole frame: the newest ones are kept.
    char frame[8];
    ASSERT_TRUE(link->GetRxData(frame, 8));
    // The queue drops its oldest bytes, and what remains begins on a frame boundary, so the
    // frame's first byte comes first.
    EXPECT_EQ(static_cast<unsigned char>(frame[0]), 0x85);
}

TEST_F(LibFtdiPortOnChip, APurgeDropsWhatIsQueuedAndKeepsWhatComesAfter)
{
    auto link = Streaming(10);
    ASSERT_NE(link, nullptr);
    AdvanceMs(100);
    std::size_t waiting = 0;
    ASSERT_TRUE(ftdiPort->QueueStatus(waiting));
    // 100 ms at a 10 ms cadence gives about ten frames, so at least 80 bytes are waiting before
    // the purge.
    EXPECT_GE(waiting, 80u);
    const int reads = chip->UsbReads();
    ASSERT_TRUE(ftdiPort->Purge(true, true));
    // The purge empties only the port's queue: the chip sees no extra USB read.
    EXPECT_EQ(chip->UsbReads(), reads);
    ASSERT_TRUE(ftdiPort->QueueStatus(waiting));
    EXPECT_EQ(waiting, 0u);
    AdvanceMs(100);
    ASSERT_TRUE(ftdiPort->QueueStatus(waiting));
    EXPECT_GE(waiting, 80u);
    // After the purge, whole frames keep arriving, so the count stays a multiple of 8.
    EXPECT_EQ(waiting % 8, 0u);
}

TEST_F(LibFtdiPortOnChip, AnUnpluggedChipEndsTheReaderAndEveryCallFailsAtOnce)
{
    auto link = Streaming(20);
    ASSERT_NE(link, nullptr);
    // The reader reports its failure on standard error. Capturing spans the unplug and the 5 ms in
    // which the reader meets it.
    testing::internal::CaptureStderr();
    chip->Unplug();
    AdvanceMs(5);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ftdiPort->Lost());
    EXPECT_NE(said.find("devlink: reading the unit failed: usb bulk read failed: LIBUSB_ERROR_NO_DEVICE"),
              std::string::npos)
        << said;
    std::size_t count = 0;
    EXPECT_FALSE(ftdiPort->QueueStatus(count));
    char byte = 0;
    EXPECT_FALSE(link->GetRxData(&byte, 1));
    // The log is cleared so the check below sees only what the command after the loss would write.
    // No write reaches the port.
    log->Clear();
    link->SendCommand(0x800, 1, true);
    EXPECT_TRUE(log->Writes().empty());
    USBConnection::FreeInstance();
    EXPECT_FALSE(chip->IsOpen());

    // Plugged in again, the unit connects afresh; it was still streaming, so the host resets it.
    chip->Replug();
    // Clearing the unit's messages first means the single Reset counted belongs to this new
    // connection.
    unit->ClearMessages();
    ASSERT_NE(Connect(), nullptr);
    EXPECT_EQ(MessagesOf(Kind::Reset).size(), 1u);
}

TEST_F(LibFtdiPortOnChip, ClosingJoinsAWaitingReaderWithoutMovingTheTime)
{
    Start();
    ASSERT_NE(Connect(), nullptr);
    // FreeInstance closes the port and joins its reader. The reader must leave its wait without
    // virtual time being advanced, so the elapsed time must not change.
    const long long at = ElapsedMs();
    USBConnection::FreeInstance();
    EXPECT_FALSE(chip->IsOpen());
    EXPECT_EQ(ElapsedMs(), at);
}

TEST_F(LibFtdiPortOnChip, FailuresTellLibftdisReasonOnStandardError)
{
    // Each case injects one libftdi failure with a code and a text. The expected message names the
    // step, then libftdi's text, then the code in parentheses.
    const struct
    {
        const char *name;
        std::function<void(FakeFtdiChip &)> fault;
        const char *said;
    } cases[] = {
        {"listing",
         [](FakeFtdiChip &c) { c.FailList(-5, "libusb_get_device_list() failed"); },
         "devlink: listing the USB devices 0403:6001 failed: libusb_get_device_list() failed (-5)"},
        {"no access right",
         [](FakeFtdiChip &c) { c.FailSerials(-4, "libusb_open() failed"); },
         "devlink: reading the serial number of a unit failed: libusb_open() failed (-4)"},
        {"claimed by another program",
         [](FakeFtdiChip &c)
         { c.FailOpen(-5, "unable to claim usb device. Make sure the default FTDI driver is not in use"); },
         "devlink: opening the unit \"VT418SIM\" failed: unable to claim usb device. Make sure the default "
         "FTDI driver is not in use (-5)"},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        Start();
        c.fault(*chip);
        testing::internal::CaptureStderr();
        EXPECT_EQ(USBConnection::GetInstance(true), nullptr);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        // After a failed connect, nothing is left open on the chip.
        EXPECT_FALSE(chip->IsOpen());
    }
}

TEST_F(LibFtdiPortOnChip, AChipHeldByAnotherPortCannotBeOpened)
{
    Start();
    // A second port on the same chip claims it first, so the link's own open fails with libftdi's
    // claim error. Once that port closes, Connect succeeds again.
    LibFtdiPort other(chip);
    ASSERT_TRUE(other.OpenBySerial("VT418SIM"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(USBConnection::GetInstance(true), nullptr);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("unable to claim usb device"), std::string::npos) << said;
    other.Close();
    ASSERT_NE(Connect(), nullptr);
}

} // namespace
