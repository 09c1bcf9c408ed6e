/*
 * Wraps another DriverPort and forwards every call to it. Each call is counted in a shared Log,
 * and each successful write keeps a copy of the bytes the inner port accepted. The test holds the
 * same Log and reads it through Writes, Calls and Clear, which take the same lock the port takes,
 * so it can be inspected while other threads write. The log's mode lets a test make writes fail
 * outright or pass on only half their bytes.
 */
#include "tests/devlink/RecordingPort.h"

// Returns a copy made under the lock, so the caller can go through it while writes continue on
// other threads.
std::vector<std::vector<unsigned char>> RecordingPort::Log::Writes()
{
    std::lock_guard guard(lock);
    return writes;
}

int RecordingPort::Log::Calls()
{
    std::lock_guard guard(lock);
    return calls;
}

void RecordingPort::Log::Clear()
{
    std::lock_guard guard(lock);
    writes.clear();
    calls = 0;
}

RecordingPort::RecordingPort(std::unique_ptr<DriverPort> inner, std::shared_ptr<Log> log)
    : inner(std::move(inner)), log(std::move(log))
{
}

void RecordingPort::Count()
{
    std::lock_guard guard(log->lock);
    ++log->calls;
}

bool RecordingPort::ListCount(int &count)
{
    Count();
    return inner->ListCount(count);
}

bool RecordingPort::ListSerials(std::vector<std::string> &serials)
{
    Count();
    return inner->ListSerials(serials);
}

bool RecordingPort::OpenBySerial(const std::string &serial)
{
    Count();
    return inner->OpenBySerial(serial);
}

void RecordingPort::Close()
{
    Count();
    inner->Close();
}

bool RecordingPort::Write(const unsigned char *bytes, std::size_t n, std::size_t &written)
{
    Count();
    // written is zeroed before the mode is checked, so Fail returns with nothing reported written.
    // Short halves the request: a 12-byte write passes 6 bytes on.
    written = 0;
    switch (log->mode.load())
    {
    case WriteMode::Fail:
        return false;
    case WriteMode::Short:
        n /= 2;
        break;
    case WriteMode::Normal:
        break;
    }
    const bool ok = inner->Write(bytes, n, written);
    // Only bytes the inner port reports as written are logged, so failed or empty writes leave no
    // entry.
    if (ok && written > 0)
    {
        std::lock_guard guard(log->lock);
        log->writes.emplace_back(bytes, bytes + written);
    }
    return ok;
}

bool RecordingPort::QueueStatus(std::size_t &waiting)
{
    Count();
    return inner->QueueStatus(waiting);
}

bool RecordingPort::Read(unsigned char *buffer, std::size_t n, std::size_t &read)
{
    Count();
    return inner->Read(buffer, n, read);
}

bool RecordingPort::Purge(bool receive, bool transmit)
{
    Count();
    return inner->Purge(receive, transmit);
}
