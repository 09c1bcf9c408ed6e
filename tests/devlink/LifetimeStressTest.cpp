// FreeInstance and GetInstance(true) racing other threads that fetch the link and use it. Run
// under AddressSanitizer this catches a link freed while in use; the unit sees every write whole.
#include "tests/support/SimUnitFixture.h"

#include <atomic>
#include <thread>

namespace
{

using Kind = SimMessage::Kind;

class LinkLifetime : public OnBothPorts
{
};

// Each test runs once for every port in BothPorts, and PortName gives each run its name.
INSTANTIATE_TEST_SUITE_P(Ports, LinkLifetime, testing::ValuesIn(SimUnitFixture::BothPorts()), SimUnitFixture::PortName);

TEST_P(LinkLifetime, FreeingRacesCallsOnOtherThreads)
{
    Start();
    std::atomic<bool> stop = false;
    std::atomic<long> calls = 0;
    std::atomic<long> found = 0;
    // Each worker fetches the current link without connecting. When there is one, it makes one of
    // six calls chosen by (i + id) % 6, so the three workers hit different calls at the same
    // moment. For example, worker 2 at i = 1 takes case 3, SendCommand.
    auto worker = [&](int id)
    {
        const int values[] = {1, 2, 3, 4, 5};
        for (long i = 0; !stop; ++i)
        {
            auto link = USBConnection::GetInstance(false);
            ++calls;
            if (!link)
            {
                std::this_thread::yield();
                continue;
            }
            ++found;
            switch ((i + id) % 6)
            {
            case 0:
                link->AddCommandToSendBuffer(0x800 + id, static_cast<int>(i), true);
                break;
            case 1:
                link->AddDataToSendBufferDMA(0x6000 + 0x200 * id, values, 5);
                break;
            case 2:
                link->FlushSendBuffer();
                break;
            case 3:
                link->SendCommand(0x900 + id, static_cast<int>(i), true);
                break;
            case 4:
                link->MuteOutput(1 + id);
                link->OnOutput(1 + id);
                break;
            default:
            {
                char frame[8];
                link->GetRxData(frame, 8);
                break;
            }
            }
        }
    };
    std::vector<std::thread> workers;
    for (int id = 0; id < 3; ++id)
        workers.emplace_back(worker, id);

    int connected = 0;
    for (int cycle = 0; cycle < 40; ++cycle)
    {
        auto link = USBConnection::GetInstance(true);
        if (link)
        {
            ++connected;
            // A single zero byte sets link mode 0, as ConnectInMode does, before the cycle waits
            // on the workers.
            link->SendBytes("\x00", 1);
            // Let the other threads reach this instance before it goes.
            const long before = found;
            while (found < before + 200)
                std::this_thread::yield();
        }
        AdvanceMs(30);
        USBConnection::FreeInstance();
        // A call started after the free gets nothing.
        EXPECT_EQ(USBConnection::GetInstance(false), nullptr);
    }
    stop = true;
    for (auto &t : workers)
        t.join();

    // Each of the 40 cycles must connect afresh after the previous cycle freed the link.
    EXPECT_EQ(connected, 40);
    EXPECT_GT(found, 0);
    // No framing error means no write reached the unit torn or interleaved with another.
    EXPECT_TRUE(MessagesOf(Kind::FramingError).empty());
    EXPECT_GT(MessagesOf(Kind::DmaBlock).size(), 0u);
    EXPECT_FALSE(unit->IsOpen());
}

TEST_P(LinkLifetime, CallsOnAFreedInstanceDoNothing)
{
    auto link = ConnectInMode(0);
    ASSERT_NE(link, nullptr);
    link->AddCommandToSendBuffer(0x800, 1, true);
    USBConnection::FreeInstance();
    EXPECT_FALSE(unit->IsOpen());
    // Calls counts every port call. It must not change, since calls on a freed instance reach no
    // port.
    const int calls = log->Calls();
    link->SendCommand(0x801, 1, true);
    link->MuteInput(1);
    EXPECT_FALSE(link->FlushSendBuffer());
    char byte;
    EXPECT_FALSE(link->GetRxData(&byte, 1));
    EXPECT_FALSE(link->UpdateFirmware("/nonexistent", {}));
    EXPECT_EQ(log->Calls(), calls);
    // A new connection starts from nothing on the host side.
    auto fresh = ConnectInMode(0);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, link);
    // The fresh instance has an empty send buffer: flushing succeeds but writes nothing, so the
    // command buffered before the free is gone.
    EXPECT_TRUE(fresh->FlushSendBuffer());
    EXPECT_TRUE(log->Writes().empty());
    fresh->MuteOutput(1);
    EXPECT_EQ(log->Writes().back(), Hex("00 00 33 00 10 01 80 00 62 00 00 01"));
}

} // namespace
