/*
 * Forwards every driver call to the shared SimulatedUnit and adds only a per-port opened flag.
 * Write, QueueStatus, Read and Purge fail at once unless this port opened the unit. Close and the
 * destructor release the unit only if this port holds it.
 */
#include "devlink/SimPort.h"

#include "devlink/SimulatedUnit.h"

SimPort::SimPort(std::shared_ptr<SimulatedUnit> unit) : unit(std::move(unit)) {}

SimPort::~SimPort()
{
    Close();
}

bool SimPort::ListCount(int &count)
{
    std::vector<std::string> serials;
    if (!unit->ListSerials(serials))
        return false;
    count = static_cast<int>(serials.size());
    return true;
}

bool SimPort::ListSerials(std::vector<std::string> &serials)
{
    return unit->ListSerials(serials);
}

bool SimPort::OpenBySerial(const std::string &serial)
{
    // Opening a port that is already open fails without reaching the unit.
    if (opened)
        return false;
    opened = unit->Open(serial);
    return opened;
}

void SimPort::Close()
{
    if (!opened)
        return;
    unit->Close();
    opened = false;
}

bool SimPort::Write(const unsigned char *bytes, std::size_t n, std::size_t &written)
{
    written = 0;
    return opened && unit->Write(bytes, n, written);
}

bool SimPort::QueueStatus(std::size_t &waiting)
{
    return opened && unit->QueueStatus(waiting);
}

bool SimPort::Read(unsigned char *buffer, std::size_t n, std::size_t &read)
{
    read = 0;
    return opened && unit->Read(buffer, n, read);
}

bool SimPort::Purge(bool receive, bool transmit)
{
    return opened && unit->Purge(receive, transmit);
}
