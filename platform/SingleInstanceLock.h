#pragma once

#include <filesystem>

// The program's single-instance guard: an advisory lock (flock) on a file in the runtime folder.
// The system releases the lock when the process ends, so it is never stale. A second lock on the
// same file fails also inside one process (each object opens the file on its own).
class SingleInstanceLock
{
public:
    // The lock file of the program: Vantrel418.lock in the runtime folder.
    static std::filesystem::path DefaultFile();

    explicit SingleInstanceLock(std::filesystem::path file);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock &) = delete;
    SingleInstanceLock &operator=(const SingleInstanceLock &) = delete;

    // Takes the lock without waiting: false when another holder has it. Throws std::system_error
    // when the lock file cannot be opened.
    bool TryAcquire();
    bool IsHeld() const { return held; }
    void Release();

private:
    std::filesystem::path file;
    int descriptor = -1;
    bool held = false;
};
