#pragma once

#include "processing/TSPMSRoom.h"
#include "shell/TSkinBitmaps.h"
#include "tests/processing/StereoUnit.h"

#include <QPoint>
#include <memory>

class TSPMSConnectionPort;

// A stereo setup (the global SPMSRoom) with the default skin and a 600 x 600 schematic, beside a
// simulated unit in stereo mode.
class StereoSetupFixture : public StereoUnit
{
protected:
    StereoSetupFixture();
    ~StereoSetupFixture() override;

    TSPMSLoudspeakerSystem &System(int i) { return *room->GetSystem(i); }
    // Adds a system at the default place and returns it.
    TSPMSLoudspeakerSystem &Add(int ways);
    // A pixel of the schematic: a room point, or the centre of a connector.
    QPoint Pixel(float x, float y) const;
    QPoint PixelOf(const TSPMSConnectionPort &port) const;
    // A click: the pointer moves there, then presses and releases.
    void Click(QPoint at);

    TSkinBitmaps skin;
    std::unique_ptr<TSPMSRoom> room;
};
