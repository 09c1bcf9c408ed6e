/*
 * Runs the audio scene: the room acoustic model, two sources, the listener and the stereo handle,
 * the scene tick that plays or records a RecordedSequence and steps the object physics, the
 * transfer of image-source updates to the SceneDevice, the room picture and the mouse. sceneLock
 * guards object and transport state; deviceLock guards the room model, timing and the device link,
 * and every method here that takes both takes sceneLock first. UpdateDevice copies positions and
 * moved flags under both locks, then releases sceneLock and sends from the copy. Painting copies
 * object state under sceneLock and draws into the room bitmap outside it; StartScene must run
 * before UpdateDevice sends images.
 */
#include "scene/TVirtualRoom.h"

#include "automation/EventDispatcher.h"
#include "automation/MIDIDispatcher.h"
#include "automation/RecordedSequence.h"
#include "motion/TAutoMove.h"
#include "processing/UnitWords.h"
#include "scene/ImageRings.h"
#include "scene/SceneDevice.h"
#include "scene/TVirtualListener.h"
#include "scene/TVirtualSource.h"
#include "scene/TVirtualStereoObject.h"
#include "scene/USBSceneDevice.h"
#include "shell/ColourValue.h"
#include "widgets/TQORKnob.h"
#include "widgets/TQORSwitch.h"
#include "widgets/VclCanvas.h"

#include <QPainter>
#include <QPicture>
#include <QRegion>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>

TVirtualRoom *virtualRoom = nullptr;

namespace
{

constexpr float kPi = std::numbers::pi_v<float>;
// Wall coefficients for the room built in the constructor, used until SetFieldModel supplies
// others.
constexpr std::array<float, 4> kStartCoefficients{0.9f, 0.9f, 0.9f, 0.9f};

// Holds the device's link for one operation of the scene.
class DeviceHold
{
public:
    // The device is kept only when Acquire succeeds, so Release runs exactly once for each
    // successful Acquire and Get returns null when no unit could be taken.
    explicit DeviceHold(SceneDevice *device)
        : device(device != nullptr && device->Acquire() ? device : nullptr)
    {
    }
    ~DeviceHold()
    {
        if (device != nullptr)
            device->Release();
    }
    DeviceHold(const DeviceHold &) = delete;
    DeviceHold &operator=(const DeviceHold &) = delete;

    // The device while a unit is connected, else null.
    SceneDevice *Get() const { return device; }

private:
    SceneDevice *device;
};

// Adds the time from its making to its end to a total: how long a lock is held.
class HoldTimer
{
public:
    // The start time is taken at construction; the destructor adds the elapsed time to total,
    // measuring the enclosing scope.
    HoldTimer(const SteadyClock &clock, SteadyClock::Duration &total)
        : clock(clock), total(total), start(clock.Now())
    {
    }
    ~HoldTimer() { total += clock.Now() - start; }
    HoldTimer(const HoldTimer &) = delete;
    HoldTimer &operator=(const HoldTimer &) = delete;

private:
    const SteadyClock &clock;
    SteadyClock::Duration &total;
    const SteadyClock::Duration start;
};

} // namespace

TVirtualRoom::TVirtualRoom(QWidget *canvas, int width, int height)
    : canvas(canvas), clock(SteadyClock::Current()), crossover(0, 4, 40000.0f, 1000.0f, 0.0f, 0.0f),
      device(std::make_shared<USBSceneDevice>())
{
    // The room is built before the objects because their placement and later image computation
    // read the scene's room.
    room = std::make_unique<room2D>(roomX, roomY, roomZ, kStartCoefficients);
    imageCount = room->SetOrder(imageOrder);
    // Counts of SteadyClock::Duration per second, used in UpdateDevice to turn counter differences
    // into milliseconds.
    counterFrequency = std::chrono::duration_cast<SteadyClock::Duration>(std::chrono::seconds(1)).count();
    previousCounter = currentCounter = clock->Now().count();

    source1 = std::make_unique<TVirtualSource>(this, 1);
    source2 = std::make_unique<TVirtualSource>(this, 2);
    listener = std::make_unique<TVirtualListener>(this);
    stereo = std::make_unique<TVirtualStereoObject>(this);
    source1->SetColour(0x00007F);
    source2->SetColour(0x007F00);
    listener->SetColour(0x7F3F7F);
    stereo->SetColour(0x7F7F7F);
    // The starting places, as they are: no projection onto circles, no stereo coupling.
    source1->TVirtualObject::SetPosition(roomX / 2.0f + 0.5f, roomY / 2.0f + 0.5f);
    source2->TVirtualObject::SetPosition(roomX / 2.0f - 0.5f, roomY / 2.0f + 0.5f);
    // The listener goes through its own SetPosition, unlike the others, so its override applies.
    listener->SetPosition(roomX / 2.0f, roomY / 2.0f);
    stereo->TVirtualObject::SetPosition(roomX / 4.0f, roomY / 4.0f);
    // Last, because Resize computes the scale and updates the listener's markers, which need the
    // listener to exist.
    Resize(width, height);
}

TVirtualRoom::~TVirtualRoom()
{
    // Objects are destroyed before the room model they read.
    source1.reset();
    source2.reset();
    listener.reset();
    stereo.reset();
    room.reset();
    speakerSet.reset();
    delete dispatcher;
}

void TVirtualRoom::SetDevice(std::shared_ptr<SceneDevice> value)
{
    // The swap happens under deviceLock, so the device methods holding that lock never see it
    // change mid-operation; the old device goes when its last shared_ptr is dropped.
    std::lock_guard guard(deviceLock);
    device = std::move(value);
}

// Room, field model and acoustics

void TVirtualRoom::SetFieldModel(const std::array<float, 4> &wallCoefficients, std::uint8_t model,
                                 float length, float width, float height)
{
    std::lock_guard scene(sceneLock);
    std::lock_guard deviceGuard(deviceLock);
    // A drag or selection does not carry over into the rebuilt room.
    dragged = nullptr;
    selected = nullptr;
    fieldModel = model;
    switch (model)
    {
    case PanningOnly:
    case FreeField:
        // PanningOnly and FreeField ignore the given length and width and use a fixed square room
        // with no images beyond order 0 and no registers.
        roomX = roomY = model == PanningOnly ? 5.0f : 194.0f;
        roomZ = height;
        imageOrder = 0;
        registerCount = 0;
        break;
    case MotionOptimized:
    case SpaceOptimized:
        roomX = userLength = length;
        roomY = userWidth = width;
        roomZ = userHeight = height;
        // MotionOptimized: image order 3, 24 registers; SpaceOptimized: order 8, 12 registers.
        imageOrder = model == MotionOptimized ? 3 : 8;
        registerCount = model == MotionOptimized ? 24 : 12;
        break;
    // Any other model keeps the previous room size and order but still rebuilds the room with the
    // new coefficients.
    default:
        break;
    }
    room = std::make_unique<room2D>(roomX, roomY, roomZ, wallCoefficients);
    // SetOrder returns the image count that StartScene and GetImpulseResponse work from.
    imageCount = room->SetOrder(imageOrder);
    // Re-clamps every object into the new room.
    source1->Relayout();
    source2->Relayout();
    listener->Relayout();
    stereo->Relayout();
    // Scale depends on the room size, and the listener markers depend on the scale, so this order
    // is needed.
    UpdateScale();
    // Marked moved so the next UpdateDevice recomputes and sends both sources' images for the new
    // room.
    MarkSourcesMoved();
    listener->UpdateMarkers();
    fullRedraw = true;
}

float TVirtualRoom::GetReverbTime() const
{
    std::lock_guard guard(deviceLock);
    return SabineReverbTime(*room);
}

void TVirtualRoom::GetImpulseResponse(std::span<float> delays, std::span<float> gains) const
{
    std::lock_guard guard(deviceLock);
    std::vector<reflection2D> generated(
        static_cast<std::size_t>(std::max(room->GeneratedImageCount(), imageCount)));
    std::vector<reflection2D> relative(generated.size());
    // A fixed source and listener placed at fractions of the room size, so the response depends
    // only on the room.
    room->ComputeImageSources(point2D(roomX / 3.14f, roomY / 2.6f), generated);
    const listener2D at(roomX / 1.3f, roomY / 2.0f, 1.5707964f, 1.0f);
    TransformToListener(at, generated, relative, imageCount);
    const std::size_t count =
        std::min({delays.size(), gains.size(), static_cast<std::size_t>(std::max(0, imageCount - 1))});
    for (std::size_t i = 0; i < count; ++i)
    {
        delays[i] = static_cast<float>(relative[i + 1].delay);
        gains[i] = relative[i + 1].gain;
    }
}

float TVirtualRoom::GetWallCoefficient(int i) const
{
    std::lock_guard guard(deviceLock);
    // An index outside 0..3 gives 0 instead of reading beyond the four walls.
    return i >= 0 && i < 4 ? room->wallCoefficients[static_cast<std::size_t>(i)] : 0.0f;
}

float TVirtualRoom::GetDiagonal() const
{
    return std::sqrt(roomX * roomX + roomY * roomY);
}

void TVirtualRoom::SetReverbColour(float c)
{
    std::lock_guard scene(sceneLock);
    std::lock_guard deviceGuard(deviceLock);
    reverbColour = c;
    // Flags the listener as moved so the next UpdateDevice resends both sources' images with the
    // new setting.
    listener->moved = true;
}

void TVirtualRoom::SetBoom(bool on)
{
    std::lock_guard scene(sceneLock);
    std::lock_guard deviceGuard(deviceLock);
    boom = on;
    listener->moved = true;
}

void TVirtualRoom::SetSpeakerSet(std::unique_ptr<speakerset> set, bool on, std::span<const int> outputs,
                                 float cutOff, std::uint8_t filterType, int filterOrder)
{
    std::lock_guard scene(sceneLock);
    std::lock_guard deviceGuard(deviceLock);
    // The scene takes ownership of the set; the previous one is destroyed here.
    speakerSet = std::move(set);
    crossoverOn = on;
    if (on)
    {
        crossover.SetOrder(filterOrder, filterType);
        crossover.SetFrequencies(cutOff, 0.0f, 0.0f);
        std::int32_t mask = 0;
        // One bit per valid output, out-of-range outputs ignored: outputs {0, 2} give mask 0b101 =
        // 5.
        for (const int output : outputs)
            if (output >= 0 && output < kOutputCount)
                mask |= 1 << output;
        crossoverMask = mask;
    }
    // With on false the old mask stays, but SendSpeakerConfigTo then removes the crossover task
    // because crossoverOn is false.
    SendSpeakerConfig();
    // Speaker changes need new images, so both sources are resent at the next UpdateDevice.
    MarkSourcesMoved();
}

// Scene objects

TVirtualSource *TVirtualRoom::GetSource(int n) const
{
    if (n == 1)
        return source1.get();
    if (n == 2)
        return source2.get();
    // Only 1 and 2 name sources; anything else gives null.
    return nullptr;
}

TVirtualObject *TVirtualRoom::FindObject(std::string_view name) const
{
    // Searches listener, then source1, then source2; the stereo handle is never found by name, and
    // the first match wins.
    for (TVirtualObject *object :
         {static_cast<TVirtualObject *>(listener.get()), static_cast<TVirtualObject *>(source1.get()),
          static_cast<TVirtualObject *>(source2.get())})
        if (object->GetName() == name)
            return object;
    return nullptr;
}

void TVirtualRoom::SetFriction(float value)
{
    std::lock_guard guard(sceneLock);
    // Read by each object's MotionStep at every tick.
    friction = value;
}

void TVirtualRoom::MarkSourcesMoved()
{
    source1->moved = true;
    source2->moved = true;
}

// The scene tick

float TVirtualRoom::RelativeSpeed(const point2D &sourceReference, const point2D &source,
                                  const point2D &listenerReference, const point2D &listenerPosition)
{
    // The source's displacement since its reference minus the listener's since its reference;
    // source moved (0.1, 0) and listener (0.04, 0) give 0.06. It is a distance over the interval
    // between reference updates.
    const float dx = (source.x - sourceReference.x) - (listenerPosition.x - listenerReference.x);
    const float dy = (source.y - sourceReference.y) - (listenerPosition.y - listenerReference.y);
    return std::sqrt(dx * dx + dy * dy);
}

void TVirtualRoom::PlaceFromCurrentPoint(TVirtualObject &object, int index)
{
    // Index 3 is the listener, which takes heading and radius from the point as well as position.
    if (index == 3)
        listener->SetFromPoint(currentPoint.listener.x, currentPoint.listener.y, currentPoint.listenerAzimuth,
                               currentPoint.listenerReference);
    else
    {
        const point2D &at = index == 1 ? currentPoint.source1 : currentPoint.source2;
        // Through SetPosition, so played positions are still clamped into the current room.
        object.SetPosition(at.x, at.y);
    }
}

void TVirtualRoom::RecordIntoCurrentPoint(TVirtualObject &object, int index)
{
    // Indices 1 and 2 select the sources; any other index writes the listener's entry.
    point2D &into = index == 1   ? currentPoint.source1
                    : index == 2 ? currentPoint.source2
                                 : currentPoint.listener;
    into.Set(object.x, object.y);
    if (index == 3)
    {
        currentPoint.listenerAzimuth = listener->heading;
        currentPoint.listenerReference = listener->radius;
    }
}

void TVirtualRoom::StepScene()
{
    std::lock_guard guard(sceneLock);
    bool synced = false;
    if (playing || syncOn)
    {
        int ms = 0;
        // Sync follows MIDI time: synced is true only when a time was obtained and the sequence
        // has points.
        if (syncOn && sequence != nullptr && sequence->PointCount() > 0 &&
            MIDIDispatcher::GetInstance()->GetTime(ms))
        {
            synced = true;
            sequence->SeekMs(ms);
        }
        // Out of range the point is still taken while recording; otherwise playback stops (unless
        // synced) and the sequence is parked on its last point.
        if (sequence != nullptr && sequence->PointCount() > 0 && (sequence->IsInRange() || recording))
            currentPoint = sequence->InterpolatedPoint();
        else
        {
            if (!syncOn)
                StopSequence();
            if (sequence != nullptr)
                sequence->SeekTick(sequence->PointCount() - 1);
        }
    }

    // Order matches the indices 1 (source1), 2 (source2), 3 (listener) that PlaceFromCurrentPoint
    // and RecordIntoCurrentPoint use.
    TVirtualObject *const objects[3] = {source1.get(), source2.get(), listener.get()};
    for (int i = 0; i < 3; ++i)
    {
        TVirtualObject &object = *objects[i];
        // Objects not being recorded follow the sequence; recorded ones move by physics and mouse,
        // and their result is written into currentPoint.
        if ((playing || synced) && !object.recordFlag)
            PlaceFromCurrentPoint(object, i + 1);
        else
        {
            object.MotionStep();
            if (object.recordFlag)
                RecordIntoCurrentPoint(object, i + 1);
        }
    }

    if ((playing || synced) && sequence != nullptr)
    {
        if (recording)
        {
            // The whole point is written back, including the entries of objects that were only
            // played.
            const RecordedPoint &p = currentPoint;
            sequence->SetCurrentPoint(p.source1.x, p.source1.y, p.source1.angle, p.source1.distance,
                                      p.source2.x, p.source2.y, p.source2.angle, p.source2.distance,
                                      p.listener.x, p.listener.y, p.listener.angle, p.listener.distance,
                                      p.listenerAzimuth, p.listenerReference);
        }
        if (!recordingEvents && dispatcher != nullptr)
        {
            tickEvents.clear();
            // Fast winding or a sync jump of two or more ticks gathers all events since lastTick
            // so none are skipped; otherwise only the current tick's events are sent.
            if (fastForward || rewind)
                sequence->EventsBetween(tickEvents, lastTick);
            else if (synced && std::abs(sequence->CurrentTick() - lastTick) >= 2)
                sequence->EventsBetween(tickEvents, lastTick);
            else
                sequence->EventsAtCurrentTick(tickEvents);
            dispatcher->PostAll(tickEvents);
        }
        // Winding moves five points per tick, forwards or back.
        const int step = fastForward ? 5 : rewind ? -5 : 1;
        lastTick = sequence->CurrentTick();
        // While synced the MIDI time sets the position, so the sequence is not stepped here.
        if (!syncOn)
            sequence->Step(recording, step);
    }

    // Joystick forces act for one tick only; external forces are left as they are.
    source1->SetForce(0.0f, 0.0f);
    source2->SetForce(0.0f, 0.0f);
    listener->SetForce(0.0f, 0.0f);

    // Every ten ticks each source gets its speed relative to the listener over the last ten ticks,
    // and all references move to the current positions.
    if (tickCounter == 10)
    {
        for (TVirtualSource *source : {source1.get(), source2.get()})
            source->SetSpeed(
                RelativeSpeed(source->speedReference, *source, listener->speedReference, *listener));
        for (TVirtualObject *object : objects)
            object->speedReference.Set(object->x, object->y);
        tickCounter = 0;
    }
    ++tickCounter;
}

// Transport

void TVirtualRoom::SetPaused(bool value)
{
    paused = value;
    // On resume the timing restarts, so the paused time is not counted as elapsed frames.
    if (!value)
        ResetTiming();
}

void TVirtualRoom::ResetTiming()
{
    std::lock_guard guard(deviceLock);
    previousCounter = currentCounter = clock->Now().count();
    accumulatedMs = 0.0f;
    frames = 0;
}

void TVirtualRoom::AttachSequence(RecordedSequence *attached)
{
    std::lock_guard guard(sceneLock);
    sequence = attached;
    lastTick = -1;
    // Events are dispatched through the process-wide dispatcher.
    dispatcher = EventDispatcher::GetInstance();
}

void TVirtualRoom::ReleaseSequence(const RecordedSequence *owned)
{
    std::lock_guard guard(sceneLock);
    // Only the caller's own sequence is released; a call for another sequence does nothing.
    if (sequence == nullptr || sequence != owned)
        return;
    StopSequence();
    AttachSequence(nullptr);
}

void TVirtualRoom::SeekSequence(int n)
{
    std::lock_guard guard(sceneLock);
    // An empty sequence or an index at or beyond the point count is ignored.
    if (sequence == nullptr || sequence->PointCount() == 0 || n >= sequence->PointCount())
        return;
    sequence->SeekTick(n);
    const RecordedPoint point = sequence->InterpolatedPoint();
    // Objects are placed through their SetPosition, so positions are clamped; the listener takes
    // heading and radius too.
    source1->SetPosition(point.source1.x, point.source1.y);
    source2->SetPosition(point.source2.x, point.source2.y);
    listener->SetFromPoint(point.listener.x, point.listener.y, point.listenerAzimuth,
                           point.listenerReference);
}

void TVirtualRoom::ClearRecordFlags()
{
    for (TVirtualObject *object :
         {static_cast<TVirtualObject *>(source1.get()), static_cast<TVirtualObject *>(source2.get()),
          static_cast<TVirtualObject *>(listener.get()), static_cast<TVirtualObject *>(stereo.get())})
        object->recordFlag = false;
}

void TVirtualRoom::StartPlayback()
{
    std::lock_guard guard(sceneLock);
    ClearRecordFlags();
    recordingEvents = recording = fastForward = rewind = false;
    playing = true;
}

void TVirtualRoom::StartRecording(bool recordSource1, bool recordSource2, bool recordListener,
                                  bool recordEvents)
{
    std::lock_guard guard(sceneLock);
    source1->recordFlag = recordSource1;
    source2->recordFlag = recordSource2;
    listener->recordFlag = recordListener;
    // The stereo handle is recorded only when both sources are.
    stereo->recordFlag = recordSource1 && recordSource2;
    playing = true;
    recordingEvents = recordEvents;
    // Playing is set even when nothing is recorded; recording is true if any part is.
    recording = recordSource1 || recordSource2 || recordListener || recordEvents;
    if (sequence == nullptr)
        return;
    // An empty sequence first gets the present scene as its starting point.
    if (sequence->PointCount() == 0)
    {
        RecordedPoint first;
        first.source1.Set(source1->x, source1->y);
        first.source2.Set(source2->x, source2->y);
        first.listener.Set(listener->x, listener->y);
        first.listenerAzimuth = listener->heading;
        first.listenerReference = listener->radius;
        sequence->AddPoint(first);
    }
    // The present control values are put into the sequence before event recording begins.
    if (recordEvents && dispatcher != nullptr)
        dispatcher->SnapshotToSequence(*sequence);
}

void TVirtualRoom::StopSequence()
{
    std::lock_guard guard(sceneLock);
    playing = recording = recordingEvents = fastForward = rewind = false;
    ClearRecordFlags();
}

void TVirtualRoom::WindOn(bool &flag)
{
    std::lock_guard guard(sceneLock);
    // Refused while recording; flag stays false, which WindOff relies on.
    if (recording)
        return;
    // Saved so WindOff can restore playing as it was before winding.
    savedPlaying = playing;
    flag = true;
    playing = true;
}

void TVirtualRoom::WindOff(bool &flag)
{
    std::lock_guard guard(sceneLock);
    // Only a wind that was taken up is released: one refused while recording must not change the
    // playing state of the recording.
    if (!flag)
        return;
    flag = false;
    playing = savedPlaying;
}

void TVirtualRoom::SyncOn()
{
    std::lock_guard guard(sceneLock);
    // -1 marks that no tick has been handled yet since sync began.
    lastTick = -1;
    syncOn = true;
}

void TVirtualRoom::SyncOff()
{
    std::lock_guard guard(sceneLock);
    syncOn = false;
}

void TVirtualRoom::ResetSequenceIndex()
{
    std::lock_guard guard(sceneLock);
    lastTick = -1;
}

// Recording hooks

void TVirtualRoom::RecordControlValue(const QObject *control, float value)
{
    std::lock_guard guard(sceneLock);
    // Control changes are kept only while events are being recorded and a dispatcher exists.
    if (sequence == nullptr || !recordingEvents || dispatcher == nullptr)
        return;
    sequence->AddEvent(sequence->CurrentTick(), dispatcher->IdOfControl(control), value);
}

void TVirtualRoom::RecordVector(ControlId id, std::vector<float> values)
{
    std::lock_guard guard(sceneLock);
    if (sequence == nullptr || !recordingEvents)
        return;
    sequence->AddEvent(sequence->CurrentTick(), id, std::move(values));
}

void TVirtualRoom::RecordKnobChange(TQORKnob *knob)
{
    // A knob that is not active is not recorded.
    if (knob != nullptr && knob->Active())
        RecordControlValue(knob, knob->GetValue());
}

void TVirtualRoom::RecordSwitchChange(TQORSwitch *control)
{
    // A switch is recorded as 1 when on and 0 when off.
    if (control != nullptr)
        RecordControlValue(control, control->StateOn() ? 1.0f : 0.0f);
}

// Picture geometry

void TVirtualRoom::Resize(int width, int height)
{
    std::lock_guard guard(sceneLock);
    // At least one pixel each way, so UpdateScale never gives a zero scale.
    clientWidth = std::max(1, width);
    clientHeight = std::max(1, height);
    UpdateScale();
    listener->UpdateMarkers();
    fullRedraw = true;
}

void TVirtualRoom::UpdateScale()
{
    const float width = static_cast<float>(clientWidth);
    const float height = static_cast<float>(clientHeight);
    // Fits the room into the client keeping its aspect ratio: client 800x400, room 10x8 m gives 80
    // px/m, but 8 * 80 = 640 exceeds 400, so scale becomes 50; offsetX is (800 - 500) / 2 = 150
    // and offsetY 0.
    scale = width / roomX;
    if (height < roomY * (width / roomX))
        scale = height / roomY;
    offsetX = static_cast<std::int32_t>((width - roomX * scale) * 0.5f);
    offsetY = static_cast<std::int32_t>((height - roomY * scale) * 0.5f);
}

int TVirtualRoom::WorldToPixelX(float worldX) const
{
    // Bitmap pixels, without the window offset: the room bitmap starts at the room's corner.
    return VclCanvas::PainterPixel(std::floor(worldX * scale + 0.5f));
}

int TVirtualRoom::WorldToPixelY(float worldY) const
{
    // Y is flipped, so y 0 in metres is the bottom row of the bitmap.
    return VclCanvas::PainterPixel(std::floor((roomY - worldY) * scale + 0.5f));
}

float TVirtualRoom::PixelToWorldX(int px) const
{
    // Window pixels, so the offset is subtracted; unlike WorldToPixelX this is not the inverse of
    // a bitmap coordinate.
    return static_cast<float>(px - offsetX) / scale;
}

float TVirtualRoom::PixelToWorldY(int py) const
{
    return roomY - static_cast<float>(py - offsetY) / scale;
}

void TVirtualRoom::SetColours(TColor background, TColor roomColourValue, TColor source1Colour,
                              TColor source2Colour, TColor listenerColour)
{
    std::lock_guard guard(sceneLock);
    backgroundColour = background;
    roomColour = roomColourValue;
    source1->SetColour(source1Colour);
    source2->SetColour(source2Colour);
    listener->SetColour(listenerColour);
    fullRedraw = true;
}

void TVirtualRoom::GetColours(TColor &background, TColor &roomColourValue, TColor &source1Colour,
                              TColor &source2Colour, TColor &listenerColour) const
{
    background = backgroundColour;
    roomColourValue = roomColour;
    source1Colour = source1->GetColour();
    source2Colour = source2->GetColour();
    listenerColour = listener->GetColour();
}

// Device update

SceneSnapshot TVirtualRoom::Snapshot(bool takeMoved)
{
    SceneSnapshot snapshot;
    // Callers hold sceneLock, so positions and moved flags are copied together.
    snapshot.source1.Set(source1->x, source1->y);
    snapshot.source2.Set(source2->x, source2->y);
    snapshot.listener = listener2D(listener->x, listener->y, listener->heading, listener->radius);
    if (takeMoved)
    {
        // Clearing the flags as they are read means a move after this snapshot is reported by the
        // next one.
        snapshot.source1Moved = std::exchange(source1->moved, false);
        snapshot.source2Moved = std::exchange(source2->moved, false);
        snapshot.listenerMoved = std::exchange(listener->moved, false);
    }
    return snapshot;
}

void TVirtualRoom::UpdateDevice()
{
    std::unique_lock scene(sceneLock);
    std::unique_lock deviceGuard(deviceLock);
    const SceneSnapshot snapshot = Snapshot(true);
    // The scene lock is released early; the rest works from the snapshot under deviceLock only.
    scene.unlock();

    currentCounter = clock->Now().count();
    const double counted = static_cast<double>(currentCounter - previousCounter);
    // Elapsed milliseconds since the last update, never negative.
    elapsedMs = std::max(0.0f, static_cast<float>(counted * 1000.0 / static_cast<double>(counterFrequency)));
    accumulatedMs += elapsedMs;
    // Frames are rounded and the remainder carried: 2.4 frames' worth sends 2 and carries 0.4 of a
    // frame; 2.6 sends 3 and carries -0.4.
    const float rounded = std::floor(accumulatedMs / kFrameMs + 0.5f);
    if (rounded > static_cast<float>(kMaxTickFrames))
    {
        // A long gap (a stalled machine): send the most one block may span and drop the rest.
        frames = kMaxTickFrames;
        coveredMs = static_cast<float>(frames) * kFrameMs;
        accumulatedMs = 0.0f;
    }
    else
    {
        frames = std::max(0, static_cast<int>(rounded));
        coveredMs = static_cast<float>(frames) * kFrameMs;
        accumulatedMs -= coveredMs;
    }
    // How far elapsed time runs ahead of what is still owed.
    leadMs = elapsedMs - accumulatedMs;

    source1->UpdateCoupleSet(snapshot.source1, snapshot.listener, snapshot.source1Moved,
                             snapshot.listenerMoved);
    source2->UpdateCoupleSet(snapshot.source2, snapshot.listener, snapshot.source2Moved,
                             snapshot.listenerMoved);

    // The device is held until the end of this method; a null Get is passed on to SendImages when
    // no unit is connected.
    const DeviceHold hold(device.get());
    // Images are sent only after StartScene with a speaker set; each source's images are
    // recomputed only if it moved, and sent when it or the listener moved.
    if (started && speakerSet)
    {
        if (snapshot.source1Moved)
            source1->ComputeImages(snapshot.source1);
        if (snapshot.source2Moved)
            source2->ComputeImages(snapshot.source2);
        if (snapshot.source1Moved || snapshot.listenerMoved)
            source1->SendImages(snapshot.listener, hold.Get());
        if (snapshot.source2Moved || snapshot.listenerMoved)
            source2->SendImages(snapshot.listener, hold.Get());
    }
    if (hold.Get() != nullptr)
        hold.Get()->FlushSendBuffer();
    // Updated last so the next call measures from this update's time.
    previousCounter = currentCounter;
}

void TVirtualRoom::StartScene()
{
    std::unique_lock scene(sceneLock);
    std::unique_lock deviceGuard(deviceLock);
    const DeviceHold hold(device.get());
    SceneDevice *const link = hold.Get();
    // Without a unit or speaker set nothing is sent and started stays false.
    if (link == nullptr || !speakerSet)
        return;
    const SceneSnapshot snapshot = Snapshot(false);
    source1->InitImages(snapshot.source1, snapshot.listener);
    source2->InitImages(snapshot.source2, snapshot.listener);
    // Each register's delay goes to its own address, four apart, after the base of its source.
    for (int r = 0; r < registerCount; ++r)
        link->SendCommand(kSource1RegisterDelays + 4 * r,
                          source1->registerDelays[static_cast<std::size_t>(r)], false);
    for (int r = 0; r < registerCount; ++r)
        link->SendCommand(kSource2RegisterDelays + 4 * r,
                          source2->registerDelays[static_cast<std::size_t>(r)], false);
    link->SendCommand(kSource1DirectDelay, source1->directDelay, false);
    link->SendCommand(kSource2DirectDelay, source2->directDelay, true);
    SendSpeakerConfigTo(*link);
    // The scene task always runs; early reflections need registers, the 24-register variant is
    // MotionOptimized only, and late reflections run when there are more images than the direct
    // path plus registers: SpaceOptimized with 12 registers needs imageCount above 13.
    int task = kTaskScene;
    if (registerCount > 0)
    {
        task |= kTaskEarlyReflections;
        if (fieldModel == MotionOptimized)
            task |= kTaskRegisters24;
    }
    if (registerCount + 1 < imageCount)
        task |= kTaskLateReflections;
    link->AddComTask(task);
    // Set only after everything is sent; marking the sources moved makes the next UpdateDevice
    // send their images.
    started = true;
    MarkSourcesMoved();
}

void TVirtualRoom::StopScene()
{
    // The exchange makes only the first call after a start do the stop.
    if (!started.exchange(false))
        return;
    std::lock_guard deviceGuard(deviceLock);
    const DeviceHold hold(device.get());
    if (SceneDevice *link = hold.Get())
    {
        link->ResetStacks();
        link->RemoveComTask(kTaskScene | kTaskEarlyReflections | kTaskRegisters24 | kTaskLateReflections);
        link->GiveComTask(kTaskSceneStop);
    }
}

void TVirtualRoom::SendSpeakerConfig()
{
    std::lock_guard deviceGuard(deviceLock);
    const DeviceHold hold(device.get());
    if (SceneDevice *link = hold.Get())
        SendSpeakerConfigTo(*link);
}

void TVirtualRoom::SendSpeakerConfigTo(SceneDevice &link)
{
    if (!speakerSet)
        return;
    // Zero-filled, so outputs the set does not cover are sent as 0.
    std::array<int, kOutputCount> compensation{};
    std::copy(speakerSet->compensation.begin(), speakerSet->compensation.end(), compensation.begin());
    link.SendData(kCompensation, compensation.data(), kOutputCount);
    // The crossover runs only when it is on and some output is selected; otherwise its task is
    // removed.
    if (crossoverOn && crossoverMask != 0)
    {
        std::array<int, IirNetwork::maxWords> words{};
        int count = crossover.GetCoefficients(0, words.data());
        link.SendData(kCrossoverLowPass, words.data(), count);
        count = crossover.GetCoefficients(2, words.data());
        link.SendData(kCrossoverHighPass, words.data(), count);
        link.SendCommand(kCrossoverMask, crossoverMask, true);
        link.AddComTask(kTaskCrossover);
    }
    else
        link.RemoveComTask(kTaskCrossover);
}

// The picture

int TVirtualRoom::PictureObjects(std::array<TVirtualObject *, 4> &objects) const
{
    objects = {source1.get(), source2.get(), listener.get(), stereo.get()};
    // The stereo handle is shown and painted only in PanningOnly, as the fourth entry.
    return fieldModel == PanningOnly ? 4 : 3;
}

void TVirtualRoom::Paint(QPainter &painter, const QRegion &area) const
{
    // Parts of the area outside the room bitmap are filled with the background; the rest is copied
    // from the bitmap, shifted by the window offset.
    const QRect roomRect(offsetX, offsetY, roomBitmap.width(), roomBitmap.height());
    const QColor background = ColourValue::ToQColor(backgroundColour);
    for (const QRect &rect : area)
    {
        const QRect inside = rect & roomRect;
        for (const QRect &outside : QRegion(rect).subtracted(QRegion(inside)))
            painter.fillRect(outside, background);
        if (!inside.isEmpty())
            painter.drawImage(inside.topLeft(), roomBitmap, inside.translated(-offsetX, -offsetY));
    }
}

void TVirtualRoom::Redraw()
{
    // Rebuilds the room bitmap: under the scene lock it gathers what is needed (circles for
    // PanningOnly, recorded pattern drawings otherwise), then sizes, fills and draws the bitmap
    // outside the lock.
    struct Circle
    {
        QRectF bounds;
        QColor colour;
    };
    std::vector<Circle> circles;
    // At most one path per object; the recorders end after the lock, where the pictures are
    // closed and checked.
    std::vector<QPicture> paths;
    paths.reserve(3);
    std::vector<std::unique_ptr<QPainter>> recorders;
    {
        std::lock_guard guard(sceneLock);
        const HoldTimer hold(*clock, paintLockTime);
        if (fieldModel == PanningOnly)
        {
            for (const TVirtualSource *source : {source1.get(), source2.get()})
            {
                // A source that is not held on a circle (before the first field model) has none.
                if (!source->onCircle)
                    continue;
                const float cx = source->circleCentreX;
                const float cy = source->circleCentreY;
                const float r = source->circleRadius;
                const int left = WorldToPixelX(cx - r);
                const int top = WorldToPixelY(cy + r);
                const int right = WorldToPixelX(cx + r);
                const int bottom = WorldToPixelY(cy - r);
                // The half-pixel shift and one-pixel shrink keep the one-pixel pen inside the
                // square between the circle's pixel bounds.
                circles.push_back({QRectF(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1),
                                   ColourValue::ToQColor(source->shadeColour)});
            }
        }
        else
        {
            // The patterns' drawing is recorded here and played back outside the lock.
            const std::function<int(float)> toX = [this](float worldX) { return WorldToPixelX(worldX); };
            const std::function<int(float)> toY = [this](float worldY) { return WorldToPixelY(worldY); };
            for (const TVirtualObject *object :
                 {static_cast<TVirtualObject *>(source1.get()), static_cast<TVirtualObject *>(source2.get()),
                  static_cast<TVirtualObject *>(listener.get())})
            {
                if (object->pattern == nullptr)
                    continue;
                QPicture &path = paths.emplace_back();
                auto &recorder = recorders.emplace_back(std::make_unique<QPainter>(&path));
                recorder->setRenderHint(QPainter::Antialiasing);
                object->pattern->Draw(*recorder, toX, toY, scale, object->shadeColour, roomColour);
            }
        }
    }

    // Recording must end before the pictures are played back.
    for (auto &recorder : recorders)
        recorder->end();

    const QSize size(static_cast<int>(roomX * scale), static_cast<int>(roomY * scale));
    // The bitmap is reallocated only when its size changes; an empty size leaves it null and
    // nothing is drawn.
    if (roomBitmap.size() != size)
        roomBitmap = size.isEmpty() ? QImage() : QImage(size, QImage::Format_RGB32);
    if (roomBitmap.isNull())
        return;
    roomBitmap.fill(ColourValue::ToQColor(roomColour));
    QPainter painter(&roomBitmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    for (const Circle &circle : circles)
    {
        painter.setPen(QPen(circle.colour, 1.0));
        painter.drawEllipse(circle.bounds);
    }
    for (const QPicture &path : paths)
        painter.drawPicture(0, 0, path);
}

void TVirtualRoom::Repaint()
{
    // Each flag is read and cleared in one step, so a flag set during this repaint starts the next
    // one.
    const bool moved = objectsMoved.exchange(false);
    const bool full = fullRedraw.exchange(false);
    if (!moved && !full)
        return;
    // Collects how long this repaint holds the scene lock.
    paintLockTime = SteadyClock::Duration::zero();
    if (full)
        Redraw();

    std::array<TVirtualObject *, 4> objects{};
    int count = 0;
    TVirtualObject *top = nullptr;
    {
        std::lock_guard guard(sceneLock);
        const HoldTimer hold(*clock, paintLockTime);
        count = PictureObjects(objects);
        for (int i = 0; i < count; ++i)
            objects[static_cast<std::size_t>(i)]->CopyForPaint();
        // The selected object is remembered so it is painted last, on top.
        top = selected;
    }
    const std::span<TVirtualObject *const> shown(objects.data(), static_cast<std::size_t>(count));
    // A selected object that is not shown (the stereo handle outside PanningOnly) is not painted
    // on top.
    if (std::find(shown.begin(), shown.end(), top) == shown.end())
        top = nullptr;
    if (roomBitmap.isNull())
        return;

    // All squares are restored before any is saved, so each save sees the bare room and not
    // another object's drawing.
    if (!full)
    {
        QPainter restore(&roomBitmap);
        for (const TVirtualObject *object : shown)
            object->RestoreBackground(restore);
    }
    for (TVirtualObject *object : shown)
        object->SaveBackground(roomBitmap);
    {
        QPainter painter(&roomBitmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto paint = [&painter](const TVirtualObject &object)
        {
            // Nothing an object paints may leave its square: the square's saved pixels are all
            // that takes it away again.
            const PixelBox &box = object.GetSavedBox();
            painter.setClipRect(QRect(box.left, box.top, box.side, box.side));
            object.Paint(painter);
        };
        for (const TVirtualObject *object : shown)
            if (object != top)
                paint(*object);
        if (top != nullptr)
            paint(*top);
    }

    if (canvas == nullptr)
        return;
    // A full redraw updates the whole canvas; otherwise only each object's dirty box, shifted by
    // the window offset.
    if (full)
        canvas->update();
    else
        for (const TVirtualObject *object : shown)
        {
            const PixelBox &box = object->GetDirtyBox();
            canvas->update(QRect(offsetX + box.left, offsetY + box.top, box.side, box.side));
        }
}

// Pointer input

TVirtualObject *TVirtualRoom::HitObject(int px, int py, bool handleAsLast)
{
    // The closest hit wins; with <=, a later object wins a tie.
    TVirtualObject *best = nullptr;
    float bestDistance = 0.0f;
    const auto consider = [&](TVirtualObject *object)
    {
        float distance = std::numeric_limits<float>::infinity();
        if (object->HitTest(px, py, &distance) && (best == nullptr || distance <= bestDistance))
        {
            best = object;
            bestDistance = distance;
        }
    };
    consider(source1.get());
    consider(source2.get());
    consider(listener.get());
    // The stereo handle is tested only in PanningOnly, and for hovering only when nothing else is
    // hit.
    if (fieldModel == PanningOnly && (!handleAsLast || best == nullptr))
        consider(stereo.get());
    return best;
}

void TVirtualRoom::MouseDown(int px, int py, bool doubleClick)
{
    std::lock_guard guard(sceneLock);
    TVirtualObject *chosen = HitObject(px, py, false);
    if (chosen == nullptr)
        return;
    // A double click on the stereo handle toggles its lock instead of starting a drag.
    if (chosen == stereo.get() && doubleClick)
        stereo->ToggleLock();
    else
        chosen->BeginDrag(px, py);
}

std::uint8_t TVirtualRoom::MouseMove(int px, int py)
{
    std::lock_guard guard(sceneLock);
    if (dragged != nullptr)
    {
        dragged->DragTo(px, py);
        // The dragged object's cursor kind sets the mouse shape.
        return dragged->cursorKind;
    }
    const TVirtualObject *chosen = HitObject(px, py, true);
    // 0 when nothing is under the mouse.
    return chosen != nullptr ? chosen->cursorKind : 0;
}

void TVirtualRoom::MouseUp()
{
    std::lock_guard guard(sceneLock);
    if (dragged != nullptr)
        dragged->EndDrag();
}

void TVirtualRoom::Nudge(int dx, int dy)
{
    {
        std::lock_guard guard(sceneLock);
        // An object driven by a pattern is not nudged.
        if (selected == nullptr || selected->pattern != nullptr)
            return;
        // Each step is 0.01 m.
        selected->MoveBy(0.01f * static_cast<float>(dx), 0.01f * static_cast<float>(dy));
    }
    // Outside the lock, because Repaint takes the scene lock itself.
    Repaint();
}
