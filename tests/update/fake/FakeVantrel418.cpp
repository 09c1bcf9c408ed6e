// fake_vantrel418 [closes|busy|hangs]: stands in for the main program towards the updater. It
// holds the instance lock in the per-user runtime folder and answers close requests: "closes"
// (the default) answers OK and ends after 300 ms, "busy" answers BUSY, "hangs" answers OK and
// never ends. Prints "running" when ready and "closed" when it ends.
#include "tests/update/FakeMainProgram.h"
#include "update/RuntimeFolder.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("closes");
    FakeMainProgram::Mode chosen = FakeMainProgram::Mode::Closes;
    if (mode == QLatin1String("busy"))
        chosen = FakeMainProgram::Mode::Busy;
    else if (mode == QLatin1String("hangs"))
        chosen = FakeMainProgram::Mode::Hangs;
    else if (mode != QLatin1String("closes"))
    {
        std::fprintf(stderr, "usage: fake_vantrel418 [closes|busy|hangs]\n");
        return 2;
    }

    QString error;
    const auto folder = RuntimeFolder::Path(error);
    if (!folder)
    {
        std::fprintf(stderr, "fake_vantrel418: %s\n", qPrintable(error));
        return 1;
    }
    FakeMainProgram mainProgram(*folder, chosen);
    if (!mainProgram.Start())
    {
        std::fprintf(stderr, "Vantrel 418 is already running!\n");
        return 1;
    }
    QObject::connect(&mainProgram, &FakeMainProgram::Ended, &app,
                     []
                     {
                         std::printf("closed\n");
                         std::fflush(stdout);
                         QCoreApplication::quit();
                     });
    std::printf("running\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}
