#pragma once

#include "platform/FileWriting.h"
#include "update/MainProgramCloser.h"
#include "update/UpdaterSettings.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class FileChooser;
class InstallerLauncher;
class InstanceLock;
class Prompter;
class QCheckBox;
class QLabel;
class QNetworkReply;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTemporaryDir;

// The updater's one window. On its first activation it reads the installed version, asks the
// update server for the current installer's name, compares the versions and offers the update;
// then it downloads the installer with progress (Close cancels) straight into a file, stopping at
// once when it is announced or grows larger than the limit of update.ini; checks the publisher's
// signature, keeps a copy when "Save installer" is ticked, asks for the go-ahead, closes the
// running main program and waits for its end, and starts the installer with "-silent".
//
// Network transfers and the wait for the main program run on the event loop; message boxes and
// the save dialog are modal. The installer goes into a private folder (mode 0700) and the file
// that was checked is the file that runs. The window never deletes itself; closing it ends
// whatever runs, and the program ends when it is closed.
class TformUpdate : public QWidget
{
    Q_OBJECT

public:
    // Where the update stands; Idle: the window stays open and waits for Close.
    enum class State
    {
        Started,
        Checking,
        Idle,
        Downloading,
        Confirming,
        ClosingMainProgram,
        Closed,
    };
    Q_ENUM(State)

    static constexpr char NoServerText[] = "No update server is configured.";
    static constexpr char NoKeyText[] =
        "No publisher key is configured for the updater, so no installer could be checked. Nothing is "
        "downloaded.";

    TformUpdate(const UpdaterSettings &settings, Prompter &prompter, FileChooser &fileChooser,
                InstallerLauncher &launcher, QWidget *parent = nullptr);
    ~TformUpdate() override;

    State CurrentState() const { return state; }
    QString StatusText() const;

    // Runs the check on the first activation only.
    void FormActivate();
    void ReadInstalledVersion();
    // Says so when update.ini names no server or no publisher key; true then.
    bool ReportMissingSettings();
    void CheckLatestVersion();
    bool IsNewerVersion() const;
    // Starts the download; called while a download runs, it cancels it.
    void DownloadAndInstall();
    void ReportConnectionProblem();
    // Whether the main program runs; nothing when that cannot be told. When it does not run,
    // its instance lock is held from here on, so it cannot start before the installer has.
    std::optional<bool> IsMainProgramRunning();
    void CloseMainProgram();
    // Download progress: bytes received so far and the total (0 or less when unknown).
    void httpInstallerPacketRecvd(qint64 received, qint64 total);
    void Button2Click();

    QLabel *Label1;
    QLabel *Label2;
    QLabel *lYV;
    QLabel *lMCV;
    QProgressBar *progressBar;
    QStatusBar *statusBar;
    QPushButton *Button2;
    QCheckBox *cbSave;

signals:
    void StateChanged(TformUpdate::State state);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void SetState(State newState);
    void SetStatus(const QString &text);
    QNetworkRequest RequestFor(const QUrl &url) const;
    void VersionAnswerArrived();
    void InstallerDataArrived();
    // The installer is announced or has grown beyond the limit: the transfer ends at once.
    void StopTooLarge();
    void InstallerTransferEnded();
    bool StartInstallerFile();
    void DiscardDownload();
    // The download cannot be written: the operator is told, the window stays.
    void ReportStoreProblem();
    void InstallDownloaded();
    void SaveInstallerCopy();
    void MainProgramClosed(MainProgramCloser::Outcome outcome);
    void RunInstaller();
    // Ends the update: stops what runs, removes a download that did not start, releases the
    // lock, and closes the window.
    void Finish();
    // Marks the update Closed and stops the transfers and the wait for the main program.
    void StopAll();

    UpdaterSettings settings;
    Prompter &prompter;
    FileChooser &fileChooser;
    InstallerLauncher &launcher;

    QString baseURL;
    QString installerName;
    QString installedVersion;
    QString latestVersion;
    bool downloading = false;
    bool firstActivate = true;

    State state = State::Started;
    QLabel *statusText;
    QNetworkAccessManager network;
    QPointer<QNetworkReply> httpVersion;
    QPointer<QNetworkReply> httpInstaller;
    QByteArray versionAnswer;
    bool versionAnswerTooLong = false;
    std::unique_ptr<QTemporaryDir> downloadFolder;
    // The installer being downloaded, and where it is once whole.
    FileWriting::Replacement installerFile;
    QString installerPath;
    QString installerWriteError;
    bool installerTooLarge = false;
    std::unique_ptr<InstanceLock> instanceLock;
    QString probeError;
    std::unique_ptr<MainProgramCloser> closer;
};
