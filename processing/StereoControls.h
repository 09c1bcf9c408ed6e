#pragma once

#include <QImage>
#include <QRect>
#include <QString>

class QWidget;
class TQORFineKnob;
class TQORKnob;
class TQORLed;
class TQORSlider;
class TQORSwitch;

// Building blocks of the stereo-mode windows beside the tool windows' own (ToolControls): faders,
// clip LEDs and the skinning of knobs, faders and switches. Controls get their
// object names; skins are applied later by the windows' ApplySkin.
namespace StereoControls
{

// A fader from min to max (tenths shown in its hint with `label`).
TQORSlider *Fader(QWidget *parent, const char *name, const QRect &bounds, int min, int max, int position,
                  int index = 0, const QString &label = QString());
TQORLed *ClipLed(QWidget *parent, const char *name, const QRect &bounds);
// The skinned knobs' and faders' bitmaps.
void SkinKnob(TQORKnob *knob, const char *face, const char *pointer);
void SkinFineKnob(TQORFineKnob *knob);
void SkinFader(TQORSlider *slider, bool small);
void SkinSwitch(TQORSwitch *control, const char *name);

} // namespace StereoControls
