#pragma once

#include "widgets/KnobScale.h"

#include <QImage>
#include <QRect>
#include <QString>

class QLabel;
class QWidget;
class TQOREdit;
class TQORFineKnob;
class TQORKnob;
class TQORLed;
class TQORPanel;
class TQORSlider;
class TQORSwitch;

// Building blocks of the stereo-mode windows' panels, so that their captions, read-outs, knobs,
// faders and switches look and behave alike. Controls get their object names; skins are applied
// later by the windows' ApplySkin.
namespace StereoControls
{

// How a knob maps its positions to values, its first position and the decimals of its read-out.
struct KnobLaw
{
    int min = 0;
    int max = 100;
    int position = 0;
    TValueMode mode = vmPosition;
    float base = 0;
    float exponentMin = 0;
    float exponentMax = 0;
    float valueMin = 0;
    float valueMax = 0;
    int precision = 0;

    static KnobLaw Positions(int min, int max, int position);
    static KnobLaw Linear(int min, int max, int position, float valueMin, float valueMax, int precision);
    static KnobLaw Exponential(int max, int position, float exponentMin, float exponentMax, int precision);
};

// The light text and dark value boxes of the panels, for a panel and everything on it.
void UsePanelPalette(QWidget *panel);

// A skinned panel framed on every edge (its wallpaper comes with the window's skin), placed on
// a parent; FramePanel makes a frame class's own panel one.
TQORPanel *Panel(QWidget *parent, const char *name, const QRect &bounds);
void FramePanel(TQORPanel *panel, const char *name, QSize size);

QLabel *Caption(QWidget *parent, const QString &text, const QRect &bounds,
                Qt::Alignment alignment = Qt::AlignCenter, bool bold = false);
// The value box of a knob: centred, frameless, monospaced.
TQOREdit *Readout(QWidget *parent, const QRect &bounds);
// A knob, with its read-out under it when `readout` is set.
TQORKnob *Knob(QWidget *parent, const char *name, const QRect &bounds, const KnobLaw &law, int index = 0,
               bool readout = true);
TQORSwitch *Switch(QWidget *parent, const char *name, const QRect &bounds, int index = 0, bool on = false);
// A fader from min to max (tenths shown in its hint with `label`).
TQORSlider *Fader(QWidget *parent, const char *name, const QRect &bounds, int min, int max, int position,
                  int index = 0, const QString &label = QString());
TQORLed *ClipLed(QWidget *parent, const char *name, const QRect &bounds);
// The skinned knobs' and faders' bitmaps.
void SkinKnob(TQORKnob *knob, const char *face, const char *pointer);
void SkinFineKnob(TQORFineKnob *knob);
void SkinFader(TQORSlider *slider, bool small);
void SkinSwitch(TQORSwitch *control, const char *name);
// A two-frame strip with its frames swapped: a switch whose "on" is the dark frame.
QImage SwappedFrames(const QImage &strip);

} // namespace StereoControls
