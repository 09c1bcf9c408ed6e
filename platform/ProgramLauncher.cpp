/*
 * Provides a process-wide launcher: a static Qt process launcher unless another is installed. The
 * default starts the program detached, with no arguments and its own folder as the working
 * directory.
 */
#include "platform/ProgramLauncher.h"

#include <QProcess>
#include <QString>

namespace
{

class ProcessLauncher : public ProgramLauncher
{
public:
    bool StartDetached(const std::filesystem::path &program) override
    {
        return QProcess::startDetached(QString::fromStdString(program.string()), {},
                                       QString::fromStdString(program.parent_path().string()));
    }
};

ProgramLauncher *installed = nullptr;

} // namespace

ProgramLauncher &ProgramLauncher::Current()
{
    static ProcessLauncher launcher;
    return installed != nullptr ? *installed : launcher;
}

void ProgramLauncher::Install(ProgramLauncher *launcher)
{
    installed = launcher;
}
