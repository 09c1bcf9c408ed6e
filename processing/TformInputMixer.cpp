/*
 * Builds the input mixer window: three mixer strips (input 1, the mix, input 2) with meters and
 * clip lamps, a mix ratio knob, and a panel of three graphic equaliser frames that starts hidden.
 * Gain, delay and ratio handlers convert their control's value and pass it to the InputMixer
 * model, and the mute handlers also rest or enable the input meters. Content moves between XML, an
 * InputMixerContent value and the frames. After construction and every load, ModelTakesControls
 * pushes to the model each value it does not already hold. The middle strip and frame belong to
 * the mix, so content for input 2 goes to the third ones.
 */
#include "processing/TformInputMixer.h"

#include "processing/GraphicEqualizer.h"
#include "processing/InputMixer.h"
#include "processing/StereoControls.h"
#include "processing/TframeGraphicEQ.h"
#include "processing/TframeMixer.h"
#include "shell/TSkinBitmaps.h"
#include "shell/ToolControls.h"
#include "widgets/TQORFineKnob.h"
#include "widgets/TQORKnob.h"
#include "widgets/TQORLed.h"
#include "widgets/TQORMeter.h"
#include "widgets/TQORSlider.h"
#include "widgets/TQORSwitch.h"

#include <QLabel>

using namespace StereoControls;
using namespace ToolControls;

TformInputMixer *formInputMixer = nullptr;

namespace
{

// The window is 316 + 604 = 920 wide with the EQ panel shown and 316 without it.
constexpr int kMixerWidth = 316;
constexpr int kEqWidth = 604;
constexpr int kMainHeight = 402;

// What a strip's fader and delay knob show, in the model's units: dB and seconds.
float GainOf(const TframeMixer *strip)
{
    // The fader position is in tenths, so -720 gives -72.0 dB.
    return static_cast<float>(strip->sliderGain->Position()) * 0.1f;
}

float DelayOf(const TframeMixer *strip)
{
    // The knob value is scaled by 0.001, so 300 gives 0.3 s.
    return strip->kDelay->GetValue() * 0.001f;
}

} // namespace

// The model and the three equalisers are owned by the window. Each equaliser is handed to one
// frame below.
TformInputMixer::TformInputMixer(QWidget *owner)
    : TformGeneral(owner, "Input Mixer"), inputMixer(std::make_unique<InputMixer>()),
      equalizer1(std::make_unique<GraphicEqualizer>(0xA00, 0x2)),
      equalizerMix(std::make_unique<GraphicEqualizer>(0xC00, 0x8)),
      equalizer2(std::make_unique<GraphicEqualizer>(0xB00, 0x4))
{
    setObjectName("formInputMixer");
    UsePanelPalette(this);
    panelMixer = Panel(panelMain, "panelMixer", QRect(0, 0, kMixerWidth, kMainHeight));
    panelEQ = Panel(panelMain, "panelEQ", QRect(kMixerWidth, 0, kEqWidth, kMainHeight));
    panelMixer->SetDragControl(this);
    panelEQ->SetDragControl(this);

    // On screen the order is input 1, mix, input 2, so frameMixer2 is the mix and frameMixer3 is
    // input 2. Every mapping below follows this order.
    frameMixer1 = new TframeMixer(panelMixer, "frameMixer1", "Input 1", MixerStripContent::MaxGain, 300.0f);
    frameMixer2 = new TframeMixer(panelMixer, "frameMixer2", "Input Mix", MixerStripContent::MaxGain, 300.0f);
    frameMixer3 = new TframeMixer(panelMixer, "frameMixer3", "Input 2", MixerStripContent::MaxGain, 300.0f);
    frameMixer1->move(4, 4);
    frameMixer2->move(4 + TframeMixer::StripWidth, 4);
    frameMixer3->move(4 + 2 * TframeMixer::StripWidth, 4);
    // The mix has no mute.
    frameMixer2->switchMute->hide();

    // The link and EQ switches sit top right, above the meters.
    switchLink = Switch(panelMixer, "switchLink", QRect(262, 8, 24, 16));
    switchLink->setToolTip("Link the equalisers");
    Caption(panelMixer, "Link", QRect(256, 24, 36, 12));
    switchShowHideEQ = Switch(panelMixer, "switchShowHideEQ", QRect(294, 8, 16, 16));
    switchShowHideEQ->setToolTip("Equalisers");
    Caption(panelMixer, "EQ", QRect(288, 24, 28, 12));
    // The two input meters with their dB scale between them, each named under it.
    meter1 = LevelMeter(panelMixer, "meter1", QRect(258, 46, 14, 190));
    meterScale = LevelScale(panelMixer, "meterScale", QRect(272, 46, 18, 190));
    meter2 = LevelMeter(panelMixer, "meter2", QRect(290, 46, 14, 190));
    Caption(panelMixer, "In 1", QRect(253, 238, 24, 14));
    Caption(panelMixer, "In 2", QRect(285, 238, 24, 14));
    // There is one clip lamp per strip, in the order input 1, mix, input 2.
    led1 = ClipLed(panelMixer, "led1", QRect(266, 260, 16, 16));
    Caption(panelMixer, "In 1", QRect(284, 262, 30, 12), Qt::AlignLeft | Qt::AlignVCenter);
    ledM = ClipLed(panelMixer, "ledM", QRect(266, 280, 16, 16));
    Caption(panelMixer, "Mix", QRect(284, 282, 30, 12), Qt::AlignLeft | Qt::AlignVCenter);
    led2 = ClipLed(panelMixer, "led2", QRect(266, 300, 16, 16));
    Caption(panelMixer, "In 2", QRect(284, 302, 30, 12), Qt::AlignLeft | Qt::AlignVCenter);

    Caption(panelMixer, "Mix", QRect(10, 366, 40, 14), Qt::AlignLeft | Qt::AlignVCenter, true);
    Caption(panelMixer, "50/50", QRect(106, 340, 48, 12));
    Caption(panelMixer, "100/0", QRect(62, 384, 46, 12), Qt::AlignRight | Qt::AlignVCenter);
    Caption(panelMixer, "0/100", QRect(152, 384, 46, 12), Qt::AlignLeft | Qt::AlignVCenter);
    // The end captions mark the ratio: 100/0 to the left and 0/100 to the right. The knob's value
    // goes straight to the model's mix ratio.
    dMix = Knob(panelMixer, "dMix", QRect(112, 354, 36, 36), KnobLaw::Linear(0, 100, 50, 1.0f, 0.0f, 2), 0, false);

    frameGraphicEQ1 = new TframeGraphicEQ(panelEQ, "frameGraphicEQ1");
    frameGraphicEQ2 = new TframeGraphicEQ(panelEQ, "frameGraphicEQ2");
    frameGraphicEQ3 = new TframeGraphicEQ(panelEQ, "frameGraphicEQ3");
    frameGraphicEQ1->move(4, 4);
    frameGraphicEQ2->move(4, 4 + TframeGraphicEQ::FrameHeight + 2);
    frameGraphicEQ3->move(4, 4 + 2 * (TframeGraphicEQ::FrameHeight + 2));
    // The middle frame works on the mix equaliser and the bottom one on input 2's.
    frameGraphicEQ1->SetEqualizer(equalizer1.get());
    frameGraphicEQ2->SetEqualizer(equalizerMix.get());
    frameGraphicEQ3->SetEqualizer(equalizer2.get());
    // Each strip and frame gets this window as its drag control, as the two panels do above.
    for (TQORPanel *panel : std::initializer_list<TQORPanel *>{frameMixer1, frameMixer2, frameMixer3, frameGraphicEQ1,
                                                               frameGraphicEQ2, frameGraphicEQ3})
        panel->SetDragControl(this);

    connect(frameMixer1->kDelay, &TQORFineKnob::OnChange, this, &TformInputMixer::frameMixer1kDelayChange);
    connect(frameMixer2->kDelay, &TQORFineKnob::OnChange, this, &TformInputMixer::frameMixer2kDelayChange);
    connect(frameMixer3->kDelay, &TQORFineKnob::OnChange, this, &TformInputMixer::frameMixer3kDelayChange);
    connect(frameMixer1->sliderGain, &TQORSlider::OnChange, this, &TformInputMixer::frameMixer1sliderGainChange);
    connect(frameMixer2->sliderGain, &TQORSlider::OnChange, this, &TformInputMixer::frameMixer2sliderGainChange);
    connect(frameMixer3->sliderGain, &TQORSlider::OnChange, this, &TformInputMixer::frameMixer3sliderGainChange);
    // Only inputs 1 and 2 are wired for mute; the mix strip's switch is hidden and left
    // unconnected.
    connect(frameMixer1->switchMute, &TQORSwitch::OnChange, this, &TformInputMixer::frameMixer1switchMuteChange);
    connect(frameMixer3->switchMute, &TQORSwitch::OnChange, this, &TformInputMixer::frameMixer3switchMuteChange);
    connect(dMix, &TQORKnob::OnChange, this, &TformInputMixer::dMixChange);
    connect(switchLink, &TQORSwitch::OnOn, this, &TformInputMixer::switchLinkOn);
    connect(switchLink, &TQORSwitch::OnOff, this, &TformInputMixer::switchLinkOff);
    connect(switchShowHideEQ, &TQORSwitch::OnOn, this, &TformInputMixer::switchShowHideEQOn);
    connect(switchShowHideEQ, &TQORSwitch::OnOff, this, &TformInputMixer::switchShowHideEQOff);

    // Until settings are loaded both inputs are muted: their meters rest.
    MeterFollowsMute(meter1, false);
    MeterFollowsMute(meter2, false);
    // This runs after the meters are rested, so any mute handler it calls resets the meter from
    // the switch's actual state.
    ModelTakesControls();
    // The EQ panel starts hidden, so the width is 316 until LoadWindowState or the EQ switch shows
    // it.
    panelEQ->hide();
    panelHeights = {TitleHeight, kMainHeight};
    panelWidths = {kMixerWidth, kEqWidth};
    UpdateWidth();
    UpdateHeight();
}

TformInputMixer::~TformInputMixer() = default;

void TformInputMixer::UpdateWidth()
{
    // Without both widths, the width is left as it is.
    if (panelWidths.size() < 2)
        return;
    setFixedWidth(panelWidths[0] + (panelEQ->isHidden() ? 0 : panelWidths[1]));
}

void TformInputMixer::UpdateHeight()
{
    FitHeightToPanels();
}

void TformInputMixer::ApplySkin()
{
    // When no skin bitmaps are loaded nothing changes, and the base skin is skipped as well.
    if (SkinBitmaps == nullptr)
        return;
    TformGeneral::ApplySkin();
    panelMain->SetWallpaperBitmap(SkinBitmaps->Bitmap(u"panel"));
    panelMixer->SetWallpaperBitmap(SkinBitmaps->Bitmap(u"panel"));
    panelEQ->SetWallpaperBitmap(SkinBitmaps->Bitmap(u"panel"));
    SkinSwitch(switchLink, "link");
    SkinKnob(dMix, "knob2", "pointer");
    for (TframeGraphicEQ *frame : {frameGraphicEQ1, frameGraphicEQ2, frameGraphicEQ3})
        frame->ApplySkin();
    for (TframeMixer *frame : {frameMixer1, frameMixer2, frameMixer3})
        frame->ApplySkin();
    SkinSwitch(switchShowHideEQ, "showHidePlots");
    for (TQORLed *led : {led1, ledM, led2})
        led->SetLedBitmap(SkinBitmaps->Bitmap(u"clipping"));
}

void TformInputMixer::LoadWindowState(const XmlElement &element)
{
    const XmlElement eq = element.Find("eq");
    // A missing eq element, or any text other than "yes", leaves the panel hidden.
    const bool shown = !eq.IsNull() && eq.Text() == "yes";
    switchShowHideEQ->SetStateOn(shown);
    panelEQ->setVisible(shown);
    // The width is set before the base class restores the rest of the window state.
    UpdateWidth();
    TformGeneral::LoadWindowState(element);
}

void TformInputMixer::SaveWindowState(XmlElement element)
{
    TformGeneral::SaveWindowState(element);
    element.AddYesNo("eq", !panelEQ->isHidden());
}

void TformInputMixer::LoadSettings(const XmlElement &element)
{
    // If LoadContent throws, the link switch keeps its previous state.
    LoadContent(element);
    // Any non-zero integer turns the link on. When the switch fires, the link handlers rewire the
    // equaliser frames.
    switchLink->SetStateOn(element.ReadInt("switchLink") != 0);
}

void TformInputMixer::SaveSettings(XmlElement element)
{
    SaveContent(element);
    element.AddFlag("switchLink", switchLink->StateOn());
}

void TformInputMixer::ApplyContent(const InputMixerContent &content)
{
    // Each part is applied only if it was read, so an absent part leaves its control as it is. eq2
    // and mix2 go to the third frames, while eqMix and mixMix go to the middle ones.
    if (content.eq1)
        frameGraphicEQ1->LoadContent(*content.eq1);
    if (content.eq2)
        frameGraphicEQ3->LoadContent(*content.eq2);
    if (content.eqMix)
        frameGraphicEQ2->LoadContent(*content.eqMix);
    if (content.mix1)
        frameMixer1->LoadContent(*content.mix1);
    if (content.mix2)
        frameMixer3->LoadContent(*content.mix2);
    if (content.mixMix)
        frameMixer2->LoadContent(*content.mixMix);
    if (content.dMix)
        dMix->SetPosition(*content.dMix);
    // A loaded value equal to a control's current position fires no handler, so the model is
    // brought in line here.
    ModelTakesControls();
}

InputMixerContent TformInputMixer::Content() const
{
    InputMixerContent content;
    // Each part is filled using the same frame mapping that ApplyContent reads back.
    content.eq1 = frameGraphicEQ1->Content();
    content.eq2 = frameGraphicEQ3->Content();
    content.eqMix = frameGraphicEQ2->Content();
    content.mix1 = frameMixer1->Content();
    content.mix2 = frameMixer3->Content();
    content.mixMix = frameMixer2->Content();
    content.dMix = dMix->Position();
    return content;
}

void TformInputMixer::LoadContent(const XmlElement &element)
{
    // Parts read before an error are still applied and only then is the error thrown, so a failing
    // load can leave the window partly updated.
    const InputMixerContent content = InputMixerContent::Read(element);
    ApplyContent(content);
    if (content.error)
        throw XmlError(*content.error);
}

void TformInputMixer::SaveContent(XmlElement element) const
{
    Content().Write(element);
}

void TformInputMixer::UpdateDistanceUnits()
{
    // Each strip redraws its distance display in the current unit.
    for (TframeMixer *frame : {frameMixer1, frameMixer2, frameMixer3})
        frame->UpdateDistanceUnit();
}

// Handlers.

void TformInputMixer::frameMixer1kDelayChange()
{
    inputMixer->SetDelay1(DelayOf(frameMixer1));
}

void TformInputMixer::frameMixer2kDelayChange()
{
    inputMixer->SetMixDelay(DelayOf(frameMixer2));
}

void TformInputMixer::frameMixer3kDelayChange()
{
    inputMixer->SetDelay2(DelayOf(frameMixer3));
}

void TformInputMixer::frameMixer1sliderGainChange()
{
    inputMixer->SetGain1(GainOf(frameMixer1));
}

void TformInputMixer::frameMixer2sliderGainChange()
{
    inputMixer->SetMixGain(GainOf(frameMixer2));
}

void TformInputMixer::frameMixer3sliderGainChange()
{
    inputMixer->SetGain2(GainOf(frameMixer3));
}

void TformInputMixer::dMixChange()
{
    inputMixer->SetMixRatio(dMix->GetValue());
}

void TformInputMixer::ModelTakesControls()
{
    // A control set to the position it already has fires nothing, so neither creating the window
    // nor loading values tells the model what an untouched control shows (the faders start at
    // -72.0 dB, the model at 0 dB). Each value the model lacks is handed over as by its handler.
    const InputMixer &model = *inputMixer;
    // Exact float comparisons: any difference at all, even rounding, triggers the handler, which
    // resends the value.
    if (model.Delay1() != DelayOf(frameMixer1))
        frameMixer1kDelayChange();
    if (model.Gain1() != GainOf(frameMixer1))
        frameMixer1sliderGainChange();
    if (model.Delay2() != DelayOf(frameMixer3))
        frameMixer3kDelayChange();
    if (model.Gain2() != GainOf(frameMixer3))
        frameMixer3sliderGainChange();
    if (model.MixDelay() != DelayOf(frameMixer2))
        frameMixer2kDelayChange();
    if (model.MixGain() != GainOf(frameMixer2))
        frameMixer2sliderGainChange();
    if (model.MixRatio() != dMix->GetValue())
        dMixChange();
    // A switch that is on means sound on, while the model holds mute, so they disagree exactly
    // when they are equal. With the switch on and Mute1 true, the handler unmutes the model.
    if (model.Mute1() == frameMixer1->switchMute->StateOn())
        frameMixer1switchMuteChange();
    if (model.Mute2() == frameMixer3->switchMute->StateOn())
        frameMixer3switchMuteChange();
}

void TformInputMixer::MeterFollowsMute(TQORMeter *meter, bool soundOn)
{
    // A muted meter is set to -63 and disabled; an unmuted one is only enabled.
    if (!soundOn)
        meter->SetValue(-63);
    meter->setEnabled(soundOn);
}

void TformInputMixer::frameMixer1switchMuteChange()
{
    const bool soundOn = frameMixer1->switchMute->StateOn();
    // The model's mute is the opposite of the switch state.
    inputMixer->SetMute1(!soundOn);
    MeterFollowsMute(meter1, soundOn);
}

void TformInputMixer::frameMixer3switchMuteChange()
{
    const bool soundOn = frameMixer3->switchMute->StateOn();
    inputMixer->SetMute2(!soundOn);
    MeterFollowsMute(meter2, soundOn);
}

void TformInputMixer::switchLinkOn()
{
    // Each frame gets the other two as its link partners.
    frameGraphicEQ1->SetLinkPartners(frameGraphicEQ2, frameGraphicEQ3);
    frameGraphicEQ2->SetLinkPartners(frameGraphicEQ1, frameGraphicEQ3);
    frameGraphicEQ3->SetLinkPartners(frameGraphicEQ1, frameGraphicEQ2);
}

void TformInputMixer::switchLinkOff()
{
    // Clearing the partners makes each frame work alone again.
    for (TframeGraphicEQ *frame : {frameGraphicEQ1, frameGraphicEQ2, frameGraphicEQ3})
        frame->SetLinkPartners(nullptr, nullptr);
}

void TformInputMixer::switchShowHideEQOn()
{
    // Showing the panel and then refitting gives the 920-wide window.
    panelEQ->show();
    UpdateWidth();
}

void TformInputMixer::switchShowHideEQOff()
{
    panelEQ->hide();
    UpdateWidth();
}
