// The updater's whole road, in process: a real HTTP server on 127.0.0.1, real signatures with a
// throwaway key, a fake main program behind the real lock and socket, and scripted boxes.
#include "tests/support/TempFolder.h"
#include "tests/update/FakeMainProgram.h"
#include "tests/update/MiniHttpServer.h"
#include "tests/update/RecordingLauncher.h"
#include "tests/update/ScriptedFileChooser.h"
#include "tests/update/ScriptedPrompter.h"
#include "tests/update/TestSigner.h"
#include "update/InstallerSignature.h"
#include "update/InstanceLock.h"
#include "update/TformUpdate.h"

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{

// The folder the updater asks first; its answer names the installer, which is then fetched from
// Folder + Name.
const QString Folder = QStringLiteral("/update/Vantrel418/");
const QString Name = QStringLiteral("Vantrel418_1.2.run");

// Expected box texts carry the prefix ScriptedPrompter adds: "? " for a question and "! " for a
// warning.
const QString Offer = QStringLiteral("? There is new version available. Update is recommended. Continue?");
const QString ShortQuestion =
    QStringLiteral("? You are about to update your software.\nWould you like to continue?");
// ShortQuestion appears in flows where no main program runs, LongQuestion where one does, as the
// main-program test shows.
const QString LongQuestion =
    QStringLiteral("? You are about to update your software.\nIt requires closing and restarting Vantrel 418 "
                   "application.\nWould you like to continue?");
const QString Problem =
    QStringLiteral("! There is a connection problem. Please check your internet settings or/and try later.");
const QString NotSigned =
    QStringLiteral("! The downloaded installer is not signed by the publisher. It was not started.");

// Builds a response with the default length, trickle and hold settings; only the body and status
// vary.
MiniHttpResponse Answer(const QByteArray &body, int status = 200)
{
    MiniHttpResponse response;
    response.body = body;
    response.status = status;
    return response;
}

class UpdaterFlow : public ::testing::Test
{
protected:
    // Runtime() is usable here because folder is declared, and so built, before launcher, which
    // only stores the path at this point.
    UpdaterFlow() : launcher(Runtime())
    {
        QDir(Root()).mkdir(QStringLiteral("runtime"));
        QDir(Root()).mkdir(QStringLiteral("tmp"));
        // baseURL ends in Folder, so the updater's requests arrive at the paths Publish serves.
        settings.baseURL = server.Server() + Folder;
        settings.signerKeys = {signer.PublicKey()};
        settings.versionFile = Root() + QStringLiteral("/version.ini");
        settings.runtimeFolder = Runtime();
        settings.temporaryFolder = Temporary();
        // A 10 s close wait; the hang case lowers it to 1 s.
        settings.closeWaitLimitMs = 10000;
        // Every test starts with version 1.1 installed, below the 1.2 the server names.
        Installed("1.1");
        // A stand-in installer big enough to arrive in many pieces.
        payload = TestSigner::FakeInstaller() + QByteArray(100000, '#');
        // installer is signed for Name; cases that need other bytes derive them from payload or
        // installer.
        installer = Signed(Name);
    }

    QString Root() const { return QString::fromStdString(folder.Path().string()); }
    QString Runtime() const { return Root() + QStringLiteral("/runtime"); }
    QString Temporary() const { return Root() + QStringLiteral("/tmp"); }

    // nullptr leaves no version file at all, which the updater shows as an empty installed
    // version.
    void Installed(const char *version)
    {
        QFile::remove(settings.versionFile);
        if (version == nullptr)
            return;
        QFile file(settings.versionFile);
        file.open(QIODevice::WriteOnly);
        // The file holds a single key line, such as "Version=1.1" followed by LF.
        file.write(QByteArray("Version=") + version + "\n");
    }

    QByteArray Signed(const QString &name) const { return signer.Signed(payload, name.toUtf8(), Root()); }

    void Publish(const QByteArray &bytes, MiniHttpResponse how = {})
    {
        // The folder answer names Name with a trailing LF, which the name rules drop.
        server.Serve(Folder, Answer(Name.toUtf8() + "\n"));
        how.body = bytes;
        // how keeps its delivery options and only its body is replaced, so callers pass options
        // with an empty body.
        server.Serve(Folder + Name, how);
    }

    // Shows the window and runs until the update rests with the window open or the window has
    // closed; a flow that hangs ends the wait after 20 s and fails the test's checks.
    TformUpdate::State Run(TformUpdate &form)
    {
        QEventLoop loop;
        QObject::connect(&form, &TformUpdate::StateChanged, &loop,
                         [&loop](TformUpdate::State state)
                         {
                             // Idle, where the flow rests with the window open, and Closed both
                             // end the wait; any other state keeps the loop running.
                             if (state == TformUpdate::State::Idle || state == TformUpdate::State::Closed)
                                 loop.quit();
                         });
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        form.show();
        loop.exec();
        // The state is read after the loop, so a timed-out wait returns whatever state the flow
        // was stuck in.
        return form.CurrentState();
    }

    // Files left in the temporary folder.
    QStringList TemporaryFiles() const
    {
        QStringList files;
        // Hidden files and subfolders are included, so a leftover part file anywhere in the
        // temporary folder is caught.
        QDirIterator it(Temporary(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        return files;
    }

    TempFolder folder;
    MiniHttpServer server;
    TestSigner signer;
    ScriptedPrompter prompter;
    ScriptedFileChooser chooser;
    RecordingLauncher launcher;
    UpdaterSettings settings;
    QByteArray payload;
    QByteArray installer;
};

// One row of the check table: the installed version, the folder answer, and the expected status
// text, label values and boxes.
struct CheckCase
{
    const char *title;
    const char *installed; // nullptr: no version file
    MiniHttpResponse answer;
    const char *status;
    const char *yourVersion;
    const char *latest;
    QStringList boxes;
};

TEST_F(UpdaterFlow, CheckComparesVersionsAndAppliesTheNameRules)
{
    const char *upToDate = "Your version is up to date.";
    const char *cancelled = "Update cancelled by user.";
    const char *problem = "Connection problem!";
    // A name, but announced as a long answer, and the connection held open after it.
    MiniHttpResponse announcedLong = Answer("Vantrel418_1.2.run");
    // The name (18 bytes) is sent in full under a claimed length of 2^30, and the connection is
    // then held open. Only the over-4 KiB announcement can end this check before the 20 s wait.
    announcedLong.announcedLength = 1 << 30;
    announcedLong.holdAfter = 18;
    // clang-format off
    const CheckCase cases[] = {
        {"equal as numbers",      "1.1",   Answer("Vantrel418_1.10.run\n"),            upToDate,  "1.1",  "1.10",    {}},
        {"1.19 is below 1.2",     "1.2",   Answer("Vantrel418_1.19.run"),              upToDate,  "1.2",  "1.19",    {}},
        {"older",                 "1.3",   Answer("Vantrel418_1.2.run"),               upToDate,  "1.3",  "1.2",     {}},
        {"newer, declined",       "1.1",   Answer("Vantrel418_1.2.run"),               cancelled, "1.1",  "1.2",     {Offer}},
        {"no version file",       nullptr, Answer("Vantrel418_0.1.run"),               cancelled, "",     "0.1",     {Offer}},
        {"version not a number",  "beta",  Answer("Vantrel418_0.1.run"),               cancelled, "beta", "0.1",     {Offer}},
        {"folder part and CR LF", "1.1",   Answer("files\\Vantrel418_1.2.run\r\n"),    cancelled, "1.1",  "1.2",     {Offer}},
        {"name too short",        "1.1",   Answer("Vantrel_1.2.run"),                  problem,   "1.1",  "unknown", {Problem}},
        {"colon",                 "1.1",   Answer("Vantrel418_1:2.run"),               problem,   "1.1",  "unknown", {Problem}},
        {"control character",     "1.1",   Answer("Vantrel418_1.2\x01.run"),           problem,   "1.1",  "unknown", {Problem}},
        {"empty answer",          "1.1",   Answer(""),                                 problem,   "1.1",  "unknown", {Problem}},
        {"answer over 4 KiB",     "1.1",   Answer(QByteArray(5000, 'x')),              problem,   "1.1",  "unknown", {Problem}},
        {"announced over 4 KiB",  "1.1",   announcedLong,                              problem,   "1.1",  "unknown", {Problem}},
        {"not found",             "1.1",   Answer("Vantrel418_1.2.run", 404),          problem,   "1.1",  "unknown", {Problem}},
        {"server error",          "1.1",   Answer("Vantrel418_1.2.run", 500),          problem,   "1.1",  "unknown", {Problem}},
    };
    // clang-format on
    for (const auto &c : cases)
    {
        // Each row rewrites the version file and the folder answer, then builds a new window on
        // the shared settings.
        Installed(c.installed);
        server.Serve(Folder, c.answer);
        prompter.shown.clear();
        // Counted before the window exists, so only this row's requests are compared: exactly one,
        // to the folder.
        const qsizetype before = server.Requests().size();
        TformUpdate form(settings, prompter, chooser, launcher);

        // Every row ends Idle: a declined offer and a refused answer both leave the window open.
        EXPECT_EQ(Run(form), TformUpdate::State::Idle) << c.title;
        EXPECT_EQ(form.StatusText(), QString::fromLatin1(c.status)) << c.title;
        // lYV shows the installed text as read, empty without a file and "beta" unchanged. lMCV
        // shows the parsed version, or "unknown" when the answer is refused.
        EXPECT_EQ(form.lYV->text(), QString::fromLatin1(c.yourVersion)) << c.title;
        EXPECT_EQ(form.lMCV->text(), QString::fromLatin1(c.latest)) << c.title;
        EXPECT_EQ(prompter.shown, c.boxes) << c.title;
        EXPECT_EQ(server.Requests().mid(before), QStringList{Folder}) << c.title;
    }

    // Nobody listening at all.
    settings.baseURL = MiniHttpServer::ClosedServer() + Folder;
    prompter.shown.clear();
    TformUpdate form(settings, prompter, chooser, launcher);
    // A refused connection gives the same status and box as an HTTP error.
    EXPECT_EQ(Run(form), TformUpdate::State::Idle);
    EXPECT_EQ(form.StatusText(), QStringLiteral("Connection problem!"));
    EXPECT_EQ(prompter.shown, QStringList{Problem});
}

TEST_F(UpdaterFlow, AMissingServerOrKeyIsSaidBeforeAnyRequest)
{
    // An installer is published so any request could succeed; the checks below show that none is
    // made.
    Publish(installer);
    const QString folderURL = settings.baseURL;
    const QList<QByteArray> keys = settings.signerKeys;
    struct Case
    {
        const char *title;
        bool server;
        bool keys;
        const char *text;
    };
    // With both missing, the server text is shown, so the server is checked before the keys.
    const Case cases[] = {
        {"no server", false, true, TformUpdate::NoServerText},
        {"no key", true, false, TformUpdate::NoKeyText},
        {"neither", false, false, TformUpdate::NoServerText},
    };
    for (const Case &c : cases)
    {
        settings.baseURL = c.server ? folderURL : QString();
        settings.signerKeys = c.keys ? keys : QList<QByteArray>{};
        prompter.shown.clear();
        TformUpdate form(settings, prompter, chooser, launcher);
        EXPECT_EQ(Run(form), TformUpdate::State::Idle) << c.title;
        EXPECT_EQ(form.StatusText(), QString::fromLatin1(c.text)) << c.title;
        EXPECT_EQ(prompter.shown, QStringList{"! " + QString::fromLatin1(c.text)}) << c.title;
        // The installed version is still read and shown even when the check stops early.
        EXPECT_EQ(form.lYV->text(), QStringLiteral("1.1")) << c.title;
    }
    EXPECT_FALSE(launcher.started.has_value());
    // In no row was the folder or the installer requested.
    EXPECT_TRUE(server.Requests().isEmpty());
}

struct InstallCase
{
    const char *title;
    QByteArray bytes;
    MiniHttpResponse how;
    bool keys;
    QList<bool> answers;
    const char *launchFailure;
    QStringList boxes;
    TformUpdate::State end;
    bool runs;
};

TEST_F(UpdaterFlow, OnlyTheCheckedInstallerRunsAndNothingIsLeftOtherwise)
{
    // Index 5000 lies in the payload's filler, so only the signature check can notice the change;
    // XOR with 0x20 flips one bit.
    const QByteArray tampered = [this]
    {
        QByteArray bytes = installer;
        bytes[5000] = static_cast<char>(bytes[5000] ^ 0x20);
        return bytes;
    }();
    MiniHttpResponse noLength;
    noLength.sendLength = false;
    MiniHttpResponse trickle;
    // 8192-byte pieces 1 ms apart make the roughly 100 KB installer arrive in about 13 reads.
    trickle.chunkSize = 8192;
    trickle.chunkIntervalMs = 1;
    MiniHttpResponse notFound;
    notFound.status = 404;
    MiniHttpResponse cut;
    // closeAfter ends the connection after 1000 bytes. With Content-Length sent, the short body
    // counts as a connection problem; without it, the short file reaches the signature check and
    // fails there.
    cut.closeAfter = 1000;
    MiniHttpResponse cutNoLength = cut;
    cutNoLength.sendLength = false;
    const TestSigner stranger;
    // Signed for the right name by a key the settings don't list, so only the key check fails.
    const QByteArray strangers = stranger.Signed(payload, Name.toUtf8(), Root());
    const QString otherName =
        QStringLiteral("! The downloaded installer is signed by the publisher for another file than "
                       "\"Vantrel418_1.2.run\". It was not started.");
    const auto closed = TformUpdate::State::Closed;
    const auto idle = TformUpdate::State::Idle;

    const QString cannotStart = QStringLiteral("! The installer could not be started: Permission denied");
    // yes accepts the offer and the final question; lastNo accepts the offer and declines the
    // final question.
    const QList<bool> yes{true, true};
    const QList<bool> lastNo{true, false};
    // A valid signature for the 1.1 name on a file served as 1.2, which draws the other-name box.
    const QByteArray older = Signed(QStringLiteral("Vantrel418_1.1.run"));

    // clang-format off
    const InstallCase cases[] = {
        {"signed",                      installer,  {},          true,  yes,    nullptr,             {Offer, ShortQuestion},              closed, true},
        {"without a length",            installer,  noLength,    true,  yes,    nullptr,             {Offer, ShortQuestion},              closed, true},
        {"trickled",                    installer,  trickle,     true,  yes,    nullptr,             {Offer, ShortQuestion},              closed, true},
        {"one byte changed",            tampered,   {},          true,  yes,    nullptr,             {Offer, NotSigned},                  closed, false},
        {"older one under a newer name", older,     {},          true,  yes,    nullptr,             {Offer, otherName},                  closed, false},
        {"signed by another key",       strangers,  {},          true,  yes,    nullptr,             {Offer, NotSigned},                  closed, false},
        {"unsigned",                    payload,    {},          true,  yes,    nullptr,             {Offer, NotSigned},                  closed, false},
        {"not found",                   installer,  notFound,    true,  yes,    nullptr,             {Offer, Problem},                    idle,   false},
        {"cut short",                   installer,  cut,         true,  yes,    nullptr,             {Offer, Problem},                    idle,   false},
        {"cut short without a length",  installer,  cutNoLength, true,  yes,    nullptr,             {Offer, NotSigned},                  closed, false},
        {"No to the last question",     installer,  {},          true,  lastNo, nullptr,             {Offer, ShortQuestion},              closed, false},
        {"installer cannot start",      installer,  {},          true,  yes,    "Permission denied", {Offer, ShortQuestion, cannotStart}, closed, false},
    };
    // clang-format on
    for (const auto &c : cases)
    {
        // Publish replaces both served paths, so each row starts with its own bytes and delivery.
        Publish(c.bytes, c.how);
        settings.signerKeys = c.keys ? QList<QByteArray>{signer.PublicKey()} : QList<QByteArray>{};
        // Assigning a new ScriptedPrompter resets both the script and the recorded boxes.
        prompter = ScriptedPrompter(c.answers);
        launcher.started.reset();
        // fromLatin1 of nullptr gives an empty string, so rows without a failure launch normally.
        launcher.failure = QString::fromLatin1(c.launchFailure);
        TformUpdate form(settings, prompter, chooser, launcher);

        EXPECT_EQ(Run(form), c.end) << c.title;
        EXPECT_EQ(prompter.shown, c.boxes) << c.title;
        // No row ticks the save box, so the file chooser is never asked.
        EXPECT_TRUE(chooser.proposed.isEmpty()) << c.title;
        ASSERT_EQ(launcher.started.has_value(), c.runs) << c.title;
        if (c.runs)
        {
            // The verified bytes, from the private folder, with the lock still held.
            EXPECT_EQ(launcher.started->arguments, QStringList{QStringLiteral("-silent")}) << c.title;
            // The bytes read from the launched path equal the signed file, so the file that was
            // checked is the one started.
            EXPECT_EQ(launcher.started->bytes, installer) << c.title;
            EXPECT_TRUE(launcher.started->program.startsWith(Temporary() + "/vantrel418-update-")) << c.title;
            EXPECT_TRUE(launcher.started->program.endsWith("/" + Name)) << c.title;
            // 0x0077 covers the group and other flags of QFileDevice permissions; none may be set
            // on the folder holding the installer.
            EXPECT_EQ(QFile::permissions(QFileInfo(launcher.started->program).path()) & 0x0077,
                      QFileDevice::Permissions())
                << c.title;
            // The updater still held the instance lock when it launched.
            EXPECT_TRUE(launcher.started->lockHeld) << c.title;
            // The installer may read its own file while it runs.
            EXPECT_EQ(TemporaryFiles(), QStringList{launcher.started->program}) << c.title;
            // The test removes the private folder itself, since the updater leaves it for the
            // running installer.
            QDir(QFileInfo(launcher.started->program).path()).removeRecursively();
        }
        else
            EXPECT_TRUE(TemporaryFiles().isEmpty()) << c.title;
        // The lock is released with the window.
        InstanceLock probe(Runtime());
        // A fresh probe getting Taken shows the window released its lock once Run returned,
        // whatever the outcome.
        EXPECT_EQ(probe.TryLock(), InstanceLock::Probe::Taken) << c.title;
    }
}

TEST_F(UpdaterFlow, AnInstallerAboveTheLimitIsStoppedAsSoonAsItIsAnnouncedOrGrowsBeyondIt)
{
    settings.maxInstallerMB = 1;
    // The byte count behind the 1 MB setting; every row below is built against it.
    const qint64 limit = settings.MaxInstallerBytes();
    const QString tooLarge = QStringLiteral("The installer is larger than 1 MB. The download was stopped.");
    // A signed installer of exactly the limit.
    const qsizetype trailer = InstallerSignature::FixedTrailerSize + Name.toUtf8().size();
    payload = TestSigner::FakeInstaller();
    // The filler makes payload plus trailer exactly limit bytes: the limit minus the trailer's
    // fixed part, the name and the script.
    payload += QByteArray(limit - trailer - payload.size(), '#');
    const QByteArray atLimit = Signed(Name);
    // Guards the arithmetic above, since the at-limit row means nothing if the size is off.
    ASSERT_EQ(atLimit.size(), limit);

    // Each oversized answer then holds the connection open: only a stop at once ends the download
    // before the test's wait runs out.
    MiniHttpResponse announced;
    // Claims one byte over the limit but sends only 1000 bytes and then holds, so only the
    // announced length can stop the download.
    announced.announcedLength = limit + 1;
    announced.holdAfter = 1000;
    MiniHttpResponse growing;
    growing.sendLength = false;
    // With no length header, the body stops at limit + 1 bytes and holds, so the size has to be
    // counted as data arrives.
    growing.holdAfter = limit + 1;
    MiniHttpResponse trickling = growing;
    // Large pieces 1 ms apart make the growing size cross the limit partway through a piece
    // stream.
    trickling.chunkSize = 200000;
    trickling.chunkIntervalMs = 1;
    const struct
    {
        const char *title;
        QByteArray bytes;
        MiniHttpResponse how;
        bool runs;
    } cases[] = {
        {"exactly the limit", atLimit, {}, true},
        {"announced larger", atLimit + "#", announced, false},
        {"growing larger without a length", atLimit + QByteArray(1000, '#'), growing, false},
        {"growing larger in pieces", atLimit + QByteArray(1000, '#'), trickling, false},
    };
    for (const auto &c : cases)
    {
        Publish(c.bytes, c.how);
        prompter = ScriptedPrompter({true, true});
        launcher.started.reset();
        TformUpdate form(settings, prompter, chooser, launcher);
        if (c.runs)
        {
            // A file of exactly the limit is allowed and runs the whole flow to Closed.
            EXPECT_EQ(Run(form), TformUpdate::State::Closed) << c.title;
            ASSERT_TRUE(launcher.started.has_value()) << c.title;
            EXPECT_EQ(launcher.started->bytes, atLimit) << c.title;
            QDir(QFileInfo(launcher.started->program).path()).removeRecursively();
            continue;
        }
        // Oversized rows stay Idle with the short status and the warning box, and leave no
        // temporary file.
        EXPECT_EQ(Run(form), TformUpdate::State::Idle) << c.title;
        EXPECT_EQ(form.StatusText(), QStringLiteral("Stopped: the installer is over 1 MB.")) << c.title;
        EXPECT_EQ(prompter.shown, (QStringList{Offer, "! " + tooLarge})) << c.title;
        EXPECT_FALSE(launcher.started.has_value()) << c.title;
        EXPECT_TRUE(TemporaryFiles().isEmpty()) << c.title;
    }
}

struct MainProgramCase
{
    const char *title;
    FakeMainProgram::Mode mode;
    QList<bool> answers;
    QStringList boxes;
    bool closeRequested;
    bool runs;
};

TEST_F(UpdaterFlow, RunningMainProgramIsClosedFirstUnlessBusyOrHung)
{
    Publish(installer);
    const QString busy =
        QStringLiteral("! Vantrel 418 is busy and cannot be closed now (a firmware update may be "
                       "running). Please run the update again when it has finished.");
    const QString hung =
        QStringLiteral("! Vantrel 418 did not close within 1 seconds. The installer was not started.");
    using Mode = FakeMainProgram::Mode;
    // clang-format off
    const MainProgramCase cases[] = {
        {"closes",             Mode::Closes, {true, true},  {Offer, LongQuestion},       true,  true},
        {"busy",               Mode::Busy,   {true, true},  {Offer, LongQuestion, busy}, true,  false},
        {"never ends",         Mode::Hangs,  {true, true},  {Offer, LongQuestion, hung}, true,  false},
        {"No to the question", Mode::Closes, {true, false}, {Offer, LongQuestion},       false, false},
    };
    // clang-format on
    for (const auto &c : cases)
    {
        // The fake holds the real lock in Runtime() and listens on its socket before the window is
        // built.
        FakeMainProgram mainProgram(Runtime(), c.mode);
        ASSERT_TRUE(mainProgram.Start()) << c.title;
        prompter = ScriptedPrompter(c.answers);
        launcher.started.reset();
        // Records, at launch time, whether the fake had already ended, so the order
        // close-then-launch is checked.
        launcher.mainProgramEnded = [&mainProgram] { return mainProgram.HasEnded(); };
        // 1000 ms for the hang row, which the expected box quotes as "1 seconds".
        settings.closeWaitLimitMs = c.mode == Mode::Hangs ? 1000 : 10000;
        TformUpdate form(settings, prompter, chooser, launcher);

        // Every row ends Closed, including the busy, hung and declined ones.
        EXPECT_EQ(Run(form), TformUpdate::State::Closed) << c.title;
        EXPECT_EQ(prompter.shown, c.boxes) << c.title;
        // Declining the long question sends no CLOSE, so the fake keeps running.
        EXPECT_EQ(mainProgram.CloseRequested(), c.closeRequested) << c.title;
        EXPECT_EQ(mainProgram.HasEnded(), c.runs) << c.title;
        ASSERT_EQ(launcher.started.has_value(), c.runs) << c.title;
        if (c.runs)
        {
            EXPECT_TRUE(launcher.started->mainProgramEnded) << c.title;
            // The updater took the lock the fake released and held it through the launch.
            EXPECT_TRUE(launcher.started->lockHeld) << c.title;
            EXPECT_EQ(launcher.started->bytes, installer) << c.title;
            QDir(QFileInfo(launcher.started->program).path()).removeRecursively();
        }
        // In the running row the folder was already removed above, so in every row nothing may
        // remain.
        EXPECT_TRUE(TemporaryFiles().isEmpty()) << c.title;
    }
}

TEST_F(UpdaterFlow, CloseDuringTheCheckEndsItQuietly)
{
    MiniHttpResponse silent;
    // hold leaves the folder request unanswered, so the check is still in flight when the close
    // button is pressed.
    silent.hold = true;
    server.Serve(Folder, silent);
    TformUpdate form(settings, prompter, chooser, launcher);
    // The window is closed at the moment the folder request reaches the server.
    QObject::connect(&server, &MiniHttpServer::RequestReceived, &form, [&form] { form.Button2->click(); });

    EXPECT_EQ(Run(form), TformUpdate::State::Closed);
    EXPECT_FALSE(form.isVisible());
    // A close during the check shows no box at all.
    EXPECT_TRUE(prompter.shown.isEmpty());
    EXPECT_EQ(server.Requests(), QStringList{Folder});
}

TEST_F(UpdaterFlow, CloseDuringTheDownloadStopsItAndRemovesThePart)
{
    MiniHttpResponse trickle;
    trickle.chunkSize = 1000;
    // 1000-byte pieces every 5 ms give about 100 progress steps, so 5 percent is reached long
    // before the end.
    trickle.chunkIntervalMs = 5;
    Publish(installer, trickle);
    prompter = ScriptedPrompter({true, true});
    TformUpdate form(settings, prompter, chooser, launcher);
    QString progress;
    QObject::connect(form.progressBar, &QProgressBar::valueChanged, &form,
                     [&](int percent)
                     {
                         // Clicks once, at the first value of 5 or more, and keeps the status
                         // shown at that moment.
                         if (percent >= 5 && progress.isEmpty())
                         {
                             progress = form.StatusText();
                             form.Button2->click();
                         }
                     });

    EXPECT_EQ(Run(form), TformUpdate::State::Closed);
    EXPECT_EQ(prompter.shown, QStringList{Offer});
    EXPECT_FALSE(launcher.started.has_value());
    // The partly written download is gone.
    EXPECT_TRUE(TemporaryFiles().isEmpty());
    // The status carries the total from Content-Length, which is the installer's full size.
    EXPECT_TRUE(progress.endsWith(QStringLiteral(" bytes out of %1 transferred").arg(installer.size())))
        << progress.toStdString();
    // Both requests were made; the close interrupted the second.
    EXPECT_EQ(server.Requests(), (QStringList{Folder, Folder + Name}));
}

struct SaveCase
{
    const char *title;
    QString chosen; // empty: the dialog is cancelled
    QByteArray existing;
    bool saved;
    QStringList boxes;
};

TEST_F(UpdaterFlow, SaveInstallerKeepsACopyAndRunsTheCheckedOne)
{
    Publish(installer);
    QDir(Root()).mkdir(QStringLiteral("kept"));
    const QString kept = Root() + QStringLiteral("/kept/") + Name;
    // nowhere's parent folder does not exist, so saving there fails with the system's error text.
    const QString nowhere = Root() + QStringLiteral("/missing/") + Name;
    const QString notSaved = QStringLiteral("! The installer could not be saved as \"%1\" (No such file or "
                                            "directory).\nThe downloaded copy is used for the update.")
                                 .arg(nowhere);
    // clang-format off
    const SaveCase cases[] = {
        {"chosen",             kept,      QByteArray(),      true,  {Offer, ShortQuestion}},
        {"over an older file", kept,      "older installer", true,  {Offer, ShortQuestion}},
        {"dialog cancelled",   QString(), QByteArray(),      false, {Offer, ShortQuestion}},
        {"cannot be saved",    nowhere,   QByteArray(),      false, {Offer, notSaved, ShortQuestion}},
    };
    // clang-format on
    for (const auto &c : cases)
    {
        // Each row starts without the kept file, then writes older content there when the row asks
        // for it.
        QFile::remove(kept);
        if (!c.existing.isEmpty())
        {
            QFile old(kept);
            old.open(QIODevice::WriteOnly);
            old.write(c.existing);
        }
        prompter = ScriptedPrompter({true, true});
        chooser.path = c.chosen;
        chooser.proposed.clear();
        launcher.started.reset();
        TformUpdate form(settings, prompter, chooser, launcher);
        // Ticking the save box makes the updater offer Name to the chooser.
        form.cbSave->setChecked(true);

        EXPECT_EQ(Run(form), TformUpdate::State::Closed) << c.title;
        // A failed save warns between the offer and the final question, and the update goes on.
        EXPECT_EQ(prompter.shown, c.boxes) << c.title;
        EXPECT_EQ(chooser.proposed, QStringList{Name}) << c.title;
        ASSERT_TRUE(launcher.started.has_value()) << c.title;
        // The launched file is the temporary copy, not the one the user chose.
        EXPECT_TRUE(launcher.started->program.startsWith(Temporary())) << c.title;
        EXPECT_EQ(launcher.started->bytes, installer) << c.title;
        QDir(QFileInfo(launcher.started->program).path()).removeRecursively();
        if (c.saved)
        {
            QFile copy(kept);
            ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << c.title;
            EXPECT_EQ(copy.readAll(), installer) << c.title;
            // The kept copy is executable by its owner.
            EXPECT_TRUE(copy.permissions() & QFileDevice::ExeOwner) << c.title;
        }
        else
            EXPECT_FALSE(QFile::exists(kept)) << c.title;
    }
}

TEST_F(UpdaterFlow, ProgressShowsPercentAndBytes)
{
    struct Case
    {
        qint64 received;
        qint64 total;
        int bar;
        const char *status;
    };
    // The bar is received * 100 / total, rounded down: 40960 of 1048576 is 3.9 and shows 3. The
    // 3000000000 row needs values beyond 32 bits. With a total of 0 or -1 only bytes are shown,
    // and the bar keeps the 75 left by the row before.
    const Case cases[] = {
        {40960, 1048576, 3, "40960 bytes out of 1048576 transferred"},
        {1048576, 1048576, 100, "1048576 bytes out of 1048576 transferred"},
        {0, 10, 0, "0 bytes out of 10 transferred"},
        {3000000000, 4000000000, 75, "3000000000 bytes out of 4000000000 transferred"},
        {5000, 0, 75, "5000 bytes transferred"},
        {6000, -1, 75, "6000 bytes transferred"},
    };
    // One window serves all rows, so each row sees the bar value left by the one before.
    TformUpdate form(settings, prompter, chooser, launcher);
    for (const auto &c : cases)
    {
        // Called directly, with no download, to feed progress values.
        form.httpInstallerPacketRecvd(c.received, c.total);
        EXPECT_EQ(form.progressBar->value(), c.bar) << c.status;
        EXPECT_EQ(form.StatusText(), QString::fromLatin1(c.status));
    }
}

TEST_F(UpdaterFlow, WindowShowsItsTextsUnclipped)
{
    TformUpdate form(settings, prompter, chooser, launcher);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Vantrel 418 update"));
    EXPECT_EQ(form.size(), QSize(278, 169));
    EXPECT_FALSE(form.cbSave->isChecked());
    // The captions end before the values begin, and the button and the check box show their texts.
    EXPECT_LT(form.Label1->geometry().right(), form.lYV->x());
    EXPECT_LT(form.Label2->geometry().right(), form.lMCV->x());
    EXPECT_LE(form.lMCV->geometry().right(), form.width());
    // The button must leave more than 8 pixels beyond its text width.
    EXPECT_LT(form.Button2->fontMetrics().horizontalAdvance(form.Button2->text()) + 8, form.Button2->width());
    EXPECT_LE(form.cbSave->sizeHint().width(), form.cbSave->width());
    EXPECT_LE(form.cbSave->geometry().right(), form.Button2->x());
}

} // namespace
