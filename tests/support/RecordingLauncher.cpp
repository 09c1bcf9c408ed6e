/*
 * Each StartDetached call appends its path to started and returns result, which a test may set to
 * false.
 */
#include "tests/support/RecordingLauncher.h"

RecordingLauncher::RecordingLauncher()
{
    ProgramLauncher::Install(this);
}

RecordingLauncher::~RecordingLauncher()
{
    ProgramLauncher::Install(nullptr);
}

bool RecordingLauncher::StartDetached(const std::filesystem::path &program)
{
    started.push_back(program);
    return result;
}
