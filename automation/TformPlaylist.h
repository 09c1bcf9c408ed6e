#pragma once

#include "automation/PlaylistFile.h"
#include "shell/TformGeneral.h"

#include <QFont>
#include <QListWidgetItem>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FaceButton;
class QFontMetrics;
class QLabel;
class QListWidget;
class QMenu;
class QAction;
class QTimer;
class QToolButton;
class RecordedSequence;
class TQORSlider;
class TQORSwitch;

// The tool window "Trajectory Playlist": an ordered list of trajectory files that it plays one
// after the other on the scene, or, following MIDI time code, lays end to end on one time line and
// picks the item the incoming time code falls into. The list is kept in ".vpf" playlist files and
// in the settings element "formPlaylist". It owns the sequence of its current item; the item
// switch (file read first, then swap, re-posting of the events and the item offset) is one
// scene-lock section. An item whose file cannot be loaded is drawn red ("Wrong File!") and
// played as an empty trajectory, so that a show goes on. Everything runs on the GUI thread.
class TformPlaylist : public TformGeneral
{
    Q_OBJECT

public:
    // A list row owns its item's data.
    class Row : public QListWidgetItem
    {
    public:
        Row(const QString &name, TrajectoryData data) : QListWidgetItem(name), data(std::move(data)) {}
        // The name fitted to the width (FittedName), kept until the name, font or width changes.
        const QString &Fitted(const QFontMetrics &metrics, const QFont &font, int width);
        TrajectoryData data;
        bool broken = false; // its file could not be loaded when it was last selected

    private:
        struct FittedText
        {
            QString name;
            QFont font;
            int width = -1;
            QString fitted;
        };
        FittedText fit;
    };

    static constexpr int RefreshMs = 100;

    explicit TformPlaylist(QWidget *owner);
    ~TformPlaylist() override;

    void UpdateHeight() override;
    void ApplySkin() override;
    // The element "formPlaylist" (PlaylistFile::ReadSettings); the items are appended.
    void LoadSettings(const XmlElement &element) override;
    void SaveSettings(XmlElement element) override;

    // What adding a trajectory file came to.
    enum class AddResult
    {
        Added,
        WrongFile, // no trajectory, no points, or a path the playlist cannot store
        Full,      // the list holds all the items or all the time a playlist can hold
    };
    // Appends the trajectory file; nothing is added when it is a wrong file or the list is full.
    AddResult AddTrajectory(const std::filesystem::path &path);
    // Tells the operator that the list is full and, when some were given, which files it did not
    // take.
    static void ReportFull(const std::vector<std::string> &notAdded);
    // The file name without folder and extension (from the last '.').
    static std::string ItemName(const std::string &path);
    // The name as a row shows it in `width` pixels: cut from the end with "..." appended.
    static QString FittedName(const QString &name, const QFontMetrics &metrics, int width);
    void StopPlayback();
    void UpdateSyncMode();

    // Internal operations, public for the editor and tests.
    void LoadItem(Row *item);
    void SelectItem(int position);
    void ItemFinished();
    void ClearList();
    int IndexOfItem(const Row *item) const;
    void TakeOverVirtualRoom();
    void SetTotalLength(int ticks);
    void DeleteSelected();
    // Copies the selected rows after the last of them; tells that the list is full when the copies
    // would not fit.
    void DuplicateSelected();
    void RebuildStartTimes();
    // The item that raw playlist time (ms) falls into: the number of items that end before it,
    // at most the last. -1 for an empty list.
    int ItemAtTime(long long raw) const;
    // Exchanges two rows (the reordering by dragging).
    void SwapRows(int from, int to);
    Row *RowAt(int position) const;
    int Count() const;
    std::vector<PlaylistEntry> Entries() const;
    Row *CurrentItem() const { return currentItem; }
    const std::vector<int> &EndTimes() const { return endTimes; }
    int Total() const { return total; }
    RecordedSequence &Sequence() const { return *sequence; }
    // Stops the refresh timer for the shutdown.
    void StopTimer();

    // Handlers.
    void sbPlayClick();
    void sbStopClick();
    void sbPrevClick();
    void sbNextClick();
    void sbMIDIClick();
    void plDblClick(QListWidgetItem *item);
    void timerRefreshTimer();
    void sliderChange();
    void sAllOn();
    void s1On();
    void sAllOff();
    void s1Off();
    void bAddClick();
    void bNewClick();
    void bLoadClick();
    void bSaveClick();
    void Delete1Click();
    void Duplicate1Click();
    void OpeninTrajectoryEditor1Click();
    void popupMenuPopup();

    QLabel *lName;
    QListWidget *pl;
    QToolButton *sbMIDI;
    QToolButton *sbPrev;
    QToolButton *sbPlay;
    QToolButton *sbStop;
    QToolButton *sbNext;
    TQORSwitch *sRepeat;
    TQORSwitch *sAll;
    TQORSwitch *s1;
    QLabel *labelAll;
    QLabel *label1;
    TQORSlider *slider;
    QLabel *lTT;
    FaceButton *bAdd;
    FaceButton *bNew;
    FaceButton *bLoad;
    FaceButton *bSave;
    QTimer *timerRefresh;
    QMenu *popupMenu;
    QAction *Delete1;
    QAction *Duplicate1;
    QAction *OpeninTrajectoryEditor1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildPanel();
    // Loads the item; with an item offset (time code) the scene's events are re-posted from the
    // new position and the offset set in the same scene-lock section as the swap.
    void LoadItemAt(Row *item, std::optional<int> itemOffset);
    // Moves to the item `step` away (+1 next, -1 previous), wrapping; playing on when the scene
    // was playing.
    void Move(int step);
    // True while the playlist follows time code: transport presses (buttons, MIDI, a double
    // click) are then ignored, and `pressed` pops up again.
    bool RefusedWhileSynced(QToolButton *pressed);
    void Play();
    void SetSlider(int position, bool guarded);
    // The item's file into `loaded`; false when it cannot be read or is no trajectory.
    static bool ReadItem(const TrajectoryData &data, RecordedSequence &loaded);
    void SetItemTicks(Row *row, int ticks);
    void ShowTotal();
    std::filesystem::path TrajectoryFolder() const;

    std::unique_ptr<RecordedSequence> sequence;
    Row *currentItem = nullptr;
    int total = 0;
    std::vector<int> endTimes;
    int dragIndex = -1;
    bool sliderGuard = false;
    std::filesystem::path listFile; // the playlist file last loaded or saved
};

extern TformPlaylist *formPlaylist;
