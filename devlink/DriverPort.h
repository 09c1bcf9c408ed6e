#pragma once

#include "devlink/DevlinkExport.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The USB driver as the device link uses it: list the units, open one by its serial number,
// write, read, ask how many received bytes wait, purge, close. One port object serves one
// connection; the device link calls it under its own lock, one call at a time.
//
// Two ports exist: LibFtdiPort for the real unit and the simulated unit's port, chosen by the
// environment (VANTREL418_UNIT=simulated) unless a test or demo installs a factory of its own.
class DEVLINK_API DriverPort
{
public:
    using Factory = std::function<std::unique_ptr<DriverPort>()>;

    virtual ~DriverPort();

    // Number of units listed; false when the list call fails.
    virtual bool ListCount(int &count) = 0;
    // Serial numbers of the listed units, in list order; false when the list call fails.
    virtual bool ListSerials(std::vector<std::string> &serials) = 0;
    virtual bool OpenBySerial(const std::string &serial) = 0;
    virtual void Close() = 0;
    // Writes the bytes; written tells how many went out. False when the call failed.
    virtual bool Write(const unsigned char *bytes, std::size_t n, std::size_t &written) = 0;
    // How many received bytes wait to be read; false when the driver cannot tell.
    virtual bool QueueStatus(std::size_t &waiting) = 0;
    // Reads up to n waiting bytes without waiting for more; read tells how many came.
    virtual bool Read(unsigned char *buffer, std::size_t n, std::size_t &read) = 0;
    // Drops the received bytes not yet read and the bytes not yet sent.
    virtual bool Purge(bool receive, bool transmit) = 0;
    // Whether a real unit is behind the port; anything not known to be simulated counts as real.
    virtual bool RealUnit() const { return true; }

    // The port of the next connection: the installed factory's, else the one the environment
    // selects. Never null.
    static std::unique_ptr<DriverPort> Create();
    // Installs a factory for the whole process (tests, demos); an empty one restores the
    // environment's choice.
    static void Install(Factory factory);
};
