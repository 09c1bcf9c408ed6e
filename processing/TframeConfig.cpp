/*
 * Builds the alignment panel for a system's ways and keeps it in step with the way count and the
 * focused fader. Each way has a column with a delay fader, a level fader and a polarity switch,
 * and a scale with guide lines runs beside the columns. A set of labelled read-outs sits to the
 * right. SetWayCount shows only the columns the system uses, and shows no faders for a one-way
 * system. UpdateReadout turns the focused way's fader positions into milliseconds, a distance and
 * decibels. ApplySkin paints the panel and its controls once skin bitmaps are loaded.
 */
#include "processing/TframeConfig.h"

#include "processing/StereoControls.h"
#include "processing/TSPMSSystemData.h"
#include "shell/TGlobalSettings.h"
#include "shell/TSkinBitmaps.h"
#include "shell/ToolControls.h"
#include "widgets/TQORSlider.h"
#include "widgets/TQORSwitch.h"

#include <QFrame>
#include <QLabel>

using namespace StereoControls;
using namespace ToolControls;

namespace
{

// The scale, the guides and the three columns share this geometry. Each way's column is 60 pixels
// wide, starting at x 30, and its faders are 112 pixels tall from y 22.
constexpr int kSliderTop = 22;
constexpr int kSliderHeight = 112;
constexpr int kColumnLeft = 30;
constexpr int kColumnWidth = 60;

} // namespace

TframeConfig::TframeConfig(QWidget *parent) : TQORPanel(parent)
{
    SetUpPanel(this, "frameConfig", QRect(QPoint(), QSize(FrameWidth, FrameHeight)));
    const char *scaleTexts[5] = {"+6", "+3", "0", "-3", "-6"};
    for (int i = 0; i < 5; ++i)
    {
        // The level faders' thumbs run 6 pixels inside the ruler's ends.
        const int y = kSliderTop + 6 + i * (kSliderHeight - 12) / 4;
        // With these numbers the five marks fall at y 28, 53, 78, 103 and 128, 25 pixels apart.
        // Each caption is 14 pixels high and starts 7 above its mark, so it is centred on the
        // mark.
        scale[static_cast<std::size_t>(i)] =
            ToolControls::Caption(this, QString::fromLatin1(scaleTexts[i]), QRect(2, y - 7, 22, 14), Qt::AlignRight | Qt::AlignVCenter);
    }
    // Three guides run across the columns at the inner marks (+3, 0 and -3, at y 53, 78 and 103).
    // lower() keeps them behind the faders they cross.
    for (int g = 0; g < 3; ++g)
    {
        auto *line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Plain);
        line->setStyleSheet("color: #4a5058;");
        const int y = kSliderTop + 6 + (g + 1) * (kSliderHeight - 12) / 4;
        line->setGeometry(26, y, 3 * kColumnWidth - 4, 1);
        line->lower();
        guides[static_cast<std::size_t>(g)] = line;
    }
    for (int i = 0; i < 3; ++i)
    {
        const auto w = static_cast<std::size_t>(i);
        const int x = kColumnLeft + i * kColumnWidth;
        wayCaptions[w] = ToolControls::Caption(this, QString("Way %1").arg(i + 1), QRect(x, 4, 50, 14));
        // The delay fader sits at the column's left and the level fader 26 pixels to its right.
        // The way number 0 to 2 is passed last and becomes the control's index, as the graphic
        // equaliser's handlers read it through Index().
        sDelay[w] = Fader(this, qPrintable(QString("sDelay%1").arg(i + 1)), QRect(x + 2, kSliderTop, 18, kSliderHeight),
                          0, TSPMSSystemData::MaxSmallDelay, 0, i);
        sGain[w] = Fader(this, qPrintable(QString("sGain%1").arg(i + 1)), QRect(x + 28, kSliderTop, 18, kSliderHeight),
                         -TSPMSSystemData::MaxSmallLevel, TSPMSSystemData::MaxSmallLevel, 0, i);
        sliderCaptions[2 * w] = ToolControls::Caption(this, "D", QRect(x + 2, kSliderTop + kSliderHeight, 18, 12));
        sliderCaptions[2 * w + 1] = ToolControls::Caption(this, "L", QRect(x + 28, kSliderTop + kSliderHeight, 18, 12));
        sPhaseInvert[w] = Switch(this, qPrintable(QString("sPhaseInvert%1").arg(i + 1)), QRect(x + 9, 148, 32, 16), i);
    }
    const char *names[4] = {"Way:", "Delay:", "Distance:", "Level:"};
    // values holds the addresses of the four read-out members, so the loop can create each label
    // and store it in place. Each read-out sits 14 pixels below its caption, and the rows are 30
    // pixels apart.
    QLabel **values[4] = {&stSpeaker, &stTime, &stDistance, &stLevel};
    for (int i = 0; i < 4; ++i)
    {
        readoutCaptions[static_cast<std::size_t>(i)] =
            ToolControls::Caption(this, QString::fromLatin1(names[i]), QRect(212, 24 + 30 * i, 88, 14), Qt::AlignLeft | Qt::AlignVCenter);
        *values[i] = ToolControls::Caption(this, QString(), QRect(212, 38 + 30 * i, 86, 14), Qt::AlignLeft | Qt::AlignVCenter);
    }
    stSpeaker->setObjectName("stSpeaker");
    stTime->setObjectName("stTime");
    stDistance->setObjectName("stDistance");
    stLevel->setObjectName("stLevel");
}

void TframeConfig::ApplySkin()
{
    // With no skin bitmaps loaded nothing is changed, and the controls keep their unskinned look.
    if (SkinBitmaps == nullptr)
        return;
    SetWallpaperBitmap(SkinBitmaps->Bitmap(u"panel"));
    for (std::size_t w = 0; w < 3; ++w)
    {
        SkinFader(sDelay[w], true);
        SkinFader(sGain[w], true);
        SkinSwitch(sPhaseInvert[w], "phaseInvert");
    }
}

void TframeConfig::SetWayCount(int n)
{
    // For n = 1 only the first caption and polarity switch stay; the faders, their D and L
    // captions, the scale, the guides and the read-outs hide. For n = 2 the third column hides and
    // the guides shrink from 176 to 116 pixels, so they end at the second column. For n = 3
    // everything is shown.
    for (int i = 0; i < 3; ++i)
    {
        const auto w = static_cast<std::size_t>(i);
        const bool faders = n >= 2 && i < n;
        sDelay[w]->setVisible(faders);
        sGain[w]->setVisible(faders);
        sliderCaptions[2 * w]->setVisible(faders);
        sliderCaptions[2 * w + 1]->setVisible(faders);
        wayCaptions[w]->setVisible(i < n);
        sPhaseInvert[w]->setVisible(i < n);
    }
    for (QLabel *label : readoutCaptions)
        label->setVisible(n >= 2);
    for (QLabel *label : {stSpeaker, stTime, stDistance, stLevel})
        label->setVisible(n >= 2);
    for (QLabel *label : scale)
        label->setVisible(n >= 2);
    for (QFrame *line : guides)
    {
        line->setVisible(n >= 2);
        line->resize(3 * kColumnWidth - 4 - (n == 2 ? kColumnWidth : 0), 1);
    }
}

void TframeConfig::UpdateReadout()
{
    // The search stops at the first focused fader. With none focused the read-outs keep their last
    // text.
    int way = -1;
    for (int i = 0; i < 3 && way < 0; ++i)
        if (sDelay[static_cast<std::size_t>(i)]->hasFocus() || sGain[static_cast<std::size_t>(i)]->hasFocus())
            way = i;
    if (way < 0)
        return;
    const auto w = static_cast<std::size_t>(way);
    const int samples = sDelay[w]->Position();
    stSpeaker->setText(QString::number(way + 1));
    // Positions are samples at 48 kHz and tenths of a decibel: 480 samples read 10.00ms, and a
    // level position of -35 reads -3.50dB.
    stTime->setText(QString::number(samples / 48.0, 'f', 2) + "ms");
    stLevel->setText(QString::number(sGain[w]->Position() * 0.1, 'f', 2) + "dB");
    // The speed of sound is taken as 331.5 m/s plus 0.6 m/s per degree Celsius, with 25 °C when
    // there are no global settings. That gives 346.5 m/s, so 480 samples (10 ms) give 3.465 m
    // before conversion to the user's distance unit.
    const float celsius = settingsGlobal != nullptr ? settingsGlobal->temperature.load() : 25.0f;
    const float metres = static_cast<float>((331.5 + 0.6 * celsius) * samples / 48000.0);
    const float shown = settingsGlobal != nullptr ? settingsGlobal->DistanceToUser(metres) : metres;
    const QString unit =
        settingsGlobal != nullptr ? QString::fromStdString(settingsGlobal->DistanceUnitText()) : QStringLiteral("m");
    stDistance->setText(QString::number(shown, 'f', 2) + unit);
}
