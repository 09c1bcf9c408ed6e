/*
 * Shows one mixer strip for each loudspeaker system of the room model SPMSRoom, and writes a
 * strip's changes straight to its system. RefreshStrips rereads the count and the values on
 * construction and each time the window is shown. During that refresh, flags stop the copied
 * values from being written back and stop the link from acting. With "link" on, the before-change
 * handler checks every fader against its range and stores the step, and the change handler moves
 * the other faders by it. The width follows the number of visible strips and keeps room for the
 * title bar's caption and link switch.
 */
#include "processing/TformOutputMixer.h"

#include "processing/StereoControls.h"
#include "processing/TSPMSLoudspeakerSystem.h"
#include "processing/TSPMSRoom.h"
#include "processing/TframeMixer.h"
#include "shell/TSkinBitmaps.h"
#include "shell/ToolControls.h"
#include "widgets/TQORFineKnob.h"
#include "widgets/TQORSlider.h"
#include "widgets/TQORSwitch.h"

#include <QLabel>
#include <QToolButton>
#include <cmath>

using namespace StereoControls;
using namespace ToolControls;

TformOutputMixer *formOutputMixer = nullptr;

namespace
{

// The strips sit 4 pixels below the top and leave 4 pixels under them.
constexpr int kMainHeight = TframeMixer::StripHeight + 8;
constexpr int kLinkWidth = 36;

} // namespace

// A strip's fader starts where every mixer fader starts.
static_assert(TSPMSSystemData::MinLevel == MixerStripContent::MinGain);
// A stored delay comes onto the grid of the strip's delay knob.
static_assert(TSPMSSystemData::DelaySteps == TframeMixer::DelayCoarseSteps * TframeMixer::DelayFineSteps);

TformOutputMixer::TformOutputMixer(QWidget *owner) : TformGeneral(owner, "Output Mixer")
{
    setObjectName("formOutputMixer");
    UsePanelPalette(this);
    for (int k = 0; k < Strips; ++k)
    {
        // Each strip's range comes from the system limits; the delay is shown in milliseconds,
        // hence × 1000. Control indexes are zero-based strip numbers, which the handlers use
        // directly into systems and frameMixers.
        auto *frame = new TframeMixer(panelMain, qPrintable(QString("frameMixer%1").arg(k + 1)), QString(),
                                      TSPMSSystemData::MaxLevel, TSPMSSystemData::MaxDelay * 1000.0f);
        frame->move(4 + TframeMixer::StripWidth * k, 4);
        frame->SetDragControl(this);
        frame->sliderGain->SetIndex(k);
        frame->switchMute->SetIndex(k);
        frame->kDelay->SetIndex(k);
        frameMixers[static_cast<std::size_t>(k)] = frame;
        // k is captured by value, so each knob reports its own strip.
        connect(frame->kDelay, &TQORFineKnob::OnChange, this, [this, k] { frameMixerkDelayChange(k); });
        frame->sliderGain->SetBeforeChange([this](TQORSlider *sender, int newValue, bool &cancel)
                                           { frameMixersliderGainBeforeChange(sender, newValue, cancel); });
        connect(frame->sliderGain, &TQORSlider::OnChange, this, &TformOutputMixer::frameMixersliderGainChange);
        connect(frame->switchMute, &TQORSwitch::OnChange, this, &TformOutputMixer::frameMixerswitchMuteChange);
    }
    lLink = Caption(panelTitle, "Link", QRect(0, 3, 30, 15), Qt::AlignRight | Qt::AlignVCenter);
    lLink->setObjectName("lLink");
    sLink = Switch(panelTitle, "sLink", QRect(0, 2, kLinkWidth, 16));
    sLink->setToolTip("Move all levels together");
    panelHeights = {TitleHeight, kMainHeight};
    for (int k = 0; k < Strips; ++k)
        panelWidths.push_back(TframeMixer::StripWidth);
    RefreshStrips();
    UpdateHeight();
}

TformOutputMixer::~TformOutputMixer() = default;

void TformOutputMixer::UpdateWidth()
{
    // There are 4-pixel margins on both sides, plus one width per visible strip. Example: with no
    // strips the width is 8, which is then raised to 8 + 2·StripWidth.
    int width = 8;
    for (int k = 0; k < strips; ++k)
        width += panelWidths[static_cast<std::size_t>(k)];
    // The window keeps at least the width of two strips, and of its caption beside the link
    // switch and the title buttons, so that its title bar reads.
    width = std::max(width, 8 + 2 * TframeMixer::StripWidth);
    PlaceLink();
    // The caption rule applies only once the switch lies inside the window: linkRoom must be wider
    // than the switch and narrower than the window. Otherwise it is skipped.
    const int linkRoom = this->width() - sLink->x(); // the switch and the buttons right of it
    if (linkRoom > kLinkWidth && linkRoom < this->width())
        width = std::max(width, label->x() + label->fontMetrics().horizontalAdvance(label->text()) + 4 + linkRoom);
    setFixedWidth(width);
}

void TformOutputMixer::UpdateHeight()
{
    FitHeightToPanels();
}

void TformOutputMixer::ApplySkin()
{
    if (SkinBitmaps == nullptr)
        return;
    TformGeneral::ApplySkin();
    panelMain->SetWallpaperBitmap(SkinBitmaps->Bitmap(u"panel"));
    for (TframeMixer *frame : frameMixers)
        frame->ApplySkin();
    SkinSwitch(sLink, "stereoLink");
}

void TformOutputMixer::showEvent(QShowEvent *event)
{
    RefreshStrips();
    TformGeneral::showEvent(event);
}

void TformOutputMixer::resizeEvent(QResizeEvent *event)
{
    TformGeneral::resizeEvent(event);
    PlaceLink();
}

void TformOutputMixer::PlaceLink()
{
    // One button spacing left of the show/hide switch.
    const int spacing = buttonClose->x() - switchShowHide->x();
    // Puts the switch's right edge one button spacing left of the show/hide switch's right edge.
    sLink->move(switchShowHide->x() - spacing - kLinkWidth + switchShowHide->width(), sLink->y());
    lLink->move(sLink->x() - lLink->width() - 4, lLink->y());
    // In a narrow window the label would run into the caption; the switch alone still reads "LINK".
    const int captionRight = label->x() + label->fontMetrics().horizontalAdvance(label->text());
    // The label is right-aligned, so its text starts at x + width − text width. It shows only if
    // that point lies more than 4 pixels right of the caption's end, and only when there are at
    // least two strips to link.
    lLink->setVisible(strips >= 2 && lLink->x() + lLink->width() - lLink->fontMetrics().horizontalAdvance(lLink->text()) >
                                         captionRight + 4);
}

void TformOutputMixer::RefreshStrips()
{
    // Without a room model, no strips show.
    strips = SPMSRoom != nullptr ? SPMSRoom->GetSystemCount() : 0;
    sLink->setVisible(strips >= 2);
    for (int k = 0; k < Strips; ++k)
        frameMixers[static_cast<std::size_t>(k)]->setVisible(k < strips);
    UpdateWidth();
    PlaceLink();

    // refreshing stops the handlers from writing to the systems, and updating stops the link from
    // moving other faders while the values are copied in.
    updating = true;
    refreshing = true;
    for (int k = Strips - 1; k >= 0; --k)
    {
        const auto s = static_cast<std::size_t>(k);
        TSPMSLoudspeakerSystem *system = k < strips ? SPMSRoom->GetSystem(k) : nullptr;
        systems[s] = system;
        if (system == nullptr)
            continue;
        TframeMixer *frame = frameMixers[s];
        const TSPMSSystemData &data = system->Data();
        frame->SetTitle(QString::fromStdString(data.name));
        // The change handler turns a position back into a level with × 0.1 (position −125 gives
        // −12.5), so the fader runs in steps of a tenth.
        ShowOnFader(frame->sliderGain, data.level, 10.0);
        frame->kDelay->SetValue(data.delay * 1000.0f);
        // A switch that is on means the sound passes, so the stored mute is inverted here and
        // inverted back in the mute handler.
        frame->switchMute->SetStateOn(!data.mute);
    }
    refreshing = false;
    updating = false;
}

void TformOutputMixer::UpdateDistanceUnits()
{
    for (TframeMixer *frame : frameMixers)
        frame->UpdateDistanceUnit();
}

void TformOutputMixer::frameMixerkDelayChange(int strip)
{
    TSPMSLoudspeakerSystem *system = systems[static_cast<std::size_t>(strip)];
    if (refreshing || system == nullptr)
        return;
    // The knob shows milliseconds; the system takes seconds.
    system->SetDelay(frameMixers[static_cast<std::size_t>(strip)]->kDelay->GetValue() * 0.001f);
}

void TformOutputMixer::frameMixersliderGainBeforeChange(TQORSlider *sender, int newValue, bool &cancel)
{
    cancel = false;
    if (!sLink->StateOn() || updating)
        return;
    // The step is stored for frameMixersliderGainChange, which moves the other faders by it.
    // Example: if one fader is 3 steps below its Max and the move is +5, cancel is set and no
    // fader moves.
    linkOffset = newValue - sender->Position();
    for (int k = 0; k < strips; ++k)
    {
        const TQORSlider *fader = frameMixers[static_cast<std::size_t>(k)]->sliderGain;
        const int moved = fader->Position() + linkOffset;
        if (moved > fader->Max() || moved < fader->Min())
            cancel = true;
    }
}

void TformOutputMixer::frameMixersliderGainChange(TQORSlider *sender)
{
    const int strip = sender->Index();
    TSPMSLoudspeakerSystem *system = systems[static_cast<std::size_t>(strip)];
    // The sender's own system gets its level here. The faders moved below come back to this line
    // through their own change events and write their levels then, while updating keeps them from
    // linking again.
    if (!refreshing && system != nullptr)
        system->SetLevel(static_cast<float>(sender->Position()) * 0.1f);
    if (!sLink->StateOn() || updating)
        return;
    updating = true;
    for (int k = 0; k < strips; ++k)
        if (k != strip)
        {
            TQORSlider *fader = frameMixers[static_cast<std::size_t>(k)]->sliderGain;
            fader->SetPosition(fader->Position() + linkOffset);
        }
    updating = false;
}

void TformOutputMixer::frameMixerswitchMuteChange(TQORSwitch *sender)
{
    TSPMSLoudspeakerSystem *system = systems[static_cast<std::size_t>(sender->Index())];
    if (refreshing || system == nullptr)
        return;
    system->SetMute(!sender->StateOn());
}
