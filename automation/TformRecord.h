#pragma once

#include "shell/TformGeneral.h"

#include <QPoint>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

class FaceButton;
class QAction;
class QLabel;
class QMenu;
class QTimer;
class QToolButton;
class RecordedSequence;
class TQORPanel;
class TQORSequenceRecorder;

// The tool window "Trajectory Editor": the one trajectory the operator records from the scene,
// plays back through it, edits on a timeline, saves, loads and queues in the playlist. While it
// plays, records or follows time code the virtual sound field window is locked.
//
// The trajectory is attached to the scene, whose tick writes and moves it: every use of it here
// holds the scene lock. Unsaved changes are never lost: New, Load and opening a file ask first
// and stop on Cancel or on a save that did not happen; a load that fails changes nothing; a save
// goes through a temporary file. Everything runs on the GUI thread.
class TformRecord : public TformGeneral
{
    Q_OBJECT

public:
    static constexpr int RefreshMs = 100;
    static constexpr std::int32_t TimelineColor = 13160660;

    explicit TformRecord(QWidget *owner);
    ~TformRecord() override;

    void UpdateHeight() override;
    void ApplySkin() override;
    // The element holds only the window state; the lanes take the scene's object colours.
    void LoadSettings(const XmlElement &element) override;

    // Lane colours: objects 1 to 3; the two event lanes blend the source colours with the
    // timeline's.
    void SetObjectColors(std::int32_t source1, std::int32_t source2, std::int32_t listener);
    // The blend of a colour with the background in YUV (single precision), 0xBBGGRR.
    static std::int32_t EventColor(std::int32_t colour, std::int32_t background);

    // Asks to save a modified trajectory, then loads the file.
    void OpenFile(const std::filesystem::path &path);
    void StopTransport();
    void UpdateMidiMode();

    // Only when modified: "Trajectory has been modified. Do you want to save your changes?"
    // True when the caller may go on: nothing to save, No, or Yes and a save that succeeded.
    bool AskToSave();
    // The save dialog and the save; true when the trajectory was saved.
    bool SaveAs();
    // At the program's close, only when modified: "Save the trajectory?" True when the program
    // may close: No, or Yes and a save that succeeded; Cancel keeps it running.
    bool MayClose();
    // False (with "Wrong File!") when the file cannot be opened or is no trajectory; the
    // trajectory, title and state then stay as they were.
    bool LoadFile(const std::filesystem::path &path);
    void RefreshTimeline();
    void Rewind();
    void MergeRecordedData();
    void TakeOverVirtualRoom();
    void SetTitle(const std::string &name);

    bool Modified() const { return modified; }
    bool TransportRunning() const { return transportRunning; }
    const std::filesystem::path &FileName() const { return fileName; }
    RecordedSequence &Sequence() const { return *sequence; }
    // Stops the refresh timer for the shutdown.
    void StopTimer();

    // Handlers.
    void tRefreshTimer();
    void srPositionChange();
    void sChange();
    void sbPlayClick();
    void sbRecClick();
    void sbStopClick();
    void sbPrevClick();
    void sbNextClick();
    void sbFwdMouseDown();
    void sbFwdMouseUp();
    void sbRewMouseDown();
    void sbRewMouseUp();
    void sbMIDIClick();
    void bNewClick();
    void bLoadClick();
    void bSaveClick();
    void bQueueClick();
    void pmPopup();
    void AddmarkerClick();
    void RemovemarkerClick();
    void Clrearaftermarker1Click();
    void Clrearbeforemarker1Click();
    void ClearTrack(void (RecordedSequence::*clear)());
    bool SaveIfWanted(const char *question);
    void Clearsource11Click();
    void Clearsource22Click();
    void Clearsource21Click();
    void Clearevents1Click();
    void Insertstilness1Click();

    TQORSequenceRecorder *sr;
    TQORPanel *panelS;
    QToolButton *sbE;
    QToolButton *sbS1;
    QToolButton *sbS2;
    QToolButton *sbL;
    QToolButton *sbMIDI;
    QToolButton *sbPlay;
    QToolButton *sbRec;
    QToolButton *sbStop;
    QToolButton *sbPrev;
    QToolButton *sbRew;
    QToolButton *sbFwd;
    QToolButton *sbNext;
    FaceButton *bNew;
    FaceButton *bLoad;
    FaceButton *bSave;
    FaceButton *bQueue;
    QLabel *lPosition;
    QLabel *lLength;
    QTimer *tRefresh;
    QMenu *pm;
    QAction *Addmarker;
    QAction *Removemarker;
    QAction *Clrearaftermarker1;
    QAction *Clrearbeforemarker1;
    QAction *Clearsource11;
    QAction *Clearsource22;
    QAction *Clearsource21;
    QAction *Clearevents1;
    QAction *Insertstilness1;

private:
    void BuildPanel();
    // The start of every edit: the transport stops first.
    void BeginEdit();
    // The end of every edit: the timeline anew, the trajectory modified.
    void EndEdit();
    // The time of a tick with milliseconds, whole in the label however long.
    void ShowTime(QLabel *label, int tick);
    std::filesystem::path TrajectoryFolder() const;

    std::unique_ptr<RecordedSequence> sequence;
    bool modified = false;
    int previousRefreshTick = 0;
    int lastRefreshTick = 0;
    bool positionUpdating = false;
    bool transportRunning = false;
    std::filesystem::path fileName; // the file the trajectory was last loaded from or saved to
    QPoint popupPoint;              // where the timeline's menu popped up, in its coordinates
};

extern TformRecord *formRecord;
