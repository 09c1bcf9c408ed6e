/*
 * Runs the whole program through ProgramFixture to check how closing behaves while work is
 * pending. One test records effects to make the trajectory modified. It then checks that a CLOSE
 * request on the program's local socket gets BUSY, that Cancel at the save question keeps the
 * window and writes no settings, and that No lets the second close finish and write them. The
 * other test plays a saved trajectory while a second thread feeds MIDI controller and time code
 * messages. It waits until both have a visible effect, then lets the program close and checks that
 * the MIDI device and the playlist survive in the saved settings.
 */
#include "automation/EventDispatcher.h"
#include "automation/MIDIDispatcher.h"
#include "automation/RecordedSequence.h"
#include "automation/TformPlaylist.h"
#include "automation/TformRecord.h"
#include "processing/TformEqualizer.h"
#include "scene/TVirtualRoom.h"
#include "shell/TformMainVantrel418.h"
#include "tests/shell/ProgramFixture.h"
#include "widgets/TQORKnob.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLocalSocket>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <thread>

namespace
{

using Kind = RecordingMessages::Kind;
using Answer = OperatorMessages::Answer;
using AutomationClose = ProgramFixture;

// Returns whatever reply arrives within 5 s; the event loop runs only when no full line is already
// buffered, and it ends on the first readyRead or on the timeout, so an empty result means nothing
// came back in time.
QByteArray AskToClose(const std::filesystem::path &runtime)
{
    QLocalSocket client;
    client.connectToServer(QString::fromStdString((runtime / "TformMainVantrel418").string()));
    client.write("CLOSE\n");
    client.flush();
    QEventLoop loop;
    QObject::connect(&client, &QLocalSocket::readyRead, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    if (!client.canReadLine())
        loop.exec();
    return client.readAll();
}

TEST_F(AutomationClose, AModifiedTrajectoryKeepsTheProgramUntilTheOperatorDecides)
{
    QByteArray answer;
    bool keptByCancel = false;
    EXPECT_EQ(Run(
                  [&]
                  {
                      // Recording the effects makes the trajectory modified.
                      formRecord->sbE->setChecked(true);
                      formRecord->sChange();
                      formRecord->sbRec->setChecked(true);
                      formRecord->sbRecClick();
                      formRecord->sbStopClick();
                      answer = AskToClose(runtime.Path());
                      // Answers are used in order: Cancel for the first close below and No for the
                      // second.
                      messages.choices = {Answer::Cancel, Answer::No};
                      formMainVantrel418->close();
                      // A visible window and no settings.xml yet show that Cancel stopped the
                      // close before the settings were saved.
                      keptByCancel = formMainVantrel418->isVisible() && !std::filesystem::exists(home / "settings.xml");
                      formMainVantrel418->close();
                  },
                  false),
              0);
    EXPECT_EQ(answer, "BUSY\n");
    EXPECT_TRUE(keptByCancel);
    // Each of the two closes asks the save question once.
    EXPECT_EQ(messages.Texts(Kind::YesNoCancel),
              (std::vector<std::string>{"Save the trajectory?", "Save the trajectory?"}));
    XmlDocument saved;
    // After No the close completes, and the settings file exists and parses.
    EXPECT_TRUE(ReadSettings(saved));
}

TEST_F(AutomationClose, TheProgramClosesWhileMidiAndPlaybackFlow)
{
    std::filesystem::create_directories(home / "trajectories");
    RecordedSequence walk;
    // The source moves by 0.001 per point in x while the listener stays put, and each point also
    // gets an event.
    for (int i = 0; i < 4000; ++i)
    {
        RecordedPoint point;
        point.source1.Set(1.0f + 0.001f * static_cast<float>(i), 2.0f);
        point.listener.Set(2.5f, 2.0f);
        walk.AddPoint(point);
        walk.AddEvent(i, 100, 1000.0f + static_cast<float>(i % 100));
    }
    walk.SaveToFile(home / "trajectories/walk.vtf");

    std::atomic<bool> stop = false;
    std::atomic<bool> closing = false;
    std::atomic<int> turns = 0; // turns of the program's event loop
    std::thread producer;
    int index = -1;
    EXPECT_EQ(Run(
                  [&]
                  {
                      ASSERT_EQ(formPlaylist->AddTrajectory(home / "trajectories/walk.vtf"),
                                TformPlaylist::AddResult::Added);
                      formPlaylist->sbPlay->setChecked(true);
                      formPlaylist->sbPlayClick();
                      MIDIDispatcher &input = *MIDIDispatcher::GetInstance();
                      ASSERT_EQ(input.Open(1), 0);
                      EventDispatcher::GetInstance()->SetMidiAssignment({0, 7}, 101);
                      EventDispatcher::GetInstance()->SetMidiAssignment({0, 8}, 5006);
                      producer = std::thread(
                          [&, state = midi]
                          {
                              // A controller at the pace of the event loop (a flood would hold the
                              // hand-over forever), and at full speed once the close has begun.
                              int seen = 0;
                              // v is an unsigned char and wraps after 255, and the & 0x7F keeps
                              // controller values within MIDI's 7-bit data range.
                              for (unsigned char v = 0; !stop; ++v)
                              {
                                  while (!closing && !stop && turns.load() == seen)
                                      std::this_thread::yield();
                                  seen = turns.load();
                                  FakeMidiInput::Inject(*state, {0xB0, 7, static_cast<unsigned char>(v & 0x7F)});
                                  FakeMidiInput::Inject(*state, {0xB0, 8, static_cast<unsigned char>(v & 0x7F)});
                                  // 0xF1 is a MIDI time code quarter frame, and (v % 8) << 4 puts
                                  // the piece number 0 to 7 in the high nibble.
                                  FakeMidiInput::Inject(*state, {0xF1, static_cast<unsigned char>((v % 8) << 4)});
                                  // Every 32 rounds the producer waits until its messages are
                                  // delivered, which limits how far it runs ahead even once it no
                                  // longer waits for the event loop.
                                  if (v % 32 == 0)
                                      FakeMidiInput::WaitDelivered(*state);
                              }
                          });
                      // The hand-over, the scene tick and the MIDI thread run together until
                      // controllers have reached the equaliser and the trajectory has moved on.
                      auto *gain = formEqualizer->findChild<TQORKnob *>("dHiGain1");
                      ASSERT_NE(gain, nullptr);
                      int changes = 0;
                      QObject::connect(gain, &TQORKnob::OnChange, [&] { ++changes; });
                      const auto tick = [&]
                      {
                          // The current tick is read under the scene lock because the scene tick
                          // moves it while this loop runs.
                          std::lock_guard guard(virtualRoom->SceneLock());
                          return formPlaylist->Sequence().CurrentTick();
                      };
                      // Each processed batch of events counts as one turn, which releases the
                      // producer for one more round.
                      while (changes < 20 || tick() < 8)
                      {
                          QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                          ++turns;
                      }
                      index = input.GetDeviceIndex();
                      // Once closing is set, the producer stops waiting for turns, so the close
                      // that follows runs under full MIDI load.
                      closing = true;
                  }),
              0);
    // stop is set only after Run returns, so the producer keeps injecting throughout the close;
    // join then waits for it to finish.
    stop = true;
    if (producer.joinable())
        producer.join();
    EXPECT_EQ(index, 1);
    XmlDocument saved;
    ASSERT_TRUE(ReadSettings(saved));
    EXPECT_EQ(saved.Root().Child("midiSettings").ReadInt("midiInIndex"), 1) << "the device is kept";
    EXPECT_EQ(saved.Root().Child("formPlaylist").ReadInt("plCount"), 1);
}

} // namespace
