#include "automation/EventDispatcher.h"
#include "automation/TformPlaylist.h"
#include "shell/XmlDocument.h"
#include "tests/automation/TrajectoryWindowsFixture.h"
#include "widgets/TQORSlider.h"
#include "widgets/TQORSwitch.h"

#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QTest>
#include <QToolButton>
#include <atomic>
#include <fstream>
#include <sys/stat.h>
#include <thread>

namespace
{

using Kind = RecordingMessages::Kind;

class TformPlaylistTest : public TrajectoryWindowsFixture
{
protected:
    // Items of 400, 200 and 800 ticks.
    void ThreeItems()
    {
        ASSERT_EQ(formPlaylist->AddTrajectory(WriteTrajectory("a.vtf", 400)),
                  TformPlaylist::AddResult::Added);
        ASSERT_EQ(formPlaylist->AddTrajectory(WriteTrajectory("b.vtf", 200, 2.0f)),
                  TformPlaylist::AddResult::Added);
        ASSERT_EQ(formPlaylist->AddTrajectory(WriteTrajectory("c.vtf", 800, 3.0f)),
                  TformPlaylist::AddResult::Added);
    }

    int Current() const { return formPlaylist->IndexOfItem(formPlaylist->CurrentItem()); }

    // Plays until the scene stops and the playlist's timer has seen it.
    void PlayOut()
    {
        for (int i = 0; i < 2000 && virtualRoom->IsPlaying(); ++i)
            Tick();
        formPlaylist->timerRefreshTimer();
    }

    static std::string FileText(const std::filesystem::path &path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(TformPlaylistTest, ItemsLieEndToEndAndTimeCodePicksTheItem)
{
    ThreeItems();
    EXPECT_EQ(formPlaylist->EndTimes(), (std::vector<int>{10000, 15000, 35000}));
    EXPECT_EQ(formPlaylist->lTT->text(), "00:35");

    formPlaylist->sbMIDI->setChecked(true);
    formPlaylist->sbMIDIClick();
    EXPECT_FALSE(formPlaylist->sbPlay->isEnabled());
    EXPECT_TRUE(RoomLocked());
    RecordedSequence &sequence = formPlaylist->Sequence();

    const struct
    {
        int ms;
        int item;
        int tick;
        int phase;
    } steps[] = {
        {10000, 0, 399, 0}, // the end of item 0: its last point
        {10001, 1, 0, 1},   // 1 ms into item 1
        {14999, 1, 199, 24},
        {40000, 2, 799, 0}, // past the total: the last item at its last point
        {-500, 0, 0, 0},    // before the start: the first item
    };
    for (const auto &step : steps)
    {
        TimeCodeAt(step.ms);
        formPlaylist->timerRefreshTimer();
        virtualRoom->StepScene(); // at once: no time has passed since the time code

        EXPECT_EQ(Current(), step.item) << step.ms;
        EXPECT_EQ(sequence.CurrentTick(), step.tick) << step.ms;
        EXPECT_EQ(sequence.Phase(), step.phase) << step.ms;
    }

    formPlaylist->sbMIDI->setChecked(false);
    formPlaylist->sbMIDIClick();
    EXPECT_FALSE(virtualRoom->IsSynced());
    EXPECT_FALSE(RoomLocked());
    EXPECT_EQ(MIDIDispatcher::GetInstance()->GetItemOffset(), 0);
}

TEST_F(TformPlaylistTest, TransportPressesFromMidiLeaveTheTimeCodeFollowingAlone)
{
    ThreeItems();
    EventDispatcher &dispatcher = *EventDispatcher::GetInstance();
    const auto midiPress = [&](ControlId id, float value) { dispatcher.ApplyEvent(RecordedEvent(id, value, true)); };
    const auto follow = [&](int ms)
    {
        TimeCodeAt(ms);
        formPlaylist->timerRefreshTimer();
        return Current();
    };

    midiPress(900, 127.0f); // Sync
    ASSERT_TRUE(formPlaylist->sbMIDI->isChecked());
    EXPECT_TRUE(formPlaylist->timerRefresh->isActive());
    EXPECT_EQ(follow(10001), 1);

    // Next, Previous, Play and Stop cannot be honoured while the time code decides.
    for (const ControlId id : {904, 901, 902, 903})
    {
        SCOPED_TRACE(id);
        midiPress(id, 127.0f);
        EXPECT_EQ(Current(), 1);
        EXPECT_TRUE(formPlaylist->timerRefresh->isActive());
        EXPECT_FALSE(formPlaylist->sbPlay->isChecked());
        EXPECT_FALSE(virtualRoom->IsPlaying());
        EXPECT_TRUE(virtualRoom->IsSynced());
    }
    EXPECT_EQ(follow(20000), 2) << "later time code still picks the item";
    EXPECT_EQ(follow(500), 0);

    midiPress(900, 0.0f); // Sync off: nothing plays, the room window is free again
    EXPECT_FALSE(formPlaylist->sbMIDI->isChecked());
    EXPECT_FALSE(formPlaylist->timerRefresh->isActive());
    EXPECT_FALSE(formPlaylist->sbPlay->isChecked());
    EXPECT_FALSE(virtualRoom->IsSynced());
    EXPECT_FALSE(RoomLocked());

    // Without sync the transport takes MIDI presses.
    midiPress(902, 127.0f);
    EXPECT_TRUE(formPlaylist->sbPlay->isChecked());
    EXPECT_TRUE(virtualRoom->IsPlaying());
    EXPECT_TRUE(formPlaylist->timerRefresh->isActive());
    midiPress(904, 127.0f);
    EXPECT_EQ(Current(), 1);
}

// The scene tick on a thread of its own, as in the program, while the playlist's timer reads the
// scene's state and switches items on the GUI thread (for the ThreadSanitizer run, which sees
// any access of the two to the scene or the sequence outside their locks): whatever the
// interleaving, the list is played through and stops.
TEST_F(TformPlaylistTest, TheTimerFollowsASceneTickingOnItsOwnThread)
{
    ASSERT_EQ(formPlaylist->AddTrajectory(WriteTrajectory("a.vtf", 3)), TformPlaylist::AddResult::Added);
    ASSERT_EQ(formPlaylist->AddTrajectory(WriteTrajectory("b.vtf", 3, 2.0f)),
              TformPlaylist::AddResult::Added);
    formPlaylist->sbPlay->setChecked(true);
    formPlaylist->sbPlayClick();
    std::atomic<bool> done = false;
    std::thread tick(
        [&]
        {
            while (!done)
                virtualRoom->StepScene();
        });
    while (formPlaylist->sbPlay->isChecked())
    {
        formPlaylist->timerRefreshTimer();
        std::this_thread::yield();
    }
    done = true;
    tick.join();
    EXPECT_FALSE(formPlaylist->sbPlay->isChecked());
    EXPECT_FALSE(virtualRoom->IsPlaying());
    EXPECT_EQ(Current(), 1);
}

TEST_F(TformPlaylistTest, DeletingDuplicatingAndDraggingRebuildTheEndTimes)
{
    ThreeItems();
    formPlaylist->pl->item(1)->setSelected(true);
    formPlaylist->Delete1Click();
    EXPECT_EQ(formPlaylist->EndTimes(), (std::vector<int>{10000, 30000}));

    formPlaylist->pl->clearSelection();
    formPlaylist->pl->item(0)->setSelected(true);
    formPlaylist->Duplicate1Click();
    EXPECT_EQ(formPlaylist->EndTimes(), (std::vector<int>{10000, 20000, 40000}));
    EXPECT_EQ(formPlaylist->pl->item(1)->text(), "a");

    // Dragging the last row up over the others moves it to the top.
    QWidget *viewport = formPlaylist->pl->viewport();
    formPlaylist->show();
    const auto centre = [&](int row) { return formPlaylist->pl->visualItemRect(formPlaylist->pl->item(row)).center(); };
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, centre(2));
    QTest::mouseMove(viewport, centre(1));
    QMouseEvent move1(QEvent::MouseMove, centre(1), viewport->mapToGlobal(centre(1)), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &move1);
    QMouseEvent move0(QEvent::MouseMove, centre(0), viewport->mapToGlobal(centre(0)), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &move0);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, centre(0));
    EXPECT_EQ(formPlaylist->pl->item(0)->text(), "c");
    EXPECT_EQ(formPlaylist->EndTimes(), (std::vector<int>{20000, 30000, 40000}));

    formPlaylist->bNewClick();
    EXPECT_EQ(formPlaylist->Count(), 0);
    EXPECT_EQ(formPlaylist->lName->text(), "New");
    ASSERT_EQ(formPlaylist->AddTrajectory(home / "trajectories/b.vtf"), TformPlaylist::AddResult::Added);
    EXPECT_EQ(formPlaylist->EndTimes(), (std::vector<int>{5000}));
}

TEST_F(TformPlaylistTest, AFinishedItemIsFollowedAsTheSwitchesSay)
{
    ASSERT_EQ(formPlaylist->AddTrajectory(WriteTrajectory("a.vtf", 4)), TformPlaylist::AddResult::Added);
    ASSERT_EQ(formPlaylist->AddTrajectory(WriteTrajectory("b.vtf", 6, 2.0f)),
              TformPlaylist::AddResult::Added);

    // Repeat off, "1": the item plays once.
    formPlaylist->s1->SetStateOn(true);
    EXPECT_FALSE(formPlaylist->sAll->StateOn());
    formPlaylist->sbPlay->setChecked(true);
    formPlaylist->sbPlayClick();
    EXPECT_EQ(Current(), 0);
    EXPECT_TRUE(RoomLocked());
    PlayOut();
    EXPECT_FALSE(virtualRoom->IsPlaying());
    EXPECT_FALSE(formPlaylist->sbPlay->isChecked());
    EXPECT_FALSE(RoomLocked());
    EXPECT_EQ(formPlaylist->slider->Position(), formPlaylist->slider->Max());

    // Play with the slider at its end moves on to the next item.
    formPlaylist->sbPlay->setChecked(true);
    formPlaylist->sbPlayClick();
    EXPECT_EQ(Current(), 1);
    EXPECT_FLOAT_EQ(Source1().x, 2.0f);

    // Repeat on, "All", on the last item: the first plays next.
    formPlaylist->sRepeat->SetStateOn(true);
    formPlaylist->sAll->SetStateOn(true);
    PlayOut();
    EXPECT_EQ(Current(), 0);
    EXPECT_TRUE(virtualRoom->IsPlaying());
    // Repeat on, "1": the same item again from its start.
    formPlaylist->s1->SetStateOn(true);
    PlayOut();
    EXPECT_EQ(Current(), 0);
    EXPECT_TRUE(virtualRoom->IsPlaying());
    // Repeat off, "All", on the last item: the end.
    formPlaylist->sRepeat->SetStateOn(false);
    formPlaylist->sAll->SetStateOn(true);
    formPlaylist->sbNextClick();
    EXPECT_EQ(Current(), 1);
    EXPECT_TRUE(virtualRoom->IsPlaying()) << "next goes on playing";
    PlayOut();
    EXPECT_FALSE(virtualRoom->IsPlaying());
    EXPECT_EQ(Current(), 1);
}

TEST_F(TformPlaylistTest, AnItemThatCannotBeLoadedIsMarkedAndSkippedWithoutABox)
{
    ASSERT_EQ(formPlaylist->AddTrajectory(WriteTrajectory("a.vtf", 4)), TformPlaylist::AddResult::Added);
    // A room header the sound field window would refuse (no height, a wall reflecting 5 times
    // what reaches it): the file is refused as a whole, the room is not touched.
    RecordedSequence impossible;
    impossible.SetHeader(TVirtualRoom::MotionOptimized, 1e30f, -4.0f, 0.0f, 5.0f, -1.0f, 0.9f, 0.9f, true, false,
                         false, 0.0f, 1.0f, 0.0f);
    impossible.AddPoint(RecordedPoint{});
    impossible.SaveToFile(home / "trajectories/room.vtf");
    ASSERT_EQ(formPlaylist->AddTrajectory(home / "trajectories/room.vtf"), TformPlaylist::AddResult::Added);
    ASSERT_EQ(formPlaylist->AddTrajectory(WriteTrajectory("b.vtf", 4, 2.0f)),
              TformPlaylist::AddResult::Added);
    std::filesystem::remove(home / "trajectories/a.vtf");
    formPlaylist->sbPlay->setChecked(true);
    formPlaylist->sbPlayClick();
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(Current(), 0);
    EXPECT_TRUE(formPlaylist->RowAt(0)->broken);
    EXPECT_EQ(formPlaylist->RowAt(0)->toolTip(), "Wrong File!");
    EXPECT_EQ(formPlaylist->Sequence().PointCount(), 0);
    for (const int item : {1, 2})
    {
        Tick();
        formPlaylist->timerRefreshTimer();
        EXPECT_EQ(Current(), item) << "the show goes on";
        EXPECT_TRUE(virtualRoom->IsPlaying());
    }
    EXPECT_TRUE(formPlaylist->RowAt(1)->broken);
    EXPECT_FALSE(formPlaylist->RowAt(2)->broken);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(virtualRoom->GetRoomHeight(), 3.0f);
}

TEST_F(TformPlaylistTest, ALoadedItemRefreshesItsLength)
{
    const auto path = WriteTrajectory("a.vtf", 40);
    ASSERT_EQ(formPlaylist->AddTrajectory(path), TformPlaylist::AddResult::Added);
    ASSERT_EQ(formPlaylist->AddTrajectory(WriteTrajectory("b.vtf", 40)), TformPlaylist::AddResult::Added);
    WriteTrajectory("a.vtf", 80); // re-saved longer after it was queued
    formPlaylist->SelectItem(0);
    EXPECT_EQ(formPlaylist->RowAt(0)->data.ticks, 80);
    EXPECT_EQ(formPlaylist->RowAt(0)->data.lengthText, "00:02");
    EXPECT_EQ(formPlaylist->EndTimes(), (std::vector<int>{2000, 3000}));
    EXPECT_EQ(formPlaylist->lTT->text(), "00:03");
}

TEST_F(TformPlaylistTest, NamesAndRows)
{
    EXPECT_EQ(TformPlaylist::ItemName("/t/take.1"), "take");
    EXPECT_EQ(TformPlaylist::ItemName("take.1.vtf"), "take.1");
    EXPECT_EQ(TformPlaylist::ItemName("C:\\shows\\walk.vtf"), "walk");
    EXPECT_EQ(TformPlaylist::ItemName("/t/noext"), "noext");
    const QFontMetrics metrics(formPlaylist->pl->font());
    const QString fitted = TformPlaylist::FittedName("a rather long trajectory name for a show", metrics, 80);
    EXPECT_TRUE(fitted.endsWith("..."));
    EXPECT_LE(metrics.horizontalAdvance(fitted), 80);
    EXPECT_EQ(TformPlaylist::FittedName("short", metrics, 80), "short");
    EXPECT_EQ(TformPlaylist::FittedName("short", metrics, 0), "...");

    // The longest start that fits with "...", as dropping one character at a time finds it.
    const auto dropping = [&](const QString &name, int width)
    {
        if (metrics.horizontalAdvance(name) <= width)
            return name;
        QString shortened = name;
        while (!shortened.isEmpty() && metrics.horizontalAdvance(shortened + "...") > width)
            shortened.chop(1);
        return shortened + "...";
    };
    const QString long1 = "Walk from the stage to the back wall and round the hall, then off";
    for (const QString &name : {long1, QString("WWWWWWWWWWiiiiiiiiii"), QString("x")})
        for (const int width : {0, 1, 10, 25, 60, 150, 400})
            EXPECT_EQ(TformPlaylist::FittedName(name, metrics, width), dropping(name, width))
                << name.toStdString() << " in " << width;

    // A row keeps its fitted name for its width and font and fits it again when they change.
    TformPlaylist::Row row(long1, {});
    const QFont font = formPlaylist->pl->font();
    const QString &at80 = row.Fitted(metrics, font, 80);
    EXPECT_EQ(at80, dropping(long1, 80));
    EXPECT_EQ(&row.Fitted(metrics, font, 80), &at80);
    EXPECT_EQ(row.Fitted(metrics, font, 150), dropping(long1, 150));
    row.setText("x");
    EXPECT_EQ(row.Fitted(metrics, font, 150), "x");

    // A row is as wide as the list whatever its name: the name is cut to fit, not the row widened.
    PlaylistSettings settings;
    settings.entries = {{"b", {"/t/b.vtf", "00:05", 200}}, {std::string(4000, 'A'), {"/t/a.vtf", "00:10", 400}}};
    XmlDocument document;
    PlaylistFile::WriteSettings(document.CreateRoot("formPlaylist"), settings);
    formPlaylist->LoadSettings(document.Root());
    formPlaylist->show();
    formPlaylist->pl->doItemsLayout();
    const int listWidth = formPlaylist->pl->viewport()->width();
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(formPlaylist->pl->visualItemRect(formPlaylist->pl->item(i)).width(), listWidth) << i;
}

TEST_F(TformPlaylistTest, PlaylistFilesAreSavedLoadedAndDamagedOnesChangeNothing)
{
    ThreeItems();
    const auto list = home / "trajectories/show.vpf";
    dialogs.answers.push_back(list);
    formPlaylist->bSaveClick();
    EXPECT_EQ(dialogs.requests.back().defaultSuffix, "vpf");
    EXPECT_EQ(dialogs.requests.back().folder, home / "trajectories");
    EXPECT_EQ(formPlaylist->lName->text(), "show");
    const std::string first = "a\r\n" + (home / "trajectories/a.vtf").string() + "\r\n00:10\r\n400\r\n";
    EXPECT_EQ(FileText(list).substr(0, first.size()), first);

    std::ofstream(home / "trajectories/bad.vpf", std::ios::binary) << "x\r\ny\r\nz\r\n";
    dialogs.answers.push_back(home / "trajectories/bad.vpf");
    formPlaylist->bLoadClick();
    EXPECT_TRUE(messages.Shown(Kind::Error, "Wrong File!"));
    EXPECT_EQ(formPlaylist->Count(), 3);
    EXPECT_EQ(formPlaylist->lName->text(), "show");

    formPlaylist->bNewClick();
    dialogs.answers.push_back(list);
    formPlaylist->bLoadClick();
    EXPECT_EQ(formPlaylist->Count(), 3);
    EXPECT_EQ(formPlaylist->EndTimes(), (std::vector<int>{10000, 15000, 35000}));
    EXPECT_EQ(formPlaylist->lName->text(), "show");

    // Add names every file it skipped in one box.
    std::ofstream(home / "trajectories/junk.vtf", std::ios::binary) << "not a trajectory";
    messages.messages.clear();
    dialogs.manyAnswers.push_back(
        {home / "trajectories/junk.vtf", home / "trajectories/a.vtf", home / "trajectories/missing.vtf"});
    formPlaylist->bAddClick();
    EXPECT_EQ(formPlaylist->Count(), 4);
    ASSERT_EQ(messages.Texts(Kind::Error).size(), 1u);
    EXPECT_EQ(messages.Texts(Kind::Error)[0], "Wrong File!\n\njunk.vtf\nmissing.vtf");
}

TEST_F(TformPlaylistTest, APlaylistThatIsNoFileIsRefusedAtOnceAndNeverWrittenThrough)
{
    ThreeItems();
    const auto folder = home / "trajectories";
    // Nobody writes to the FIFO: Load must answer without waiting for a writer.
    ASSERT_EQ(mkfifo((folder / "fifo.vpf").c_str(), 0600), 0);
    std::filesystem::create_directory(folder / "folder.vpf");
    for (const char *name : {"fifo.vpf", "folder.vpf"})
    {
        messages.messages.clear();
        dialogs.answers.push_back(folder / name);
        formPlaylist->bLoadClick();
        EXPECT_EQ(messages.Texts(Kind::Error), std::vector<std::string>{"Wrong File!"}) << name;
        EXPECT_EQ(formPlaylist->Count(), 3) << name;
    }

    // A save to a link is refused with the reason; the file it names keeps its content.
    std::ofstream(folder / "other.txt") << "not a playlist";
    std::filesystem::create_symlink(folder / "other.txt", folder / "link.vpf");
    messages.messages.clear();
    dialogs.answers.push_back(folder / "link.vpf");
    formPlaylist->bSaveClick();
    ASSERT_EQ(messages.Texts(Kind::Error).size(), 1u);
    EXPECT_EQ(messages.Texts(Kind::Error)[0].rfind("Wrong File!\n\ncannot write " + (folder / "link.vpf").string(), 0),
              0u)
        << messages.Texts(Kind::Error)[0];
    EXPECT_EQ(FileText(folder / "other.txt"), "not a playlist");
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.vpf"));
}

TEST_F(TformPlaylistTest, AFullListSaysSoAndTakesNoMore)
{
    using Result = TformPlaylist::AddResult;
    const std::string full = PlaylistFull;
    AppendPlaylistItems(PlaylistFile::MaxItems - 1, 1);
    const auto path = WriteTrajectory("b.vtf", 4);
    EXPECT_EQ(formPlaylist->AddTrajectory(path), Result::Added);
    EXPECT_EQ(formPlaylist->AddTrajectory(path), Result::Full);
    EXPECT_EQ(formPlaylist->AddTrajectory(home / "trajectories/missing.vtf"), Result::Full);

    // At the item limit Add says so before a file is chosen, and so does Duplicate.
    messages.messages.clear();
    formPlaylist->bAddClick();
    EXPECT_TRUE(dialogs.requests.empty());
    formPlaylist->pl->item(0)->setSelected(true);
    formPlaylist->Duplicate1Click();
    EXPECT_EQ(formPlaylist->Count(), PlaylistFile::MaxItems);
    EXPECT_EQ(messages.Texts(Kind::Warning), (std::vector<std::string>{full, full}));
    EXPECT_TRUE(messages.Texts(Kind::Error).empty());
    EXPECT_THROW(AppendPlaylistItems(1, 1), XmlError) << "settings append to the list";
    EXPECT_EQ(formPlaylist->Count(), PlaylistFile::MaxItems);

    // Below the item limit, a list two ticks short of its time takes a file of two ticks but not
    // one of four; a wrong file is still called wrong.
    formPlaylist->bNewClick();
    AppendPlaylistItems(1, PlaylistFile::MaxTicks - 2);
    std::ofstream(home / "trajectories/junk.vtf", std::ios::binary) << "not a trajectory";
    messages.messages.clear();
    dialogs.manyAnswers.push_back({home / "trajectories/junk.vtf", path, WriteTrajectory("c.vtf", 2)});
    formPlaylist->bAddClick();
    EXPECT_EQ(formPlaylist->Count(), 2);
    EXPECT_EQ(formPlaylist->Total(), PlaylistFile::MaxTicks);
    EXPECT_EQ(messages.Texts(Kind::Error), (std::vector<std::string>{"Wrong File!\n\njunk.vtf"}));
    EXPECT_EQ(messages.Texts(Kind::Warning), (std::vector<std::string>{full + "\n\nNot added:\nb.vtf"}));
}

TEST_F(TformPlaylistTest, TheSettingsElementKeepsTheListAndTheSwitches)
{
    ThreeItems();
    formPlaylist->sRepeat->SetStateOn(true);
    formPlaylist->s1->SetStateOn(true);
    XmlDocument document;
    formPlaylist->SaveSettings(document.CreateRoot("formPlaylist"));

    TformPlaylist other(nullptr);
    other.LoadSettings(document.Root());
    EXPECT_EQ(other.Count(), 3);
    EXPECT_EQ(other.EndTimes(), (std::vector<int>{10000, 15000, 35000}));
    EXPECT_TRUE(other.sRepeat->StateOn());
    EXPECT_TRUE(other.s1->StateOn());
    EXPECT_FALSE(other.sAll->StateOn());

    document.Root().Child("plLength2").SetText("0");
    TformPlaylist damaged(nullptr);
    EXPECT_THROW(damaged.LoadSettings(document.Root()), XmlError);
    EXPECT_EQ(damaged.Count(), 0);
}

} // namespace
