/*
 * Wires a SimulatedUnit into the device link through DriverPort::Install factories, which wrap
 * each new port in a RecordingPort sharing log, all on one VirtualClock installed at construction.
 * Start picks the port stack, and Connect and ConnectInMode open the link through USBConnection.
 * The destructor removes the link, the factory and the clock in the reverse of their installation
 * order.
 */
#include "tests/support/SimUnitFixture.h"

#include "devlink/LibFtdiPort.h"

#include <chrono>
#include <sstream>

SimUnitFixture::SimUnitFixture()
    : clock(std::make_shared<VirtualClock>()), log(std::make_shared<RecordingPort::Log>())
{
    DeviceClock::Install(clock);
}

SimUnitFixture::~SimUnitFixture()
{
    // The link is freed before the factory and the clock it was opened with are removed.
    USBConnection::FreeInstance();
    DriverPort::Install({});
    DeviceClock::Install(nullptr);
}

std::string SimUnitFixture::PortName(const testing::TestParamInfo<Port> &info)
{
    return info.param == Port::Simulated ? "SimulatedPort" : "LibFtdiPortOnFakeChip";
}

SimulatedUnit &SimUnitFixture::Start(const SimBehaviour &behaviour)
{
    // A link still open on the unit of before goes first, as it would with the cable.
    USBConnection::FreeInstance();
    unit = std::make_shared<SimulatedUnit>(behaviour, clock);
    auto installed = unit;
    auto recorded = log;
    if (port == Port::FakeChip)
    {
        // One chip per Start wraps a single unit port, and each link opened afterwards gets a new
        // LibFtdiPort on that same chip.
        chip = std::make_shared<FakeFtdiChip>(SimulatedUnit::CreatePort(unit), clock);
        auto fake = chip;
        DriverPort::Install(
            [this, fake, recorded]() -> std::unique_ptr<DriverPort>
            {
                auto made = std::make_unique<LibFtdiPort>(fake);
                // Captures this, so that ftdiPort always names the port of the most recently made
                // link.
                ftdiPort = made.get();
                return std::make_unique<RecordingPort>(std::move(made), recorded);
            });
        return *unit;
    }
    DriverPort::Install(
        [installed, recorded]() -> std::unique_ptr<DriverPort>
        { return std::make_unique<RecordingPort>(SimulatedUnit::CreatePort(installed), recorded); });
    return *unit;
}

std::shared_ptr<USBConnection> SimUnitFixture::Connect()
{
    if (!unit)
        Start();
    return USBConnection::GetInstance(true);
}

std::shared_ptr<USBConnection> SimUnitFixture::ConnectInMode(int mode)
{
    auto link = Connect();
    if (!link)
        return nullptr;
    const char byte = static_cast<char>(mode);
    link->SendBytes(&byte, 1);
    char echo = 0;
    // EXPECT rather than ASSERT: a missing or wrong echo marks the test as failed, but the link is
    // still returned.
    EXPECT_TRUE(Receive(*link, &echo, 1));
    EXPECT_EQ(echo, byte);
    log->Clear();
    unit->ClearTransfers();
    return link;
}

bool SimUnitFixture::Receive(USBConnection &link, char *buffer, unsigned n, int waitMs)
{
    // Tries before any sleep and again after each 1 ms sleep of the virtual clock: a waitMs of 100
    // gives 101 attempts spanning 100 ms.
    for (int waited = 0;; ++waited)
    {
        if (link.GetRxData(buffer, n))
            return true;
        if (waited == waitMs)
            return false;
        clock->Sleep(std::chrono::milliseconds(1));
    }
}

long long SimUnitFixture::ElapsedMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock->Now()).count();
}

void SimUnitFixture::AdvanceMs(long long ms)
{
    clock->Advance(std::chrono::milliseconds(ms));
}

std::vector<SimMessage> SimUnitFixture::MessagesOf(SimMessage::Kind kind) const
{
    std::vector<SimMessage> found;
    for (auto &message : unit->Messages())
        if (message.kind == kind)
            found.push_back(message);
    return found;
}

SimUnitFixture::Bytes SimUnitFixture::BytesRead() const
{
    Bytes bytes;
    for (const auto &transfer : unit->Transfers())
        if (!transfer.toUnit)
            bytes.insert(bytes.end(), transfer.bytes.begin(), transfer.bytes.end());
    return bytes;
}

SimUnitFixture::Bytes SimUnitFixture::Hex(const std::string &text)
{
    Bytes bytes;
    std::istringstream in(text);
    std::string pair;
    // Tokens are split on whitespace and read as base 16, so "80 01 23" gives 0x80, 0x01 and 0x23;
    // a token that is not hex makes std::stoi throw.
    while (in >> pair)
        bytes.push_back(static_cast<unsigned char>(std::stoi(pair, nullptr, 16)));
    return bytes;
}
