/*
 * Simulates the unit's side of the link entirely inside driver calls. Each SimPort call takes the
 * lock, runs Advance to bring the unit up to the clock, then reads, writes or inspects the state.
 * Advance queues into the output deque whatever came due since the last call (repeated
 * identification offers, status frames, delayed firmware replies) and applies the scheduled unplug
 * and replug. Host writes go through HandleWrite, which dispatches on the state to the handshake,
 * link-mode, decoding or firmware handling, logs a SimMessage and updates the memory image. The
 * accessors for tests take the same lock, and those that report time-dependent state advance
 * first.
 */
#include "devlink/SimulatedUnit.h"

#include "devlink/DriverPort.h"
#include "devlink/IdentificationSettings.h"
#include "devlink/SimAnnotation.h"
#include "devlink/SimDecoder.h"
#include "devlink/SimPort.h"
#include "devlink/UnitProtocol.h"
#include "devlink/WireFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{

using Duration = DeviceClock::Duration;

// Converts whole milliseconds into the clock's Duration, so schedule offsets from SimBehaviour can
// be added to clock times.
constexpr Duration Ms(long long ms)
{
    return std::chrono::milliseconds(ms);
}

// A cadence in milliseconds with a fraction, at least 1 ms.
Duration Cadence(double ms)
{
    // Values below 1 ms are raised to 1 ms, which keeps the period positive for the division and
    // the frame loop in Advance.
    return Duration(std::llround(std::max(1.0, ms) * 1000.0));
}

// What the host's receive buffer holds at most; the unit's further bytes are lost.
constexpr std::size_t OutputLimit = 4096;
// The logs keep their newest entries within these sizes, so that a long demonstration does not
// fill the memory.
constexpr std::size_t LogLimitBytes = 32 * 1024 * 1024;

std::size_t SizeOf(const SimMessage &message)
{
    // Estimates the memory a logged message takes: the struct plus its variable-length contents.
    // Log adds this amount when a message is stored and subtracts it when one is evicted, so it
    // must give the same answer both times.
    return sizeof(SimMessage) + message.words.size() * sizeof(std::uint32_t) + message.bytes.size() +
           message.annotation.name.size() + message.annotation.text.size() +
           message.annotation.problem.size();
}

std::size_t SizeOf(const SimTransfer &transfer)
{
    // The same estimate for a transfer, balanced by Record.
    return sizeof(SimTransfer) + transfer.bytes.size();
}

// Sent in place of an identification character by a unit with the wrong-identification fault.
constexpr unsigned char WrongCharacter = '?';

// The register whose word supplies the stand-alone bits, then the task-word bit that stores or
// clears them, the bit that selects clearing, and the mask of the three mode bits.
constexpr int StandAloneSlotAddress = 0x3F;
constexpr std::uint32_t StandAloneTask = 0x20000;
constexpr std::uint32_t StandAloneClear = 0x40;
constexpr int StandAloneBits = 0x0E;

// A triangle from 0 up to 100 and back over period milliseconds.
int Triangle(long long t, long long period)
{
    // The double modulo keeps phase in [0, period) even for negative t, and period must be at
    // least 2 so half is not zero. Example with period 2400: t = 600 gives 600 * 100 / 1200 = 50,
    // t = 1200 gives 100, and t = 1800 gives (2400 - 1800) * 100 / 1200 = 50.
    const long long phase = ((t % period) + period) % period;
    const long long half = period / 2;
    return static_cast<int>((phase < half ? phase : period - phase) * 100 / half);
}

// Status content that moves on its own: two input levels swinging out of phase, indicators and
// clips that blink, and a DSP load that wanders.
SimStatus AnimatedStatus(Duration sinceStart)
{
    const long long t = std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count();
    SimStatus s;
    // Levels run from 4 to 64. The second input uses a shifted, longer period, so the two levels
    // do not move in lockstep.
    s.input1Level = 4 + Triangle(t, 2400) * 60 / 100;
    s.input2Level = 4 + Triangle(t + 900, 3100) * 60 / 100;
    // Bits 0x11 and 0x22 alternate every 500 ms, and 0x04 and 0x08 alternate every second.
    s.indicators = ((t / 500) % 2 == 0 ? 0x11 : 0x22) | ((t / 1000) % 2 == 0 ? 0x04 : 0x08);
    // A clip shows only near the peak of the first level's triangle. The clipped bit walks through
    // bits 0 to 5, one step per 2400 ms period.
    s.clips = Triangle(t, 2400) > 96 ? 1 << ((t / 2400) % 6) : 0;
    // The load wanders between 30 and 50.
    s.dspLoad = 30 + Triangle(t, 7000) / 5;
    return s;
}

} // namespace

SimulatedUnit::SimulatedUnit(SimBehaviour behaviour, std::shared_ptr<DeviceClock> clock)
    : behaviour(std::move(behaviour)), clock(clock ? std::move(clock) : DeviceClock::Current())
{
    // Starting the offer schedule at construction keeps a later Advance from counting offers for
    // clock time before the unit existed.
    nextOffer = this->clock->Now();
}

SimulatedUnit::~SimulatedUnit() = default;

void SimulatedUnit::Install(std::shared_ptr<SimulatedUnit> unit)
{
    if (!unit)
    {
        DriverPort::Install({});
        return;
    }
    // The factory lambda holds a shared_ptr, so the unit stays alive while the factory is
    // installed, and every port it makes shares that one unit.
    DriverPort::Install([unit]() { return CreatePort(unit); });
}

std::unique_ptr<DriverPort> SimulatedUnit::CreatePort(std::shared_ptr<SimulatedUnit> unit)
{
    return std::make_unique<SimPort>(std::move(unit));
}

std::shared_ptr<SimulatedUnit> SimulatedUnit::FromEnvironment()
{
    // The function-local statics and the mutex make the first caller build the unit; every later
    // caller, on any thread, gets the same one.
    static std::mutex made;
    static std::shared_ptr<SimulatedUnit> unit;
    std::lock_guard guard(made);
    if (unit)
        return unit;
    SimBehaviour behaviour;
    if (const char *text = std::getenv("VANTREL418_SIM"); text != nullptr)
    {
        std::string errors;
        // A parse failure is only reported. The unit is still made, with the behaviour as Apply
        // left it.
        if (!behaviour.Apply(text, errors))
            std::fprintf(stderr, "VANTREL418_SIM: %s (left out)\n", errors.c_str());
    }
    // No clock is passed, so the unit runs on the constructor's default clock.
    unit = std::make_shared<SimulatedUnit>(behaviour);
    if (const char *path = std::getenv("VANTREL418_SIM_TRACE"); path != nullptr && *path != '\0')
    {
        if (!unit->SetTrace(path))
            std::fprintf(stderr, "VANTREL418_SIM_TRACE: cannot append to %s\n", path);
    }
    return unit;
}

SimBehaviour SimulatedUnit::Behaviour() const
{
    std::lock_guard guard(lock);
    return behaviour;
}

void SimulatedUnit::SetBehaviour(const SimBehaviour &changed)
{
    std::lock_guard guard(lock);
    // Advancing first emits everything that came due under the old behaviour before the change
    // takes effect.
    Advance(clock->Now());
    behaviour = changed;
}

void SimulatedUnit::SetStatus(const SimStatus &changed)
{
    std::lock_guard guard(lock);
    // Advancing first lets frames due before now keep the old content.
    Advance(clock->Now());
    status = changed;
    behaviour.animatedStatus = false;
}

bool SimulatedUnit::SetTrace(const std::string &path)
{
    std::lock_guard guard(lock);
    // Closing and clearing the error flags lets the same ofstream be reopened after a failed or
    // finished trace.
    trace.close();
    trace.clear();
    if (path.empty())
        return true;
    // Append mode keeps the lines of earlier runs, and binary mode writes each newline as a single
    // byte.
    trace.open(path, std::ios::out | std::ios::app | std::ios::binary);
    return trace.is_open();
}

SimulatedUnit::State SimulatedUnit::CurrentState()
{
    std::lock_guard guard(lock);
    Advance(clock->Now());
    return state;
}

int SimulatedUnit::LinkMode()
{
    std::lock_guard guard(lock);
    Advance(clock->Now());
    return linkMode;
}

bool SimulatedUnit::IsOpen() const
{
    std::lock_guard guard(lock);
    return open;
}

std::vector<SimMessage> SimulatedUnit::Messages() const
{
    std::lock_guard guard(lock);
    // Returns a copy, so the caller can read it while the unit keeps logging.
    return {messages.begin(), messages.end()};
}

void SimulatedUnit::ClearMessages()
{
    std::lock_guard guard(lock);
    messages.clear();
    // The byte total is reset together with the log; otherwise later Log calls would evict entries
    // too early.
    messageBytes = 0;
}

std::vector<SimTransfer> SimulatedUnit::Transfers() const
{
    std::lock_guard guard(lock);
    return {transfers.begin(), transfers.end()};
}

void SimulatedUnit::ClearTransfers()
{
    std::lock_guard guard(lock);
    transfers.clear();
    transferBytes = 0;
}

std::map<std::uint32_t, std::uint32_t> SimulatedUnit::Memory() const
{
    std::lock_guard guard(lock);
    return memory;
}

std::string SimulatedUnit::DescribeMemory() const
{
    std::lock_guard guard(lock);
    return ::DescribeMemory(memory, linkMode);
}

std::optional<std::uint32_t> SimulatedUnit::Word(std::uint32_t address) const
{
    std::lock_guard guard(lock);
    const auto found = memory.find(address);
    if (found == memory.end())
        return std::nullopt;
    return found->second;
}

int SimulatedUnit::InputMuteMask() const
{
    std::lock_guard guard(lock);
    return inputMuteMask;
}

int SimulatedUnit::OutputMuteMask() const
{
    std::lock_guard guard(lock);
    return outputMuteMask;
}

int SimulatedUnit::OutputVolume(int output) const
{
    std::lock_guard guard(lock);
    // Outputs are numbered 1 to 6. Any other number gives -1, the same value as an output that was
    // never set.
    return output >= 1 && output <= 6 ? outputVolumes[output - 1] : -1;
}

int SimulatedUnit::StoredModes()
{
    std::lock_guard guard(lock);
    Advance(clock->Now());
    return storedModes;
}

int SimulatedUnit::ImagesReceived() const
{
    std::lock_guard guard(lock);
    return images;
}

std::size_t SimulatedUnit::FramesSent()
{
    std::lock_guard guard(lock);
    Advance(clock->Now());
    return framesSent;
}

void SimulatedUnit::PowerCycle()
{
    std::lock_guard guard(lock);
    const Duration now = clock->Now();
    // The session fields are reset first, then memory, mutes and volumes go back to their power-up
    // values. storedModes, the logs and the open flag are left as they are.
    ClearSession();
    memory.clear();
    inputMuteMask = 0;
    outputMuteMask = 0;
    std::fill(std::begin(outputVolumes), std::end(outputVolumes), -1);
    unplugged = false;
    output.clear();
    // Identification restarts from the first character, which is offered at once.
    ResetIdentification(now);
}

void SimulatedUnit::Unplug()
{
    std::lock_guard guard(lock);
    Advance(clock->Now());
    // Clearing output drops the bytes the host had not read yet.
    unplugged = true;
    output.clear();
}

void SimulatedUnit::Replug()
{
    std::lock_guard guard(lock);
    PlugIn(clock->Now());
}

void SimulatedUnit::PlugIn(Duration now)
{
    unplugged = false;
    // What the unit would have sent meanwhile went nowhere.
    nextOffer = std::max(nextOffer, now);
    nextFrame = std::max(nextFrame, now);
}

// ---- driver side ----

bool SimulatedUnit::ListSerials(std::vector<std::string> &serials)
{
    std::lock_guard guard(lock);
    Advance(clock->Now());
    // A pulled unit lists no serials, yet the call still succeeds.
    if (unplugged)
        serials.clear();
    else
        serials = behaviour.serials;
    return true;
}

bool SimulatedUnit::Open(const std::string &serial)
{
    std::lock_guard guard(lock);
    const Duration now = clock->Now();
    // Advancing before the checks lets a scheduled unplug take effect first.
    Advance(now);
    // Fails when the unit is already open through another port, unplugged, set to refuse opens, or
    // asked for a serial it does not list.
    if (open || unplugged || behaviour.openFails ||
        std::find(behaviour.serials.begin(), behaviour.serials.end(), serial) == behaviour.serials.end())
        return false;
    open = true;
    // openedAt is the zero point for the times in the transfer log and the trace. firstOpenedAt
    // anchors the scheduled unplug and is set only once.
    openedAt = now;
    if (!everOpened)
    {
        everOpened = true;
        firstOpenedAt = now;
    }
    // Bytes left from before this open are dropped.
    output.clear();
    // The unit offers at once to a host that has just opened it.
    if (state == State::Identifying || state == State::OfferingVersion)
        nextOffer = now;
    // This second Advance emits the offer that has just become due, so a read right after opening
    // finds it.
    Advance(now);
    return true;
}

void SimulatedUnit::Close()
{
    std::lock_guard guard(lock);
    Advance(clock->Now());
    open = false;
    // The state is left alone, so a new connection meets the unit where the last one left it.
    output.clear();
}

bool SimulatedUnit::Write(const unsigned char *bytes, std::size_t n, std::size_t &written)
{
    std::lock_guard guard(lock);
    const Duration now = clock->Now();
    Advance(now);
    written = 0;
    // Writes fail, with nothing taken, when the port is closed or the cable pulled.
    if (!Reachable())
        return false;
    if (n == 0)
        return true;
    // The raw bytes are recorded before they are interpreted, so the transfer log keeps even the
    // writes that HandleWrite logs as unexpected.
    Record(true, bytes, n, now);
    HandleWrite(bytes, n, now);
    written = n;
    return true;
}

bool SimulatedUnit::QueueStatus(std::size_t &waiting)
{
    std::lock_guard guard(lock);
    Advance(clock->Now());
    if (!Reachable())
        return false;
    waiting = output.size();
    return true;
}

bool SimulatedUnit::Read(unsigned char *buffer, std::size_t n, std::size_t &read)
{
    std::lock_guard guard(lock);
    const Duration now = clock->Now();
    Advance(now);
    read = 0;
    if (!Reachable())
        return false;
    // Takes as many bytes as are waiting, up to n. With nothing waiting, the call succeeds and
    // reads nothing.
    read = std::min(n, output.size());
    std::copy_n(output.begin(), read, buffer);
    output.erase(output.begin(), output.begin() + static_cast<std::ptrdiff_t>(read));
    // Empty reads are not recorded, so polling does not fill the transfer log.
    if (read > 0)
        Record(false, buffer, read, now);
    return true;
}

bool SimulatedUnit::Purge(bool receive, bool transmit)
{
    std::lock_guard guard(lock);
    Advance(clock->Now());
    if (!Reachable())
        return false;
    // Host writes are taken in whole by the unit, so only the receive side holds anything.
    if (receive)
        output.clear();
    return true;
}

// ---- the unit's side, under lock ----

bool SimulatedUnit::Reachable() const
{
    // Driver calls need the port open and the cable in.
    return open && !unplugged;
}

void SimulatedUnit::Emit(unsigned char byte)
{
    // Bytes are dropped, not queued, while the unit is silent, closed or unplugged, and once 4096
    // bytes are waiting.
    if (behaviour.silent || !open || unplugged || output.size() >= OutputLimit)
        return;
    output.push_back(byte);
}

void SimulatedUnit::Offer(Duration now)
{
    if (behaviour.wrongIdentification)
    {
        // A unit that answers with garbage always has another wrong byte on the way.
        if (output.empty())
            Emit(WrongCharacter);
        // Rescheduling to now makes every call offer again, while the check above keeps at most
        // one wrong byte waiting.
        nextOffer = now;
        return;
    }
    // The character is picked before the due check. idIndex is always even here, because the
    // handshake moves it two at a time.
    const unsigned char offered =
        state == State::Identifying
            ? static_cast<unsigned char>(IdentificationSettings::Current().identificationString[idIndex])
                                    : static_cast<unsigned char>(behaviour.version);
    const Duration period = Ms(OfferRepeatMs);
    if (nextOffer > now)
        return;
    // Counts the offers due since the last one, including the one at nextOffer. Example: nextOffer
    // 0, now 25 ms and period 10 ms give 25 / 10 + 1 = 3 copies, for 0, 10 and 20 ms.
    const long long due = (now - nextOffer) / period + 1;
    // Copies that would overflow the host's buffer are lost anyway.
    const long long emitted = std::min<long long>(due, static_cast<long long>(OutputLimit));
    for (long long i = 0; i < emitted; ++i)
        Emit(offered);
    // The schedule moves past every due copy, including those not emitted, so in the example
    // nextOffer becomes 30 ms.
    nextOffer += period * due;
}

void SimulatedUnit::EmitFrame(Duration at)
{
    // Animated content is computed at the frame's own scheduled time, relative to the session
    // start, so the frames emitted in one catch-up still differ.
    const SimStatus s = behaviour.animatedStatus ? AnimatedStatus(at - sessionStart) : status;
    // The first framesWithoutSync frames of a session lack the sync bit in byte 0. A negative
    // setting counts as zero.
    const bool sync = framesInSession >= static_cast<std::size_t>(std::max(0, behaviour.framesWithoutSync));
    // Byte layout: the sync bit with the input 1 level, the input 2 level, two zero bytes,
    // indicators and clips in six bits each, the stored stand-alone bits, and the DSP load clamped
    // to 0..100.
    unsigned char frame[UnitProtocol::StatusFrameLength] = {
        static_cast<unsigned char>((sync ? 0x80 : 0x00) | (s.input1Level & 0x7F)),
        static_cast<unsigned char>(s.input2Level & 0x7F),
        0,
        0,
        static_cast<unsigned char>(s.indicators & 0x3F),
        static_cast<unsigned char>(s.clips & 0x3F),
        static_cast<unsigned char>(storedModes & StandAloneBits),
        static_cast<unsigned char>(std::clamp(s.dspLoad, 0, 100)),
    };
    for (unsigned char byte : frame)
        Emit(byte);
    // framesInSession drives the sync bit and restarts with each session. framesSent is a lifetime
    // total.
    ++framesInSession;
    ++framesSent;
}

void SimulatedUnit::Advance(Duration now)
{
    // The scheduled unplug happens once, counted from the first open ever. It is stamped with the
    // scheduled time rather than now, so the replug delay is measured from that time.
    if (!unplugDone && everOpened && behaviour.unplugAfterMs >= 0 &&
        now >= firstOpenedAt + Ms(behaviour.unplugAfterMs))
    {
        unplugDone = true;
        unplugged = true;
        unpluggedAt = firstOpenedAt + Ms(behaviour.unplugAfterMs);
        output.clear();
    }
    // The scheduled replug happens once and only if the unit is still unplugged. PlugIn gets the
    // scheduled instant, so offers and frames resume from there rather than from the time of this
    // call.
    if (unplugDone && !replugDone && unplugged && behaviour.replugAfterMs >= 0 &&
        now >= unpluggedAt + Ms(behaviour.replugAfterMs))
    {
        replugDone = true;
        PlugIn(unpluggedAt + Ms(behaviour.replugAfterMs));
    }
    // Delayed firmware replies are emitted in the order they were queued once their time comes.
    // Emit still drops them if the port was closed meanwhile.
    for (auto it = delayedReplies.begin(); it != delayedReplies.end();)
    {
        if (it->first <= now)
        {
            Emit(it->second);
            it = delayedReplies.erase(it);
        }
        else
            ++it;
    }
    switch (state)
    {
    case State::WritingMemory:
        // Until the memory write ends, the unit sends nothing.
        if (now < restartAt)
            break;
        // Identification restarts at restartAt, not now, so the fall-through below emits the
        // offers due since the restart.
        ResetIdentification(restartAt);
        // The new firmware reports its own version from now on.
        behaviour.version = FirmwareImagesVersion;
        [[fallthrough]];
    case State::Identifying:
    case State::OfferingVersion:
        Offer(now);
        break;
    case State::Streaming:
    {
        // The period is read on each call, so a SetBehaviour that changes the interval applies
        // from the next frame due.
        const Duration period = Cadence(behaviour.frameIntervalMs);
        if (nextFrame > now)
            break;
        // The same catch-up count as in Offer: the frame at nextFrame and every period after it,
        // up to now.
        long long due = (now - nextFrame) / period + 1;
        // Frames beyond what the host's buffer holds are lost: skip them.
        const long long keep = static_cast<long long>(OutputLimit / UnitProtocol::StatusFrameLength) + 1;
        if (due > keep)
        {
            nextFrame += period * (due - keep);
            framesInSession += static_cast<std::size_t>(due - keep);
            due = keep;
        }
        for (long long i = 0; i < due; ++i)
        {
            // Stopping is judged by each frame's scheduled time. Stopped or quiet frames still
            // move nextFrame but are not counted.
            const bool stopped = behaviour.stopFramesAfterMs >= 0 &&
                                 nextFrame > sessionStart + Ms(behaviour.stopFramesAfterMs);
            if (!stopped && !sessionQuiet)
                EmitFrame(nextFrame);
            nextFrame += period;
        }
        break;
    }
    case State::AwaitingLinkMode:
    // Nothing is emitted while waiting for the mode byte or for firmware records.
    case State::ReceivingFirmware:
        break;
    }
}

void SimulatedUnit::ClearSession()
{
    // linkMode -1 marks no session. The firmware fields are reset so that a new session does not
    // take its first record for a resending.
    linkMode = -1;
    sessionQuiet = false;
    framesInSession = 0;
    images = 0;
    lastRecord.clear();
    lastRecordSendings = 0;
    lastReplyCorrect = true;
    delayedReplies.clear();
}

void SimulatedUnit::ResetIdentification(Duration now)
{
    ClearSession();
    state = State::Identifying;
    idIndex = 0;
    // Setting nextOffer to now makes the first character go out on the next Offer.
    nextOffer = now;
}

void SimulatedUnit::StartSession(int mode, Duration now)
{
    linkMode = mode;
    // Mode 2 takes firmware and sends no status frames; modes 0 and 1 stream.
    if (mode == 2)
    {
        state = State::ReceivingFirmware;
        images = 0;
        return;
    }
    state = State::Streaming;
    sessionStart = now;
    framesInSession = 0;
    // The first frame comes one period after the mode byte, not at once.
    nextFrame = now + Cadence(behaviour.frameIntervalMs);
    // A stream out of step: the tail of a frame comes first.
    for (int i = 0; i < std::clamp(behaviour.shiftBytes, 0, 7); ++i)
        Emit(0x00);
}

void SimulatedUnit::HandleWrite(const unsigned char *bytes, std::size_t n, Duration now)
{
    SimMessage message;
    message.time = now;
    message.bytes.assign(bytes, bytes + n);
    // A unit that has begun to take firmware records waits for the rest of its firmware until it
    // is switched off and on: the reset character does not reach it then.
    const bool takingFirmware = state == State::ReceivingFirmware && (images > 0 || !lastRecord.empty());
    // A lone reset character restarts identification from any state except mid-firmware. When it
    // equals the version byte being offered, it is taken as the version answer instead.
    if (n == 1 && bytes[0] == IdentificationSettings::Current().resetCharacter && !takingFirmware &&
        !(state == State::OfferingVersion && bytes[0] == static_cast<unsigned char>(behaviour.version)))
    {
        message.kind = SimMessage::Kind::Reset;
        Log(std::move(message));
        ResetIdentification(now);
        // The first character goes out at once, as the answer to the reset.
        Offer(now);
        return;
    }
    switch (state)
    {
    case State::Identifying:
    case State::OfferingVersion:
        // Writes of more than one byte during identification fall through to Unexpected.
        if (n == 1)
        {
            message.kind = SimMessage::Kind::Handshake;
            Log(std::move(message));
            HandleHandshakeByte(bytes[0], now);
            return;
        }
        break;
    case State::AwaitingLinkMode:
        // Only mode bytes 0, 1 and 2 are accepted. Anything else is logged as unexpected, and the
        // unit keeps waiting.
        if (n == 1 && bytes[0] <= 2)
        {
            message.kind = SimMessage::Kind::LinkMode;
            message.value = bytes[0];
            Log(std::move(message));
            if (behaviour.echo == SimBehaviour::Echo::Correct)
                Emit(bytes[0]);
            else if (behaviour.echo == SimBehaviour::Echo::Wrong)
                Emit(bytes[0] ^ 1);
            // The echo is emitted before StartSession, so it comes ahead of any shift bytes in the
            // output.
            StartSession(bytes[0], now);
            // A unit that does not echo sends nothing at all: its transmit side is dead.
            sessionQuiet = behaviour.echo == SimBehaviour::Echo::None;
            return;
        }
        break;
    case State::Streaming:
    {
        std::vector<SimMessage> decoded;
        // A write that does not decode is logged as a whole, and none of it is applied.
        if (!SimDecoder::Decode(bytes, n, now, decoded))
        {
            message.kind = SimMessage::Kind::FramingError;
            Log(std::move(message));
            return;
        }
        for (auto &m : decoded)
        {
            // Each message is applied to the unit and annotated before Log takes it by move.
            ApplyMessage(m);
            AnnotateMessage(m, linkMode);
            Log(std::move(m));
        }
        return;
    }
    case State::ReceivingFirmware:
        HandleFirmware(bytes, n, now);
        return;
    // Writes that arrive during the memory write are logged as unexpected and otherwise ignored.
    case State::WritingMemory:
        break;
    }
    message.kind = SimMessage::Kind::Unexpected;
    Log(std::move(message));
}

void SimulatedUnit::HandleHandshakeByte(unsigned char byte, Duration now)
{
    // In OfferingVersion only the version byte itself moves the state on. Any other byte is
    // ignored here, and the offer keeps repeating.
    if (state == State::OfferingVersion)
    {
        if (byte == static_cast<unsigned char>(behaviour.version))
            state = State::AwaitingLinkMode;
        return;
    }
    // The host must answer with the character after the offered one. Example: idIndex 0 offers
    // character 0, the host sends character 1, idIndex becomes 2, and character 2 is offered next.
    // A wrong byte changes nothing.
    if (behaviour.wrongIdentification || idIndex + 1 >= UnitProtocol::IdentificationLength ||
        byte != static_cast<unsigned char>(IdentificationSettings::Current().identificationString[idIndex + 1]))
        return;
    idIndex += 2;
    // After the last pair, the unit offers its version.
    if (idIndex >= UnitProtocol::IdentificationLength)
        state = State::OfferingVersion;
    // The next character is offered at once, restarting the repeat schedule.
    nextOffer = now;
    Offer(now);
}

void SimulatedUnit::HandleFirmware(const unsigned char *bytes, std::size_t n, Duration now)
{
    SimMessage message;
    message.time = now;
    message.bytes.assign(bytes, bytes + n);
    // A lone zero byte ends an image and is not checked as a record.
    if (n == 1 && bytes[0] == 0x00)
    {
        ++images;
        message.kind = SimMessage::Kind::ImageEnd;
        message.value = static_cast<std::uint32_t>(images);
        Log(std::move(message));
        lastRecord.clear();
        lastReplyCorrect = true;
        // The third image end starts the memory write; a negative delay counts as zero. Advance
        // restarts identification once restartAt has passed.
        if (images >= 3)
        {
            state = State::WritingMemory;
            restartAt = now + Ms(std::max(0, behaviour.memoryWriteMs));
        }
        return;
    }
    // A record: the count byte, then count - 1 bytes of address and data.
    if (n < 3 || bytes[0] != n)
    {
        message.kind = SimMessage::Kind::FramingError;
        Log(std::move(message));
        return;
    }
    unsigned sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += bytes[i];
    // The reply is the complement of the low byte of the byte sum. Example: 03 10 20 sums to 0x33,
    // giving 0xCC, or 0xCD when the unit is set to answer wrongly.
    const auto checksum = static_cast<unsigned char>(~sum);
    // The same record again after a wrong reply is a resending; after a right one it is new.
    if (!lastReplyCorrect && message.bytes == lastRecord)
        ++lastRecordSendings;
    else
        lastRecordSendings = 1;
    lastRecord = message.bytes;
    // The first firmwareWrongReplies sendings of a record get a wrong reply. Example with 2: the
    // first sending and one resend get checksum + 1, and the next resend gets the right checksum.
    const bool wrong = lastRecordSendings <= behaviour.firmwareWrongReplies;
    const auto reply = static_cast<unsigned char>(wrong ? checksum + 1 : checksum);
    lastReplyCorrect = !wrong;
    message.kind = SimMessage::Kind::FirmwareRecord;
    // Bytes 1 and 2 form a big-endian 16-bit address.
    message.address = (std::uint32_t(bytes[1]) << 8) | bytes[2];
    message.value = reply;
    Log(std::move(message));
    // Without a reply, the record is still logged.
    if (behaviour.firmwareNoReply)
        return;
    if (behaviour.firmwareReplyDelayMs > 0)
        delayedReplies.emplace_back(now + Ms(behaviour.firmwareReplyDelayMs), reply);
    else
        Emit(reply);
}

void SimulatedUnit::ApplyTaskWord(std::uint32_t task)
{
    // Every task word is stored in memory; only the stand-alone task bit changes storedModes.
    memory[WireFormat::TaskWordAddress] = task;
    if ((task & StandAloneTask) == 0)
        return;
    const auto slot = memory.find(StandAloneSlotAddress);
    // The stand-alone bits come from the word last written to register 0x3F, or none if it was
    // never written. The clear bit removes them from storedModes; otherwise they are added.
    // Example: a slot word of 0x06 without the clear bit turns stored modes 1 and 2 on.
    const int bits = slot == memory.end() ? 0 : static_cast<int>(slot->second) & StandAloneBits;
    if ((task & StandAloneClear) != 0)
        storedModes &= ~bits;
    else
        storedModes |= bits;
}

void SimulatedUnit::ApplyMessage(const SimMessage &message)
{
    switch (message.kind)
    {
    case SimMessage::Kind::RegisterWrite:
        memory[message.address] = message.value;
        break;
    case SimMessage::Kind::TaskWrite:
        ApplyTaskWord(message.value);
        break;
    case SimMessage::Kind::ControlMessage:
    {
        // The control word is stored, and its task word is applied with the pending flag masked
        // out.
        memory[WireFormat::ControlWordAddress] = message.value;
        ApplyTaskWord(message.taskWord & ~static_cast<std::uint32_t>(WireFormat::ControlPending));
        // The low 16 bits hold a kind in the top nibble and a value below it. Example: 0x3800 is
        // kind 3, so output 2's volume becomes 0x800. Kind 0xD sets two input mute bits, kind 1
        // sets six output mute bits, and other kinds change only memory.
        const int control = static_cast<int>(message.value & 0xFFFF);
        const int kind = control >> 12;
        if (kind == 0xD)
            inputMuteMask = control & 0x03;
        else if (kind == 0x1)
            outputMuteMask = control & 0x3F;
        else if (kind >= 2 && kind <= 7)
            outputVolumes[kind - 2] = control & 0xFFF;
        break;
    }
    case SimMessage::Kind::DmaBlock:
    case SimMessage::Kind::DopplerBlock:
        // Block words go to consecutive addresses starting at message.address, wrapped by the word
        // mask.
        for (std::size_t i = 0; i < message.words.size(); ++i)
            memory[(message.address + static_cast<std::uint32_t>(i)) & WireFormat::WordMask] =
                message.words[i];
        break;
    default:
        break;
    }
}

void SimulatedUnit::Log(SimMessage message)
{
    // The new entry is counted first, then the oldest entries are dropped until the total fits.
    // The new entry is pushed even when it alone exceeds the limit.
    messageBytes += SizeOf(message);
    while (messageBytes > LogLimitBytes && !messages.empty())
    {
        messageBytes -= SizeOf(messages.front());
        messages.pop_front();
    }
    messages.push_back(std::move(message));
}

void SimulatedUnit::Record(bool toUnit, const unsigned char *bytes, std::size_t n, Duration now)
{
    SimTransfer transfer;
    // Times are relative to the most recent open.
    transfer.time = now - openedAt;
    transfer.toUnit = toUnit;
    transfer.bytes.assign(bytes, bytes + n);
    if (trace.is_open())
    {
        static const char hex[] = "0123456789ABCDEF";
        // A trace line holds the milliseconds, the direction and the bytes in hexadecimal, for
        // instance "125 > 0A FF".
        std::string line =
            std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(transfer.time).count());
        line += toUnit ? " >" : " <";
        for (std::size_t i = 0; i < n; ++i)
        {
            line += ' ';
            line += hex[bytes[i] >> 4];
            line += hex[bytes[i] & 0x0F];
        }
        line += '\n';
        trace << line;
        // Flushing each line lets a reader of the file, a FIFO included, see transfers as they
        // happen.
        trace.flush();
    }
    transferBytes += SizeOf(transfer);
    // The same eviction as in Log, against the transfer log's own total.
    while (transferBytes > LogLimitBytes && !transfers.empty())
    {
        transferBytes -= SizeOf(transfers.front());
        transfers.pop_front();
    }
    transfers.push_back(std::move(transfer));
}
