#pragma once

#include "scene/TVirtualObject.h"

#include <string>

// The stereo handle of field model 0: it sits on the bisector of the counter-clockwise angle from
// source 2 to source 1 as seen from the listener, and its distance from the listener (0.5 m to
// just under 2 m) stands for that angle (0 to a full turn). Dragging it moves both sources as a
// pair; locked, it keeps its distance and only turns them together.
class TVirtualStereoObject final : public TVirtualObject
{
public:
    explicit TVirtualStereoObject(TVirtualRoom *scene);

    // Held at 0.5 .. kMaxDistance from the listener (at its distance when locked); moves the
    // sources when it moved.
    void SetPosition(float px, float py) override;
    void Relayout() override;
    std::string GetName() const override { return "Stereo Object"; }
    void CopyForPaint() override;
    // A square of side 2 x grab radius about the handle with 3 pixels to spare; painted as a
    // cross, one bar along the line to the listener and one across it (only the latter when
    // locked).
    void SaveBackground(const QImage &picture) override;
    void Paint(QPainter &painter) const override;

    // Re-places the handle after a source moved (not while the handle moves them).
    void UpdateFromSources();
    // Places both sources from the handle: each keeps its distance from the listener and they
    // lie spread / 2 either side of the handle's direction.
    void MoveSources();
    void ToggleLock();

    bool IsLocked() const { return locked; }
    bool IsMovingSources() const { return movingSources; }

    static constexpr float kMinDistance = 0.5f;
    static constexpr float kMaxDistance = 1.9999990463256836f;

private:
    bool movingSources = false;
    bool locked = false;

    // What painting reads, copied under the scene lock (GUI thread only).
    float lookListenerX = 0.0f;
    float lookListenerY = 0.0f;
    bool lookLocked = false;
};
