#pragma once

#include <QString>

// The main program's single-instance lock: an advisory lock on the file "Vantrel418.lock" in the
// per-user runtime folder. The system drops it when its holder ends, so it is never stale: the
// main program holds it while it runs, and whoever else takes it knows that the main program
// does not run and cannot start until the lock is released.
class InstanceLock
{
public:
    static constexpr char FileName[] = "Vantrel418.lock";
    // The updater's own lock beside it: one updater runs at a time.
    static constexpr char UpdaterFileName[] = "Vantrel418Update.lock";

    enum class Probe
    {
        Taken,         // this object holds the lock now
        HeldElsewhere, // another process (or another object) holds it: the main program runs
        Failed,        // the lock file cannot be used; see ErrorText
    };

    // The lock file in the given folder: the main program's, or another one by its name.
    explicit InstanceLock(const QString &folder, const char *fileName = FileName);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // Tries to take the lock without waiting; taking a lock already held here answers Taken.
    Probe TryLock();
    bool IsHeld() const { return fd >= 0; }
    void Release();
    QString ErrorText() const { return errorText; }

private:
    QString path;
    int fd = -1;
    QString errorText;
};
