#pragma once

#include "devlink/SimulatedUnit.h"
#include "devlink/VirtualClock.h"
#include "tests/shell/ProgramFixture.h"

#include <functional>
#include <memory>
#include <vector>

class MonitorThread;
class QThread;

// Serves the events of the program until `done` holds: worker steps, timers, continuations. The
// end of `thread`, if given, also wakes it.
void ServeUntil(const std::function<bool()> &done, QThread *thread = nullptr);

// The whole program with a simulated unit in virtual time, started from settings that restore in
// full.
class ConnectedProgram : public ProgramFixture
{
protected:
    using Message = SimMessage::Kind;

    ConnectedProgram();
    ~ConnectedProgram() override;

    SimulatedUnit &Plug(const SimBehaviour &behaviour = {});

    // File > Connect, then serves events until `frames` status frames have been shown or the
    // connection has ended.
    static MonitorThread *ConnectAndShow(unsigned frames);
    // File > Connect after "Connection lost.": `between` runs after the loss; returns the frames
    // shown by the second connection.
    unsigned ConnectAgainAfterTheLoss(const std::function<void()> &between);
    static void EndConnection();
    static std::vector<bool> SessionMenusEnabled();

    std::vector<SimMessage> UnitMessages(Message kind) const;

    std::shared_ptr<VirtualClock> clock;
    std::shared_ptr<SimulatedUnit> unit;
};
