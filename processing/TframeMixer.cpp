/*
 * Builds one mixer strip and keeps its delay knob and distance read-out consistent. The
 * constructor lays out the title, the fine delay knob with its millisecond read-out, an editable
 * distance read-out, the gain fader and the mute switch. It then wires knob changes to
 * ShowDistance and Enter in the distance field to ApplyDistance. Both conversions go through
 * SpeedOfSound, which reads the global temperature on every call. LoadContent and Content copy the
 * fader position, switch state and knob value to and from a MixerStripContent.
 */
#include "processing/TframeMixer.h"

#include "processing/StereoControls.h"
#include "shell/TGlobalSettings.h"
#include "shell/TSkinBitmaps.h"
#include "shell/ToolControls.h"
#include "widgets/TQOREdit.h"
#include "widgets/TQORFineKnob.h"
#include "widgets/TQORSlider.h"
#include "widgets/TQORSwitch.h"

#include <QLabel>
#include <cmath>

using namespace StereoControls;
using namespace ToolControls;

TframeMixer::TframeMixer(QWidget *parent, const char *name, const QString &caption, int gainMax, float delayMax)
    : TQORPanel(parent)
{
    SetUpPanel(this, name, QRect(QPoint(), QSize(StripWidth, StripHeight)));
    title = ToolControls::Caption(this, caption, QRect(2, 6, StripWidth - 4, 14), Qt::AlignCenter, true);
    title->setObjectName("title");

    eDelayMs = Readout(this, QRect(10, 84, 48, 15));
    eDelayMs->setObjectName("eDelayMs");
    ToolControls::Caption(this, "ms", QRect(60, 84, 20, 15), Qt::AlignLeft | Qt::AlignVCenter);
    kDelay = new TQORFineKnob(this);
    kDelay->setObjectName("kDelay");
    kDelay->setGeometry(14, 24, 56, 56);
    kDelay->SetFineBorderWidth(14);
    // Coarse positions run from 0 to DelayCoarseSteps - 1, that is 0 to 299.
    kDelay->SetCoarseMax(DelayCoarseSteps - 1);
    kDelay->SetFineSteps(DelayFineSteps);
    kDelay->SetValueMin(0.0f);
    kDelay->SetValueMax(delayMax);
    kDelay->SetValuePrecision(2);
    kDelay->SetAssociate(eDelayMs);
    kDelay->Loaded();
    kDelay->SetValue(0.0f);

    eDelay = Readout(this, QRect(10, 102, 48, 15));
    eDelay->setObjectName("eDelay");
    // Made writable so a distance can be typed and applied with Enter.
    eDelay->setReadOnly(false);
    lDist = ToolControls::Caption(this, "m", QRect(60, 102, 20, 15), Qt::AlignLeft | Qt::AlignVCenter);
    lDist->setObjectName("lDist");

    sliderGain = Fader(this, "sliderGain", QRect(30, 124, 24, 178), MixerStripContent::MinGain, gainMax,
                       MixerStripContent::MinGain, 0, " dB");
    switchMute = Switch(this, "switchMute", QRect(27, 308, 30, 16), 0, false);
    switchMute->setToolTip("Sound on");

    // Every delay change rewrites the distance read-out.
    connect(kDelay, &TQORFineKnob::OnChange, this, [this] { ShowDistance(); });
    connect(eDelay, &QLineEdit::returnPressed, this, &TframeMixer::ApplyDistance);
    // Fills the distance field for the starting delay of 0 ms.
    ShowDistance();
}

void TframeMixer::SetTitle(const QString &name)
{
    // Shortened to the label's inner width.
    title->setText(title->fontMetrics().elidedText(name, Qt::ElideRight, title->contentsRect().width()));
    // The tool tip is set only when the text was shortened; otherwise it is cleared.
    title->setToolTip(title->text() != name ? name : QString());
}

void TframeMixer::ApplySkin()
{
    if (SkinBitmaps == nullptr)
        return;
    SetWallpaperBitmap(SkinBitmaps->Bitmap(u"panel"));
    SkinFader(sliderGain, false);
    // The strip's switch is on while the sound is: its lit MUTE frame is the "off" one.
    switchMute->SetSwitchBitmap(SwappedFrames(SkinBitmaps->Bitmap(u"mute")));
    SkinFineKnob(kDelay);
}

float TframeMixer::SpeedOfSound()
{
    // Falls back to 25 degrees Celsius when there are no global settings. At 20 degrees the speed
    // is 331.5 + 12 = 343.5 m/s.
    const float celsius = settingsGlobal != nullptr ? settingsGlobal->temperature.load() : 25.0f;
    return 331.5f + 0.6f * celsius;
}

void TframeMixer::ShowDistance()
{
    // Milliseconds times metres per second times 0.001. For example, 10 ms at 343.5 m/s is 3.435
    // m, which is then converted to the user's unit.
    const float metres = kDelay->GetValue() * SpeedOfSound() * 0.001f;
    const float shown = settingsGlobal != nullptr ? settingsGlobal->DistanceToUser(metres) : metres;
    // Shown with the same number of decimals as the knob.
    eDelay->setText(QString::number(shown, 'f', kDelay->ValuePrecision()));
}

void TframeMixer::ApplyDistance()
{
    bool number = false;
    const double typed = eDelay->text().trimmed().toDouble(&number);
    // Besides non-numbers, infinite or NaN values that parse as numbers are also ignored.
    if (number && std::isfinite(typed))
    {
        const float metres = settingsGlobal != nullptr ? settingsGlobal->DistanceFromUser(static_cast<float>(typed))
                                                       : static_cast<float>(typed);
        // The inverse of ShowDistance: 3.435 m at 343.5 m/s gives 10 ms.
        kDelay->SetValue(metres * 1000.0f / SpeedOfSound());
    }
    // Runs after bad input too, so the field goes back to the distance of the current delay.
    ShowDistance();
}

void TframeMixer::UpdateDistanceUnit()
{
    lDist->setText(settingsGlobal != nullptr ? QString::fromStdString(settingsGlobal->DistanceUnitText())
                                             : QStringLiteral("m"));
    // Rewrites the distance in the new unit.
    ShowDistance();
}

void TframeMixer::LoadContent(const MixerStripContent &content)
{
    // Only the three stored controls are set; the distance follows through the knob's change
    // signal.
    sliderGain->SetPosition(content.sliderGain);
    switchMute->SetStateOn(content.switchMute);
    kDelay->SetValue(content.kDelay);
}

MixerStripContent TframeMixer::Content() const
{
    MixerStripContent content;
    content.sliderGain = sliderGain->Position();
    content.switchMute = switchMute->StateOn();
    content.kDelay = kDelay->GetValue();
    return content;
}
