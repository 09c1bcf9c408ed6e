/*
 * Builds the FIR crossover panel at the IIR panel's size, with a Kaiser beta knob and a length
 * knob that ApplySkin paints once skin bitmaps are loaded.
 */
#include "processing/TframeFIR.h"

#include "processing/StereoControls.h"
#include "processing/TframeIIR.h"
#include "shell/TSkinBitmaps.h"
#include "shell/ToolControls.h"
#include "widgets/TQORKnob.h"

using namespace StereoControls;
using namespace ToolControls;

TframeFIR::TframeFIR(QWidget *parent) : TQORPanel(parent)
{
    SetUpPanel(this, "frameFIR", QRect(QPoint(), QSize(TframeIIR::FrameWidth, TframeIIR::FrameHeight)));
    ToolControls::Caption(this, "Beta", QRect(10, 10, 60, 14));
    kBeta = Knob(this, "kBeta", QRect(20, 28, 40, 40), KnobLaw::Linear(0, 500, 80, 0.0f, 50.0f, 1));
    ToolControls::Caption(this, "Length", QRect(80, 10, 60, 14));
    // Positions 0 to 245 span 21 to 511 at 2 taps per step, so every length is odd. Beta's 501
    // positions give steps of 0.1.
    kLength = Knob(this, "kLength", QRect(90, 28, 40, 40), KnobLaw::Linear(0, 245, 40, 21.0f, 511.0f, 0));
}

void TframeFIR::ApplySkin()
{
    if (SkinBitmaps == nullptr)
        return;
    SetWallpaperBitmap(SkinBitmaps->Bitmap(u"panel"));
    SkinKnob(kBeta, "knob", "pointer");
    SkinKnob(kLength, "knob", "pointer");
}
