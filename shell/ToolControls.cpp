/*
 * Provides shared builders for tool windows, each of which creates a control, names and places it,
 * applies settings, and calls Loaded last. KnobLaw bundles a knob's range, start position and
 * value mapping, which Knob copies onto a TQORKnob and optionally pairs with a readout.
 * ShowOnSlider and ShowOnFader move a control only when ToPosition yields a position. The glyph
 * helpers draw images on flat tool buttons, and SwappedFrames exchanges the two halves of a
 * two-frame strip.
 */
#include "shell/ToolControls.h"

#include "processing/UnitWords.h"
#include "widgets/TQOREdit.h"
#include "widgets/TQORKnob.h"
#include "widgets/TQORMeter.h"
#include "widgets/TQORMeterScale.h"
#include "widgets/TQORPanel.h"
#include "widgets/TQORSlider.h"
#include "widgets/TQORSwitch.h"

#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSlider>
#include <QToolButton>

namespace ToolControls
{

KnobLaw KnobLaw::Positions(int min, int max, int position)
{
    // Value mode, base, exponents and precision stay at the struct's defaults; only the range and
    // start position are set.
    KnobLaw law;
    law.min = min;
    law.max = max;
    law.position = position;
    return law;
}

KnobLaw KnobLaw::Linear(int min, int max, int position, float valueMin, float valueMax, int precision)
{
    KnobLaw law = Positions(min, max, position);
    law.mode = vmLinear;
    law.valueMin = valueMin;
    law.valueMax = valueMax;
    law.precision = precision;
    return law;
}

KnobLaw KnobLaw::Exponential(int max, int position, float exponentMin, float exponentMax, int precision)
{
    // The range always starts at 0 and the base is 10, so positions 0 to max map across
    // exponentMin to exponentMax.
    KnobLaw law = Positions(0, max, position);
    law.mode = vmExponential;
    law.base = 10;
    law.exponentMin = exponentMin;
    law.exponentMax = exponentMax;
    law.precision = precision;
    return law;
}

void ShowOnSlider(QSlider *slider, float value, double perUnit)
{
    // When ToPosition returns no position, the slider stays where it was.
    if (const auto position = ToPosition(value, perUnit, slider->minimum(), slider->maximum()))
        slider->setValue(*position);
}

void ShowOnFader(TQORSlider *fader, float value, double perUnit)
{
    if (const auto position = ToPosition(value, perUnit, fader->Min(), fader->Max()))
        fader->SetPosition(*position);
}

void UsePanelPalette(QWidget *panel)
{
    QPalette palette = panel->palette();
    palette.setColor(QPalette::WindowText, QColor(0xC8, 0xCE, 0xD4));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x6A, 0x70, 0x78));
    palette.setColor(QPalette::ButtonText, QColor(0xC8, 0xCE, 0xD4));
    palette.setColor(QPalette::Base, QColor(0x14, 0x16, 0x18));
    palette.setColor(QPalette::Text, QColor(0xF0, 0xC0, 0x70));
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(0x22, 0x24, 0x27));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x70, 0x68, 0x58));
    panel->setPalette(palette);
}

TQORPanel *Panel(QWidget *parent, const char *name, const QRect &bounds, bool titleBar)
{
    auto *panel = new TQORPanel(parent);
    SetUpPanel(panel, name, bounds, titleBar);
    return panel;
}

void SetUpPanel(TQORPanel *panel, const char *name, const QRect &bounds, bool titleBar)
{
    panel->setObjectName(QString::fromLatin1(name));
    panel->setGeometry(bounds);
    panel->SetPanelStyle(titleBar ? psTitleBar : psPanel);
    // Title-bar panels keep their own edges; plain panels get a border on all four sides.
    if (!titleBar)
        panel->SetPanelEdges(peLeft | peTop | peRight | peBottom);
    panel->Loaded();
}

QLabel *Caption(QWidget *parent, const QString &text, const QRect &bounds, Qt::Alignment alignment, bool bold)
{
    auto *caption = new QLabel(text, parent);
    caption->setGeometry(bounds);
    caption->setAlignment(alignment);
    if (bold)
    {
        QFont font = caption->font();
        font.setBold(true);
        caption->setFont(font);
    }
    return caption;
}

TQOREdit *Readout(QWidget *parent, const QRect &bounds)
{
    auto *edit = new TQOREdit(parent);
    edit->setGeometry(bounds);
    edit->SetAlignment(taCenter);
    edit->setFrame(false);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    // A parent font sized in pixels reports a point size of -1, so the readout falls back to 8
    // points.
    font.setPointSize(parent->font().pointSize() > 0 ? parent->font().pointSize() : 8);
    edit->setFont(font);
    return edit;
}

TQORKnob *Knob(QWidget *parent, const char *name, const QRect &bounds, const KnobLaw &law, int index, bool readout)
{
    auto *knob = new TQORKnob(parent);
    knob->setObjectName(QString::fromLatin1(name));
    knob->setGeometry(bounds);
    knob->SetMin(law.min);
    knob->SetMax(law.max);
    knob->SetPosition(law.position);
    if (readout)
        knob->SetAssociate(Readout(parent, QRect(bounds.left() - 4, bounds.bottom() + 2, bounds.width() + 8, 15)));
    knob->SetIndex(index);
    knob->SetValueMode(law.mode);
    knob->SetValueBase(law.base);
    knob->SetValueExponentMin(law.exponentMin);
    knob->SetValueExponentMax(law.exponentMax);
    knob->SetValuePrecision(law.precision);
    knob->SetValueMin(law.valueMin);
    knob->SetValueMax(law.valueMax);
    knob->Loaded();
    return knob;
}

TQORSwitch *Switch(QWidget *parent, const char *name, const QRect &bounds, int index, bool on)
{
    auto *control = new TQORSwitch(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(bounds);
    control->SetIndex(index);
    control->SetStateOn(on);
    control->Loaded();
    return control;
}

TQORMeter *LevelMeter(QWidget *parent, const char *name, const QRect &bounds)
{
    auto *meter = new TQORMeter(parent);
    meter->setObjectName(QString::fromLatin1(name));
    meter->setGeometry(bounds);
    meter->SetNumberOfRectangles(12);
    meter->SetSpacing(1);
    meter->SetErrorRectanglesNumber(2);
    meter->SetWarningRectanglesNumber(2);
    meter->SetIncrementValue(4);
    meter->SetDecrementValue(1);
    meter->SetShowPeak(true);
    meter->SetPeakTime(1000);
    meter->SetPeakLineWidth(2);
    meter->SetPeakLineColor(QColor(0x80, 0x00, 0x00));
    meter->Loaded();
    return meter;
}

TQORMeterScale *LevelScale(QWidget *parent, const char *name, const QRect &bounds, const QStringList &labels)
{
    auto *scale = new TQORMeterScale(parent);
    scale->setObjectName(QString::fromLatin1(name));
    scale->setGeometry(bounds);
    QFont font = scale->font();
    font.setPointSize(7);
    scale->setFont(font);
    // An empty list leaves the scale's own labels in place.
    if (!labels.isEmpty())
        scale->SetLabels(labels);
    scale->Loaded();
    return scale;
}

QToolButton *GlyphButton(QWidget *parent, const char *name, const QRect &bounds, const QString &tip)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(bounds);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(tip);
    button->setStyleSheet("QToolButton { border: none; padding: 0px; background: transparent; }");
    // The icon fills the whole button, which has no border or padding.
    button->setIconSize(bounds.size());
    return button;
}

void SetGlyph(QToolButton *button, const QImage &glyph)
{
    button->setIcon(QIcon(QPixmap::fromImage(glyph)));
}

QImage SwappedFrames(const QImage &strip)
{
    if (strip.isNull())
        return strip;
    // With an odd width, such as 41, half is 20 and the last column stays transparent.
    const int half = strip.width() / 2;
    QImage swapped(strip.size(), strip.format());
    swapped.fill(Qt::transparent);
    QPainter painter(&swapped);
    // Source mode copies pixels with their alpha instead of blending them over the transparent
    // fill.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The right half goes to the left, then the left half goes to the right. For width 40, columns
    // 20 to 39 move to 0 to 19.
    painter.drawImage(0, 0, strip, half, 0, half, strip.height());
    painter.drawImage(half, 0, strip, 0, 0, half, strip.height());
    return swapped;
}

} // namespace ToolControls
