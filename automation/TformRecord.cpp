/*
 * Runs the trajectory editor window: it records, plays, edits, loads and saves one
 * RecordedSequence that it owns, and draws it on a TQORSequenceRecorder timeline. The scene reads
 * the same sequence, so every read or change of it happens under SceneGuard or the room's scene
 * lock, while widget updates are made outside that lock. Every transport action first calls
 * TakeOverVirtualRoom, which stops the playlist's playback and time code following and attaches
 * this sequence to the room. A refresh timer merges the newly recorded stretch into the timeline
 * while the transport runs, and follows the room when something else moves it. The flag
 * positionUpdating keeps timeline moves made by code apart from moves made by the user.
 */
#include "automation/TformRecord.h"

#include "automation/RecordedSequence.h"
#include "automation/TformInsertStillness.h"
#include "automation/TformPlaylist.h"
#include "automation/TrajectoryFile.h"
#include "automation/TransportControls.h"
#include "platform/FileDialogs.h"
#include "platform/FileWriting.h"
#include "platform/OperatorMessages.h"
#include "platform/ProgramFolder.h"
#include "scene/TVBAPSettings.h"
#include "scene/TVirtualRoom.h"
#include "scene/TformVirtualRoom.h"
#include "shell/TSkinBitmaps.h"
#include "shell/ToolControls.h"
#include "widgets/FaceButton.h"
#include "widgets/TQORKnob.h"
#include "widgets/TQORPanel.h"
#include "widgets/TQORSequenceRecorder.h"
#include "widgets/TQORSwitch.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <vector>

TformRecord *formRecord = nullptr;

namespace
{

using TransportControls::SceneGuard;

constexpr int MainWidth = 496;
constexpr int MainHeight = 210;
// The single message shown for every failed load or save, whatever the cause.
constexpr const char *WrongFile = "Wrong File!";
constexpr const char *Filter = "Vantrel Trajectory Files (*.vtf);;All Files (*)";
constexpr const char *ModifiedQuestion = "Trajectory has been modified. Do you want to save your changes?";
constexpr const char *CloseQuestion = "Save the trajectory?";
constexpr const char *QueueQuestion = "You have to save trajectory before queueing. Do you want to save your changes?";

// The smallest size a time is shrunk to.
constexpr qreal MinimumTimePointSize = 5.0;

// Unpacks a colour whose low byte is red, the next byte green and the third byte blue; any higher
// bits are dropped.
QColor FromTColor(std::int32_t colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

} // namespace

// The timer starts at once and keeps running for the window's whole life, so tRefreshTimer can
// follow the room even when this editor's own transport is idle.
TformRecord::TformRecord(QWidget *owner)
    : TformGeneral(owner, "Trajectory Editor - New"), tRefresh(new QTimer(this)),
      sequence(std::make_unique<RecordedSequence>())
{
    setObjectName("formRecord");
    // The title panel's height comes first and the main panel's second; UpdateHeight adds the
    // second only while the main panel is shown.
    panelHeights = {TitleHeight, MainHeight};
    panelWidths = {MainWidth};
    setFixedWidth(MainWidth);
    BuildPanel();
    SetObjectColors(0x0000FF, 0x008000, 0x800080);
    tRefresh->setInterval(RefreshMs);
    connect(tRefresh, &QTimer::timeout, this, &TformRecord::tRefreshTimer);
    tRefresh->start();
    UpdateHeight();
}

// The timer is stopped first so that no refresh runs during teardown, and the room releases this
// sequence before the unique_ptr frees it.
TformRecord::~TformRecord()
{
    tRefresh->stop();
    if (virtualRoom != nullptr)
        virtualRoom->ReleaseSequence(sequence.get());
    if (formRecord == this)
        formRecord = nullptr;
}

void TformRecord::BuildPanel()
{
    using namespace ToolControls;
    using TransportControls::SpeedButton;
    QWidget *panel = panelMain;
    UsePanelPalette(panel);

    // The timeline starts with a length of 2 and the selection ending at tick 1, which matches
    // what RefreshTimeline sets for an empty trajectory.
    sr = new TQORSequenceRecorder(panel);
    sr->setObjectName("sr");
    sr->setGeometry(10, 8, 393, 169);
    sr->SetBasicTimeUnit(25);
    sr->SetLength(2);
    sr->SetSelStop(1);
    sr->SetLabelsNr(5);
    sr->SetMinimumScrollSize(8);
    sr->SetTopBarMargin(2);
    sr->SetTopBarColor(QColor(0xC0, 0xC0, 0xC0));
    sr->SetThumbColor(QColor(0x80, 0x80, 0x80));
    sr->SetMarkerColor(QColor(0x00, 0x00, 0x80));
    sr->SetColor(FromTColor(TimelineColor));
    sr->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(sr, &TQORSequenceRecorder::OnPositionChange, this, &TformRecord::srPositionChange);
    // The click point is kept so that AddmarkerClick can place a marker at the x where the menu
    // was opened.
    connect(sr, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &point)
            {
                popupPoint = point;
                pm->exec(sr->mapToGlobal(point));
            });

    panelS = new TQORPanel(panel);
    panelS->setObjectName("panelS");
    panelS->setGeometry(409, 8, 77, 154);
    panelS->SetPanelStyle(psPanel);
    panelS->SetPanelEdges(peLeft | peTop | peRight | peBottom);
    panelS->Loaded();
    UsePanelPalette(panelS);
    // The four lane buttons are checkable and each one calls sChange, so the Record button is
    // enabled only while at least one lane is chosen.
    const auto lane = [&](const char *name, const QString &caption, int row)
    {
        QToolButton *button = SpeedButton(panelS, name, QRect(5, 6 + 36 * row, 67, 32), caption, true);
        button->setText(caption);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        connect(button, &QToolButton::clicked, this, &TformRecord::sChange);
        return button;
    };
    sbS1 = lane("sbS1", "Source 1", 0);
    sbS2 = lane("sbS2", "Source 2", 1);
    sbL = lane("sbL", "Listener", 2);
    sbE = lane("sbE", "Effects", 3);

    const auto transport = [&](const char *name, const QString &tip, int x, bool checkable)
    { return SpeedButton(panel, name, QRect(x, 184, 20, 20), tip, checkable); };
    sbMIDI = transport("sbMIDI", "Follow MIDI time code", 8, true);
    sbPlay = transport("sbPlay", "Play", 28, true);
    sbRec = transport("sbRec", "Record", 48, true);
    sbStop = transport("sbStop", "Stop", 68, false);
    sbPrev = transport("sbPrev", "To the start", 88, false);
    sbRew = transport("sbRew", "Rewind", 108, false);
    sbFwd = transport("sbFwd", "Fast forward", 128, false);
    sbNext = transport("sbNext", "To the end", 148, false);
    // Record starts disabled because no lane is chosen yet.
    sbRec->setEnabled(false);
    connect(sbMIDI, &QToolButton::clicked, this, &TformRecord::sbMIDIClick);
    connect(sbPlay, &QToolButton::clicked, this, &TformRecord::sbPlayClick);
    connect(sbRec, &QToolButton::clicked, this, &TformRecord::sbRecClick);
    connect(sbStop, &QToolButton::clicked, this, &TformRecord::sbStopClick);
    connect(sbPrev, &QToolButton::clicked, this, &TformRecord::sbPrevClick);
    connect(sbNext, &QToolButton::clicked, this, &TformRecord::sbNextClick);
    // Rewind and fast forward react to pressed and released rather than clicked, so they run only
    // while the button is held down.
    connect(sbRew, &QToolButton::pressed, this, &TformRecord::sbRewMouseDown);
    connect(sbRew, &QToolButton::released, this, &TformRecord::sbRewMouseUp);
    connect(sbFwd, &QToolButton::pressed, this, &TformRecord::sbFwdMouseDown);
    connect(sbFwd, &QToolButton::released, this, &TformRecord::sbFwdMouseUp);

    const auto button = [&](const char *name, const QString &caption, int x, void (TformRecord::*handler)())
    {
        auto *b = new FaceButton(caption, panel);
        b->setObjectName(name);
        b->setGeometry(x, 186, 55, 17);
        connect(b, &FaceButton::clicked, this, handler);
        return b;
    };
    bNew = button("bNew", "New", 174, &TformRecord::bNewClick);
    bLoad = button("bLoad", "Load", 232, &TformRecord::bLoadClick);
    bSave = button("bSave", "Save", 290, &TformRecord::bSaveClick);
    bQueue = button("bQueue", "Queue", 348, &TformRecord::bQueueClick);

    // The times take the full width right of the captions, to the window's edge.
    Caption(panel, "Pos", QRect(404, 166, 22, 16), Qt::AlignLeft | Qt::AlignVCenter);
    lPosition = Caption(panel, "00:00.000", QRect(426, 166, MainWidth - 426, 16));
    lPosition->setObjectName("lPosition");
    Caption(panel, "Tot", QRect(404, 186, 22, 16), Qt::AlignLeft | Qt::AlignVCenter);
    lLength = Caption(panel, "00:00.000", QRect(426, 186, MainWidth - 426, 16));
    lLength->setObjectName("lLength");

    pm = new QMenu(this);
    pm->setObjectName("pm");
    Addmarker = pm->addAction("Add marker", this, &TformRecord::AddmarkerClick);
    Removemarker = pm->addAction("Remove marker", this, &TformRecord::RemovemarkerClick);
    // The marker actions exist but stay hidden; their handlers can still be called.
    Addmarker->setVisible(false);
    Removemarker->setVisible(false);
    Clrearaftermarker1 = pm->addAction("Clear after cursor", this, &TformRecord::Clrearaftermarker1Click);
    Clrearbeforemarker1 = pm->addAction("Clear before cursor", this, &TformRecord::Clrearbeforemarker1Click);
    Clearsource11 = pm->addAction("Clear source 1", this, &TformRecord::Clearsource11Click);
    Clearsource22 = pm->addAction("Clear source 2", this, &TformRecord::Clearsource22Click);
    Clearsource21 = pm->addAction("Clear listener", this, &TformRecord::Clearsource21Click);
    Clearevents1 = pm->addAction("Clear effects", this, &TformRecord::Clearevents1Click);
    Insertstilness1 = pm->addAction("Insert stillness...", this, &TformRecord::Insertstilness1Click);
    connect(pm, &QMenu::aboutToShow, this, &TformRecord::pmPopup);
}

void TformRecord::UpdateHeight()
{
    setFixedHeight(panelHeights[0] + (panelMain->isHidden() ? 0 : panelHeights[1]));
}

void TformRecord::ApplySkin()
{
    TformGeneral::ApplySkin();
    panelMain->SetWallpaperBitmap(SkinBitmaps->Bitmap(u"panel"));
    panelS->SetWallpaperBitmap(SkinBitmaps->Bitmap(u"panel"));
    for (QToolButton *lane : {sbS1, sbS2, sbL, sbE})
        ToolControls::SetGlyph(lane, SkinBitmaps->Bitmap(u"recS"));
    for (FaceButton *b : {bNew, bLoad, bSave, bQueue})
        b->SetFace(SkinBitmaps->Bitmap(u"midButton"));
    ToolControls::SetGlyph(sbPlay, SkinBitmaps->Bitmap(u"playS"));
    ToolControls::SetGlyph(sbRec, SkinBitmaps->Bitmap(u"recordS"));
    ToolControls::SetGlyph(sbStop, SkinBitmaps->Bitmap(u"stopS"));
    ToolControls::SetGlyph(sbRew, SkinBitmaps->Bitmap(u"revS"));
    ToolControls::SetGlyph(sbFwd, SkinBitmaps->Bitmap(u"fwdS"));
    ToolControls::SetGlyph(sbPrev, SkinBitmaps->Bitmap(u"prevS"));
    ToolControls::SetGlyph(sbNext, SkinBitmaps->Bitmap(u"nextS"));
    ToolControls::SetGlyph(sbMIDI, SkinBitmaps->Bitmap(u"midiS"));
}

// The element's contents are ignored; the object colours are taken from the VBAP settings when
// those exist, and the constructor's defaults stay otherwise.
void TformRecord::LoadSettings(const XmlElement &)
{
    if (settingsVBAP != nullptr)
        SetObjectColors(settingsVBAP->colorSource1, settingsVBAP->colorSource2, settingsVBAP->colorListener);
}

// Only the two sources get an event colour, because the timeline has only two event lanes.
void TformRecord::SetObjectColors(std::int32_t source1, std::int32_t source2, std::int32_t listener)
{
    sr->SetObject1Color(FromTColor(source1));
    sr->SetObject2Color(FromTColor(source2));
    sr->SetObject3Color(FromTColor(listener));
    sr->SetObject1EventColor(FromTColor(EventColor(source1, TimelineColor)));
    sr->SetObject2EventColor(FromTColor(EventColor(source2, TimelineColor)));
}

// Mixes the colour halfway with the background in YUV space and converts the result back to a
// packed colour, with each channel rounded and clamped to 0..255. For example, black on a 0xFFFFFF
// background: white has y 1, u 0 and v 0, so the mean is y 0.5, u 0, v 0, and each channel comes
// out as floor(127.5 + 0.5) = 128, which gives 0x808080.
std::int32_t TformRecord::EventColor(std::int32_t colour, std::int32_t background)
{
    struct Yuv
    {
        float y, u, v;
    };
    const auto yuv = [](std::int32_t c)
    {
        const float r = static_cast<float>(c & 0xFF) / 255.0f;
        const float g = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
        const float b = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
        return Yuv{0.299f * r + 0.587f * g + 0.114f * b, -0.147f * r - 0.289f * g + 0.436f * b,
                   0.615f * r - 0.515f * g - 0.100f * b};
    };
    const Yuv a = yuv(colour);
    const Yuv b = yuv(background);
    const float y = (a.y + b.y) / 2.0f;
    const float u = (a.u + b.u) / 2.0f;
    const float v = (a.v + b.v) / 2.0f;
    const auto byte = [](float channel)
    { return static_cast<std::int32_t>(std::clamp(std::floor(channel * 255.0f + 0.5f), 0.0f, 255.0f)); };
    return byte(y + 1.14f * v) | byte(y - 0.395f * u - 0.581f * v) << 8 | byte(y + 2.032f * u) << 16;
}

std::filesystem::path TformRecord::TrajectoryFolder() const
{
    return ProgramFolder::File("trajectories");
}

// Used at shutdown; after this call the editor no longer follows the room.
void TformRecord::StopTimer()
{
    tRefresh->stop();
}

// Timeline

void TformRecord::ShowTime(QLabel *label, int tick)
{
    const QString text = QString::fromStdString(RecordedSequence::FormatTicks(tick, true));
    label->setText(text);
    // A time of hours may be wider than the label in the panel's font (up to "29:07:37.475", the
    // longest trajectory a file holds): it is shown whole, in the largest smaller size that holds it.
    QFont font = label->parentWidget()->font();
    const int width = label->contentsRect().width();
    // When the text fits, or the font has no point size (it is pixel sized), the label goes back
    // to the panel's font with no shrinking.
    if (QFontMetrics(font).horizontalAdvance(text) <= width || font.pointSizeF() <= 0)
    {
        label->setFont(QFont()); // the panel's again
        return;
    }
    // Shrinks in steps of half a point and never goes below MinimumTimePointSize. For example, a 9
    // pt font that is too wide but fits at 8.5 pt stops at 8.5; text that is still too wide at 5
    // pt stays at 5 pt and overflows.
    while (font.pointSizeF() - 0.5 >= MinimumTimePointSize &&
           QFontMetrics(font).horizontalAdvance(text) > width)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    label->setFont(font);
}

// Rebuilds the whole timeline from the sequence: redundant events are dropped first, so that they
// are neither drawn nor kept, and the segments are then collected over ticks 0..length-1.
void TformRecord::RefreshTimeline()
{
    std::vector<TRange> source1, source2, listener;
    std::vector<int> lane1, lane2;
    int length = 2;
    {
        const auto guard = SceneGuard();
        // Even an empty trajectory gets a length of 2, so the last tick is 1 and the selection and
        // range arguments never become negative.
        length = std::max(sequence->PointCount(), 2);
        sequence->RemoveRedundantEvents();
        sequence->MotionSegments(source1, source2, listener, lane1, lane2, 0, length - 1);
    }
    sr->SetLength(length);
    ShowTime(lLength, length - 1);
    sr->SetSelStop(length - 1);
    sr->SetSelStart(0);
    sr->SetMovementRanges(std::move(source1), 0);
    sr->SetMovementRanges(std::move(source2), 1);
    sr->SetMovementRanges(std::move(listener), 2);
    sr->SetEventsPositions(std::move(lane1), 0);
    sr->SetEventsPositions(std::move(lane2), 1);
    sr->update();
}

// Redraws the timeline and puts both the display and the sequence at tick 0; positionUpdating
// stops srPositionChange from taking the room over because of this move.
void TformRecord::Rewind()
{
    RefreshTimeline();
    ShowTime(lPosition, 0);
    positionUpdating = true;
    sr->SetPosition(0);
    positionUpdating = false;
    const auto guard = SceneGuard();
    sequence->Rewind();
}

// Moves the timeline to the sequence's current tick and, while recording, merges in only the
// stretch between the last two refresh ticks, for the checked lanes only. The sequence's objects 1
// to 3 map to the timeline's movement lanes 0 to 2.
void TformRecord::MergeRecordedData()
{
    int current = 0;
    {
        const auto guard = SceneGuard();
        current = sequence->CurrentTick();
        if (sbRec->isChecked())
        {
            previousRefreshTick = lastRefreshTick;
            lastRefreshTick = current;
            const std::pair<QToolButton *, int> lanes[] = {{sbS1, 1}, {sbS2, 2}, {sbL, 3}};
            for (const auto &[button, object] : lanes)
                if (button->isChecked())
                {
                    std::vector<TRange> ranges;
                    sequence->ComponentSegments(ranges, object, previousRefreshTick, current);
                    sr->MergeMovementRanges(std::move(ranges), object - 1, previousRefreshTick, current);
                }
            if (sbE->isChecked())
            {
                std::vector<int> lane1, lane2;
                sequence->EventTicksByChannel(lane1, lane2, previousRefreshTick, current);
                sr->MergeEventsPositions(std::move(lane1), 0, previousRefreshTick, current);
                sr->MergeEventsPositions(std::move(lane2), 1, previousRefreshTick, current);
            }
        }
    }
    // The timeline only grows here: when the current tick is 120 and the length is 100, the length
    // becomes 121, while an earlier tick leaves it unchanged.
    sr->SetLength(std::max(current + 1, sr->Length()));
    positionUpdating = true;
    sr->SetPosition(current);
    positionUpdating = false;
    ShowTime(lPosition, current);
    ShowTime(lLength, sr->Length() - 1);
    sr->update();
}

// While the transport runs, each tick merges data as long as the room still plays; once playback
// has ended, the editor stops its own transport. While idle, it refreshes only when the room plays
// this sequence and the room's tick differs from the timeline, for example when another control
// has moved the position.
void TformRecord::tRefreshTimer()
{
    if (transportRunning)
    {
        if (virtualRoom != nullptr && virtualRoom->IsPlaying())
            MergeRecordedData();
        else
            StopTransport();
        return;
    }
    if (virtualRoom == nullptr)
        return;
    bool moved = false;
    {
        std::lock_guard guard(virtualRoom->SceneLock());
        moved = virtualRoom->GetSequence() == sequence.get() && sequence->CurrentTick() != sr->Position();
    }
    if (moved)
        MergeRecordedData();
}

// A user move of the timeline takes the room over, applies this trajectory's room and seeks the
// scene there; moves that code makes under positionUpdating return early.
void TformRecord::srPositionChange()
{
    if (positionUpdating)
        return;
    TakeOverVirtualRoom();
    if (formVirtualRoom != nullptr)
        formVirtualRoom->ApplySequenceRoom(sequence.get(), true);
    if (virtualRoom != nullptr)
        virtualRoom->SeekSequence(sr->Position());
    ShowTime(lPosition, sr->Position());
}

// "New" is shown as it is; any other path is reduced to its file name without folder or extension.
void TformRecord::SetTitle(const std::string &name)
{
    const QString caption =
        "Trajectory Editor - " + QString::fromStdString(name == "New" ? name : TformPlaylist::ItemName(name));
    setWindowTitle(caption);
    label->setText(caption);
}

// Transport

void TformRecord::TakeOverVirtualRoom()
{
    if (formPlaylist != nullptr)
    {
        if (formPlaylist->sbPlay->isChecked())
            formPlaylist->StopPlayback();
        if (formPlaylist->sbMIDI->isChecked())
        {
            formPlaylist->sbMIDI->setChecked(false);
            formPlaylist->UpdateSyncMode();
        }
    }
    if (virtualRoom == nullptr)
        return;
    std::lock_guard guard(virtualRoom->SceneLock());
    if (virtualRoom->GetSequence() != sequence.get())
        virtualRoom->AttachSequence(sequence.get());
}

// The room's form is unlocked before the scene stops. Only this editor's sequence is stopped, and
// a final merge picks up the data recorded since the last refresh tick.
void TformRecord::StopTransport()
{
    panelS->setEnabled(true);
    if (formVirtualRoom != nullptr)
        formVirtualRoom->Unlock();
    sr->SetFollowPosition(false);
    const bool wasRecording = sbRec->isChecked();
    sbPlay->setChecked(false);
    sbRec->setChecked(false);
    if (virtualRoom != nullptr)
    {
        // Only the editor's own trajectory is stopped, never the playlist's.
        std::lock_guard guard(virtualRoom->SceneLock());
        if (virtualRoom->GetSequence() == sequence.get())
            virtualRoom->StopSequence();
    }
    MergeRecordedData();
    transportRunning = false;
    // After a recording, the partial merges are replaced by a full rebuild, which also drops
    // redundant events.
    if (wasRecording)
        RefreshTimeline();
}

void TformRecord::sChange()
{
    sbRec->setEnabled(sbS1->isChecked() || sbS2->isChecked() || sbL->isChecked() || sbE->isChecked());
}

// Unchecking Play stops the transport. Checking it unchecks Record, because playing and recording
// exclude each other, then locks the room's form and starts playback.
void TformRecord::sbPlayClick()
{
    if (!sbPlay->isChecked())
    {
        StopTransport();
        return;
    }
    sbRec->setChecked(false);
    sr->SetFollowPosition(true);
    TakeOverVirtualRoom();
    if (formVirtualRoom != nullptr)
    {
        formVirtualRoom->ApplySequenceRoom(sequence.get(), true);
        formVirtualRoom->Lock();
    }
    if (virtualRoom != nullptr)
        virtualRoom->StartPlayback();
    transportRunning = true;
}

// The lane panel is disabled so that the chosen lanes cannot change during the take, and
// lastRefreshTick starts at the current tick so that the first merge begins where the recording
// does.
void TformRecord::sbRecClick()
{
    if (!sbRec->isChecked())
    {
        StopTransport();
        return;
    }
    sbPlay->setChecked(false);
    panelS->setEnabled(false);
    {
        const auto guard = SceneGuard();
        lastRefreshTick = sequence->CurrentTick();
    }
    sr->SetFollowPosition(true);
    TakeOverVirtualRoom();
    if (formVirtualRoom != nullptr)
        formVirtualRoom->Lock();
    if (virtualRoom != nullptr)
    {
        // The room the trajectory is made in: the scene's, with the late reverberation of the
        // sound field window.
        const TformVirtualRoom *room = formVirtualRoom;
        std::lock_guard guard(virtualRoom->SceneLock());
        // The room settings go into the trajectory header only when the room's form exists,
        // because the late reverberation values come from its controls.
        if (room != nullptr)
            sequence->SetHeader(virtualRoom->GetFieldModel(), virtualRoom->GetRoomLength(),
                                virtualRoom->GetRoomWidth(), virtualRoom->GetRoomHeight(),
                                virtualRoom->GetWallCoefficient(0), virtualRoom->GetWallCoefficient(1),
                                virtualRoom->GetWallCoefficient(2), virtualRoom->GetWallCoefficient(3),
                                room->sAutoset->StateOn(), room->sModulation->StateOn(), room->sBoom->StateOn(),
                                room->dPredelay->GetValue(), room->dColour->GetValue(), room->dVolume->GetValue());
        virtualRoom->StartRecording(sbS1->isChecked(), sbS2->isChecked(), sbL->isChecked(), sbE->isChecked());
    }
    // The trajectory counts as modified only when a lane was chosen for the take.
    modified = sbS1->isChecked() || sbS2->isChecked() || sbL->isChecked() || sbE->isChecked();
    transportRunning = true;
}

void TformRecord::sbStopClick()
{
    StopTransport();
}

void TformRecord::sbPrevClick()
{
    TakeOverVirtualRoom();
    if (formVirtualRoom != nullptr)
        formVirtualRoom->ApplySequenceRoom(sequence.get(), true);
    // While the transport runs, the scene itself is sought. Otherwise only the timeline moves; it
    // does so without positionUpdating, unlike in Rewind, so any OnPositionChange it raises
    // reaches srPositionChange, which seeks the room.
    if (transportRunning && virtualRoom != nullptr)
        virtualRoom->SeekSequence(0);
    else
        sr->SetPosition(0);
}

void TformRecord::sbNextClick()
{
    TakeOverVirtualRoom();
    if (formVirtualRoom != nullptr)
        formVirtualRoom->ApplySequenceRoom(sequence.get(), true);
    // The end is the timeline's last tick, which can lie past the sequence's points after a
    // recording has grown the timeline.
    const int last = sr->Length() - 1;
    if (transportRunning && virtualRoom != nullptr)
        virtualRoom->SeekSequence(last);
    else
        sr->SetPosition(last);
}

// Fast forward runs from the press until sbFwdMouseUp; the room is taken over only on the press.
void TformRecord::sbFwdMouseDown()
{
    TakeOverVirtualRoom();
    if (formVirtualRoom != nullptr)
        formVirtualRoom->ApplySequenceRoom(sequence.get(), true);
    if (virtualRoom != nullptr)
        virtualRoom->FastForwardOn();
}

void TformRecord::sbFwdMouseUp()
{
    if (virtualRoom != nullptr)
        virtualRoom->FastForwardOff();
}

void TformRecord::sbRewMouseDown()
{
    TakeOverVirtualRoom();
    if (formVirtualRoom != nullptr)
        formVirtualRoom->ApplySequenceRoom(sequence.get(), true);
    if (virtualRoom != nullptr)
        virtualRoom->RewindOn();
}

void TformRecord::sbRewMouseUp()
{
    if (virtualRoom != nullptr)
        virtualRoom->RewindOff();
}

void TformRecord::sbMIDIClick()
{
    UpdateMidiMode();
}

// While time code is followed, every transport control and the lane panel are disabled. Leaving
// this mode re-enables them, but Record comes back only through sChange.
void TformRecord::UpdateMidiMode()
{
    const bool following = sbMIDI->isChecked();
    for (QWidget *control :
         std::initializer_list<QWidget *>{sbPlay, sbRec, sbStop, sbRew, sbFwd, sbPrev, sbNext, panelS})
        control->setEnabled(!following);
    if (!following)
        sChange(); // Record stays disabled without a lane chosen
    if (following)
    {
        TakeOverVirtualRoom();
        if (formVirtualRoom != nullptr)
            formVirtualRoom->ApplySequenceRoom(sequence.get(), true);
        // StopTransport unlocks the room's form, so the Lock that follows has to come after it for
        // the form to stay locked while synced.
        StopTransport();
        if (formVirtualRoom != nullptr)
            formVirtualRoom->Lock();
        if (virtualRoom != nullptr)
            virtualRoom->SyncOn();
    }
    else
    {
        if (formVirtualRoom != nullptr)
            formVirtualRoom->Unlock();
        if (virtualRoom != nullptr)
            virtualRoom->SyncOff();
    }
}

// Editing

void TformRecord::BeginEdit()
{
    if (sbPlay->isChecked() || sbRec->isChecked())
        StopTransport();
}

// Redraws the timeline from the changed sequence and marks the trajectory as unsaved.
void TformRecord::EndEdit()
{
    RefreshTimeline();
    modified = true;
}

void TformRecord::Clrearaftermarker1Click()
{
    BeginEdit();
    {
        const auto guard = SceneGuard();
        sequence->ClearAfterMarker(sr->Position());
    }
    EndEdit();
}

void TformRecord::Clrearbeforemarker1Click()
{
    BeginEdit();
    // The cursor tick is read before the clear, and the timeline is then put back to tick 0.
    const int marker = sr->Position();
    {
        const auto guard = SceneGuard();
        sequence->ClearBeforeMarker(marker);
    }
    sr->SetPosition(0);
    EndEdit();
}

// Clears one object's track of a trajectory that has points, as one edit.
void TformRecord::ClearTrack(void (RecordedSequence::*clear)())
{
    BeginEdit();
    {
        const auto guard = SceneGuard();
        if (sequence->PointCount() > 0)
            (sequence.get()->*clear)();
    }
    EndEdit();
}

void TformRecord::Clearsource11Click()
{
    ClearTrack(&RecordedSequence::ClearSource1Track);
}

void TformRecord::Clearsource22Click()
{
    ClearTrack(&RecordedSequence::ClearSource2Track);
}

void TformRecord::Clearsource21Click()
{
    ClearTrack(&RecordedSequence::ClearListenerTrack);
}

void TformRecord::Clearevents1Click()
{
    BeginEdit();
    {
        const auto guard = SceneGuard();
        sequence->ClearEvents();
    }
    EndEdit();
}

void TformRecord::Insertstilness1Click()
{
    BeginEdit();
    std::unique_ptr<TformInsertStillness> dialog;
    {
        const auto guard = SceneGuard();
        // The dialog is built under the lock because it reads the sequence, and it runs without
        // the lock so that the scene is not blocked while it is open.
        dialog = std::make_unique<TformInsertStillness>(this, *sequence);
    }
    dialog->exec();
    const int count = dialog->InsertCount();
    dialog.reset();
    // A count of 0 leaves the trajectory untouched and unmodified, although BeginEdit has already
    // stopped the transport.
    if (count == 0)
        return;
    {
        const auto guard = SceneGuard();
        sequence->InsertStillness(sr->Position(), count);
    }
    EndEdit();
}

// The edit actions are enabled only when the trajectory has points; the marker actions are not
// touched here.
void TformRecord::pmPopup()
{
    bool points = false;
    {
        const auto guard = SceneGuard();
        points = sequence->PointCount() > 0;
    }
    for (QAction *item : {Clrearaftermarker1, Clrearbeforemarker1, Clearsource11, Clearsource22, Clearsource21,
                          Clearevents1, Insertstilness1})
        item->setEnabled(points);
}

void TformRecord::AddmarkerClick()
{
    sr->AddMarker(popupPoint.x());
}

void TformRecord::RemovemarkerClick()
{
    sr->RemoveActiveMarker();
}

// Files

// Unsaved changes: asks the question; Yes saves (a cancelled or failed save keeps them),
// No drops them, Cancel keeps them. True when the caller may go on.
bool TformRecord::SaveIfWanted(const char *question)
{
    if (!modified)
        return true;
    switch (OperatorMessages::Current().AskYesNoCancel(question))
    {
    case OperatorMessages::Answer::Yes:
        // SaveAs returns false when its dialog is cancelled or the write fails, so the caller
        // stops and the changes stay.
        return SaveAs();
    case OperatorMessages::Answer::No:
        return true;
    case OperatorMessages::Answer::Cancel:
        break;
    }
    return false;
}

bool TformRecord::AskToSave()
{
    return SaveIfWanted(ModifiedQuestion);
}

bool TformRecord::MayClose()
{
    return SaveIfWanted(CloseQuestion);
}

// The file name is cleared, so the next save offers no name and the next load opens the
// trajectories folder.
void TformRecord::bNewClick()
{
    if (!AskToSave())
        return;
    if (sbPlay->isChecked() || sbRec->isChecked())
        StopTransport();
    {
        const auto guard = SceneGuard();
        sequence->Clear();
    }
    Rewind();
    SetTitle("New");
    modified = false;
    fileName.clear();
}

void TformRecord::bLoadClick()
{
    if (!AskToSave())
        return;
    // The dialog opens in the current file's folder, or in the trajectories folder when there is
    // no file yet.
    const std::optional<std::filesystem::path> chosen = FileDialogs::Current().OpenFileName(
        "Load Trajectory", fileName.empty() ? TrajectoryFolder() : fileName.parent_path(), Filter);
    if (chosen)
        LoadFile(*chosen);
}

// The same path as Load, for callers that already have a file: unsaved changes are asked about
// first.
void TformRecord::OpenFile(const std::filesystem::path &path)
{
    if (AskToSave())
        LoadFile(path);
}

bool TformRecord::LoadFile(const std::filesystem::path &path)
{
    // Read into a trajectory of its own: only a file read whole replaces the one being edited.
    RecordedSequence loaded;
    try
    {
        // A false result is turned into an exception, so that failures reported either way get the
        // same message and leave the editor unchanged.
        if (!TrajectoryFile::DecodeFile(path, loaded))
            throw std::runtime_error("cannot read the file");
    }
    catch (const std::exception &)
    {
        OperatorMessages::Current().Error(WrongFile);
        return false;
    }
    // The transport is stopped before the swap, so the room never plays the trajectory while it is
    // being replaced.
    if (sbPlay->isChecked() || sbRec->isChecked())
        StopTransport();
    {
        const auto guard = SceneGuard();
        // After the swap, loaded holds the old trajectory, which is destroyed when the function
        // returns, outside the scene lock.
        std::swap(*sequence, loaded);
    }
    Rewind();
    fileName = path;
    modified = false;
    SetTitle(path.string());
    return true;
}

// The save dialog is shown every time, also for the Save button; the file name and the modified
// flag change only after a successful write.
bool TformRecord::SaveAs()
{
    const std::optional<std::filesystem::path> chosen =
        FileDialogs::Current().SaveFileName("Save Trajectory", TrajectoryFolder(), Filter, "vtf", fileName);
    if (!chosen)
        return false;
    try
    {
        // The file is made under the scene lock and written without it, so that the scene tick
        // does not wait for the disk.
        std::vector<std::uint8_t> bytes;
        {
            const auto guard = SceneGuard();
            bytes = TrajectoryFile::Encode(*sequence);
        }
        // The bytes are written through a temporary file beside the target, and any exception from
        // the writing ends in the WrongFile message.
        FileWriting::ReplaceFile(*chosen, FileWriting::TemporaryBeside(*chosen),
                                 std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
    }
    catch (const std::exception &)
    {
        OperatorMessages::Current().Error(WrongFile);
        return false;
    }
    fileName = *chosen;
    modified = false;
    SetTitle(chosen->string());
    return true;
}

void TformRecord::bSaveClick()
{
    SaveAs();
}

// Queueing needs a saved file that exists; an error from exists counts as a missing file. When the
// operator saves but the save is cancelled or fails, modified stays set and nothing is queued.
void TformRecord::bQueueClick()
{
    std::error_code error;
    if (modified || fileName.empty() || !std::filesystem::exists(fileName, error))
    {
        if (!OperatorMessages::Current().AskYesCancel(QueueQuestion))
            return;
        SaveAs();
        if (modified)
            return;
    }
    if (formPlaylist == nullptr)
        return;
    formPlaylist->ShowAndFlash();
    // A new trajectory whose save was cancelled has no file name, so nothing is added. Only a full
    // list is reported here, and the playlist flashes in either case.
    if (!fileName.empty() && formPlaylist->AddTrajectory(fileName) == TformPlaylist::AddResult::Full)
        TformPlaylist::ReportFull({fileName.filename().string()});
}
