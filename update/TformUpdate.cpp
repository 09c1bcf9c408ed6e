/*
 * Implements the updater window: showing it schedules one check that reads the installed version,
 * asks the server at baseURL for the installer's name, downloads the installer into a new private
 * temporary folder, verifies its signature, optionally saves a copy, takes or probes the main
 * program's instance lock and, after the main program has closed, launches the installer. Network
 * replies, the main-program closer and modal prompts all return control through the event loop, so
 * each end handler first checks whether the state has become Closed. The downloading flag
 * separates a cancelled transfer from one that really ended, and Finish or any close tears
 * everything down through closeEvent.
 */
#include "update/TformUpdate.h"

#include "platform/FileReading.h"
#include "platform/FileWriting.h"
#include "update/FileChooser.h"
#include "update/InstallerLauncher.h"
#include "update/InstallerSignature.h"
#include "update/InstanceLock.h"
#include "update/LoopbackProxyFactory.h"
#include "update/Prompter.h"
#include "update/RuntimeFolder.h"
#include "update/ServerAnswer.h"
#include "update/VersionIni.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QNetworkReply>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <limits>
#include <vector>

namespace
{

// A server that sends nothing for this long has failed.
constexpr int TransferTimeoutMs = 30000;
// What the network layer may hold of an installer before it is written to the file: a server
// faster than the disk waits rather than filling the memory.
constexpr qint64 InstallerBufferBytes = 1 << 20;
// Pieces in which a saved copy of the installer is written.
constexpr std::size_t CopyPieceBytes = 1 << 20;

// The length the server announces; -1 when it announces none.
qint64 AnnouncedLength(QNetworkReply *reply)
{
    bool known = false;
    // The ok flag stays false when the header is absent or not a number, which yields -1.
    const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    return known ? length : -1;
}

// Copies a whole file in pieces, never holding all of it, through the one reader and writer; the
// copy may be run by its owner. Throws FileWriting::Error.
void CopyInPieces(const std::filesystem::path &source, const std::filesystem::path &target)
{
    FileReading::RegularFile in;
    if (!in.Open(source, std::numeric_limits<std::uintmax_t>::max()))
        throw FileWriting::Error("cannot read " + source.string(), "the downloaded installer cannot be read");
    FileWriting::Replacement copy;
    // The copy is owner-writable and runnable, readable by others; it replaces the target only at
    // Commit.
    copy.Begin(target, FileWriting::TemporaryBeside(target), 0744);
    std::vector<char> piece(CopyPieceBytes);
    for (;;)
    {
        // Read gives a negative count on error and zero at the end of the file.
        const std::ptrdiff_t n = in.Read(piece.data(), piece.size());
        if (n < 0)
            throw FileWriting::Error("cannot read " + source.string(), "the downloaded installer cannot be read");
        if (n == 0)
            break;
        copy.Write(piece.data(), static_cast<std::size_t>(n));
    }
    copy.Commit();
}

const QString ConnectionProblemText =
    QStringLiteral("There is a connection problem. Please check your internet settings or/and try later.");

// Shared by both transfers: a non-HTTP reply has no status attribute, reads as 0 and is refused.
// Example: 1000 bytes announced and 900 received gives false; with no length header only the error
// and the status decide.
bool TransferSucceeded(QNetworkReply *reply, qint64 received)
{
    if (reply->error() != QNetworkReply::NoError)
        return false;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299)
        return false;
    // A body cut short of its announced length is a failed transfer, not a smaller file.
    const qint64 length = AnnouncedLength(reply);
    return length < 0 || length == received;
}

// The default branch covers every other non-Valid result, including a signature that does not
// match.
QString CheckFailureText(InstallerSignature::Result result, const QString &installerName)
{
    switch (result)
    {
    case InstallerSignature::Result::NoKeys:
        return QStringLiteral("The downloaded installer cannot be checked: no publisher key is configured "
                              "for the updater. It was not started.");
    case InstallerSignature::Result::Unreadable:
        return QStringLiteral("The downloaded installer cannot be read. It was not started.");
    case InstallerSignature::Result::OtherName:
        return QStringLiteral("The downloaded installer is signed by the publisher for another file than "
                              "\"%1\". It was not started.")
            .arg(installerName);
    default:
        return QStringLiteral("The downloaded installer is not signed by the publisher. It was not started.");
    }
}

} // namespace

// The settings are held by value, so filling in runtimeFolder later changes only this copy.
TformUpdate::TformUpdate(const UpdaterSettings &settings, Prompter &prompter, FileChooser &fileChooser,
                         InstallerLauncher &launcher, QWidget *parent)
    // It opens on top: the control program's tool windows, which stay on top, must not cover it.
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      settings(settings), prompter(prompter), fileChooser(fileChooser), launcher(launcher),
      baseURL(settings.baseURL)
{
    setWindowTitle(QStringLiteral("Vantrel 418 update"));
    // Whichever window of the updater is active (this one or one of its message boxes) is on top,
    // above the control program's tool windows; none is above the window the operator turns to.
    connect(qApp, &QGuiApplication::focusWindowChanged, this,
            [](QWindow *focus)
            {
                // When the application loses focus, focus is null and every window drops the
                // on-top flag.
                for (QWindow *window : QGuiApplication::topLevelWindows())
                    if (window->isVisible() && (window->type() == Qt::Window || window->type() == Qt::Dialog))
                        window->setFlag(Qt::WindowStaysOnTopHint, window == focus);
            });
    QFont small = font();
    // The fixed 278 by 169 layout below is measured for an 11-pixel font.
    small.setPixelSize(11);
    setFont(small);
    setFixedSize(278, 169);

    // Helper: a label is never narrower than its text needs, so captions are not clipped.
    const auto label = [this](const QString &text, int x, int y, int width)
    {
        auto *l = new QLabel(text, this);
        l->move(x, y);
        l->resize(std::max(width, l->sizeHint().width()), l->sizeHint().height());
        return l;
    };
    Label1 = label(QStringLiteral("Your version:"), 8, 16, 0);
    Label2 = label(QStringLiteral("Most current version:"), 8, 48, 0);
    // The values start at 120 unless the font makes the captions wider.
    const int valuesX = std::max(120, std::max(Label1->geometry().right(), Label2->geometry().right()) + 6);
    // Value labels reach to 4 pixels from the right edge: at valuesX 120 that is 278 - 120 - 4 =
    // 154 pixels.
    lYV = label(QString(), valuesX, 16, width() - valuesX - 4);
    lMCV = label(QStringLiteral("unknown"), valuesX, 48, width() - valuesX - 4);

    cbSave = new QCheckBox(QStringLiteral("Save installer"), this);
    cbSave->setGeometry(8, 82, std::max(89, cbSave->sizeHint().width()), 17);

    Button2 = new QPushButton(QStringLiteral("Close"), this);
    Button2->setGeometry(200, 104, 75, 25);
    connect(Button2, &QPushButton::clicked, this, &TformUpdate::Button2Click);

    progressBar = new QProgressBar(this);
    progressBar->setGeometry(0, 134, 278, 16);
    progressBar->setRange(0, 100);
    progressBar->setTextVisible(false);

    statusBar = new QStatusBar(this);
    statusBar->setGeometry(0, 150, 278, 19);
    statusBar->setSizeGripEnabled(false);
    statusText = new QLabel(statusBar);
    statusBar->addWidget(statusText, 1);

    // The access manager takes ownership of the factory.
    network.setProxyFactory(new LoopbackProxyFactory);
}

TformUpdate::~TformUpdate()
{
    // Without boxes and without closing a window that is going away.
    StopAll();
}

// Aborting a reply ends it, so its finished handler may run during this call; that is why state
// becomes Closed before the aborts.
void TformUpdate::StopAll()
{
    // Closed first: the end handlers of what is stopped here see it and stay quiet.
    state = State::Closed;
    if (httpVersion)
        httpVersion->abort();
    downloading = false;
    if (httpInstaller)
        httpInstaller->abort();
    if (closer)
        closer->Abort();
}

QString TformUpdate::StatusText() const
{
    return statusText->text();
}

void TformUpdate::SetState(State newState)
{
    // Setting the same state twice emits nothing.
    if (state == newState)
        return;
    state = newState;
    emit StateChanged(state);
}

void TformUpdate::SetStatus(const QString &text)
{
    statusText->setText(text);
}

QNetworkRequest TformUpdate::RequestFor(const QUrl &url) const
{
    QNetworkRequest request(url);
    // A transfer with no bytes moving for 30 seconds is aborted and reports an error.
    request.setTransferTimeout(TransferTimeoutMs);
    return request;
}

void TformUpdate::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // firstActivate stays true until FormActivate runs, so a second show before the timer fires
    // queues another call that FormActivate then ignores.
    if (!firstActivate)
        return;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // After the window has appeared, not inside its show.
    QTimer::singleShot(0, this, &TformUpdate::FormActivate);
}

void TformUpdate::FormActivate()
{
    // A window closed before the queued call runs starts nothing.
    if (!firstActivate || state == State::Closed)
        return;
    firstActivate = false;
    ReadInstalledVersion();
    if (ReportMissingSettings())
        return;
    CheckLatestVersion();
}

bool TformUpdate::ReportMissingSettings()
{
    // Without a server there is nothing to ask, and without a key no installer could be run:
    // either is said before anything goes over the network.
    QString text;
    // The server is checked first: with neither server nor key, only NoServerText is shown.
    if (baseURL.isEmpty())
        text = NoServerText;
    else if (settings.signerKeys.isEmpty())
        text = NoKeyText;
    else
        return false;
    SetStatus(text);
    prompter.Warn(text);
    SetState(State::Idle);
    return true;
}

void TformUpdate::ReadInstalledVersion()
{
    progressBar->setValue(0);
    lYV->setText(QStringLiteral("unknown"));
    lMCV->setText(QStringLiteral("unknown"));
    SetStatus(QStringLiteral("Welcome to Vantrel 418 update system."));
    // Whatever VersionIni::Read returns is shown as is; comparison happens later through
    // VersionValue.
    installedVersion = VersionIni::Read(settings.versionFile);
    lYV->setText(installedVersion);
}

void TformUpdate::CheckLatestVersion()
{
    SetState(State::Checking);
    SetStatus(QStringLiteral("Checking the most current version..."));
    // Cleared for each request, since the readyRead handler appends.
    versionAnswer.clear();
    versionAnswerTooLong = false;
    httpVersion = network.get(RequestFor(QUrl(baseURL)));
    // The network layer keeps at most one byte beyond the limit, enough for readyRead to see an
    // answer of 4097 bytes and abort.
    httpVersion->setReadBufferSize(ServerAnswer::MaxNameAnswer + 1);
    connect(httpVersion, &QNetworkReply::metaDataChanged, this,
            [this]
            {
                // An announced length over the limit aborts before any body is read.
                if (AnnouncedLength(httpVersion) > ServerAnswer::MaxNameAnswer)
                {
                    versionAnswerTooLong = true;
                    httpVersion->abort();
                }
            });
    connect(httpVersion, &QNetworkReply::readyRead, this,
            [this]
            {
                versionAnswer += httpVersion->readAll();
                if (versionAnswer.size() > ServerAnswer::MaxNameAnswer)
                {
                    versionAnswerTooLong = true;
                    httpVersion->abort();
                }
            });
    connect(httpVersion, &QNetworkReply::finished, this, &TformUpdate::VersionAnswerArrived);
}

void TformUpdate::VersionAnswerArrived()
{
    QNetworkReply *reply = httpVersion;
    // The reply is freed after this handler on every path, including the Closed return.
    reply->deleteLater();
    if (state == State::Closed)
        return;
    // Collects the bytes that arrived with finished but not through readyRead; a refused answer is
    // not read further.
    if (!versionAnswerTooLong)
        versionAnswer += reply->readAll();
    // Example: "Vantrel418_1.2.run\r\n" loses its line end, has 18 characters and passes;
    // VersionOf then takes mid(11, 18 - 11 - 4) = "1.2".
    const auto name = versionAnswerTooLong || !TransferSucceeded(reply, versionAnswer.size())
                          ? std::nullopt
                          : ServerAnswer::InstallerName(versionAnswer);
    if (!name)
    {
        ReportConnectionProblem();
        SetState(State::Idle);
        return;
    }
    installerName = *name;
    latestVersion = ServerAnswer::VersionOf(installerName);
    lMCV->setText(latestVersion);
    // Strictly greater: installed "unknown" counts as 0, so any positive server version is newer,
    // and 1.2 against 1.2 is up to date.
    if (!IsNewerVersion())
    {
        SetStatus(QStringLiteral("Your version is up to date."));
        SetState(State::Idle);
        return;
    }
    SetStatus(QStringLiteral("There is new version available. Update is recommended."));
    if (prompter.Confirm(QStringLiteral("There is new version available. Update is recommended. Continue?")))
    {
        // The modal question runs the event loop; the window may have been closed meanwhile.
        if (state != State::Closed)
            DownloadAndInstall();
        return;
    }
    SetStatus(QStringLiteral("Update cancelled by user."));
    SetState(State::Idle);
}

bool TformUpdate::IsNewerVersion() const
{
    return ServerAnswer::VersionValue(latestVersion) > ServerAnswer::VersionValue(installedVersion);
}

void TformUpdate::ReportConnectionProblem()
{
    SetStatus(QStringLiteral("Connection problem!"));
    prompter.Warn(ConnectionProblemText);
}

void TformUpdate::DownloadAndInstall()
{
    // Close reaches this branch through Button2Click while a download runs.
    if (downloading)
    {
        // A cancel: the transfer ends at once and its end finds the flag cleared.
        downloading = false;
        if (httpInstaller)
            httpInstaller->abort();
        return;
    }
    downloading = true;
    SetState(State::Downloading);
    // The folder and file are made before any request, so a storage failure never touches the
    // network.
    if (!StartInstallerFile())
    {
        downloading = false;
        ReportStoreProblem();
        return;
    }
    QUrl url(baseURL);
    // The name is appended to the base path with no separator added: base "/updates/" gives
    // "/updates/Vantrel418_1.2.run".
    url.setPath(url.path(QUrl::FullyDecoded) + installerName, QUrl::DecodedMode);
    installerTooLarge = false;
    httpInstaller = network.get(RequestFor(url));
    // Bounds memory: the reply stops reading from the socket when 1 MB is waiting unread.
    httpInstaller->setReadBufferSize(InstallerBufferBytes);
    connect(httpInstaller, &QNetworkReply::metaDataChanged, this,
            [this]
            {
                // An announced length over the limit stops the transfer before its body arrives.
                if (AnnouncedLength(httpInstaller) > settings.MaxInstallerBytes())
                    StopTooLarge();
            });
    connect(httpInstaller, &QNetworkReply::readyRead, this, &TformUpdate::InstallerDataArrived);
    connect(httpInstaller, &QNetworkReply::downloadProgress, this, &TformUpdate::httpInstallerPacketRecvd);
    connect(httpInstaller, &QNetworkReply::finished, this, &TformUpdate::InstallerTransferEnded);
}

bool TformUpdate::StartInstallerFile()
{
    installerWriteError.clear();
    // An empty temporaryFolder setting falls back to the system temporary folder.
    const QString parent = settings.temporaryFolder.isEmpty() ? QDir::tempPath() : settings.temporaryFolder;
    // mkdtemp: a new folder only this user can enter, so nobody can place or swap the file.
    downloadFolder = std::make_unique<QTemporaryDir>(parent + QStringLiteral("/vantrel418-update-XXXXXX"));
    if (!downloadFolder->isValid())
    {
        installerWriteError = downloadFolder->errorString();
        return false;
    }
    // installerPath names the file only once Commit has put it there.
    installerPath = downloadFolder->filePath(installerName);
    try
    {
        // Written beside its name and put there whole once the transfer succeeded; runnable by
        // this user only.
        const std::filesystem::path target = QFile::encodeName(installerPath).toStdString();
        installerFile.Begin(target, FileWriting::TemporaryBeside(target), 0700);
    }
    catch (const FileWriting::Error &error)
    {
        installerWriteError = QString::fromLocal8Bit(error.Reason());
        return false;
    }
    return true;
}

void TformUpdate::StopTooLarge()
{
    installerTooLarge = true;
    httpInstaller->abort();
}

void TformUpdate::InstallerDataArrived()
{
    // After a discard the file is closed, so late data is ignored.
    if (!httpInstaller || !installerFile.IsOpen())
        return;
    // Read even when it will be dropped, so the reply's buffer is emptied.
    const QByteArray data = httpInstaller->readAll();
    if (!installerWriteError.isEmpty() || installerTooLarge || data.isEmpty())
        return;
    // The check comes before the write, so the file never holds more than MaxInstallerBytes; a
    // piece that would cross it is not written at all.
    if (static_cast<qint64>(installerFile.Written()) + data.size() > settings.MaxInstallerBytes())
    {
        StopTooLarge();
        return;
    }
    try
    {
        installerFile.Write(data.constData(), static_cast<std::size_t>(data.size()));
    }
    catch (const FileWriting::Error &error)
    {
        installerWriteError = QString::fromLocal8Bit(error.Reason());
        // The error is reported by the end handler, not here.
        httpInstaller->abort();
    }
}

void TformUpdate::InstallerTransferEnded()
{
    QNetworkReply *reply = httpInstaller;
    // A transfer stopped from its own read still reports that read's progress after it ended:
    // the status line keeps saying why it ended.
    disconnect(reply, &QNetworkReply::downloadProgress, this, nullptr);
    reply->deleteLater();
    if (state == State::Closed)
        return;
    // A cleared flag here means the download was cancelled rather than finished.
    if (!downloading)
    {
        // Cancelled by Close, which closes the window next.
        DiscardDownload();
        return;
    }
    downloading = false;
    // The flag is cleared first, then the bytes delivered with finished are written before the
    // results are judged.
    InstallerDataArrived();
    if (installerTooLarge)
    {
        DiscardDownload();
        // The status line is short enough for the window; the box says it whole.
        SetStatus(QStringLiteral("Stopped: the installer is over %1 MB.").arg(settings.maxInstallerMB));
        prompter.Warn(QStringLiteral("The installer is larger than %1 MB. The download was stopped.")
                          .arg(settings.maxInstallerMB));
        SetState(State::Idle);
        return;
    }
    // Counted from what reached the file, so a write that stopped early also fails the length
    // check.
    const auto received = static_cast<qint64>(installerFile.Written());
    // Checked before the transfer result: the abort after a write error makes the reply fail too,
    // and the store message is the precise one.
    if (!installerWriteError.isEmpty())
    {
        ReportStoreProblem();
        return;
    }
    if (!TransferSucceeded(reply, received))
    {
        DiscardDownload();
        ReportConnectionProblem();
        SetState(State::Idle);
        return;
    }
    try
    {
        // Until Commit succeeds, nothing exists at installerPath.
        installerFile.Commit();
    }
    catch (const FileWriting::Error &error)
    {
        installerWriteError = QString::fromLocal8Bit(error.Reason());
        ReportStoreProblem();
        return;
    }
    InstallDownloaded();
}

void TformUpdate::ReportStoreProblem()
{
    DiscardDownload();
    SetStatus(QStringLiteral("The installer cannot be stored."));
    prompter.Warn(
        QStringLiteral("The installer cannot be stored in a temporary folder: %1").arg(installerWriteError));
    SetState(State::Idle);
}

void TformUpdate::DiscardDownload()
{
    installerFile.Discard();
    // Resetting the QTemporaryDir removes the folder unless auto-removal was turned off.
    downloadFolder.reset();
}

void TformUpdate::InstallDownloaded()
{
    SetState(State::Confirming);
    const auto check =
        InstallerSignature::Verify(installerPath, installerName.toUtf8(), settings.signerKeys);
    if (check != InstallerSignature::Result::Valid)
    {
        SetStatus(QStringLiteral("The installer was refused."));
        prompter.Warn(CheckFailureText(check, installerName));
        Finish();
        return;
    }
    // The save dialog and any warning are modal, so the window may be closed by the time this
    // returns.
    SaveInstallerCopy();
    if (state == State::Closed)
        return;

    // Three outcomes: nothing when the probe failed, false when this updater now holds the lock,
    // true when another process holds it.
    const auto running = IsMainProgramRunning();
    if (!running)
    {
        prompter.Warn(QStringLiteral("It cannot be told whether Vantrel 418 is running (%1). "
                                     "The installer was not started.")
                          .arg(probeError));
        Finish();
        return;
    }
    const QString question =
        *running
            ? QStringLiteral("You are about to update your software.\nIt requires closing and restarting "
                             "Vantrel 418 application.\nWould you like to continue?")
            : QStringLiteral("You are about to update your software.\nWould you like to continue?");
    // State is rechecked because the window may have been closed while the question was open.
    if (!prompter.Confirm(question) || state == State::Closed)
    {
        Finish();
        return;
    }
    if (*running)
        CloseMainProgram();
    else
        RunInstaller();
}

void TformUpdate::SaveInstallerCopy()
{
    if (!cbSave->isChecked())
        return;
    const QString chosen = fileChooser.ChooseSaveFile(installerName);
    // An empty result means the dialog was cancelled; nothing is saved and nothing is said.
    if (chosen.isEmpty())
        return;
    // A copy, written beside the target and renamed over it in one step: the file that runs
    // stays the one in the private folder, and a failed save leaves no half file behind. A link,
    // folder or FIFO at the chosen name is refused, never written through.
    QString reason;
    try
    {
        // encodeName gives the local 8-bit form the filesystem calls expect.
        CopyInPieces(QFile::encodeName(installerPath).toStdString(), QFile::encodeName(chosen).toStdString());
        return;
    }
    catch (const FileWriting::Error &error)
    {
        reason = QString::fromLocal8Bit(error.Reason());
    }
    prompter.Warn(QStringLiteral("The installer could not be saved as \"%1\" (%2).\nThe downloaded copy is "
                                 "used for the update.")
                      .arg(QDir::toNativeSeparators(chosen), reason));
}

std::optional<bool> TformUpdate::IsMainProgramRunning()
{
    // An empty runtime folder is resolved once and kept in the settings copy for the closer.
    if (settings.runtimeFolder.isEmpty())
    {
        QString error;
        const auto folder = RuntimeFolder::Path(error);
        if (!folder)
        {
            probeError = error;
            return std::nullopt;
        }
        settings.runtimeFolder = *folder;
    }
    // The lock object stays alive in the member until closeEvent resets it, so a lock taken here
    // is held that long.
    instanceLock = std::make_unique<InstanceLock>(settings.runtimeFolder);
    switch (instanceLock->TryLock())
    {
    case InstanceLock::Probe::Taken:
        return false;
    case InstanceLock::Probe::HeldElsewhere:
        return true;
    default:
        probeError = instanceLock->ErrorText();
        return std::nullopt;
    }
}

void TformUpdate::CloseMainProgram()
{
    SetState(State::ClosingMainProgram);
    SetStatus(QStringLiteral("Waiting for Vantrel 418 to close..."));
    closer =
        std::make_unique<MainProgramCloser>(*instanceLock, settings.runtimeFolder, settings.closeWaitLimitMs);
    // The result arrives later through Finished; nothing runs further here.
    connect(closer.get(), &MainProgramCloser::Finished, this, &TformUpdate::MainProgramClosed);
    closer->Start();
}

void TformUpdate::MainProgramClosed(MainProgramCloser::Outcome outcome)
{
    // A closer aborted by StopAll may still report; after Closed it is ignored.
    if (state == State::Closed)
        return;
    switch (outcome)
    {
    case MainProgramCloser::Outcome::Closed:
        RunInstaller();
        return;
    case MainProgramCloser::Outcome::Busy:
        SetStatus(QStringLiteral("Vantrel 418 is busy."));
        prompter.Warn(QStringLiteral("Vantrel 418 is busy and cannot be closed now (a firmware update may be "
                                     "running). Please run the update again when it has finished."));
        break;
    case MainProgramCloser::Outcome::TimedOut:
        SetStatus(QStringLiteral("Vantrel 418 did not close."));
        prompter.Warn(
            QStringLiteral("Vantrel 418 did not close within %1 seconds. The installer was not started.")
                .arg(settings.closeWaitLimitMs / 1000));
        break;
    }
    Finish();
}

void TformUpdate::RunInstaller()
{
    QString error;
    // The installer runs from the checked file in the private folder with the one argument
    // "-silent".
    if (launcher.Launch(installerPath, {QStringLiteral("-silent")}, error))
    {
        // The installer may read its own file while it runs: leave it in place.
        downloadFolder->setAutoRemove(false);
    }
    else
    {
        SetStatus(QStringLiteral("The installer could not be started."));
        prompter.Warn(QStringLiteral("The installer could not be started: %1").arg(error));
    }
    // Reached whether or not the launch succeeded: the window closes either way.
    Finish();
}

void TformUpdate::httpInstallerPacketRecvd(qint64 received, qint64 total)
{
    // A total of 0 or less means the server announced no length, so only the count is shown.
    if (total > 0)
    {
        SetStatus(QStringLiteral("%1 bytes out of %2 transferred").arg(received).arg(total));
        // Example: 512 of 2048 bytes gives 25; the clamp keeps a count beyond the announced total
        // at 100.
        progressBar->setValue(static_cast<int>(std::clamp<qint64>(received * 100 / total, 0, 100)));
    }
    else
        SetStatus(QStringLiteral("%1 bytes transferred").arg(received));
}

void TformUpdate::Button2Click()
{
    // Cancelling first clears the flag and aborts, so the end handler discards the download before
    // the window closes.
    if (downloading)
        DownloadAndInstall();
    close();
}

void TformUpdate::Finish()
{
    close();
}

void TformUpdate::closeEvent(QCloseEvent *event)
{
    // A second close finds Closed and repeats nothing.
    if (state != State::Closed)
    {
        // Everything that still runs ends here.
        StopAll();
        DiscardDownload();
        instanceLock.reset();
        // Emitted directly because StopAll set Closed without SetState, which would have signalled
        // nothing.
        emit StateChanged(state);
    }
    QWidget::closeEvent(event);
}
