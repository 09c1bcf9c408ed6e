#pragma once

#include "processing/TSPMSActiveArea.h"

// A connector of the stereo setup schematic: a square of Radius pixels per side, drawn with a
// thicker pen while the pointer hovers over it. Systems own one for their input and one per way;
// the buses own the three input and six output connectors.
class TSPMSConnectionPort : public TSPMSActiveArea
{
public:
    static constexpr int Radius = 8;

    TSPMSConnectionPort(const TSPMSRoom *room, float x, float y);

    bool IsHighlighted() const { return highlighted; }
    void SetHighlighted(bool on) { highlighted = on; }
    // Highlighted while the point lies on the connector; true when that changed.
    bool UpdateHover(float x, float y);

protected:
    void GetSize() override;

private:
    bool highlighted = false;
};
