#pragma once

#include "devlink/SimulatedUnit.h"
#include "devlink/USBConnection.h"
#include "devlink/VirtualClock.h"
#include "tests/devlink/RecordingPort.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// A simulated unit in virtual time behind a recording port, installed for the device link of the
// test; everything is taken down again after the test.
class SimUnitFixture : public testing::Test
{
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

    // Milliseconds of virtual time since the fixture started.
    long long ElapsedMs() const;
    void AdvanceMs(long long ms);

    std::vector<SimMessage> MessagesOf(SimMessage::Kind kind) const;
    // Bytes the unit has sent and the host read, in order.
    Bytes BytesRead() const;

    // "80 01 23" as bytes.
    static Bytes Hex(const std::string &text);

    std::shared_ptr<VirtualClock> clock;
    std::shared_ptr<SimulatedUnit> unit;
    std::shared_ptr<RecordingPort::Log> log;
};
