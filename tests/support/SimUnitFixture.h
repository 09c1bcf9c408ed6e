#pragma once

#include "devlink/SimulatedUnit.h"
#include "devlink/USBConnection.h"
#include "devlink/VirtualClock.h"
#include "tests/support/FakeFtdiChip.h"
#include "tests/support/RecordingPort.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// A simulated unit in virtual time behind a recording port, installed for the device link of the
// test; everything is taken down again after the test. The port is the simulated unit's own, or
// the libftdi1 port on a fake USB chip in front of the unit.
class LibFtdiPort;

class SimUnitFixture : public testing::Test
{
public:
    enum class Port
    {
        Simulated,
        FakeChip,
    };
    // Names the port in the names of parameterised tests.
    static std::string PortName(const testing::TestParamInfo<Port> &info);
    static std::vector<Port> BothPorts() { return {Port::Simulated, Port::FakeChip}; }

protected:
    using Bytes = std::vector<unsigned char>;

    SimUnitFixture();
    ~SimUnitFixture() override;

    // Installs a unit with the behaviour; the next GetInstance(true) opens it.
    SimulatedUnit &Start(const SimBehaviour &behaviour = {});
    // Opens and identifies the unit; null when that fails.
    std::shared_ptr<USBConnection> Connect();
    // Connects, sends the link mode and reads its echo; the recorded writes and the unit's
    // transfers start empty.
    std::shared_ptr<USBConnection> ConnectInMode(int mode);
    // Reads n bytes, polling every millisecond for up to waitMs: the simulated unit's port has
    // them at once, the chip after its latency.
    bool Receive(USBConnection &link, char *buffer, unsigned n, int waitMs = 100);

    // Milliseconds of virtual time since the fixture started.
    long long ElapsedMs() const;
    void AdvanceMs(long long ms);

    std::vector<SimMessage> MessagesOf(SimMessage::Kind kind) const;
    // Bytes the unit has sent and the host read, in order.
    Bytes BytesRead() const;

    // "80 01 23" as bytes.
    static Bytes Hex(const std::string &text);

    Port port = Port::Simulated;
    std::shared_ptr<VirtualClock> clock;
    std::shared_ptr<SimulatedUnit> unit;
    std::shared_ptr<FakeFtdiChip> chip; // with Port::FakeChip
    LibFtdiPort *ftdiPort = nullptr;    // the port of the last link opened on the chip
    std::shared_ptr<RecordingPort::Log> log;
};

// A fixture whose tests run on both ports: INSTANTIATE_TEST_SUITE_P(Ports, Fixture,
// testing::ValuesIn(SimUnitFixture::BothPorts()), SimUnitFixture::PortName).
class OnBothPorts : public SimUnitFixture, public testing::WithParamInterface<SimUnitFixture::Port>
{
protected:
    OnBothPorts() { port = GetParam(); }
};
