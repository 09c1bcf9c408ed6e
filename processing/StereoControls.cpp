/*
 * Creates and skins the stereo-mode windows' faders and clip LEDs. Each builder names the control,
 * places it, sets its options and calls Loaded before handing it back. The Skin functions fetch
 * named bitmaps from SkinBitmaps and set them on knobs, faders and switches.
 */
#include "processing/StereoControls.h"

#include "shell/TSkinBitmaps.h"
#include "widgets/TQORFineKnob.h"
#include "widgets/TQORKnob.h"
#include "widgets/TQORLed.h"
#include "widgets/TQORSlider.h"
#include "widgets/TQORSwitch.h"

#include <QPainter>

namespace StereoControls
{

TQORSlider *Fader(QWidget *parent, const char *name, const QRect &bounds, int min, int max, int position, int index,
                  const QString &label)
{
    auto *slider = new TQORSlider(parent);
    slider->setObjectName(QString::fromLatin1(name));
    slider->setGeometry(bounds);
    slider->SetMin(min);
    slider->SetMax(max);
    slider->SetIndex(index);
    // The position hint is shown only when a label is given.
    slider->SetShowPositionHint(!label.isEmpty());
    slider->SetLabel(label);
    slider->Loaded();
    // The position is set after Loaded, once min and max are already in place.
    slider->SetPosition(position);
    return slider;
}

TQORLed *ClipLed(QWidget *parent, const char *name, const QRect &bounds)
{
    auto *led = new TQORLed(parent);
    led->setObjectName(QString::fromLatin1(name));
    led->setGeometry(bounds);
    // The LED goes off by itself after its auto-off interval of 500.
    led->SetAutoOff(true);
    led->SetAutoOffInterval(500);
    led->Loaded();
    return led;
}

void SkinKnob(TQORKnob *knob, const char *face, const char *pointer)
{
    knob->SetKnobBitmap(SkinBitmaps->Bitmap(QString::fromLatin1(face)));
    knob->SetPointerBitmap(SkinBitmaps->Bitmap(QString::fromLatin1(pointer)));
}

void SkinFineKnob(TQORFineKnob *knob)
{
    // One knob face carries two pointers: the big one for the coarse setting and the small one for
    // the fine setting.
    knob->SetKnobBitmap(SkinBitmaps->Bitmap(u"coarseKnob"));
    knob->SetCoarsePointerBitmap(SkinBitmaps->Bitmap(u"bigPointer"));
    knob->SetFinePointerBitmap(SkinBitmaps->Bitmap(u"pointer"));
}

void SkinFader(TQORSlider *slider, bool small)
{
    // small selects the small thumb and ruler, otherwise the full-size pair.
    slider->SetThumbBitmap(SkinBitmaps->Bitmap(small ? u"smallThumb" : u"thumb"));
    slider->SetRulerBitmap(SkinBitmaps->Bitmap(small ? u"smallRuler" : u"ruler"));
}

void SkinSwitch(TQORSwitch *control, const char *name)
{
    control->SetSwitchBitmap(SkinBitmaps->Bitmap(QString::fromLatin1(name)));
}

} // namespace StereoControls
