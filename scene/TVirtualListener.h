#pragma once

#include "scene/TVirtualObject.h"
#include "scene/listener2D.h"

#include <array>
#include <cstdint>
#include <string>

// A point on the picture, pixels.
struct PixelPoint
{
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// The listener of the scene: a listener2D (heading, listening radius) and a scene object that
// share one position. It turns (by its nose, by joysticks, along its path) and its listening
// radius can be dragged; in field model 0 it is locked at the room centre.
class TVirtualListener final : public listener2D, public TVirtualObject
{
public:
    // What a drag of the listener changes.
    enum DragMode : std::uint8_t
    {
        Move = 0,
        Turn = 1,
        Resize = 2,
    };

    explicit TVirtualListener(TVirtualRoom *scene);

    // Nothing while locked; otherwise clamped like any object, and markers and flags follow.
    void SetPosition(float px, float py) override;
    void DragTo(int px, int py) override;
    bool HitTest(int px, int py, float *hitDistance) override;
    void Relayout() override;
    std::string GetName() const override { return "Listener"; }
    void AutoMoveStep() override;
    void CopyForPaint() override;
    // A square that holds the arrowhead and the listening circle; painted as the circle (unless
    // locked), the arrowhead and the dot on its nose.
    void SaveBackground(const QImage &picture) override;
    void Paint(QPainter &painter) const override;

    // Sets the heading as given (not wrapped).
    void SetHeading(float angle);
    float GetHeading() const { return heading; }
    // Turns by delta and wraps the heading into [-pi, pi].
    void TurnBy(float delta);
    // Turns towards the direction of motion since the last call by at most maxStep radians.
    void FollowPath(float maxStep);
    // The listening radius, limited to GetMinRadius .. GetMaxRadius (the upper limit wins).
    void SetRadius(float value);
    float GetRadius() const { return radius; }
    float GetMinRadius() const { return kMinRadius; }
    float GetMaxRadius() const;
    void SetFollowPath(bool value) { followPath = value; }
    bool GetFollowPath() const { return followPath; }
    // Trajectory playback and seek: the position, heading and radius of a trajectory point. The
    // radius is limited as by SetRadius; values that are not finite are left out.
    void SetFromPoint(float px, float py, float newHeading, float newRadius);
    // Recomputes the arrowhead corners from position, heading, grab radius and scale.
    void UpdateMarkers();
    // The turn and resize drags towards a point in metres.
    void TurnTowards(float mx, float my);
    void SetRadiusTo(float mx, float my);

    bool IsLocked() const { return locked; }
    std::uint8_t GetDragMode() const { return dragMode; }
    // Centre, back corner on the right, nose, back corner on the left.
    const std::array<PixelPoint, 4> &GetMarkers() const { return markers; }

    static constexpr float kMinRadius = 0.5f;

private:
    void Changed();

    std::uint8_t dragMode = Move;
    std::array<PixelPoint, 4> markers{};
    bool followPath = true;
    point2D previousPosition;
    bool locked = false;

    // What painting reads, copied under the scene lock (GUI thread only).
    float lookRadius = 0.0f;
    std::array<PixelPoint, 4> lookMarkers{};
    bool lookLocked = false;
};
