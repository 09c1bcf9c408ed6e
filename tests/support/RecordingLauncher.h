#pragma once

#include "platform/ProgramLauncher.h"

#include <vector>

// Program launcher for tests: records the programs it is asked to start and starts nothing.
// Installed for the object's lifetime.
class RecordingLauncher : public ProgramLauncher
{
public:
    RecordingLauncher();
    ~RecordingLauncher() override;

    bool StartDetached(const std::filesystem::path &program) override;

    std::vector<std::filesystem::path> started;
    bool result = true;
};
