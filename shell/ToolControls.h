#pragma once

#include "widgets/KnobScale.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

class QLabel;
class QSlider;
class TQORSlider;
class TQORPanel;
class QToolButton;
class QWidget;
class TQORKnob;
class TQOREdit;
class TQORSwitch;
class TQORMeter;
class TQORMeterScale;

// Building blocks of the tool windows' panels, so that every window's captions, read-outs,
// knobs, switches and glyph buttons look and behave alike. Controls get their object names,
// which the control-id table binds by; skins are applied later by the windows' ApplySkin.
namespace ToolControls
{

// How a knob maps its positions to values (the control kit's laws), its default position and
// the decimals its read-out shows.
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

// Sets a slider or fader to the position that shows a stored value, `perUnit` positions a unit,
// within its range (ToPosition); a value that is not finite leaves it where it is.
void ShowOnSlider(QSlider *slider, float value, double perUnit);
void ShowOnFader(TQORSlider *fader, float value, double perUnit);

// The light text and dark value boxes of the panels, for a panel and everything on it.
void UsePanelPalette(QWidget *panel);

// A skinned panel inside a window: a title bar (its wallpaper in three columns) or a framed panel.
TQORPanel *Panel(QWidget *parent, const char *name, const QRect &bounds, bool titleBar = false);
// The same for a panel that exists already (a frame class's own panel).
void SetUpPanel(TQORPanel *panel, const char *name, const QRect &bounds, bool titleBar = false);
QLabel *Caption(QWidget *parent, const QString &text, const QRect &bounds,
                Qt::Alignment alignment = Qt::AlignCenter, bool bold = false);
// The value box of a knob: centred, frameless, monospaced.
TQOREdit *Readout(QWidget *parent, const QRect &bounds);
// A knob with its read-out under it (unless `readout` is false); the wheel and the keys step one
// position.
TQORKnob *Knob(QWidget *parent, const char *name, const QRect &bounds, const KnobLaw &law, int index = 0,
               bool readout = true);
TQORSwitch *Switch(QWidget *parent, const char *name, const QRect &bounds, int index = 0, bool on = false);
// An input level meter: 12 segments (the top two red, the next two yellow) one pixel apart, rising
// 4 dB and falling 1 dB a step, a two-pixel maroon peak line held for a second.
TQORMeter *LevelMeter(QWidget *parent, const char *name, const QRect &bounds);
// A column of level labels in the small scale font: the meters' "0" to "-54" unless others are given.
TQORMeterScale *LevelScale(QWidget *parent, const char *name, const QRect &bounds, const QStringList &labels = {});
// A flat button showing a skin glyph (SetGlyph), like the title bar's close button.
QToolButton *GlyphButton(QWidget *parent, const char *name, const QRect &bounds, const QString &tip);
void SetGlyph(QToolButton *button, const QImage &glyph);
// A two-frame switch strip with its frames swapped: for a switch whose "on" is the dark frame, such
// as a mute key that is on while the sound passes.
QImage SwappedFrames(const QImage &strip);

} // namespace ToolControls
