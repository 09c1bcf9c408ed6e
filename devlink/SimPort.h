/*
 * Declares the port that connects the driver interface to a shared simulated unit.
 */
#pragma once

#include "devlink/DriverPort.h"

#include <memory>

class SimulatedUnit;

// The driver port of a simulated unit: one connection's view of a unit that outlives it.
class SimPort final : public DriverPort
{
public:
    explicit SimPort(std::shared_ptr<SimulatedUnit> unit);
    ~SimPort() override;

    bool ListCount(int &count) override;
    bool ListSerials(std::vector<std::string> &serials) override;
    bool OpenBySerial(const std::string &serial) override;
    void Close() override;
    bool Write(const unsigned char *bytes, std::size_t n, std::size_t &written) override;
    bool QueueStatus(std::size_t &waiting) override;
    bool Read(unsigned char *buffer, std::size_t n, std::size_t &read) override;
    bool Purge(bool receive, bool transmit) override;
    bool RealUnit() const override { return false; }

private:
    // Shared, so the unit outlives every port made on it.
    std::shared_ptr<SimulatedUnit> unit;
    // Whether this port opened the unit; an open made through another port does not count here.
    bool opened = false;
};
