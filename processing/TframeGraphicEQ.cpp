/*
 * Builds a graphic equaliser panel with an on switch, a clip LED, a presets button, band and gain
 * read-outs, a three-position bandwidth knob, one fader per band and an output fader. A fader move
 * updates the read-outs, is mirrored onto up to two linked panels, and reaches the attached
 * equalizer in decibels. The switch starts and stops the equalizer. Content and LoadContent turn
 * the faders and knob into a GraphicEqContent and back, and the presets dialog uses them to save
 * and load.
 */
#include "processing/TframeGraphicEQ.h"

#include "platform/ProgramFolder.h"
#include "processing/GraphicEqualizer.h"
#include "processing/StereoControls.h"
#include "shell/TSkinBitmaps.h"
#include "shell/TformPresets.h"
#include "shell/ToolControls.h"
#include "widgets/TQORKnob.h"
#include "widgets/TQORLed.h"
#include "widgets/TQORSlider.h"
#include "widgets/TQORSwitch.h"

#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>

using namespace StereoControls;
using namespace ToolControls;

// Holds one caption per band in fader order. sliderChange and sliderEnter index it by band, so its
// order must match the faders'.
const std::array<const char *, TframeGraphicEQ::Bands> TframeGraphicEQ::BandLabels = {
    "20",  "25",  "31.5", "40",    "50",   "63", "80",    "100", "125", "160", "200",
    "250", "315", "400",  "500",   "630",  "800", "1k",   "1.25k", "1.6k", "2k", "2.5k",
    "3.15k", "4k", "5k",  "6.3k",  "8k",   "10k", "12.5k", "16k", "20k"};

namespace
{

// Band faders sit 14 pixels apart from x 128, and each is 86 pixels tall from y 6.
constexpr int kFaderLeft = 128;
constexpr int kFaderPitch = 14;
constexpr int kFaderTop = 6;
constexpr int kFaderHeight = 86;

} // namespace

TframeGraphicEQ::TframeGraphicEQ(QWidget *parent, const char *name) : TQORPanel(parent)
{
    SetUpPanel(this, name, QRect(QPoint(), QSize(FrameWidth, FrameHeight)));
    title = ToolControls::Caption(this, QString(), QRect(8, 4, 80, 14), Qt::AlignLeft | Qt::AlignVCenter, true);
    title->setObjectName("title");
    switchStart = Switch(this, "switchStart", QRect(8, 22, 36, 16), 0, false);
    switchStart->setToolTip("Equaliser on");
    led = ClipLed(this, "led", QRect(52, 22, 16, 16));
    buttonPresets = new QToolButton(this);
    buttonPresets->setObjectName("buttonPresets");
    buttonPresets->setGeometry(76, 22, 24, 16);
    buttonPresets->setAutoRaise(true);
    buttonPresets->setFocusPolicy(Qt::NoFocus);
    buttonPresets->setToolTip("Presets...");
    buttonPresets->setStyleSheet("QToolButton { border: none; padding: 0px; background: transparent; }");
    ToolControls::Caption(this, "Band:", QRect(8, 44, 40, 14), Qt::AlignLeft | Qt::AlignVCenter);
    stB = ToolControls::Caption(this, QString(), QRect(46, 44, 60, 14), Qt::AlignLeft | Qt::AlignVCenter);
    stB->setObjectName("stB");
    ToolControls::Caption(this, "Gain:", QRect(8, 60, 40, 14), Qt::AlignLeft | Qt::AlignVCenter);
    stG = ToolControls::Caption(this, QString(), QRect(46, 60, 60, 14), Qt::AlignLeft | Qt::AlignVCenter);
    stG->setObjectName("stG");
    // The knob's three positions are labelled at its lower left, top and lower right.
    ToolControls::Caption(this, "Bandwidth", QRect(2, 92, 64, 14));
    dBW = Knob(this, "dBW", QRect(70, 85, 30, 30), KnobLaw::Positions(0, 2, 0), 0, false);
    ToolControls::Caption(this, "narrow", QRect(22, 114, 50, 12), Qt::AlignRight | Qt::AlignVCenter);
    ToolControls::Caption(this, "mid", QRect(65, 74, 40, 11));
    ToolControls::Caption(this, "large", QRect(98, 114, 30, 12), Qt::AlignLeft | Qt::AlignVCenter);

    // The scale marks +12, 0 and -12 fall at y 6, 42 and 78: the top, middle and bottom of the
    // fader's height less one caption.
    QFont small = font();
    small.setPointSize(6);
    const char *scale[3] = {"+12", "0", "-12"};
    for (int i = 0; i < 3; ++i)
        ToolControls::Caption(this, QString::fromLatin1(scale[i]), QRect(104, kFaderTop + i * (kFaderHeight - 14) / 2, 22, 14),
                Qt::AlignRight | Qt::AlignVCenter)
            ->setFont(small);
    for (int b = 0; b < Bands; ++b)
    {
        const int x = kFaderLeft + kFaderPitch * b;
        // Band faders get index b + 1, which leaves index 0 to the output fader; the handlers
        // subtract 1 to find the band.
        auto *slider = Fader(this, qPrintable(QString("slider%1").arg(b + 1)), QRect(x, kFaderTop, kFaderPitch, kFaderHeight),
                             -GraphicEqContent::MaxPosition, GraphicEqContent::MaxPosition, 0, b + 1);
        sliders[static_cast<std::size_t>(b)] = slider;
        // Even bands on the upper row, odd bands on the lower.
        QLabel *label = ToolControls::Caption(this, QString::fromLatin1(BandLabels[static_cast<std::size_t>(b)]),
                                QRect(x - 10, kFaderTop + kFaderHeight + 2 + (b % 2) * 12, kFaderPitch + 20, 12));
        label->setFont(small);
        // Each band fader reports changes, focus entry and double-clicks, and all three handlers
        // work out the band from the fader's index.
        connect(slider, &TQORSlider::OnChange, this, &TframeGraphicEQ::sliderChange);
        connect(slider, &TQORSlider::OnEnter, this, &TframeGraphicEQ::sliderEnter);
        connect(slider, &TQORSlider::OnDblClick, this, &TframeGraphicEQ::sliderDblClick);
    }
    // The output fader stands 10 pixels to the right of the last band fader.
    const int gainX = kFaderLeft + kFaderPitch * Bands + 10;
    sliderGain = Fader(this, "sliderGain", QRect(gainX, kFaderTop, kFaderPitch, kFaderHeight),
                       -GraphicEqContent::MaxPosition, GraphicEqContent::MaxPosition, 0, 0);
    ToolControls::Caption(this, "out", QRect(gainX - 8, kFaderTop + kFaderHeight + 2, kFaderPitch + 16, 12))->setFont(small);
    connect(sliderGain, &TQORSlider::OnChange, this, &TframeGraphicEQ::sliderGainChange);
    // Entering the output fader shows its gain under the name "output" instead of a band
    // frequency.
    connect(sliderGain, &TQORSlider::OnEnter, this,
            [this] { ShowReadouts(QStringLiteral("output"), sliderGain->Position()); });
    connect(sliderGain, &TQORSlider::OnDblClick, this, &TframeGraphicEQ::sliderDblClick);
    connect(dBW, &TQORKnob::OnChange, this, &TframeGraphicEQ::dBWChange);
    connect(switchStart, &TQORSwitch::OnOn, this, &TframeGraphicEQ::switchStartOn);
    connect(switchStart, &TQORSwitch::OnOff, this, &TframeGraphicEQ::switchStartOff);
    connect(buttonPresets, &QToolButton::clicked, this, &TframeGraphicEQ::buttonPresetsClick);
}

void TframeGraphicEQ::ApplySkin()
{
    if (SkinBitmaps == nullptr)
        return;
    SetWallpaperBitmap(SkinBitmaps->Bitmap(u"panel"));
    for (TQORSlider *slider : sliders)
        SkinFader(slider, true);
    SkinFader(sliderGain, true);
    led->SetLedBitmap(SkinBitmaps->Bitmap(u"clipping"));
    SkinSwitch(switchStart, "startStop");
    SkinKnob(dBW, "knob2", "pointer");
    buttonPresets->setIcon(QIcon(QPixmap::fromImage(SkinBitmaps->Bitmap(u"presets"))));
    buttonPresets->setIconSize(buttonPresets->size());
}

void TframeGraphicEQ::SetLinkPartners(TframeGraphicEQ *first, TframeGraphicEQ *second)
{
    // Either partner may be null, and sliderChange skips a null one.
    partners = {first, second};
}

void TframeGraphicEQ::ShowReadouts(const QString &band, int position)
{
    stB->setText(band);
    // Positions are tenths of a decibel: 35 shows 3.50dB.
    stG->setText(QString::number(position * 0.1, 'f', 2) + "dB");
}

void TframeGraphicEQ::sliderChange(TQORSlider *slider)
{
    const int band = slider->Index() - 1;
    ShowReadouts(QString::fromLatin1(BandLabels[static_cast<std::size_t>(band)]) + "Hz", slider->Position());
    // Mirroring runs only for a move made on this panel. The partner's updating flag is raised
    // around its SetPosition, so if that reaches the partner's own sliderChange it does not mirror
    // again, and the change does not bounce between panels.
    if (!updating)
        for (TframeGraphicEQ *partner : partners)
        {
            if (partner == nullptr)
                continue;
            partner->updating = true;
            partner->sliders[static_cast<std::size_t>(band)]->SetPosition(slider->Position());
            partner->updating = false;
        }
    // Without an attached equalizer the faders move only the read-outs and the linked panels.
    if (equalizer != nullptr)
        equalizer->SetBandGain(static_cast<float>(slider->Position()) * 0.1f, band);
}

void TframeGraphicEQ::sliderEnter(TQORSlider *slider)
{
    const int band = slider->Index() - 1;
    ShowReadouts(QString::fromLatin1(BandLabels[static_cast<std::size_t>(band)]) + "Hz", slider->Position());
}

void TframeGraphicEQ::sliderDblClick(TQORSlider *slider)
{
    // A double-click returns a fader, band or output, to position 0, which is 0 dB.
    slider->SetPosition(0);
}

void TframeGraphicEQ::sliderGainChange()
{
    ShowReadouts(QStringLiteral("output"), sliderGain->Position());
    if (equalizer != nullptr)
        equalizer->SetGain(static_cast<float>(sliderGain->Position()) * 0.1f);
}

void TframeGraphicEQ::dBWChange()
{
    if (equalizer != nullptr)
        equalizer->SetBandwidth((dBW->GetValue() + 2.0f) / 6.0f);
}

void TframeGraphicEQ::switchStartOn()
{
    // The switch's on and off events start and stop the equalizer, and do nothing when none is
    // attached.
    if (equalizer != nullptr)
        equalizer->Start();
}

void TframeGraphicEQ::switchStartOff()
{
    if (equalizer != nullptr)
        equalizer->Stop();
}

void TframeGraphicEQ::buttonPresetsClick()
{
    // The dialog runs modally over this panel's window. The first callback loads a chosen preset;
    // the second writes the current content into the preset being saved.
    TformPresets presets(
        window(), "Input EQs", ProgramFolder::File("presets/graphiceq.xml"),
        [this](XmlElement preset)
        {
            // Checked whole before anything moves.
            LoadContent(GraphicEqContent::Read(preset));
        },
        [this](XmlElement preset) { Content().Write(preset); });
    presets.exec();
}

// GraphicEqContent holds one position per band, then the output fader's position and the bandwidth
// knob's position. Content below fills it in the same order.
void TframeGraphicEQ::LoadContent(const GraphicEqContent &content)
{
    for (int b = 0; b < Bands; ++b)
        sliders[static_cast<std::size_t>(b)]->SetPosition(content.sliders[static_cast<std::size_t>(b)]);
    sliderGain->SetPosition(content.sliderGain);
    dBW->SetPosition(content.bandWidth);
}

GraphicEqContent TframeGraphicEQ::Content() const
{
    GraphicEqContent content;
    for (int b = 0; b < Bands; ++b)
        content.sliders[static_cast<std::size_t>(b)] = sliders[static_cast<std::size_t>(b)]->Position();
    content.sliderGain = sliderGain->Position();
    content.bandWidth = dBW->Position();
    return content;
}
