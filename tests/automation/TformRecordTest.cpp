/*
 * Tests of the trajectory editor form, driven through its buttons, menu actions and slots against
 * the scene that TrajectoryWindowsFixture provides. Each test queues the operator's replies ahead
 * of time: choices and answers for message boxes, and dialogs.answers for file dialogs. Tick
 * advances the scene by ticks while the editor records or plays it. Afterwards the test checks the
 * editor's sequence, the timeline widget sr, the title label and the shared room. Several tests
 * also involve the playlist and equalizer forms, which compete with the editor for the room's
 * sequence and its time-code sync.
 */
#include "automation/AutomationLife.h"
#include "automation/EventDispatcher.h"
#include "automation/TformInsertStillness.h"
#include "automation/TformRecord.h"
#include "automation/TrajectoryFile.h"
#include "widgets/TQORPanel.h"
#include "tests/automation/TrajectoryWindowsFixture.h"
#include "processing/TformEqualizer.h"
#include "widgets/TQORKnob.h"
#include "widgets/TQORSequenceRecorder.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <fstream>

namespace
{

using Kind = RecordingMessages::Kind;
using Answer = OperatorMessages::Answer;

// The exact text of the three-way question asked before a modified trajectory would be replaced;
// tests match it with messages.Shown.
constexpr const char *ModifiedQuestion = "Trajectory has been modified. Do you want to save your changes?";

// Uses the fixture's scene, message and dialog stubs, and its home directory, where trajectories
// are written and read.
class TformRecordTest : public TrajectoryWindowsFixture
{
protected:
    // The fixture owns the form, and this is only a reference to it, so each test acts on the same
    // instance the fixture set up.
    TformRecord &editor = *formRecord;

    // Stands in for a user's click: a checkable button flips its checked state, and any other
    // button is left unchecked, so clicked(false) is delivered.
    void Click(QToolButton *button)
    {
        button->setChecked(button->isCheckable() ? !button->isChecked() : false);
        // Emitting the signal directly runs the form's connected slots at once with the new
        // checked state, without an event loop.
        emit button->clicked(button->isChecked());
    }

    // Records n ticks of source 1 led along x by 2 cm a tick from (2, 2); the places the scene
    // gave it after each tick.
    std::vector<float> RecordWalk(int n)
    {
        // The start place, set before arming, is where the walk begins; on tick 3, for example, x
        // becomes 2.06.
        Source1().SetPosition(2.0f, 2.0f);
        editor.sbS1->setChecked(true);
        // Arming the lane only changes the button; sChange is what lets record see the armed lane.
        editor.sChange();
        Click(editor.sbRec);
        std::vector<float> places;
        for (int i = 1; i <= n; ++i)
        {
            Source1().SetPosition(2.0f + 0.02f * static_cast<float>(i), 2.0f);
            Tick();
            // The value read back is whatever x the scene holds after the tick, not necessarily
            // the one just set.
            places.push_back(Source1().x);
        }
        // Stopping ends the take. With n ticks the sequence holds n + 1 points, as the 20-tick
        // walk later shows with 21.
        Click(editor.sbStop);
        return places;
    }

    // The window title as the editor shows it in its label, e.g. "Trajectory Editor - walk" after
    // saving walk.vtf.
    std::string Title() const { return editor.label->text().toStdString(); }
};

TEST_F(TformRecordTest, TheEventColourBlendsWithTheTimeline)
{
    // Colours are packed as red << 16 | green << 8 | blue. Blending pure blue with the timeline
    // colour gives red 100, green 104, blue 234, while black with black and white with white stay
    // unchanged.
    EXPECT_EQ(TformRecord::EventColor(0x0000FF, 13160660), 100 << 16 | 104 << 8 | 234);
    EXPECT_EQ(TformRecord::EventColor(0x000000, 0x000000), 0);
    EXPECT_EQ(TformRecord::EventColor(0xFFFFFF, 0xFFFFFF), 0xFFFFFF);
}

TEST_F(TformRecordTest, TheTimesShowEvenTheLongestTrajectoryWhole)
{
    // In the operator's font: a time that does not fit the label takes a smaller size.
    editor.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    // The largest tick index this formula allows from TrajectoryFile's maximum file size; the test
    // expects it to show as 29:07:37.475.
    const int longest = static_cast<int>((TrajectoryFile::MaxFileSize - 122) / 32) - 1;
    // One tick is 25 ms: 1440000 ticks are 36000 s, shown as 10:00:00.000, and one tick fewer is
    // 9:59:59.975. The trailing 0 checks that a short time returns the label to its normal font.
    const std::pair<int, const char *> cases[] = {
        {0, "00:00.000"},              {1439999, "9:59:59.975"}, {1440000, "10:00:00.000"},
        {27 * 144000, "27:00:00.000"}, {longest, "29:07:37.475"}, {0, "00:00.000"},
    };
    for (const auto &[ticks, text] : cases)
    {
        SCOPED_TRACE(text);
        editor.Sequence().Clear();
        editor.RefreshTimeline();
        // A length of ticks + 1 makes the last tick index equal ticks, and the label shows the
        // time of that index.
        editor.sr->SetLength(ticks + 1);
        editor.MergeRecordedData();
        const QLabel *label = editor.lLength;
        EXPECT_EQ(label->text(), text);
        // The text must fit the label's content width, which is how a smaller font is proven to be
        // in use for long times.
        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->contentsRect().width());
        // Only at zero, which here means the first and last cases, is the font expected to be the
        // parent panel's again.
        if (ticks == 0)
            EXPECT_EQ(label->font(), label->parentWidget()->font()) << "the panel's own again";
    }
}

TEST_F(TformRecordTest, AnEmptyTrajectoryShowsTwoTicksAndRecordWaitsForALane)
{
    editor.RefreshTimeline();
    // An empty trajectory still spans two ticks, so its length reads 00:00.025, one 25 ms step.
    EXPECT_EQ(editor.sr->Length(), 2);
    EXPECT_EQ(editor.lLength->text(), "00:00.025");
    editor.sr->SetPosition(1);
    EXPECT_EQ(editor.sr->Position(), 1);

    // Record stays disabled until at least one lane is armed; toggling the effects lane enables it
    // and toggling it again disables it.
    EXPECT_FALSE(editor.sbRec->isEnabled());
    Click(editor.sbE);
    EXPECT_TRUE(editor.sbRec->isEnabled());
    Click(editor.sbE);
    EXPECT_FALSE(editor.sbRec->isEnabled());

    // Recording only the effects marks the trajectory modified.
    Click(editor.sbE);
    Click(editor.sbRec);
    EXPECT_TRUE(editor.Modified());
    EXPECT_TRUE(editor.TransportRunning());
    // While recording, the lane panel is disabled and the room is locked; stopping reverses both.
    EXPECT_FALSE(editor.panelS->isEnabled());
    EXPECT_TRUE(RoomLocked());
    EXPECT_TRUE(editor.Sequence().HasHeader());
    Click(editor.sbStop);
    EXPECT_FALSE(RoomLocked());
    EXPECT_TRUE(editor.panelS->isEnabled());
}

TEST_F(TformRecordTest, RecordingFollowsTheSceneAndPlaybackStopsItselfAtTheEnd)
{
    const std::vector<float> places = RecordWalk(20);
    EXPECT_FALSE(editor.TransportRunning());
    // Twenty ticks give 21 points, with movement only on lane 0.
    EXPECT_EQ(editor.Sequence().PointCount(), 21);
    EXPECT_EQ(editor.sr->Length(), 21);
    EXPECT_EQ(editor.sr->MovementRanges(0).size(), 1u);
    EXPECT_TRUE(editor.sr->MovementRanges(1).empty()) << "source 2 was not recorded";

    editor.sr->SetPosition(7);
    // Prev moves the cursor to 0 and applies that point, so the scene jumps back to the first
    // recorded place.
    Click(editor.sbPrev);
    EXPECT_EQ(editor.sr->Position(), 0);
    EXPECT_EQ(Source1().x, places[0]);
    // Moving the source elsewhere before playing shows that playback, not the last manual
    // position, sets x.
    Source1().SetPosition(6.0f, 5.0f);
    Click(editor.sbPlay);
    EXPECT_TRUE(RoomLocked());
    EXPECT_FALSE(editor.sbRec->isChecked());
    // Each playback tick must reproduce the recorded places in order.
    for (std::size_t i = 0; i < 10; ++i)
    {
        Tick();
        EXPECT_EQ(Source1().x, places[i]) << i;
    }
    // The refresh timer slot is called by hand because no event loop runs. It moves the cursor to
    // the transport's position, 10 after 10 ticks.
    editor.tRefreshTimer();
    EXPECT_EQ(editor.sr->Position(), 10);
    // Twenty more ticks pass the 21-point end; the next refresh must stop the transport, release
    // the room and leave the last place applied.
    Tick(20);
    editor.tRefreshTimer(); // within one refresh of the end the transport stops
    EXPECT_FALSE(editor.sbPlay->isChecked());
    EXPECT_FALSE(editor.TransportRunning());
    EXPECT_FALSE(RoomLocked());
    EXPECT_EQ(Source1().x, places.back());
}

TEST_F(TformRecordTest, EditsStopTheTransportAndMarkTheTrajectory)
{
    RecordWalk(20);
    dialogs.answers.push_back(home / "trajectories/walk.vtf");
    // Saving first clears the modified flag, so the edits below are what mark it again.
    ASSERT_TRUE(editor.SaveAs());
    EXPECT_FALSE(editor.Modified());

    // Clear after cursor on the last tick removes nothing, yet marks.
    editor.sr->SetPosition(20);
    editor.Clrearaftermarker1Click();
    EXPECT_EQ(editor.Sequence().PointCount(), 21);
    EXPECT_TRUE(editor.Modified());

    // Clear before cursor on tick 0 keeps everything and the cursor.
    editor.sr->SetPosition(0);
    editor.Clrearbeforemarker1Click();
    EXPECT_EQ(editor.Sequence().PointCount(), 21);
    EXPECT_EQ(editor.sr->Position(), 0);

    editor.sr->SetPosition(5);
    // Clearing before tick 5 drops ticks 0 to 4: 21 − 5 = 16 points, and the cursor returns to 0.
    editor.Clrearbeforemarker1Click();
    EXPECT_EQ(editor.Sequence().PointCount(), 16);
    EXPECT_EQ(editor.sr->Position(), 0);

    // Insert stillness stops a running playback first.
    Click(editor.sbPlay);
    Tick(2);
    ASSERT_TRUE(editor.TransportRunning());
    editor.sr->SetPosition(3);
    // The operator types 100 ms (4 steps) and confirms.
    QTimer::singleShot(0, []
                       {
                           auto *dialog = qobject_cast<TformInsertStillness *>(QApplication::activeModalWidget());
                           ASSERT_NE(dialog, nullptr);
                           dialog->meInsert->setText("00:00:100");
                           dialog->meInsertChange();
                           dialog->Button1Click();
                       });
    editor.Insertstilness1Click();
    EXPECT_FALSE(editor.TransportRunning());
    EXPECT_FALSE(virtualRoom->IsPlaying());
    // 100 ms at 25 ms a tick inserts 4 points: 16 + 4 = 20.
    EXPECT_EQ(editor.Sequence().PointCount(), 20);

    editor.Clearsource11Click();
    EXPECT_TRUE(editor.sr->MovementRanges(0).empty());

    // The menu offers the edits only on a trajectory with points.
    editor.pmPopup();
    EXPECT_TRUE(editor.Clearevents1->isEnabled());
    messages.choices.push_back(Answer::No);
    // Answering No discards the changes, so the trajectory is empty and the popup hides or
    // disables its point edits.
    editor.bNewClick();
    editor.pmPopup();
    EXPECT_FALSE(editor.Insertstilness1->isEnabled());
    EXPECT_FALSE(editor.Addmarker->isVisible());
}

TEST_F(TformRecordTest, EachClearOfThePopUpClearsItsOwnTrack)
{
    const struct
    {
        const char *caption;
        // The timeline lane index; the sequence counts the same track as component lane + 1, so
        // source 2 is lane 1 and component 2.
        int lane; // also the component: lane + 1
    } clears[] = {{"Clear source 2", 1}, {"Clear listener", 2}, {"Clear source 1", 0}};
    for (const auto &clear : clears)
    {
        SCOPED_TRACE(clear.caption);
        // Source 1, source 2 and the listener all move while recorded.
        messages.choices.push_back(Answer::No);
        editor.bNewClick();
        TVirtualObject *objects[] = {&Source1(), virtualRoom->GetSource(2), virtualRoom->GetListener()};
        for (QToolButton *lane : {editor.sbS1, editor.sbS2, editor.sbL})
            lane->setChecked(true);
        editor.sChange();
        Click(editor.sbRec);
        for (int i = 1; i <= 10; ++i)
        {
            for (int k = 0; k < 3; ++k)
                objects[k]->SetPosition(2.0f + static_cast<float>(k) + 0.02f * static_cast<float>(i), 2.0f);
            Tick();
        }
        Click(editor.sbStop);
        for (int lane = 0; lane < 3; ++lane)
            ASSERT_FALSE(editor.sr->MovementRanges(lane).empty()) << lane;

        QAction *action = nullptr;
        // The action is found by its caption; if two had the same text, the last one would win.
        for (QAction *item : editor.pm->actions())
            if (item->text() == clear.caption)
                action = item;
        ASSERT_NE(action, nullptr);
        action->trigger();

        const RecordedSequence &sequence = editor.Sequence();
        for (int lane = 0; lane < 3; ++lane)
        {
            std::vector<TRange> moves;
            // Both the stored components and the timeline's ranges are checked, so a clear must
            // empty exactly its own track in both.
            sequence.ComponentSegments(moves, lane + 1, 0, sequence.PointCount());
            EXPECT_EQ(moves.empty(), lane == clear.lane) << lane;
            EXPECT_EQ(editor.sr->MovementRanges(lane).empty(), lane == clear.lane) << lane;
        }
        EXPECT_TRUE(editor.Modified());
    }
}

TEST_F(TformRecordTest, ARecordingsSnapshotGivesTheKnobsBackTheirValues)
{
    auto equalizer = std::make_unique<TformEqualizer>(nullptr);
    // The recorder reaches the equalizer through the global pointer, which must be reset at the
    // end, before the unique_ptr destroys the form.
    formEqualizer = equalizer.get();
    EventDispatcher &dispatcher = *EventDispatcher::GetInstance();
    // Knobs whose value is not their position: gains in dB, a Q (the frequencies are in Hz, as
    // their positions).
    struct Recorded
    {
        TQORKnob *knob;
        float value;
        int position;
    };
    std::vector<Recorded> knobs;
    for (const char *name : {"dHiGain1", "dMid1Q1", "dLoGain2"})
    {
        auto *knob = equalizer->findChild<TQORKnob *>(name);
        ASSERT_NE(knob, nullptr) << name;
        // A third of the range gives a position whose value differs from it; the ASSERT proves
        // each knob maps position to value.
        knob->SetPosition(knob->Min() + (knob->Max() - knob->Min()) / 3);
        ASSERT_NE(knob->GetValue(), static_cast<float>(knob->Position())) << name;
        knobs.push_back({knob, knob->GetValue(), knob->Position()});
    }

    editor.sbE->setChecked(true);
    editor.sChange();
    // Starting the take stores a snapshot of every recordable control at the first tick, so a
    // single played tick is enough to restore them.
    Click(editor.sbRec); // the snapshot of every recordable control at the first tick
    Tick(3);
    Click(editor.sbStop);
    for (const Recorded &recorded : knobs)
        recorded.knob->SetPosition(recorded.knob->Max());

    editor.sr->SetPosition(0);
    Click(editor.sbPlay);
    Tick();
    // Recorded control changes arrive through the dispatcher's queue; draining it delivers them
    // before the checks.
    dispatcher.DrainQueue();
    for (const Recorded &recorded : knobs)
    {
        SCOPED_TRACE(recorded.knob->objectName().toStdString());
        EXPECT_EQ(recorded.knob->GetValue(), recorded.value);
        // Value and position must both come back, so the position is not simply reset from the
        // stored value's number.
        EXPECT_EQ(recorded.knob->Position(), recorded.position);
    }
    Click(editor.sbStop);
    formEqualizer = nullptr;
}

TEST_F(TformRecordTest, NewLoadAndOpenStopWhenTheOperatorCancels)
{
    RecordWalk(10);
    ASSERT_TRUE(editor.Modified());

    messages.choices.push_back(Answer::Cancel);
    editor.bNewClick();
    EXPECT_EQ(editor.Sequence().PointCount(), 11) << "Cancel keeps the trajectory";
    EXPECT_TRUE(messages.Shown(Kind::YesNoCancel, ModifiedQuestion));

    // Yes leads to a save dialog with no queued answer, which counts as cancelled, so the
    // trajectory and its modified flag are kept.
    messages.choices.push_back(Answer::Yes); // ... and then the save dialog is cancelled
    editor.bNewClick();
    EXPECT_EQ(editor.Sequence().PointCount(), 11);
    EXPECT_TRUE(editor.Modified());

    const auto other = WriteTrajectory("other.vtf", 7);
    messages.choices.push_back(Answer::Cancel);
    editor.OpenFile(other);
    EXPECT_EQ(editor.Sequence().PointCount(), 11);

    messages.choices.push_back(Answer::Yes);
    dialogs.answers.push_back(home / "trajectories/saved.vtf");
    // Yes with a queued path saves the 11-point take there first, then opens the 7-point file and
    // takes its stem as the title.
    editor.OpenFile(other);
    EXPECT_EQ(editor.Sequence().PointCount(), 7);
    EXPECT_EQ(Title(), "Trajectory Editor - other");
    EXPECT_FALSE(editor.Modified());
    RecordedSequence saved;
    saved.LoadFromFile(home / "trajectories/saved.vtf");
    EXPECT_EQ(saved.PointCount(), 11);

    messages.messages.clear();
    // An unmodified trajectory is replaced without any message; the title reads New and the file
    // name is empty.
    editor.bNewClick(); // not modified: no question
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(Title(), "Trajectory Editor - New");
    EXPECT_TRUE(editor.FileName().empty());
}

TEST_F(TformRecordTest, AFileThatCannotBeLoadedChangesNothing)
{
    const auto good = WriteTrajectory("good.vtf", 9);
    ASSERT_TRUE(editor.LoadFile(good));
    std::ofstream(home / "trajectories/junk.vtf", std::ios::binary) << "VTF junk that is no trajectory";
    // A room the sound field window would refuse: no height.
    RecordedSequence noHeight;
    // The zero in the height position describes a room the sound field window would refuse, as the
    // comment above says.
    noHeight.SetHeader(TVirtualRoom::MotionOptimized, 8.0f, 6.0f, 0.0f, 0.9f, 0.9f, 0.9f, 0.9f, true, false, false,
                       0.0f, 1.0f, 0.0f);
    noHeight.AddPoint(RecordedPoint{});
    noHeight.SaveToFile(home / "trajectories/room.vtf");
    const float height = virtualRoom->GetRoomHeight();
    // Unreadable content, a missing file and a refused room must each give one "Wrong File!" error
    // and leave the title, sequence, file name and room height as the good load left them.
    for (const auto &bad :
         {home / "trajectories/junk.vtf", home / "trajectories/missing.vtf", home / "trajectories/room.vtf"})
    {
        messages.messages.clear();
        EXPECT_FALSE(editor.LoadFile(bad));
        EXPECT_EQ(messages.Texts(Kind::Error), std::vector<std::string>{"Wrong File!"});
        EXPECT_EQ(Title(), "Trajectory Editor - good");
        EXPECT_EQ(editor.Sequence().PointCount(), 9);
        EXPECT_EQ(editor.FileName(), good);
        EXPECT_EQ(virtualRoom->GetRoomHeight(), height);
    }
}

TEST_F(TformRecordTest, AFailedSaveKeepsTheOldFileAndTheChanges)
{
    RecordWalk(5);
    const auto path = home / "trajectories/walk.vtf";
    dialogs.answers.push_back(path);
    ASSERT_TRUE(editor.SaveAs());
    // The file dialog is asked for the vtf suffix, and the title takes the saved file's stem.
    EXPECT_EQ(dialogs.requests.back().defaultSuffix, "vtf");
    EXPECT_EQ(Title(), "Trajectory Editor - walk");
    const auto before = std::filesystem::file_size(path);

    editor.Clrearaftermarker1Click();
    // The name now is a link to the saved take: the save is refused, the take stays whole.
    const auto take = home / "trajectories/take1.vtf";
    std::filesystem::rename(path, take);
    // The saved name now points at the take; the save through it must fail, keep the trajectory
    // modified and leave the take's size unchanged.
    std::filesystem::create_symlink(take, path);
    dialogs.answers.push_back(path);
    EXPECT_FALSE(editor.SaveAs());
    EXPECT_TRUE(messages.Shown(Kind::Error, "Wrong File!"));
    EXPECT_TRUE(editor.Modified());
    EXPECT_EQ(std::filesystem::file_size(take), before);
    // The dialog was offered the current file name as its proposal.
    EXPECT_EQ(dialogs.requests.back().proposedName, path);
}

TEST_F(TformRecordTest, QueueMakesSureTheFileIsSavedFirst)
{
    // A new trajectory, never saved and not modified: asked; the save is cancelled; the
    // playlist is shown and nothing added.
    editor.bQueueClick();
    EXPECT_TRUE(messages.Shown(Kind::YesCancel,
                               "You have to save trajectory before queueing. Do you want to save your changes?"));
    EXPECT_EQ(formPlaylist->Count(), 0);

    // Agreeing leads to a save dialog with no queued path, so it is cancelled too; the playlist
    // still becomes visible but stays empty.
    messages.answers.push_back(true);
    editor.bQueueClick();
    EXPECT_TRUE(formPlaylist->isVisible());
    EXPECT_EQ(formPlaylist->Count(), 0);

    // Loaded and unchanged: queued at once. New forgets the file: asked again.
    const auto walk = WriteTrajectory("walk.vtf", 12);
    ASSERT_TRUE(editor.LoadFile(walk));
    messages.messages.clear();
    // A loaded file that has not changed is queued without a question, under its full path.
    editor.bQueueClick();
    EXPECT_TRUE(messages.messages.empty());
    ASSERT_EQ(formPlaylist->Count(), 1);
    EXPECT_EQ(formPlaylist->RowAt(0)->data.path, walk.string());
    // New forgets the file name, so queueing asks again, and the count stays at 1.
    editor.bNewClick();
    editor.bQueueClick();
    EXPECT_EQ(messages.Texts(Kind::YesCancel).size(), 1u);
    EXPECT_EQ(formPlaylist->Count(), 1);

    // A full playlist says that it is full rather than taking nothing in silence.
    AppendPlaylistItems(PlaylistFile::MaxItems - 1, 1);
    ASSERT_TRUE(editor.LoadFile(walk));
    messages.messages.clear();
    editor.bQueueClick();
    EXPECT_EQ(formPlaylist->Count(), PlaylistFile::MaxItems);
    EXPECT_EQ(messages.Texts(Kind::Warning),
              (std::vector<std::string>{std::string(PlaylistFull) + "\n\nNot added:\nwalk.vtf"}));
}

TEST_F(TformRecordTest, TheEditorAndThePlaylistTakeTheSceneFromEachOther)
{
    ASSERT_EQ(formPlaylist->AddTrajectory(WriteTrajectory("a.vtf", 50)), TformPlaylist::AddResult::Added);
    formPlaylist->sbPlay->setChecked(true);
    formPlaylist->sbPlayClick();
    ASSERT_EQ(virtualRoom->GetSequence(), &formPlaylist->Sequence());
    Tick(3);

    // Recording makes the editor take the room's sequence, which unchecks the playlist's play
    // button.
    RecordWalk(3); // the editor takes the scene
    EXPECT_FALSE(formPlaylist->sbPlay->isChecked());
    EXPECT_EQ(virtualRoom->GetSequence(), &editor.Sequence());

    // With the editor synced to time code, its own play button is disabled.
    Click(editor.sbMIDI);
    EXPECT_TRUE(virtualRoom->IsSynced());
    EXPECT_FALSE(editor.sbPlay->isEnabled());
    formPlaylist->sbMIDI->setChecked(true);
    // Enabling sync on the playlist takes the room and sync back and returns play to the editor.
    formPlaylist->sbMIDIClick(); // the playlist takes it back: the editor leaves time code
    EXPECT_FALSE(editor.sbMIDI->isChecked());
    EXPECT_TRUE(editor.sbPlay->isEnabled());
    EXPECT_EQ(virtualRoom->GetSequence(), &formPlaylist->Sequence());
    EXPECT_TRUE(virtualRoom->IsSynced());

    // The playlist's command opens its item in the editor.
    formPlaylist->pl->setCurrentRow(0);
    // Opening the playlist item replaces the modified recording, so the question comes first and
    // No discards the recording.
    messages.choices.push_back(Answer::No); // the recording is not kept
    formPlaylist->OpeninTrajectoryEditor1Click();
    EXPECT_EQ(editor.Sequence().PointCount(), 50);
    EXPECT_TRUE(editor.isVisible());
}

TEST_F(TformRecordTest, AModifiedTrajectoryIsNeverLostAtTheClose)
{
    // With nothing recorded, automation is neither busy nor holding the close.
    EXPECT_TRUE(AutomationMayClose());
    EXPECT_FALSE(AutomationBusy());
    RecordWalk(3);
    EXPECT_TRUE(AutomationBusy());
    // Cancel, and Yes with the save dialog cancelled, each block closing.
    messages.choices.push_back(Answer::Cancel);
    EXPECT_FALSE(AutomationMayClose());
    EXPECT_TRUE(messages.Shown(Kind::YesNoCancel, "Save the trajectory?"));
    messages.choices.push_back(Answer::Yes); // the save dialog is cancelled
    EXPECT_FALSE(AutomationMayClose());
    // Only a save that completes, here to kept.vtf, allows the close and clears the busy state.
    messages.choices.push_back(Answer::Yes);
    dialogs.answers.push_back(home / "trajectories/kept.vtf");
    EXPECT_TRUE(AutomationMayClose());
    EXPECT_TRUE(std::filesystem::exists(home / "trajectories/kept.vtf"));
    EXPECT_FALSE(AutomationBusy());
}

} // namespace
