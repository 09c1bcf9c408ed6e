#pragma once

class QImage;
class TSPMSRoom;

// A clickable place of the stereo setup schematic: a centre in room units and a size taken from
// its bitmap at the room's scale (nothing without a bitmap). The input-mixer icons are areas; the
// connectors are areas of their own kind (TSPMSConnectionPort).
class TSPMSActiveArea
{
public:
    TSPMSActiveArea(const TSPMSRoom *room, const QImage *bitmap, float x, float y);
    virtual ~TSPMSActiveArea();

    // Strictly inside the area on both axes.
    bool Contains(float x, float y) const;
    void SetPosition(float x, float y);
    void UpdateSize();

    float X() const { return x; }
    float Y() const { return y; }
    float Width() const { return width; }
    float Height() const { return height; }
    const QImage *Bitmap() const { return bitmap; }

protected:
    // Width and height in room units.
    virtual void GetSize();

    const TSPMSRoom *room;
    float x;
    float y;
    float width = 0.0f;
    float height = 0.0f;
    const QImage *bitmap;
};
