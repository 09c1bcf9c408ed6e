#include "platform/SingleInstanceLock.h"

#include "platform/FileWriting.h"
#include "platform/RuntimeFolder.h"
#include "update/InstanceLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>
#include <utility>

std::filesystem::path SingleInstanceLock::DefaultFile()
{
    // The updater probes the same file to learn whether the program runs.
    return RuntimeFolder::File(InstanceLock::FileName);
}

SingleInstanceLock::SingleInstanceLock(std::filesystem::path lockFile) : file(std::move(lockFile)) {}

SingleInstanceLock::~SingleInstanceLock()
{
    Release();
}

bool SingleInstanceLock::TryAcquire()
{
    if (held)
        return true;
    if (descriptor < 0)
    {
        descriptor = FileWriting::OpenLockFile(file);
    }
    while (flock(descriptor, LOCK_EX | LOCK_NB) != 0)
    {
        if (errno == EINTR)
            continue;
        if (errno == EWOULDBLOCK)
            return false;
        throw std::system_error(errno, std::generic_category(), "cannot lock " + file.string());
    }
    held = true;
    return true;
}

void SingleInstanceLock::Release()
{
    if (descriptor >= 0)
    {
        // Closing the descriptor drops the lock; the file stays so that no other process can lose
        // the race between unlinking and locking.
        close(descriptor);
        descriptor = -1;
    }
    held = false;
}
