#pragma once

#include "scene/TVirtualListener.h"

#include <cstdint>

class QWidget;

// Stand-in for the scene until the scene engine lands: it keeps what the shell hands it (the
// colours, the listener's follow-path flag, the friction, the canvas) and moves nothing.
class TVirtualRoom
{
public:
    void SetCanvas(QWidget *canvas) { this->canvas = canvas; }
    QWidget *GetCanvas() const { return canvas; }

    void SetColours(std::int32_t background, std::int32_t room, std::int32_t source1, std::int32_t source2,
                    std::int32_t listener);
    void GetColours(std::int32_t &background, std::int32_t &room, std::int32_t &source1,
                    std::int32_t &source2, std::int32_t &listener) const;
    TVirtualListener *GetListener() { return &listener; }
    void SetFriction(float value) { friction = value; }
    float GetFriction() const { return friction; }

    // Stand-in: the real scene stops trajectory playback and recording.
    void StopSequence() {}
    // Stand-in: the real scene skips its ticks while paused (a stand-alone mode being stored).
    void SetPaused(bool value) { paused = value; }
    bool IsPaused() const { return paused; }

private:
    QWidget *canvas = nullptr;
    std::int32_t colours[5] = {0x000000, 0xFFFFFF, 0x0000FF, 0x008000, 0xFF00FF};
    TVirtualListener listener;
    float friction = 25.0f;
    bool paused = false;
};

extern TVirtualRoom *virtualRoom;
