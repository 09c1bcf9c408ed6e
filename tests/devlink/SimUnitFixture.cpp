/*
 * Gives each test a virtual clock, a simulated unit behind a recording port installed as the
 * driver port factory, and helpers to connect, move time and read what the unit saw. The
 * constructor installs the clock. Start installs the factory, so the next GetInstance(true) opens
 * this unit. The destructor frees the link, then uninstalls the factory and the clock, in that
 * order.
 */
#include "tests/devlink/SimUnitFixture.h"

#include <chrono>
#include <sstream>

SimUnitFixture::SimUnitFixture()
    : clock(std::make_shared<VirtualClock>()), log(std::make_shared<RecordingPort::Log>())
{
    DeviceClock::Install(clock);
}

SimUnitFixture::~SimUnitFixture()
{
    USBConnection::FreeInstance();
    DriverPort::Install({});
    DeviceClock::Install(nullptr);
}

SimulatedUnit &SimUnitFixture::Start(const SimBehaviour &behaviour)
{
    unit = std::make_shared<SimulatedUnit>(behaviour, clock);
    // The lambda captures local copies, so it holds the unit and log by shared ownership. Each
    // call builds a new RecordingPort around a new port on the same unit.
    auto installed = unit;
    auto recorded = log;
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
    // The echo is checked without stopping the test. Clearing the log and the transfers afterwards
    // leaves only what the test does next.
    EXPECT_TRUE(link->GetRxData(&echo, 1));
    EXPECT_EQ(echo, byte);
    log->Clear();
    unit->ClearTransfers();
    return link;
}

long long SimUnitFixture::ElapsedMs() const
{
    // The clock's time since start, truncated to whole milliseconds.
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
    // Each whitespace-separated token is read as hex, so "0A 80" gives 10 and 128. std::stoi
    // throws on a token it cannot read.
    while (in >> pair)
        bytes.push_back(static_cast<unsigned char>(std::stoi(pair, nullptr, 16)));
    return bytes;
}
