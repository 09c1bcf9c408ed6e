/*
 * Receives raw MIDI bytes from a MidiInput callback and splits them onto two paths. Quarter-frame
 * messages are assembled under timeLock into a time-code position, which GetTime extrapolates with
 * the steady clock. Control Changes either become learn events, or are looked up in the event
 * dispatcher's map and then queued as RecordedEvents or applied straight to the scene's sources
 * and listener. Open and Close manage the input under inputLock, and the callback registered in
 * Open is what drives HandleMessage.
 */
#include "automation/MIDIDispatcher.h"

#include "automation/EventDispatcher.h"
#include "platform/SteadyClock.h"
#include "scene/TVirtualListener.h"
#include "scene/TVirtualRoom.h"
#include "scene/TVirtualSource.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>

namespace
{

constexpr float Pi = 3.1415927f;
constexpr const char *NoTimeCode = "--:--:--:--";
constexpr const char *NoFrameRate = "Unknown";

// Nanoseconds of the shared steady clock; both lastFrameStamp and GetTime read it, so their
// difference is elapsed real time.
std::int64_t NowNs()
{
    return SteadyClock::Current()->Now().count();
}

// Clamps rather than wraps: a sum above INT_MAX, such as a large position plus a large offset,
// becomes INT_MAX.
int SaturatedInt(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
}

} // namespace

MIDIDispatcher *MIDIDispatcher::GetInstance()
{
    // A function-local static, so it is built once, on first call, and initialisation is
    // thread-safe in C++; its destructor closes the device at program exit.
    static MIDIDispatcher dispatcher(MidiInput::CreateSystemInput());
    return &dispatcher;
}

MIDIDispatcher::MIDIDispatcher(std::unique_ptr<MidiInput> input) : input(std::move(input))
{
    ResetTimeCode();
}

MIDIDispatcher::~MIDIDispatcher()
{
    Close();
}

void MIDIDispatcher::SetInput(std::unique_ptr<MidiInput> replacement)
{
    // Close takes inputLock itself, so it must run before the guard below; std::mutex is not
    // recursive and locking it twice would deadlock.
    Close();
    std::lock_guard guard(inputLock);
    input = std::move(replacement);
}

int MIDIDispatcher::GetInputDevices(std::vector<std::string> &list)
{
    std::lock_guard guard(inputLock);
    list = input != nullptr ? input->PortNames() : std::vector<std::string>{};
    return static_cast<int>(list.size());
}

void MIDIDispatcher::ResetTimeCode()
{
    std::lock_guard guard(timeLock);
    expectedPiece = 0;
    std::fill(std::begin(pieces), std::end(pieces), 0);
    timeCodePosition = 0;
    lastFrameStamp = NowNs();
    timeCodeValid = false;
}

int MIDIDispatcher::Open(int device)
{
    // Runs before the guard for the same reason as in SetInput; it also sets the index to -1, so
    // every failure below leaves -1.
    Close();
    ResetTimeCode();
    std::lock_guard guard(inputLock);
    if (input == nullptr || device < 0)
        return 1;
    // The callback runs on the input's thread and captures this, so HandleMessage runs
    // concurrently with the GUI-thread calls.
    const bool opened = input->Open(device, [this](const unsigned char *bytes, std::size_t size)
                                    { HandleMessage(bytes, size); });
    if (!opened)
        return 1;
    deviceIndex = device;
    return 0;
}

void MIDIDispatcher::Close()
{
    CloseKeepingIndex();
    deviceIndex = -1;
}

void MIDIDispatcher::CloseKeepingIndex()
{
    std::lock_guard guard(inputLock);
    if (input != nullptr)
        input->Close();
}

void MIDIDispatcher::HandleMessage(const unsigned char *bytes, std::size_t size)
{
    if (bytes == nullptr || size == 0)
        return;
    const unsigned char status = bytes[0];
    // Data bytes have bit 7 clear; anything else is not a message of ours.
    const auto data = [&](std::size_t i) { return size > i && bytes[i] < 0x80; };
    // Quarter frame F1: the data byte's high nibble is the piece number 0-7 and its low nibble the
    // value. Control Change Bn: n is the channel. Other statuses, and messages too short or with a
    // data byte of 0x80 or more, are dropped.
    if (status == 0xF1 && data(1))
        QuarterFrame(bytes[1] >> 4, bytes[1] & 0x0F);
    else if (status >= 0xB0 && status <= 0xBF && data(1) && data(2))
        ControlChange(status & 0x0F, bytes[1], bytes[2]);
}

void MIDIDispatcher::QuarterFrame(int piece, int value)
{
    std::lock_guard guard(timeLock);
    // A piece out of sequence discards the half-built frame; assembly starts again from piece 0.
    if (piece != expectedPiece)
    {
        expectedPiece = 0;
        return;
    }
    // Two pieces form one byte: the even piece sets the low nibble and clears the high one, and
    // the following odd piece ORs in the high nibble. Pieces 0-1 give frames, 2-3 seconds, 4-5
    // minutes, 6-7 hours plus the rate bits.
    std::uint8_t &byte = pieces[piece / 2];
    if (piece % 2 == 0)
        byte = static_cast<std::uint8_t>(value);
    else
        byte = static_cast<std::uint8_t>(byte | (value << 4));
    if (++expectedPiece < 8)
        return;
    // All eight pieces arrived in order; the frame is decoded and the next piece 0 starts a new
    // one.
    expectedPiece = 0;

    const int frames = pieces[0];
    const int seconds = pieces[1];
    const int minutes = pieces[2];
    const int hours = pieces[3] & 0x1F;
    // Bits 5-6 of the hour byte pick the rate; index 2 is the 30 drop-frame rate, counted here at
    // 30 frames a second like index 3.
    const int rate = (pieces[3] >> 5) & 0x03;
    static constexpr int framesPerSecond[] = {24, 25, 30, 30};
    static constexpr const char *rateTexts[] = {"24", "25", "30 Drop", "30"};
    char text[16];
    std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d:%.2d", hours, minutes, seconds, frames);
    timeCodeText = text;
    frameRateText = rateTexts[rate];
    // Milliseconds of the frame's start. Example: 01:02:03:12 at 25 fps gives 3600000 + 120000 +
    // 3000 + 12 x 1000 / 25 = 3723480.
    timeCodePosition = std::int64_t{hours} * 3600000 + std::int64_t{minutes} * 60000 +
                       std::int64_t{seconds} * 1000 + std::int64_t{frames} * 1000 / framesPerSecond[rate];
    timeCodeValid = true;
    // Stamped when the last piece arrives, so GetTime's extrapolation runs from the moment the
    // full frame was complete.
    lastFrameStamp = NowNs();
}

void MIDIDispatcher::ControlChange(int channel, int controller, int value)
{
    // In learn mode the channel and controller are reported, the value is ignored and no mapped
    // action is taken.
    if (learning)
    {
        EventDispatcher::PostToInstance(RecordedEvent(ControlIdTable::MidiLearnId, static_cast<float>(channel),
                                                      static_cast<float>(controller), false));
        return;
    }
    const std::optional<ControlId> id = EventDispatcher::MidiToIdOfInstance(channel, controller);
    // Unmapped controllers, and those mapped to a negative id, are ignored.
    if (!id || *id < 0)
        return;
    // Ids 5000-5999 act here on the input's thread; all other ids are queued with the raw 0-127
    // value and the MIDI flag set.
    if (*id >= FirstLocalId && *id <= LastLocalId)
        ApplyLocalControl(*id, value);
    else
        EventDispatcher::PostToInstance(RecordedEvent(*id, static_cast<float>(value), true));
}

std::string MIDIDispatcher::GetTimeCodeText() const
{
    std::lock_guard guard(timeLock);
    return timeCodeValid ? timeCodeText : NoTimeCode;
}

std::string MIDIDispatcher::GetFrameRateText() const
{
    std::lock_guard guard(timeLock);
    return timeCodeValid ? frameRateText : NoFrameRate;
}

bool MIDIDispatcher::GetTime(int &ms) const
{
    const std::int64_t now = NowNs();
    std::lock_guard guard(timeLock);
    // Whole milliseconds since the last complete frame. Example: position 3723480, both offsets 0,
    // 150 ms later: ms = 3723630 and true; from 200 ms on, ms keeps advancing but the result is
    // false.
    const std::int64_t elapsed = (now - lastFrameStamp) / 1000000;
    ms = SaturatedInt(timeCodePosition + offset.load() + itemOffset.load() + elapsed);
    return timeCodeValid && elapsed < TimeCodeValidMs;
}

void MIDIDispatcher::SetOffset(int ms)
{
    offset = std::clamp(ms, -MaxOffset, MaxOffset);
}

float MIDIDispatcher::JogValue(int value) const
{
    const float scale = forceScale.load();
    // Values 0-60 push negative, 61-66 are a dead zone and 67-127 push positive. Example at scale
    // 0.5: 0 gives -30, 64 gives 0, 127 gives 30.
    if (value <= 60)
        return static_cast<float>(value - 60) * scale;
    if (value <= 66)
        return 0.0f;
    return static_cast<float>(value - 67) * scale;
}

float MIDIDispatcher::ScaleValue(int value, float low, float high)
{
    // Computed in double. Example: on -Pi..Pi, value 64 gives -Pi + 2Pi x 64 / 127 = Pi / 127,
    // about 0.0247.
    return static_cast<float>(double{low} + (double{high} - double{low}) * value / 127.0);
}

void MIDIDispatcher::ApplyLocalControl(ControlId id, int value)
{
    TVirtualRoom *room = virtualRoom;
    // Only 5000-5007 have an action; the rest of the local range returns here.
    if (room == nullptr || id < FirstLocalId || id > FirstLocalId + 7)
        return;
    // Held for the rest of the call, so the sources and listener fetched below cannot change while
    // they are being set.
    std::lock_guard guard(room->SceneLock());
    TVirtualListener *listener = room->GetListener();
    // Local ids work in pairs: 0-1 act on source 1, 2-3 on source 2 and 4-5 on the listener, even
    // for X force and odd for Y force. Id 6 sets the heading over -Pi..Pi and 7 the radius over
    // the listener's own minimum to maximum.
    TVirtualObject *objects[] = {room->GetSource(1), room->GetSource(2), listener};
    const int local = id - FirstLocalId;
    if (local < 6)
    {
        TVirtualObject *object = objects[local / 2];
        if (object == nullptr)
            return;
        if (local % 2 == 0)
            object->SetExternalForceX(JogValue(value));
        else
            object->SetExternalForceY(JogValue(value));
    }
    else if (listener != nullptr && local == 6)
        listener->SetHeading(ScaleValue(value, -Pi, Pi));
    else if (listener != nullptr)
        listener->SetRadius(ScaleValue(value, listener->GetMinRadius(), listener->GetMaxRadius()));
}
