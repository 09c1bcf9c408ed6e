/*
 * Builds the slope panel of an IIR crossover and translates between its controls and a filter
 * order. The constructor places the knob, five dB-per-octave labels on an arc around it, and the
 * three switches. SetLabels fills the labels for the current type. sIIRTypeChange remaps the knob
 * position when the type switch flips, and raises retyping while it does so that a knob handler
 * can tell a remap from a new slope. Order reads an order from the switch and knob, and ShowOrder
 * sets both from an order.
 */
#include "processing/TframeIIR.h"

#include "processing/StereoControls.h"
#include "shell/TSkinBitmaps.h"
#include "shell/ToolControls.h"
#include "widgets/TQORKnob.h"
#include "widgets/TQORSwitch.h"

#include <QLabel>
#include <cmath>
#include <numbers>

using namespace StereoControls;
using namespace ToolControls;

namespace
{

// Indexed by Butterworth knob position. Linkwitz-Riley orders come from 1 << position instead, and
// its labels leave slots 1 and 3 empty.
constexpr int kButterworthOrders[5] = {1, 2, 3, 4, 8};
constexpr const char *kButterworthLabels[5] = {"6", "12", "18", "24", "48"};
constexpr const char *kLinkwitzRileyLabels[5] = {"12", "", "24", "", "48"};
constexpr QPoint kKnobCentre(42, 56);
constexpr int kLabelRadius = 30;

} // namespace

TframeIIR::TframeIIR(QWidget *parent, const char *name) : TQORPanel(parent)
{
    SetUpPanel(this, name, QRect(QPoint(), QSize(FrameWidth, FrameHeight)));
    lCaption = ToolControls::Caption(this, "Slope", QRect(12, 4, 60, 14));
    kSlope = Knob(this, "kSlope", QRect(kKnobCentre.x() - 20, kKnobCentre.y() - 20, 40, 40),
                  KnobLaw::Positions(0, 4, 3), 0, false);
    for (std::size_t i = 0; i < lS.size(); ++i)
    {
        // From the lower left (position 0) over the top to the lower right (position 4).
        const double angle = (315.0 - 67.5 * static_cast<double>(i)) * std::numbers::pi / 180.0;
        // The angles are 315, 247.5, 180, 112.5 and 45 degrees. With y growing downwards, i = 0
        // lands at (21, 77), i = 2 at (42, 26) straight above the centre, and i = 4 at (63, 77).
        const int x = kKnobCentre.x() + static_cast<int>(std::lround(kLabelRadius * std::sin(angle)));
        const int y = kKnobCentre.y() + static_cast<int>(std::lround(kLabelRadius * std::cos(angle)));
        // Each label is a 24 by 14 box centred on its point of the arc.
        lS[i] = ToolControls::Caption(this, QString(), QRect(x - 12, y - 7, 24, 14));
        lS[i]->setObjectName(QString("lS%1").arg(i + 1));
    }
    lUnit = ToolControls::Caption(this, "dB/oct", QRect(12, 87, 60, 14));
    lBUT = ToolControls::Caption(this, "BUT", QRect(84, 10, 28, 14), Qt::AlignRight | Qt::AlignVCenter);
    sIIRType = Switch(this, "sIIRType", QRect(114, 9, 16, 16), 0, true);
    lLR = ToolControls::Caption(this, "L-R", QRect(84, 26, 28, 14), Qt::AlignRight | Qt::AlignVCenter);
    lON = ToolControls::Caption(this, "ON", QRect(84, 48, 28, 14), Qt::AlignRight | Qt::AlignVCenter);
    sONOFF = Switch(this, "sONOFF", QRect(114, 47, 16, 16), 0, true);
    lOFF = ToolControls::Caption(this, "OFF", QRect(84, 64, 28, 14), Qt::AlignRight | Qt::AlignVCenter);
    lLFCut = ToolControls::Caption(this, "LF Cut", QRect(80, 56, 60, 14));
    sLFCut = Switch(this, "sLFCut", QRect(92, 72, 36, 16), 0, true);
    // The panel starts with the Butterworth labels.
    SetLabels(true);
}

void TframeIIR::ApplySkin()
{
    if (SkinBitmaps == nullptr)
        return;
    SetWallpaperBitmap(SkinBitmaps->Bitmap(u"panel"));
    SkinKnob(kSlope, "knob", "pointer");
    SkinSwitch(sIIRType, "switch");
    SkinSwitch(sONOFF, "switch");
    SkinSwitch(sLFCut, "startStop");
}

void TframeIIR::SetLabels(bool butterworth)
{
    for (std::size_t i = 0; i < lS.size(); ++i)
        lS[i]->setText(QString::fromLatin1(butterworth ? kButterworthLabels[i] : kLinkwitzRileyLabels[i]));
}

void TframeIIR::sIIRTypeChange()
{
    // Kept true until both knob moves are done, so the knob's own change events during the remap
    // read as retyping.
    retyping = true;
    const int p = kSlope->Position();
    if (sIIRType->StateOn())
    {
        // The maximum is raised before the move so positions above 2 can be set. Linkwitz-Riley 1
        // (24 dB) becomes Butterworth 3 (24 dB).
        kSlope->SetMax(4);
        kSlope->SetPosition(2 * p + 1);
    }
    else
    {
        // Here the position moves first and the maximum shrinks after. Butterworth 3 (24 dB)
        // becomes 1 (24 dB), and 0 (6 dB) becomes 0 (12 dB).
        kSlope->SetPosition(std::min(p / 2, 2));
        kSlope->SetMax(2);
    }
    retyping = false;
    SetLabels(sIIRType->StateOn());
}

bool TframeIIR::LinkwitzRiley() const
{
    return !sIIRType->StateOn();
}

int TframeIIR::Order() const
{
    // Clamped so a position beyond the type's range still indexes the table. Linkwitz-Riley 2
    // gives 1 << 2 = 4, and Butterworth 4 gives 8.
    const int p = std::clamp(kSlope->Position(), 0, LinkwitzRiley() ? 2 : 4);
    return LinkwitzRiley() ? 1 << p : kButterworthOrders[p];
}

void TframeIIR::ShowOrder(int order, bool linkwitzRiley)
{
    sIIRType->SetStateOn(!linkwitzRiley);
    if (linkwitzRiley)
    {
        kSlope->SetMax(2);
        // Orders of 4 and up map to position 2, orders 2 and 3 to position 1, and anything lower
        // to 0.
        kSlope->SetPosition(order >= 4 ? 2 : order >= 2 ? 1 : 0);
    }
    else
    {
        kSlope->SetMax(4);
        // Order 8 gives position 4. Other orders give order - 1 clamped to 0..4, so order 3 gives
        // 2 and order 6 also lands on 4.
        kSlope->SetPosition(order == 8 ? 4 : std::clamp(order - 1, 0, 4));
    }
    SetLabels(!linkwitzRiley);
}
