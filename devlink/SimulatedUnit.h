#pragma once

#include "devlink/DeviceClock.h"
#include "devlink/DevlinkExport.h"
#include "devlink/SimBehaviour.h"
#include "devlink/SimMessage.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class DriverPort;

// An in-process stand-in for the unit: its side of everything the host sees on the wire. It has
// no thread of its own; inside each driver call it works out, from its clock, what it has sent
// since the last call (offered identification bytes, status frames, delayed firmware replies).
// With a VirtualClock a test decides when time passes.
//
// It identifies itself, echoes the link mode, streams status frames in modes 0 and 1, receives
// firmware in mode 2, decodes every host write into a message log and a memory image of 24-bit
// words, keeps the stand-alone modes stored through register 0x3F and the one-shot task bits,
// and shows the faults its SimBehaviour switches on. The unit outlives connections: closing the
// port leaves it in whatever state it was, as a real unit would stay.
//
// Tests and demos reach it through the accessors below; the driver side is its port's only.
class DEVLINK_API SimulatedUnit
{
public:
    enum class State
    {
        Identifying,       // offering the next identification character
        OfferingVersion,   // offering the version byte
        AwaitingLinkMode,  // silent until the mode byte
        Streaming,         // a session in mode 0 or 1: status frames out, writes decoded
        ReceivingFirmware, // mode 2: one reply per record, 0x00 ends an image
        WritingMemory,     // after the third image; then identification starts again
    };

    // The offered identification character or version byte is repeated this often until answered.
    static constexpr int OfferRepeatMs = 10;
    // The version byte of the firmware images the program carries: after taking all three the
    // unit reports it.
    static constexpr int FirmwareImagesVersion = 0x11;

    explicit SimulatedUnit(SimBehaviour behaviour = {},
                           std::shared_ptr<DeviceClock> clock = DeviceClock::Current());
    ~SimulatedUnit();
    SimulatedUnit(const SimulatedUnit &) = delete;
    SimulatedUnit &operator=(const SimulatedUnit &) = delete;

    // Makes USBConnection::GetInstance(true) open this unit (null: the environment decides again).
    static void Install(std::shared_ptr<SimulatedUnit> unit);
    // A driver port on the unit, for a factory of one's own (a port that records, for instance).
    static std::unique_ptr<DriverPort> CreatePort(std::shared_ptr<SimulatedUnit> unit);
    // The process's unit when VANTREL418_UNIT=simulated: made once, from VANTREL418_SIM, writing
    // the trace named by VANTREL418_SIM_TRACE.
    static std::shared_ptr<SimulatedUnit> FromEnvironment();

    SimBehaviour Behaviour() const;
    // Switches faults on or off while the unit runs.
    void SetBehaviour(const SimBehaviour &behaviour);
    // Fixes the content of the following status frames (and stops the animated content).
    void SetStatus(const SimStatus &status);
    // Appends one line per transfer to the file: milliseconds since the port was opened, ">" for
    // host to unit or "<" for unit to host, and the bytes in hexadecimal. Empty: no trace.
    bool SetTrace(const std::string &path);

    // These four first bring the unit up to the clock's time.
    State CurrentState();
    // The link mode of the running session; -1 before the first mode byte since power-up or reset.
    int LinkMode();
    bool IsOpen() const;

    // The logs keep their newest entries, up to 32 MB each.
    std::vector<SimMessage> Messages() const;
    void ClearMessages();
    std::vector<SimTransfer> Transfers() const;
    void ClearTransfers();

    // The memory image: every word the host has written, by address.
    std::map<std::uint32_t, std::uint32_t> Memory() const;
    // The memory image as names and real values, one line per word ("0x805 mixGainA Q21 = 0.5").
    std::string DescribeMemory() const;
    std::optional<std::uint32_t> Word(std::uint32_t address) const;
    // What the control messages set: the mute masks and each output's volume level (-1 until set).
    int InputMuteMask() const;
    int OutputMuteMask() const;
    int OutputVolume(int output) const;
    // Byte 6 of the status frames: bits 1 to 3 for the stored stand-alone modes 1 to 3.
    int StoredModes();
    std::size_t FramesSent();
    int ImagesReceived() const;

    // Off and on again: identification from the start, memory and session state cleared; the
    // stored stand-alone modes stay.
    void PowerCycle();
    // The cable: while pulled, the unit is not listed and every transfer fails.
    void Unplug();
    void Replug();

private:
    friend class SimPort;

    using Duration = DeviceClock::Duration;

    // The driver side, for SimPort.
    bool ListSerials(std::vector<std::string> &serials);
    bool Open(const std::string &serial);
    void Close();
    bool Write(const unsigned char *bytes, std::size_t n, std::size_t &written);
    bool QueueStatus(std::size_t &waiting);
    bool Read(unsigned char *buffer, std::size_t n, std::size_t &read);
    bool Purge(bool receive, bool transmit);

    // All of these run under lock.
    void Advance(Duration now);
    void Emit(unsigned char byte);
    void EmitFrame(Duration at);
    void Offer(Duration now);
    void ResetIdentification(Duration now);
    void StartSession(int mode, Duration now);
    void HandleWrite(const unsigned char *bytes, std::size_t n, Duration now);
    void HandleHandshakeByte(unsigned char byte, Duration now);
    void HandleFirmware(const unsigned char *bytes, std::size_t n, Duration now);
    void ApplyMessage(const SimMessage &message);
    void ApplyTaskWord(std::uint32_t task);
    void Log(SimMessage message);
    void Record(bool toUnit, const unsigned char *bytes, std::size_t n, Duration now);
    bool Reachable() const;
    void PlugIn(Duration now);
    void ClearSession();

    mutable std::mutex lock;
    SimBehaviour behaviour;
    std::shared_ptr<DeviceClock> clock;
    SimStatus status;

    State state = State::Identifying;
    std::size_t idIndex = 0; // the identification character being offered
    Duration nextOffer{};
    int linkMode = -1;
    Duration sessionStart{};
    Duration nextFrame{};
    std::size_t framesInSession = 0;
    bool sessionQuiet = false;
    std::size_t framesSent = 0;
    Duration restartAt{};

    // Firmware reception.
    int images = 0;
    std::vector<unsigned char> lastRecord;
    int lastRecordSendings = 0;
    bool lastReplyCorrect = true;
    std::vector<std::pair<Duration, unsigned char>> delayedReplies;

    // The port and the cable.
    bool open = false;
    Duration openedAt{};
    bool everOpened = false;
    Duration firstOpenedAt{};
    bool unplugged = false;
    bool unplugDone = false;
    Duration unpluggedAt{};
    bool replugDone = false;
    std::deque<unsigned char> output; // sent by the unit, not yet read by the host

    // What the host wrote.
    std::deque<SimMessage> messages;
    std::deque<SimTransfer> transfers;
    std::size_t messageBytes = 0;
    std::size_t transferBytes = 0;
    std::map<std::uint32_t, std::uint32_t> memory;
    int inputMuteMask = 0;
    int outputMuteMask = 0;
    int outputVolumes[6] = {-1, -1, -1, -1, -1, -1};
    int storedModes = 0;

    // The trace file the developer names in VANTREL418_SIM_TRACE, appended to: opening what the
    // developer names is the job (a FIFO to a reading tool included), so it is not a program file.
    std::ofstream trace;
};
