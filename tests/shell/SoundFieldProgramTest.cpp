// The whole program against the simulated unit in virtual time: File > Connect re-sends the
// processing windows' state in its order, the scene waits for the sound field's Apply, Apply
// starts it in every field model, and a second Connect does the same again.
#include "processing/DattoroRev.h"
#include "processing/TformEffects.h"
#include "processing/UnitWords.h"
#include "scene/TVirtualRoom.h"
#include "scene/TformVBAP.h"
#include "scene/TformVirtualRoom.h"
#include "shell/TformMainVantrel418.h"
#include "tests/shell/ConnectedProgram.h"
#include "widgets/TQOREdit.h"
#include "widgets/TQORSwitch.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

constexpr std::uint32_t kSceneTask = 0x100000;
constexpr std::uint32_t kReverbTask = 0x10000;

// Which window's encoder writes a register; empty for the scene's.
std::string Owner(std::uint32_t address)
{
    if (address >= 384 && address <= 411)
        return "equalizer";
    if (address == 100)
        return "link";
    if (address >= 257 && address <= 288)
        return "effects 1";
    if (address >= 289 && address <= 320)
        return "effects 2";
    if (address >= 512 && address <= 557)
        return "reverb";
    return "";
}

// What a write of the push belongs to; empty for task writes, which belong to the group around
// them.
std::string Owner(const SimMessage &message)
{
    if (message.kind == SimMessage::Kind::ControlMessage)
        return "master";
    if (message.kind != SimMessage::Kind::RegisterWrite)
        return "";
    const std::string owner = Owner(message.address);
    return owner.empty() ? "scene" : owner;
}

// The scene's time, moved by the test alone. Unlike a fake clock that wakes timed threads when it
// reaches their deadline, it never wakes the layout window's tick thread: the window makes its
// tick timer and the scene on the same clock, and a tick of that thread, woken by an advance and
// run whenever the machine lets it, would interleave with the test's own tick and the next
// Apply, taking the moved sources' blocks before the scene's start. The test's tick is the only one.
class SceneTime final : public SteadyClock
{
public:
    Duration Now() const override { return Duration(now.load()); }
    void WaitUntil(std::unique_lock<std::mutex> &lock, std::condition_variable &wake, Duration,
                   const std::function<bool()> &stopped) override
    {
        wake.wait(lock, stopped);
    }
    void AdvanceMs(double ms)
    {
        now += std::chrono::duration_cast<Duration>(std::chrono::duration<double, std::milli>(ms)).count();
    }

private:
    std::atomic<Duration::rep> now{0};
};

class SoundFieldProgram : public ConnectedProgram
{
protected:
    // The scene tick runs when the test says so, and only then.
    SoundFieldProgram() { SteadyClock::Install(sceneClock); }
    ~SoundFieldProgram() override { SteadyClock::Install(nullptr); }

    // The messages since the last Connect.
    std::vector<SimMessage> Session() const
    {
        const std::vector<SimMessage> all = unit->Messages();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(sessionStart, all.size())), all.end()};
    }

    // File > Connect; the session's messages start here.
    void Connect()
    {
        sessionStart = unit->Messages().size();
        ConnectAndShow(3);
    }

    std::size_t sessionStart = 0;
    std::shared_ptr<SceneTime> sceneClock = std::make_shared<SceneTime>();

    // The owners of the session's writes in order, each run once.
    std::vector<std::string> PushOrder() const
    {
        std::vector<std::string> order;
        for (const SimMessage &message : Session())
        {
            const std::string owner = Owner(message);
            if (!owner.empty() && owner != "link" && (order.empty() || order.back() != owner))
                order.push_back(owner);
        }
        return order;
    }

    std::uint32_t TaskWord() const
    {
        std::uint32_t task = 0;
        for (const SimMessage &message : Session())
            if (message.kind == Message::TaskWrite || message.kind == Message::ControlMessage)
                task = (message.kind == Message::TaskWrite ? message.value : message.taskWord) & ~1u;
        return task;
    }

    // Every reverberator register holds the word of the window's reverberator.
    void ExpectReverbInUnit() const
    {
        for (const int address : {512, 513, 514, 517, 521, 525, 526, 527, 528, 532, 534, 535, 540, 541, 546, 548,
                                  549, 554, 555, 557})
        {
            const std::optional<std::uint32_t> word = unit->Word(static_cast<std::uint32_t>(address));
            ASSERT_TRUE(word.has_value()) << address;
            EXPECT_EQ(SignExtendWord(*word), formVirtualRoom->Reverb().Word(address)) << address;
        }
    }

    // The model switch on as the operator's click would, or Apply when it is on already; the
    // master mutes are where they were before.
    void ApplyModel(int model)
    {
        TQORSwitch *control = formVirtualRoom->ModelSwitches()[static_cast<std::size_t>(model)];
        const int outputMutes = unit->OutputMuteMask();
        const int inputMutes = unit->InputMuteMask();
        if (control->StateOn())
            formVirtualRoom->buttonApply->click();
        else
            control->SetStateOn(true);
        EXPECT_EQ(unit->OutputMuteMask(), outputMutes);
        EXPECT_EQ(unit->InputMuteMask(), inputMutes);
    }

    // The direct rings (1 for source 1, 2 for source 2) that received blocks since the scene's
    // last start.
    std::set<int> RingsSinceTheStart() const
    {
        const std::vector<SimMessage> session = Session();
        std::size_t start = 0;
        std::uint32_t previous = 0;
        for (std::size_t i = 0; i < session.size(); ++i)
            if (session[i].kind == Message::TaskWrite)
            {
                if ((session[i].value & kSceneTask) != 0 && (previous & kSceneTask) == 0)
                    start = i;
                previous = session[i].value;
            }
        std::set<int> rings;
        for (std::size_t i = start; i < session.size(); ++i)
            if (session[i].kind == Message::DopplerBlock && session[i].ring <= 2)
                rings.insert(session[i].ring);
        return rings;
    }

    // The processing registers the unit holds (equaliser, effect slots and link, reverberator)
    // and its task bits of the equalisers and effects.
    std::map<std::uint32_t, std::uint32_t> ProcessingImage() const
    {
        std::map<std::uint32_t, std::uint32_t> image;
        for (const auto &[address, word] : unit->Memory())
            if (!Owner(address).empty())
                image[address] = word;
        image[0x62] = TaskWord() & 0x606;
        return image;
    }

    // The six output levels and both mute masks.
    std::vector<int> Levels() const
    {
        std::vector<int> levels;
        for (int output = 1; output <= 6; ++output)
            levels.push_back(unit->OutputVolume(output));
        levels.push_back(unit->OutputMuteMask());
        levels.push_back(unit->InputMuteMask());
        return levels;
    }

    void ExpectCleanWrites() const
    {
        for (const SimMessage &message : unit->Messages())
        {
            EXPECT_NE(message.kind, Message::FramingError);
            EXPECT_TRUE(message.annotation.problem.empty()) << message.annotation.text;
        }
    }
};

TEST_F(SoundFieldProgram, ConnectPushesTheStateAndTheSceneWaitsForApplyInEveryModel)
{
    Plug();
    std::map<std::uint32_t, std::uint32_t> image;
    std::vector<int> levels;
    EXPECT_EQ(Run(
                  [&]
                  {
                      for (int connection = 1; connection <= 2; ++connection)
                      {
                          SCOPED_TRACE(connection);
                          Connect();
                          // Channel 1 runs its chorus from the settings; channel 2 its vibrato
                          // from the first connection on.
                          const std::vector<std::string> expected =
                              connection == 1
                                  ? std::vector<std::string>{"equalizer", "master", "effects 1", "reverb"}
                                  : std::vector<std::string>{"equalizer", "master", "effects 1", "effects 2", "reverb"};
                          EXPECT_EQ(PushOrder(), expected);
                          ExpectReverbInUnit();
                          // After a power cycle the push alone rebuilds what the unit held.
                          if (connection == 2)
                          {
                              EXPECT_EQ(ProcessingImage(), image);
                              EXPECT_EQ(Levels(), levels);
                          }
                          // The scene waits for the next Apply.
                          EXPECT_EQ(TaskWord() & kSceneTask, 0u);

                          // The stored model first, then every model.
                          for (const int model : {3, 0, 1, 2, 3})
                          {
                              SCOPED_TRACE(model);
                              ApplyModel(model);
                              EXPECT_EQ(virtualRoom->GetFieldModel(), model);
                              EXPECT_NE(TaskWord() & kSceneTask, 0u);
                              EXPECT_EQ((TaskWord() & kReverbTask) != 0, model >= 2);
                              // By the next tick both sources' blocks have gone out.
                              sceneClock->AdvanceMs(25.0);
                              formVBAP->SceneTimerTick();
                              EXPECT_EQ(RingsSinceTheStart(), (std::set<int>{1, 2}));
                          }
                          ExpectReverbInUnit();
                          formEffects2->switchVibratoStart->SetStateOn(true);
                          image = ProcessingImage();
                          levels = Levels();
                          EndConnection();
                          unit->PowerCycle();
                      }
                  }),
              0);
    ExpectCleanWrites();
}

// A model switch whose Apply is refused goes back: the window, its room controls and the View
// menu stay on the model the unit runs, and the operator can mend the value and switch again.
TEST_F(SoundFieldProgram, ARefusedModelSwitchLeavesTheWindowOnTheModelTheUnitRuns)
{
    Plug();
    EXPECT_EQ(Run(
                  [&]
                  {
                      Connect();
                      QMenu *spatialEffects = formMainVantrel418->findChild<QMenu *>("SpatialEffects1");
                      QAction *autoMove = formMainVantrel418->findChild<QAction *>("AutoMove1");
                      ASSERT_NE(spatialEffects, nullptr);
                      ASSERT_NE(autoMove, nullptr);
                      const auto expectShown = [&](int model)
                      {
                          for (int m = 0; m < 4; ++m)
                          {
                              const TQORSwitch *control =
                                  formVirtualRoom->ModelSwitches()[static_cast<std::size_t>(m)];
                              EXPECT_EQ(control->StateOn(), m == model) << m;
                              EXPECT_EQ(control->Active(), m != model) << m;
                          }
                          EXPECT_EQ(formVirtualRoom->editZ->isEnabled(), model >= 2);
                          EXPECT_EQ(formVirtualRoom->buttonApply->isEnabled(), model >= 2);
                          EXPECT_EQ(formVirtualRoom->sBoom->isEnabled(), model != 0);
                          EXPECT_EQ(spatialEffects->isEnabled(), model != 0);
                          EXPECT_EQ(autoMove->isEnabled(), model != 0);
                          EXPECT_EQ(virtualRoom->GetFieldModel(), model);
                          EXPECT_NE(TaskWord() & kSceneTask, 0u);
                          EXPECT_EQ((TaskWord() & kReverbTask) != 0, model >= 2);
                      };
                      const struct
                      {
                          int running;
                          int clicked;
                      } cases[] = {{2, 0}, {2, 1}, {2, 3}, {3, 0}, {3, 2}};
                      for (const auto &c : cases)
                      {
                          SCOPED_TRACE(std::to_string(c.running) + " clicked " + std::to_string(c.clicked));
                          formVirtualRoom->editZ->setText("3");
                          ApplyModel(c.running);
                          formVirtualRoom->editZ->setText("abc");
                          messages.messages.clear();
                          ApplyModel(c.clicked);
                          EXPECT_EQ(messages.Texts(RecordingMessages::Kind::Error),
                                    std::vector<std::string>{"Given values are not valid."});
                          expectShown(c.running);
                          EXPECT_EQ(formVirtualRoom->editZ->text(), "abc");
                      }

                      // Mended, the same click switches.
                      messages.messages.clear();
                      formVirtualRoom->editZ->setText("3");
                      ApplyModel(0);
                      expectShown(0);
                      EXPECT_TRUE(messages.messages.empty());
                  }),
              0);
    ExpectCleanWrites();
}

} // namespace
