#pragma once

#include "automation/ControlIdTable.h"
#include "automation/RecordedEvent.h"
#include "automation/RecordedPoint.h"
#include "platform/SteadyClock.h"
#include "processing/IirNetwork.h"
#include "scene/TVirtualObject.h"
#include "scene/listener2D.h"
#include "scene/point2D.h"
#include "scene/room2D.h"
#include "scene/speakerset.h"

#include <QImage>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

class EventDispatcher;
class QObject;
class QPainter;
class QRegion;
class QWidget;
class RecordedSequence;
class SceneDevice;
class TQORKnob;
class TQORSwitch;
class TVirtualListener;
class TVirtualSource;
class TVirtualStereoObject;

// What the device update computes from: the objects' positions, the listener's geometry and the
// moved flags, copied under the scene lock in one step.
struct SceneSnapshot
{
    point2D source1;
    point2D source2;
    listener2D listener;
    bool source1Moved = false;
    bool source2Moved = false;
    bool listenerMoved = false;
};

// The scene of spatial mode: the room model, the two sound sources, the listener, the stereo
// handle, the loudspeaker set, the subwoofer crossover and the glue to recorded trajectories.
// Every 25 ms the scene tick calls StepScene (motion, playback, recording) and then UpdateDevice
// (uploads to the unit).
//
// Locks: sceneLock guards the objects' positions, headings, radii, forces, selection and
// patterns, the transport and the current trajectory point; deviceLock guards the image arrays,
// delays, slopes, the loudspeaker set, the room, the timing and the uploads. Lock order: sceneLock
// before deviceLock wherever both are held, never the other way round; the device link's own
// locks come after both. Both are re-entrant for the thread that holds them.
class TVirtualRoom
{
public:
    // Field models.
    enum FieldModel : std::uint8_t
    {
        PanningOnly = 0,
        FreeField = 1,
        MotionOptimized = 2,
        SpaceOptimized = 3,
    };

    static constexpr float kFrameMs = 12.8f;
    static constexpr int kFrameSamples = 512;
    static constexpr int kSampleRate = 40000;
    // The most frames one tick counts: a tick that comes later than this sends this many and
    // drops the rest, so that no Doppler block spans more than the smallest ring holds.
    static constexpr int kMaxTickFrames = 18;

    // Task-word bits of the scene.
    static constexpr int kTaskScene = 0x100000;
    static constexpr int kTaskEarlyReflections = 0x2000;
    static constexpr int kTaskRegisters24 = 0x400000;
    static constexpr int kTaskLateReflections = 0x8000;
    static constexpr int kTaskSceneStop = 0x200000;
    static constexpr int kTaskCrossover = 0x80;

    // Unit addresses of the scene.
    static constexpr int kSource1DirectDelay = 0x302;
    static constexpr int kSource2DirectDelay = 0x308;
    static constexpr int kSource1RegisterDelays = 0x402;
    static constexpr int kSource2RegisterDelays = 0x463;
    static constexpr int kCompensation = 0xC0;
    static constexpr int kCrossoverLowPass = 0x640;
    static constexpr int kCrossoverHighPass = 0x660;
    static constexpr int kCrossoverMask = 0x66;

    explicit TVirtualRoom(QWidget *canvas = nullptr, int clientWidth = 1, int clientHeight = 1);
    ~TVirtualRoom();
    TVirtualRoom(const TVirtualRoom &) = delete;
    TVirtualRoom &operator=(const TVirtualRoom &) = delete;

    // The locks, for the other threads' changes of scene objects (MIDI) and the GUI thread's uses
    // of the attached trajectory, patterns and joysticks.
    std::recursive_mutex &SceneLock() { return sceneLock; }
    std::recursive_mutex &DeviceLock() { return deviceLock; }

    // Where the scene sends to the unit (the device link unless replaced; null sends nothing).
    void SetDevice(std::shared_ptr<SceneDevice> device);

    // Room, field model and acoustics (GUI thread).

    void SetFieldModel(const std::array<float, 4> &wallCoefficients, std::uint8_t model, float length,
                       float width, float height);
    std::uint8_t GetFieldModel() const { return fieldModel; }
    float GetReverbTime() const;
    int GetImageCount() const { return imageCount; }
    int GetRegisterCount() const { return registerCount; }
    int GetImageOrder() const { return imageOrder; }
    // Delays (samples) and gains of images 1 .. imageCount - 1 of a fixed source and listener in
    // the current room; writes no more than the shorter span holds.
    void GetImpulseResponse(std::span<float> delays, std::span<float> gains) const;
    float GetRoomLength() const { return userLength; }
    float GetRoomWidth() const { return userWidth; }
    float GetRoomHeight() const { return userHeight; }
    float GetWallCoefficient(int i) const;
    float GetDiagonal() const;
    // The room of the current field model (roomX along x, roomY along y).
    float GetRoomX() const { return roomX; }
    float GetRoomY() const { return roomY; }
    float GetRoomZ() const { return roomZ; }
    void SetReverbColour(float c);
    float GetReverbColour() const { return reverbColour; }
    void SetBoom(bool on);
    bool GetBoom() const { return boom; }
    // Takes the set (ownership passes to the scene), sets up the crossover for the outputs handed
    // over, sends the loudspeaker configuration and marks both sources moved.
    void SetSpeakerSet(std::unique_ptr<speakerset> set, bool crossoverOn, std::span<const int> outputs,
                       float cutOff, std::uint8_t filterType, int filterOrder);
    const speakerset *GetSpeakerSet() const { return speakerSet.get(); }
    bool IsCrossoverOn() const { return crossoverOn; }
    std::int32_t GetCrossoverMask() const { return crossoverMask; }

    // Scene objects.

    TVirtualSource *GetSource(int n) const;
    TVirtualListener *GetListener() const { return listener.get(); }
    TVirtualStereoObject *GetStereoObject() const { return stereo.get(); }
    TVirtualObject *FindObject(std::string_view name) const;
    void SetFriction(float value);
    float GetFriction() const { return friction; }
    TVirtualObject *GetDragged() const { return dragged; }
    TVirtualObject *GetSelected() const { return selected; }

    // Tick and transport.

    void StepScene();
    void UpdateDevice();
    void StartScene();
    void StopScene();
    void SendSpeakerConfig();
    bool IsStarted() const { return started.load(); }
    // While paused the scene tick and the repaint skip the scene; resuming restarts the timing.
    void SetPaused(bool value);
    bool IsPaused() const { return paused.load(); }
    // The device tick's timing starts again from now (a new scene timer, a resume).
    void ResetTiming();

    RecordedSequence *GetSequence() const { return sequence; }
    void AttachSequence(RecordedSequence *attached);
    // Stops and detaches the sequence if it is the attached one (a window freeing its own).
    void ReleaseSequence(const RecordedSequence *owned);
    void SeekSequence(int n);
    void StartPlayback();
    void StartRecording(bool recordSource1, bool recordSource2, bool recordListener, bool recordEvents);
    void StopSequence();
    // Fast forward and rewind move 5 ticks per tick on top of playing; refused while recording;
    // releasing restores the playing state from before.
    void FastForwardOn() { WindOn(fastForward); }
    void FastForwardOff() { WindOff(fastForward); }
    void RewindOn() { WindOn(rewind); }
    void RewindOff() { WindOff(rewind); }
    void SyncOn();
    void SyncOff();
    bool IsSynced() const { return syncOn.load(); }
    void ResetSequenceIndex();
    bool IsPlaying() const { return playing.load(); }
    bool IsRecording() const { return recording.load(); }
    const RecordedPoint &GetCurrentPoint() const { return currentPoint; }

    // Recording hooks (GUI thread).

    void RecordControlValue(const QObject *control, float value);
    void RecordVector(ControlId id, std::vector<float> values);
    void RecordKnobChange(TQORKnob *knob);
    void RecordSwitchChange(TQORSwitch *control);

    // Geometry of the picture (GUI thread).

    void SetCanvas(QWidget *value) { canvas = value; }
    QWidget *GetCanvas() const { return canvas; }
    void Resize(int width, int height);
    void UpdateScale();
    float GetScale() const { return scale; }
    int GetOffsetX() const { return offsetX; }
    int GetOffsetY() const { return offsetY; }
    int WorldToPixelX(float worldX) const;
    int WorldToPixelY(float worldY) const;
    float PixelToWorldX(int px) const;
    float PixelToWorldY(int py) const;
    void SetColours(TColor background, TColor roomColour, TColor source1Colour, TColor source2Colour,
                    TColor listenerColour);
    void GetColours(TColor &background, TColor &roomColour, TColor &source1Colour, TColor &source2Colour,
                    TColor &listenerColour) const;
    void SetRedraw(bool value) { fullRedraw = value; }
    bool NeedsRedraw() const { return fullRedraw; }
    bool ObjectsMoved() const { return objectsMoved; }
    void MarkObjectsMoved() { objectsMoved = true; }

    // The picture and pointer input (GUI thread). The room picture is drawn outside the scene
    // lock from copies taken under it, so that the scene tick never waits for painting; the
    // canvas shows it in its paint events only.

    // The canvas's paint event: the room picture at the offsets, the background colour around it,
    // over the area to be painted.
    void Paint(QPainter &painter, const QRegion &area) const;
    // Nothing unless an object moved or a full redraw is due. A full redraw draws the room anew,
    // then every object, and asks the canvas to show everything; otherwise each object puts back
    // the pixels under its old place, saves those under its new one and paints itself (the
    // selected one last, on top), and the canvas is asked to show each object's dirty box.
    void Repaint();
    // The room picture alone: the room colour, with the panning circles (field model 0) or the
    // paths of the objects' movement patterns (field models 1 to 3).
    void Redraw();
    // Picks the object under the point (pixels of the canvas) and starts dragging it; a double
    // click on the stereo handle toggles its lock instead.
    void MouseDown(int px, int py, bool doubleClick);
    // Drags the dragged object, or hit-tests the objects; the cursor kind of the object, 0 when
    // none is dragged or hit.
    std::uint8_t MouseMove(int px, int py);
    void MouseUp();
    // Moves the selected object by (0.01 dx, 0.01 dy) metres, unless a pattern moves it, and
    // repaints.
    void Nudge(int dx, int dy);
    const QImage &GetRoomBitmap() const { return roomBitmap; }
    // How long the last repaint held the scene lock.
    SteadyClock::Duration GetPaintLockTime() const { return paintLockTime; }

    // Device-tick timing, for the layout window's diagnostics and tests (device lock).
    int GetFrames() const { return UnderDeviceLock(frames); }
    float GetAccumulatedMs() const { return UnderDeviceLock(accumulatedMs); }
    float GetElapsedMs() const { return UnderDeviceLock(elapsedMs); }
    float GetLeadMs() const { return UnderDeviceLock(leadMs); }
    float GetCoveredMs() const { return UnderDeviceLock(coveredMs); }

    // |(source - its reference) - (listener - its reference)|: metres per 250 ms.
    static float RelativeSpeed(const point2D &sourceReference, const point2D &source,
                               const point2D &listenerReference, const point2D &listenerPosition);

private:
    friend class TVirtualObject;
    friend class TVirtualSource;
    friend class TVirtualListener;
    friend class TVirtualStereoObject;

    // A copy of a value that the device lock guards, taken under it.
    template <typename T> T UnderDeviceLock(const T &value) const
    {
        std::lock_guard guard(deviceLock);
        return value;
    }

    // Copies the positions and the listener's geometry; with takeMoved the moved flags too, which
    // are then cleared. Under sceneLock.
    SceneSnapshot Snapshot(bool takeMoved);
    void SendSpeakerConfigTo(SceneDevice &device);
    void PlaceFromCurrentPoint(TVirtualObject &object, int index);
    void RecordIntoCurrentPoint(TVirtualObject &object, int index);
    void MarkSourcesMoved();
    void ClearRecordFlags();
    void WindOn(bool &flag);
    void WindOff(bool &flag);
    // The objects of the picture in drawing order: the sources, the listener and, in field model
    // 0, the stereo handle. Under sceneLock.
    int PictureObjects(std::array<TVirtualObject *, 4> &objects) const;
    // The hit object nearest to the point, an equal distance going to the later one in the order
    // of PictureObjects. The stereo handle competes with the others, or with asLast only when
    // none of them is hit. Under sceneLock.
    TVirtualObject *HitObject(int px, int py, bool handleAsLast);

    float scale = 1.0f;
    std::int32_t offsetX = 0;
    std::int32_t offsetY = 0;
    QWidget *canvas;
    float reverbColour = 1.0f;
    std::atomic<bool> objectsMoved = true;
    std::atomic<bool> fullRedraw = true;
    float roomX = 5.0f;
    float roomY = 4.0f;
    float roomZ = 2.0f;
    float userLength = 5.0f;
    float userWidth = 4.0f;
    float userHeight = 2.0f;
    std::int32_t clientWidth = 1;
    std::int32_t clientHeight = 1;
    TVirtualObject *dragged = nullptr;
    TVirtualObject *selected = nullptr;
    std::unique_ptr<room2D> room;
    std::int32_t imageCount = 0;
    std::int32_t registerCount = 0;
    std::unique_ptr<speakerset> speakerSet;
    std::unique_ptr<TVirtualSource> source1;
    std::unique_ptr<TVirtualSource> source2;
    std::unique_ptr<TVirtualListener> listener;
    std::unique_ptr<TVirtualStereoObject> stereo;
    TColor backgroundColour = 0x000000;
    TColor roomColour = 0xFFFFFF;
    std::shared_ptr<SteadyClock> clock;
    std::int64_t counterFrequency = 0; // counts per second
    std::int64_t previousCounter = 0;
    std::int64_t currentCounter = 0;
    float accumulatedMs = 0.0f;
    float coveredMs = 0.0f;
    std::atomic<bool> started = false;
    std::int32_t frames = 0;
    float elapsedMs = 25.0f;
    float leadMs = 0.0f;
    mutable std::recursive_mutex sceneLock;
    mutable std::recursive_mutex deviceLock;
    std::int32_t tickCounter = 0;
    std::uint8_t fieldModel = PanningOnly;
    std::atomic<bool> paused = false;
    bool crossoverOn = false;
    std::int32_t crossoverMask = 0;
    IirNetwork crossover;
    RecordedSequence *sequence = nullptr;
    // Written under the scene lock; read without it by the windows' timers on the GUI thread.
    std::atomic<bool> playing = false;
    std::atomic<bool> recording = false;
    bool recordingEvents = false;
    std::int32_t lastTick = -1;
    bool savedPlaying = false;
    bool fastForward = false;
    bool rewind = false;
    RecordedPoint currentPoint;
    EventDispatcher *dispatcher = nullptr;
    float friction = 25.0f;
    bool boom = false;
    std::int32_t boomExponent = 3;
    std::atomic<bool> syncOn = false;
    std::int32_t imageOrder = 9;
    std::shared_ptr<SceneDevice> device;
    std::vector<RecordedEvent> tickEvents; // the events of one tick, kept to reuse its storage
    QImage roomBitmap;                     // the room with its objects; GUI thread only
    SteadyClock::Duration paintLockTime{};
};

// The one scene; null until the start-up or the layout window makes it.
extern TVirtualRoom *virtualRoom;
