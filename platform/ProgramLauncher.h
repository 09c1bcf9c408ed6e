#pragma once

#include <filesystem>

// Starts other programs (the updater) as independent processes that the caller does not wait
// for. Tests install a recording fake.
class ProgramLauncher
{
public:
    virtual ~ProgramLauncher() = default;

    // Starts `program` with no arguments in its own folder; false when it cannot be started.
    virtual bool StartDetached(const std::filesystem::path &program) = 0;

    static ProgramLauncher &Current();
    // Installs `launcher` (not owned); nullptr restores the process launcher.
    static void Install(ProgramLauncher *launcher);
};
