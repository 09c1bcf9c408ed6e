#pragma once

#include "scene/TVirtualObject.h"
#include "scene/listener2D.h"
#include "scene/point2D.h"
#include "scene/reflection2D.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class CoupleSet;
class SceneDevice;

// One of the two sound sources; source n carries input channel n of the unit. Besides its scene
// object part it keeps what the unit needs to render it: its image sources in room coordinates
// and in the listener's frame, the delay state of its direct path and of its reflection
// registers, the gains of its direct path, its speed relative to the listener, the coupling that
// follows it, and in field model 0 the panning circle it is held on.
//
// The position and the speed change under the scene lock; the images, delays, slopes and gains
// under the device lock.
class TVirtualSource final : public TVirtualObject
{
public:
    TVirtualSource(TVirtualRoom *scene, int number);

    // On its circle the point is first moved radially onto it; then clamped like any object. A
    // change re-places the stereo handle and marks the source moved.
    void SetPosition(float px, float py) override;
    void Relayout() override;
    std::string GetName() const override;
    // A square of side 2 x grab radius about the source; painted as a filled circle.
    void SaveBackground(const QImage &picture) override;
    void Paint(QPainter &painter) const override;

    int GetNumber() const { return number; }

    // Device side (device lock). The position and listener are the device tick's copies.

    void ComputeImages(point2D position);
    // At scene start: images, listener transform, panning, and the reached delays set to the
    // targets.
    void InitImages(point2D position, const listener2D &listener);
    // Recomputes the listener-relative images and uploads the direct path, the reflection
    // registers and the late taps; device null sends nothing but keeps the state running.
    void SendImages(const listener2D &listener, SceneDevice *device);
    int DelaySlope(int target, int previousTarget, int currentDelay, int previousSlope) const;
    void SendDirect(SceneDevice *device);
    void SendReflections(SceneDevice *device);
    void SendLateReflections(SceneDevice *device);

    // Couplings (the attached set is not owned; attaching takes the device lock).
    void SetCoupleSet(CoupleSet *set);
    CoupleSet *GetCoupleSet() const { return coupleSet; }
    void UpdateCoupleSet(point2D position, const listener2D &listener, bool sourceMoved, bool listenerMoved);

    // Direction from the listener relative to its facing (ahead pi/2, right 0), in (-pi, pi].
    float GetAzimuth() const;
    float GetDistance() const;
    static float Azimuth(point2D source, const listener2D &listener);
    static float Distance(point2D source, const listener2D &listener);
    float GetSpeed() const { return speed; }
    void SetSpeed(float value);
    bool IsSpeedChanged() const { return speedChanged; }

    // Device state, for diagnostics and tests: copies taken under the device lock.
    std::int32_t GetDirectDelay() const;
    std::int32_t GetDirectTarget() const;
    std::int32_t GetDirectSlope() const;
    std::array<float, kOutputCount> GetDirectGains() const;
    std::array<float, kOutputCount> GetDirectStartGains() const;
    std::array<float, kOutputCount> GetDirectIncrements() const;
    std::vector<std::int32_t> GetRegisterDelays() const;
    std::vector<std::int32_t> GetRegisterSlopes() const;
    std::vector<reflection2D> GetImages() const;
    std::vector<reflection2D> GetRelativeImages() const;
    bool IsOnCircle() const { return onCircle; }
    point2D GetCircleCentre() const { return point2D(circleCentreX, circleCentreY); }
    float GetCircleRadius() const { return circleRadius; }

private:
    friend class TVirtualRoom;

    // Listener transform, the fixed direct path of field model 0, panning.
    void PrepareRelative(const listener2D &listener);
    // The listener-relative image at ring position p of the field model's order.
    const reflection2D &RingImage(int position) const;

    const int number;
    std::int32_t directSlope = 0;
    std::int32_t directDelay = 0;
    std::int32_t directTarget = 0;
    std::vector<std::int32_t> registerSlopes;
    std::vector<std::int32_t> registerPreviousSlopes;
    std::vector<std::int32_t> registerDelays;
    std::vector<std::int32_t> registerTargets;
    std::array<float, kOutputCount> directGains{};
    std::array<float, kOutputCount> directStartGains{}; // 0 before the first tick: a fade-in
    std::array<float, kOutputCount> directIncrements{};
    CoupleSet *coupleSet = nullptr;
    std::atomic<bool> speedChanged = false;
    float speed = 0.0f;
    bool onCircle = false;
    float circleCentreX = 1.0f;
    float circleCentreY = 1.0f;
    float circleRadius = 1.0f;
    std::vector<reflection2D> images;
    std::vector<reflection2D> relativeImages;
};
