// The whole program against the simulated unit in virtual time: File > Connect re-sends the
// processing windows' state in its order, the scene waits for the sound field's Apply, Apply
// starts it in every field model, and a second Connect does the same again.
#include "devlink/USBConnection.h"
#include "processing/DattoroRev.h"
#include "processing/UnitWords.h"
#include "scene/TVirtualRoom.h"
#include "scene/TformVBAP.h"
#include "scene/TformVirtualRoom.h"
#include "shell/TformMainVantrel418.h"
#include "tests/shell/ConnectedProgram.h"
#include "widgets/TQORSwitch.h"

#include <QToolButton>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace
{

constexpr std::uint32_t kSceneTask = 0x100000;
constexpr std::uint32_t kReverbTask = 0x10000;

// What a write of the push belongs to, by its register or kind; empty for task writes, which
// belong to the group around them.
std::string Owner(const SimMessage &message)
{
    if (message.kind == SimMessage::Kind::ControlMessage)
        return "master";
    if (message.kind != SimMessage::Kind::RegisterWrite)
        return "";
    const std::uint32_t a = message.address;
    if (a >= 384 && a <= 411)
        return "equalizer";
    if ((a >= 257 && a <= 288) || a == 100)
        return "effects 1";
    if (a >= 289 && a <= 320)
        return "effects 2";
    if (a >= 512 && a <= 557)
        return "reverb";
    return "other";
}

class SoundFieldProgram : public ConnectedProgram
{
protected:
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

    // The owners of the session's writes in order, each run once.
    std::vector<std::string> PushOrder() const
    {
        std::vector<std::string> order;
        for (const SimMessage &message : Session())
        {
            const std::string owner = Owner(message);
            if (!owner.empty() && (order.empty() || order.back() != owner))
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
    EXPECT_EQ(Run(
                  [&]
                  {
                      for (int connection = 1; connection <= 2; ++connection)
                      {
                          SCOPED_TRACE(connection);
                          Connect();
                          const std::vector<std::string> order = PushOrder();
                          for (const SimMessage &m : Session())
                              if (m.kind != Message::DopplerBlock && m.kind != Message::DmaBlock)
                                  std::printf("DBG%d %d %x %x %x %s\n", connection, (int)m.kind, m.address, m.value, m.taskWord, Owner(m).c_str());
                          ASSERT_GE(order.size(), 3u);
                          EXPECT_EQ(order.front(), "equalizer");
                          EXPECT_EQ(order[1], "master");
                          EXPECT_EQ(order.back(), "reverb");
                          const auto fx1 = std::find(order.begin(), order.end(), "effects 1");
                          const auto fx2 = std::find(order.begin(), order.end(), "effects 2");
                          EXPECT_TRUE(fx1 == order.end() || fx2 == order.end() || fx1 < fx2);
                          ExpectReverbInUnit();
                          // The scene waits for the next Apply.
                          EXPECT_EQ(TaskWord() & kSceneTask, 0u);

                          // The stored model first, then every model.
                          for (const int model : {3, 0, 1, 2, 3})
                          {
                              SCOPED_TRACE(model);
                              TQORSwitch *control = formVirtualRoom->ModelSwitches()[model];
                              const int outputMutes = unit->OutputMuteMask();
                              const int inputMutes = unit->InputMuteMask();
                              if (control->StateOn())
                                  formVirtualRoom->buttonApply->click();
                              else
                                  control->SetStateOn(true);
                              EXPECT_EQ(virtualRoom->GetFieldModel(), model);
                              EXPECT_NE(TaskWord() & kSceneTask, 0u);
                              EXPECT_EQ((TaskWord() & kReverbTask) != 0, model >= 2);
                              EXPECT_EQ(unit->OutputMuteMask(), outputMutes);
                              EXPECT_EQ(unit->InputMuteMask(), inputMutes);
                              // By the next tick both sources' blocks have gone out since the start.
                              formVBAP->SceneTimerTick();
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
                              for (std::size_t i = start; i < session.size(); ++i)
                                  if (session[i].kind == Message::DopplerBlock || session[i].kind == Message::TaskWrite) std::printf("AFTER model %d %d %x ring %d n %zu %x\n", model, (int)session[i].kind, session[i].address, session[i].ring, session[i].words.size(), session[i].value);
                              std::set<int> rings;
                              for (std::size_t i = start; i < session.size(); ++i)
                                  if (session[i].kind == Message::DopplerBlock)
                                      rings.insert(session[i].ring);
                              EXPECT_TRUE(rings.count(1) == 1 && rings.count(2) == 1);
                          }
                          ExpectReverbInUnit();
                      }
                      EndConnection();
                  }),
              0);
    ExpectCleanWrites();
}

} // namespace
