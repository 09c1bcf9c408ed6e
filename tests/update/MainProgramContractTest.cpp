/*
 * Tests the three pieces the updater shares with the main program: RuntimeFolder's choice of
 * folder, InstanceLock's one-holder rule, and MainProgramCloser's request-and-wait against a
 * FakeMainProgram. Each test works in its own temporary folder. The closer cases build a fresh
 * folder, fake and lock for every row, and spin a local event loop until Finished arrives or 20 s
 * pass.
 */
#include "tests/support/TempFolder.h"
#include "tests/update/FakeMainProgram.h"
#include "update/InstanceLock.h"
#include "update/MainProgramCloser.h"
#include "update/RuntimeFolder.h"

#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

QString PathOf(const TempFolder &folder)
{
    return QString::fromStdString(folder.Path().string());
}

TEST(RuntimeFolder, UsesXdgElseAPrivateFolderOfTheUser)
{
    TempFolder tmp;
    const QString base = PathOf(tmp);
    const uid_t uid = getuid();
    // The fallback path is the base followed by a fixed prefix and the user id, so for uid 1000 it
    // ends in "-1000".
    const QString fallback = QStringLiteral("%1/vantrel418-%2").arg(base).arg(uid);
    QString error;

    QDir(base).mkdir(QStringLiteral("xdg"));
    const QString xdg = base + QStringLiteral("/xdg");
    // An existing absolute folder given as the first argument is returned as it is, and the
    // fallback is not created.
    EXPECT_EQ(RuntimeFolder::PathFor(xdg.toLocal8Bit(), base, uid, error), xdg);
    EXPECT_FALSE(QDir(fallback).exists());

    // Made with 0700 on first use, and taken again as it is.
    ASSERT_EQ(RuntimeFolder::PathFor(QByteArray(), base, uid, error), fallback) << error.toStdString();
    struct stat info = {};
    // stat supplies the mode so that, with the type bits masked off, only the permission bits are
    // compared with 0700.
    ASSERT_EQ(stat(fallback.toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // The second call finds the existing private folder and returns the same path without error.
    EXPECT_EQ(RuntimeFolder::PathFor(QByteArray(), base, uid, error), fallback);

    // The main program passes over a value that is no absolute path to a folder: so does the updater,
    // or the two would look for the lock in different places.
    for (const QByteArray &unusable : {QByteArray("xdg"), (base + QStringLiteral("/missing")).toLocal8Bit()})
        EXPECT_EQ(RuntimeFolder::PathFor(unusable, base, uid, error), fallback) << unusable.toStdString();

    // One that others can enter, or a link, could be someone else's: refused.
    chmod(fallback.toLocal8Bit().constData(), 0755);
    // Once chmod has set 0755, the same folder is refused and the error says why.
    EXPECT_FALSE(RuntimeFolder::PathFor(QByteArray(), base, uid, error).has_value());
    EXPECT_TRUE(error.contains(QStringLiteral("not a private folder")));
    // The folder is replaced by a link to a folder with mode 0700. That leaves being a link, not
    // the permissions, as the only reason for the refusal checked next.
    rmdir(fallback.toLocal8Bit().constData());
    QDir(base).mkdir(QStringLiteral("elsewhere"),
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_EQ(symlink((base + "/elsewhere").toLocal8Bit().constData(), fallback.toLocal8Bit().constData()),
              0);
    EXPECT_FALSE(RuntimeFolder::PathFor(QByteArray(), base, uid, error).has_value());
    // A folder of another user (here: one this user made under that user's name).
    EXPECT_FALSE(RuntimeFolder::PathFor(QByteArray(), base, uid + 1, error).has_value());
}

TEST(InstanceLock, OneHolderAtATimeAndNotInheritedByChildren)
{
    TempFolder folder;
    InstanceLock first(PathOf(folder));
    InstanceLock second(PathOf(folder));
    EXPECT_EQ(first.TryLock(), InstanceLock::Probe::Taken);
    // A second TryLock by the holder reports Taken again, so probing a lock it already holds does
    // no harm.
    EXPECT_EQ(first.TryLock(), InstanceLock::Probe::Taken);
    // Another lock object on the same folder gets HeldElsewhere, and its IsHeld stays false.
    EXPECT_EQ(second.TryLock(), InstanceLock::Probe::HeldElsewhere);
    EXPECT_FALSE(second.IsHeld());

    // A process started while the lock is held (the installer) must not keep it after release.
    QProcess child;
    // The child starts while first holds the lock. If the child inherited the lock's descriptor,
    // it would keep the lock and the TryLock below would fail.
    child.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted());
    first.Release();
    // Taken here proves the lock ended with first.Release, since the child is still sleeping.
    EXPECT_EQ(second.TryLock(), InstanceLock::Probe::Taken);
    // The child is killed and reaped so no sleep process outlives the test.
    child.kill();
    child.waitForFinished();

    InstanceLock nowhere(PathOf(folder) + "/missing-folder");
    // A folder that does not exist gives Failed, which differs from HeldElsewhere, and the error
    // text names the lock file.
    EXPECT_EQ(nowhere.TryLock(), InstanceLock::Probe::Failed);
    EXPECT_TRUE(nowhere.ErrorText().contains(QStringLiteral("Vantrel418.lock")));
}

struct CloserCase
{
    const char *title;
    bool mainRuns;
    FakeMainProgram::Mode mode;
    MainProgramCloser::Outcome outcome;
    bool closeRequested;
};

TEST(MainProgramCloser, AsksTheMainProgramToCloseAndWaitsForItsEnd)
{
    // In the last row the fake never starts, so the lock is free and the closer reports Closed
    // without sending CLOSE.
    const CloserCase cases[] = {
        {"closes", true, FakeMainProgram::Mode::Closes, MainProgramCloser::Outcome::Closed, true},
        {"busy", true, FakeMainProgram::Mode::Busy, MainProgramCloser::Outcome::Busy, true},
        {"never ends", true, FakeMainProgram::Mode::Hangs, MainProgramCloser::Outcome::TimedOut, true},
        {"ended meanwhile", false, FakeMainProgram::Mode::Closes, MainProgramCloser::Outcome::Closed, false},
    };
    for (const auto &c : cases)
    {
        TempFolder folder;
        FakeMainProgram mainProgram(PathOf(folder), c.mode);
        if (c.mainRuns)
        {
            ASSERT_TRUE(mainProgram.Start()) << c.title;
        }
        // The closer gets its own lock object on the same folder and is expected to hold it after
        // Closed.
        InstanceLock lock(PathOf(folder));
        // Hangs gets 1000 ms so TimedOut comes well inside the 20 s guard. The other rows get
        // 10000 ms, far above the fake's 300 ms close delay.
        MainProgramCloser closer(lock, PathOf(folder), c.mode == FakeMainProgram::Mode::Hangs ? 1000 : 10000);
        std::optional<MainProgramCloser::Outcome> outcome;
        QEventLoop loop;
        QObject::connect(&closer, &MainProgramCloser::Finished, &loop,
                         [&](MainProgramCloser::Outcome o)
                         {
                             outcome = o;
                             loop.quit();
                         });
        // Guard timer: if the closer never finishes, the loop quits after 20 s and the assertion
        // below fails instead of hanging.
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        closer.Start();
        // Finished can fire inside Start itself, as when no main program runs. In that case the
        // loop must not be entered, or it would sit until the guard fires.
        if (!outcome)
            loop.exec();

        ASSERT_TRUE(outcome.has_value()) << c.title;
        EXPECT_EQ(*outcome, c.outcome) << c.title;
        EXPECT_EQ(mainProgram.CloseRequested(), c.closeRequested) << c.title;
        // The lock is ours exactly when the main program has ended.
        EXPECT_EQ(lock.IsHeld(), c.outcome == MainProgramCloser::Outcome::Closed) << c.title;
        // The fake ends only when it was started and the closer saw Closed. In the busy and hang
        // rows it still holds its lock.
        EXPECT_EQ(mainProgram.HasEnded(), c.mainRuns && c.outcome == MainProgramCloser::Outcome::Closed)
            << c.title;
    }
}

} // namespace
