/*
 * Builds a stereo-setup room as the global SPMSRoom, sized to 600 x 600, after loading the skin
 * into the global SkinBitmaps that the room's ApplySkin call follows. The destructor drops the
 * room, then clears both globals. A click moves the pointer, presses, then ends the drag.
 */
#include "tests/processing/StereoSetupFixture.h"

#include "processing/TSPMSConnectionPort.h"

StereoSetupFixture::StereoSetupFixture()
{
    skin.LoadSkinFile(QStringLiteral(VANTREL_SKIN_FILE));
    SkinBitmaps = &skin;
    room = std::make_unique<TSPMSRoom>();
    SPMSRoom = room.get();
    room->ApplySkin();
    room->Resize(600, 600);
}

StereoSetupFixture::~StereoSetupFixture()
{
    room.reset();
    SPMSRoom = nullptr;
    SkinBitmaps = nullptr;
}

TSPMSLoudspeakerSystem &StereoSetupFixture::Add(int ways)
{
    room->AddSystem(ways, 0, 0);
    // The system just added is the last one in the room.
    return *room->GetSystem(room->GetSystemCount() - 1);
}

QPoint StereoSetupFixture::Pixel(float x, float y) const
{
    return QPoint(room->ToPixelX(x), room->ToPixelY(y));
}

QPoint StereoSetupFixture::PixelOf(const TSPMSConnectionPort &port) const
{
    return Pixel(port.X(), port.Y());
}

void StereoSetupFixture::Click(QPoint at)
{
    room->MouseMove(at.x(), at.y());
    room->MouseDown(at.x(), at.y());
    room->EndDrag();
}
