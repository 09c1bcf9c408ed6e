/*
 * Edits one loudspeaker system of the stereo setup in a tool window: a crossover page (FIR or IIR
 * filtering, cut and crossover frequencies, slopes, and each way's small delay, gain and polarity)
 * and one equalizer page per way, above a frequency response plot. The constructor builds the
 * panels and widgets, skins them, lays them out for the system's number of ways and connects the
 * handlers; it then loads the system's values and draws the plot. While `loading` or `loadingPage`
 * is set, the handlers leave the system untouched; at other times each handler writes its
 * control's value to the system and redraws. Replot keeps each way's crossover curve with a key of
 * everything it depends on and computes it again only when that key changes. Renaming also
 * refreshes the main window's system items and the output mixer's strips.
 */
#include "processing/TformSystemConfig.h"

#include "processing/CustomIirFilter.h"
#include "processing/FirNetwork.h"
#include "processing/IirNetwork.h"
#include "processing/ParametricEQ.h"
#include "processing/StereoControls.h"
#include "processing/TSPMSLoudspeakerSystem.h"
#include "processing/TformOutputMixer.h"
#include "processing/TformSPMS.h"
#include "processing/TframeConfig.h"
#include "processing/TframeEQ.h"
#include "processing/TframeFIR.h"
#include "processing/TframeIIR.h"
#include "shell/NameValidator.h"
#include "shell/TSkinBitmaps.h"
#include "shell/ToolControls.h"
#include "shell/XmlDocument.h"
#include "widgets/TQOREdit.h"
#include "widgets/TQORFineKnob.h"
#include "widgets/TQORFrequencyResponsePlot.h"
#include "widgets/TQORKnob.h"
#include "widgets/TQORLed.h"
#include "widgets/TQORSlider.h"
#include "widgets/TQORSwitch.h"

#include <QLabel>
#include <algorithm>
#include <cmath>
#include <vector>

using namespace StereoControls;
using namespace ToolControls;

namespace
{

// Layout in pixels: the form is kMainWidth wide, the left kLeftWidth of it holds the tabs and
// pages, and panelFreq takes the remaining 450 px with the name, the clip LEDs, the plot and the
// frequency knobs.
constexpr int kMainWidth = 766;
constexpr int kMainHeight = 336;
constexpr int kLeftWidth = 316;
constexpr int kPlotLeft = 8;
constexpr int kPlotWidth = 434;
constexpr int kKnobSize = 56;
constexpr int kKnobTop = 250;
constexpr int kLedLeft = 344;
constexpr int kLedSpacing = 24;

// Builds one of the three frequency knobs with its readout. The exponential scale runs from
// 10^1.30103 ≈ 20 to 10^4.30103 ≈ 20000, the plot's frequency range; Loaded is called only after
// every property is set.
TQORFineKnob *FrequencyKnob(QWidget *parent, int n, TQOREdit *readout)
{
    auto *knob = new TQORFineKnob(parent);
    knob->setObjectName(QString("kFreq%1").arg(n));
    knob->resize(kKnobSize, kKnobSize);
    knob->SetFineBorderWidth(14);
    knob->SetCoarseMin(0);
    knob->SetCoarseMax(199);
    knob->SetFineSteps(80);
    knob->SetValueMode(vmExponential);
    knob->SetValueBase(10.0f);
    knob->SetValueExponentMin(1.30103f);
    knob->SetValueExponentMax(4.30103f);
    knob->SetValuePrecision(2);
    knob->SetAssociate(readout);
    knob->Loaded();
    return knob;
}

} // namespace

TformSystemConfig::TformSystemConfig(QWidget *owner, TSPMSLoudspeakerSystem *system, int left, int top)
    : TformGeneral(owner, "System Config"), system(system)
{
    setObjectName("formSystemConfig");
    UsePanelPalette(this);
    // panelXover and panelEQ take the same rectangle under the tabs; only one is shown at a time,
    // chosen by the tab switches.
    panelTabs = Panel(panelMain, "panelTop", QRect(0, 0, kLeftWidth, 26));
    panelXover = Panel(panelMain, "panelXover", QRect(0, 26, kLeftWidth, kMainHeight - 26));
    panelEQ = Panel(panelMain, "panelEQ", QRect(0, 26, kLeftWidth, kMainHeight - 26));
    panelFreq = Panel(panelMain, "panelFreq", QRect(kLeftWidth, 0, kMainWidth - kLeftWidth, kMainHeight));
    for (TQORPanel *panel : {panelTabs, panelXover, panelEQ, panelFreq})
        panel->SetDragControl(this);

    // The four tabs are switches; SelectTab keeps exactly one of them on.
    sXover = Switch(panelTabs, "sXover", QRect(6, 4, 60, 18), 0, false);
    sXover->SetCaption("Xover");
    for (int i = 0; i < 3; ++i)
    {
        sEQs[static_cast<std::size_t>(i)] =
            Switch(panelTabs, qPrintable(QString("sEQ%1").arg(i + 1)), QRect(68 + 62 * i, 4, 60, 18), i, false);
        sEQs[static_cast<std::size_t>(i)]->SetCaption(QString("EQ%1").arg(i + 1));
    }

    lFiltering = Caption(panelXover, "Filtering", QRect(10, 6, 120, 14), Qt::AlignLeft | Qt::AlignVCenter, true);
    lFIR = Caption(panelXover, "FIR", QRect(184, 6, 30, 14), Qt::AlignRight | Qt::AlignVCenter);
    // On stands for FIR (filterType 0) and off for IIR; sFIRIIRChange and LoadFromSystem read it
    // that way.
    sFIRIIR = Switch(panelXover, "sFIRIIR", QRect(218, 5, 16, 16), 0, false);
    lIIR = Caption(panelXover, "IIR", QRect(238, 6, 30, 14), Qt::AlignLeft | Qt::AlignVCenter);
    lHighpass = Caption(panelXover, "Highpass", QRect(164, 6, 120, 14), Qt::AlignLeft | Qt::AlignVCenter, true);
    // frameIIR and frameFIR share a place; the filter type decides which one is visible.
    // frameIIRLF, beside them, serves as the highpass and is shown for a one-way system only.
    frameIIR = new TframeIIR(panelXover, "frameIIR");
    frameIIR->move(6, 24);
    frameFIR = new TframeFIR(panelXover);
    frameFIR->move(6, 24);
    frameIIRLF = new TframeIIR(panelXover, "frameIIRLF");
    frameIIRLF->move(160, 24);
    frameConfig = new TframeConfig(panelXover);
    frameConfig->move(6, 134);
    lPolarity = Caption(panelXover, "Polarity", QRect(10, 136, 100, 14), Qt::AlignLeft | Qt::AlignVCenter, true);
    sPhaseInvert = Switch(panelXover, "sPhaseInvert", QRect(22, 156, 32, 16), 0, false);
    // Four equalizer bands side by side, 77 px apart; the same frames show whichever way's page is
    // selected, see eqPage.
    for (int band = 0; band < 4; ++band)
    {
        auto *frame = new TframeEQ(panelEQ, band);
        frame->move(4 + 77 * band, 6);
        frameEQs[static_cast<std::size_t>(band)] = frame;
    }
    for (QWidget *frame : std::initializer_list<QWidget *>{frameIIR, frameFIR, frameIIRLF, frameConfig, frameEQs[0],
                                                           frameEQs[1], frameEQs[2], frameEQs[3]})
        static_cast<TQORPanel *>(frame)->SetDragControl(this);

    Caption(panelFreq, "Name", QRect(10, 8, 40, 14), Qt::AlignLeft | Qt::AlignVCenter);
    eName = new TQOREdit(panelFreq);
    eName->setObjectName("eName");
    eName->setGeometry(50, 6, 160, 18);
    // The name is limited to the system data's maximum length, and its characters are checked by
    // the validator.
    eName->setMaxLength(TSPMSSystemData::MaxNameLength);
    eName->setValidator(new NameValidator(eName));
    Caption(panelFreq, "Clip", QRect(kLedLeft - 44, 8, 40, 14), Qt::AlignRight | Qt::AlignVCenter);
    // Their x positions are only provisional; ArrangeForWays moves the visible LEDs to the
    // right-most places.
    for (int i = 0; i < 3; ++i)
        leds[static_cast<std::size_t>(i)] = ClipLed(panelFreq, qPrintable(QString("led%1").arg(i + 1)),
                                                    QRect(kLedLeft + kLedSpacing * i, 7, 16, 16));
    fr = new TQORFrequencyResponsePlot(panelFreq);
    fr->setObjectName("fr");
    fr->setGeometry(kPlotLeft, 30, kPlotWidth, 214);
    fr->SetMinFreq(20.0f);
    fr->SetMaxFreq(20000.0f);
    fr->SetMindB(-99.0f);
    fr->SetMaxdB(12.0f);
    // Curves 0 to 2 are the ways' crossover responses drawn thin, 3 to 5 the same ways with their
    // equalizers drawn thick in the same colours, and 6 is the selected page's equalizer on its
    // own.
    const QColor colours[3] = {Qt::red, QColor(0x00, 0x80, 0x00), Qt::blue};
    for (int i = 0; i < 3; ++i)
    {
        fr->SetLineColor(i, colours[i]);
        fr->SetLineWidth(i, 1);
        fr->SetLineColor(i + 3, colours[i]);
        fr->SetLineWidth(i + 3, 2);
    }
    fr->SetLineColor(6, QColor(0x80, 0x80, 0x00));
    fr->SetLineWidth(6, 1);
    for (int i = 0; i < 3; ++i)
    {
        const auto k = static_cast<std::size_t>(i);
        // The readouts and captions get their x position from ArrangeForWays; only their heights
        // below the knobs are fixed here.
        eFreqs[k] = Readout(panelFreq, QRect(0, kKnobTop + kKnobSize + 2, 70, 15));
        eFreqs[k]->setObjectName(QString("eFreq%1").arg(i + 1));
        kFreqs[k] = FrequencyKnob(panelFreq, i + 1, eFreqs[k]);
        lFreqs[k] = Caption(panelFreq, QString(), QRect(0, kKnobTop + kKnobSize + 16, 90, 14));
    }

    // A title strip and the main panel stacked; UpdateHeight makes the form as tall as their sum.
    panelHeights = {TitleHeight, kMainHeight};
    panelWidths = {kMainWidth};
    setFixedWidth(kMainWidth);
    UpdateHeight();

    // Skinning and the layout for the number of ways must precede the connections so that nothing
    // set up here reaches a handler.
    ApplySkin();
    ArrangeForWays();
    ConnectHandlers();
    PlaceInOwnerClientArea(left, top);
    // With signals blocked, setText does not fire textChanged; eNameChange is then called once by
    // hand, so the system, the title and the other windows get the name exactly once.
    eName->blockSignals(true);
    eName->setText(QString::fromStdString(system->GetName()));
    eName->blockSignals(false);
    eNameChange();
    sXover->SetStateOn(true);
    // Values are loaded after the crossover tab has been chosen, and the final Replot draws with
    // everything in place.
    LoadFromSystem();
    Replot();
}

TformSystemConfig::~TformSystemConfig() = default;

void TformSystemConfig::UpdateHeight()
{
    FitHeightToPanels();
}

void TformSystemConfig::ApplySkin()
{
    if (SkinBitmaps == nullptr)
        return;
    TformGeneral::ApplySkin();
    panelMain->SetWallpaperBitmap(SkinBitmaps->Bitmap(u"panel"));
    panelFreq->SetWallpaperBitmap(SkinBitmaps->Bitmap(u"panel"));
    for (TQORPanel *panel : {panelTabs, panelXover, panelEQ})
        panel->SetWallpaperBitmap(SkinBitmaps->Bitmap(u"panelTab"));
    SkinSwitch(sXover, "tab");
    for (TQORSwitch *tab : sEQs)
        SkinSwitch(tab, "tab");
    for (TQORFineKnob *knob : kFreqs)
        SkinFineKnob(knob);
    for (TQORLed *led : leds)
        led->SetLedBitmap(SkinBitmaps->Bitmap(u"clipping"));
    SkinSwitch(sFIRIIR, "switch");
    SkinSwitch(sPhaseInvert, "phaseInvert");
    frameIIR->ApplySkin();
    frameIIRLF->ApplySkin();
    frameFIR->ApplySkin();
    frameConfig->ApplySkin();
    for (TframeEQ *frame : frameEQs)
        frame->ApplySkin();
}

void TformSystemConfig::ArrangeForWays()
{
    // Example for three ways: the knobs stand at 14, 8 + (434 − 56) / 2 = 197 and 8 + 434 − 56 − 6
    // = 380.
    const int ways = system->GetNumberOfDrivers();
    // Three knobs stand at the plot's left edge, centre and right edge, the outer two moved in
    // just enough to clear the panel's frame, which would cut their scales; two are centred as a
    // pair with the gap between them as wide as the space left of the first.
    std::array<int, 3> knobLeft{};
    constexpr int frameClearance = 6;
    if (ways == 3)
        knobLeft = {kPlotLeft + frameClearance, kPlotLeft + (kPlotWidth - kKnobSize) / 2,
                    kPlotLeft + kPlotWidth - kKnobSize - frameClearance};
    else
    {
        // Example for two ways: space = (434 − 112) / 3 = 107, so the knobs stand at 115 and 8 +
        // 214 + 56 = 278; the third knob is hidden and its place is left at 0.
        const int space = (kPlotWidth - 2 * kKnobSize) / 3;
        knobLeft = {kPlotLeft + space, kPlotLeft + 2 * space + kKnobSize, 0};
    }
    const char *captions1[3] = {"Highpass", "Lowpass", ""};
    const char *captions23[3] = {"LF Cut", "Crossover 1", "Crossover 2"};
    for (int i = 0; i < 3; ++i)
    {
        const auto k = static_cast<std::size_t>(i);
        const bool shown = i < 2 || ways == 3;
        kFreqs[k]->move(knobLeft[k], kKnobTop);
        // Centred under the knob, but kept inside the panel at its edges.
        const auto centred = [this, &knobLeft, k](QWidget *below)
        {
            // Example: the right knob at 380 has its 90 px caption at 380 − 17 = 363, which is
            // clamped to 450 − 90 − 2 = 358.
            const int x = knobLeft[k] + (kKnobSize - below->width()) / 2;
            below->move(std::clamp(x, 2, panelFreq->width() - below->width() - 2), below->y());
        };
        centred(eFreqs[k]);
        centred(lFreqs[k]);
        // One way: Highpass and Lowpass; two ways: LF Cut and Crossover; three ways: LF Cut,
        // Crossover 1 and Crossover 2.
        lFreqs[k]->setText(QString::fromLatin1(ways == 1 ? captions1[i] : (ways == 2 && i == 1 ? "Crossover" : captions23[i])));
        kFreqs[k]->setVisible(shown);
        eFreqs[k]->setVisible(shown);
        lFreqs[k]->setVisible(shown);
        // The visible LEDs take the right-most places.
        leds[k]->setVisible(i < ways);
        // Example: with two ways, LEDs 0 and 1 take places 1 and 2, at 368 and 392, and LED 2 is
        // hidden.
        leds[k]->move(kLedLeft + kLedSpacing * (3 - ways + i), leds[k]->y());
    }
    const bool oneWay = ways == 1;
    frameConfig->setVisible(!oneWay);
    frameIIRLF->setVisible(oneWay);
    // The highpass frame never shows an LF cut of its own.
    frameIIRLF->sLFCut->hide();
    frameIIRLF->lLFCut->hide();
    lHighpass->setVisible(oneWay);
    lFiltering->setText(oneWay ? "Lowpass" : "Filtering");
    // For one way, frameIIR is the lowpass and may be switched off; with more ways it offers the
    // LF cut instead.
    frameIIR->sONOFF->setVisible(oneWay);
    frameIIR->lON->setVisible(oneWay);
    frameIIR->lOFF->setVisible(oneWay);
    frameIIR->sLFCut->setVisible(!oneWay);
    frameIIR->lLFCut->setVisible(!oneWay);
    sPhaseInvert->setVisible(oneWay);
    lPolarity->setVisible(oneWay);
    sFIRIIR->setVisible(!oneWay);
    lFIR->setVisible(!oneWay);
    lIIR->setVisible(!oneWay);
    // A one-way system is shown with the switch off, which stands for IIR filtering, and its
    // FIR/IIR choice is hidden.
    if (oneWay)
        sFIRIIR->SetStateOn(false);
    else
        frameConfig->SetWayCount(ways);
    // One way has a single equalizer page, named plain EQ; a page tab is shown for each way
    // present.
    sEQs[0]->SetCaption(oneWay ? "EQ" : "EQ1");
    sEQs[1]->setVisible(ways >= 2);
    sEQs[2]->setVisible(ways == 3);
}

void TformSystemConfig::ConnectHandlers()
{
    connect(kFreqs[0], &TQORFineKnob::OnChange, this, &TformSystemConfig::kFreq1Change);
    connect(kFreqs[1], &TQORFineKnob::OnChange, this, &TformSystemConfig::kFreq2Change);
    connect(kFreqs[2], &TQORFineKnob::OnChange, this, &TformSystemConfig::kFreq3Change);
    connect(sFIRIIR, &TQORSwitch::OnChange, this, &TformSystemConfig::sFIRIIRChange);
    connect(frameIIR->sLFCut, &TQORSwitch::OnChange, this, &TformSystemConfig::frameIIRsLFCutChange);
    connect(frameIIR->sONOFF, &TQORSwitch::OnChange, this, &TformSystemConfig::frameIIRsONOFFChange);
    connect(frameIIRLF->sONOFF, &TQORSwitch::OnChange, this, &TformSystemConfig::frameIIRLFsONOFFChange);
    connect(frameIIR->kSlope, &TQORKnob::OnChange, this, &TformSystemConfig::frameIIR1kSlopeChange);
    connect(frameIIR->sIIRType, &TQORSwitch::OnChange, this, &TformSystemConfig::frameIIR1sIIRTypeChange);
    connect(frameIIRLF->kSlope, &TQORKnob::OnChange, this, &TformSystemConfig::frameIIRLFkSlopeChange);
    connect(frameIIRLF->sIIRType, &TQORSwitch::OnChange, this, &TformSystemConfig::frameIIRLFsIIRTypeChange);
    connect(frameFIR->kBeta, &TQORKnob::OnChange, this, &TformSystemConfig::frameFIRkBetaChange);
    connect(frameFIR->kLength, &TQORKnob::OnChange, this, &TformSystemConfig::frameFIRkLengthChange);
    for (int way = 0; way < 3; ++way)
    {
        const auto w = static_cast<std::size_t>(way);
        // The way is captured by value, so each slider reports its own way.
        connect(frameConfig->sDelay[w], &TQORSlider::OnChange, this, [this, way] { frameConfigsDelayChange(way); });
        connect(frameConfig->sGain[w], &TQORSlider::OnChange, this, [this, way] { frameConfigsGainChange(way); });
        // The polarity handler reads the way from the sending switch's Index.
        connect(frameConfig->sPhaseInvert[w], &TQORSwitch::OnChange, this,
                &TformSystemConfig::frameConfigsPhaseInvert1Change);
    }
    // The single polarity switch of a one-way system, created with index 0, shares that handler
    // and so sets way 0.
    connect(sPhaseInvert, &TQORSwitch::OnChange, this, &TformSystemConfig::frameConfigsPhaseInvert1Change);
    connect(fr, &TQORFrequencyResponsePlot::OnZoomChange, this, &TformSystemConfig::frZoomChange);
    connect(sXover, &TQORSwitch::OnOn, this, &TformSystemConfig::sXoverOn);
    for (int page = 0; page < 3; ++page)
        connect(sEQs[static_cast<std::size_t>(page)], &TQORSwitch::OnOn, this, [this, page] { sEQOn(page); });
    for (TQORSwitch *tab : {sXover, sEQs[0], sEQs[1], sEQs[2]})
        connect(tab, &TQORSwitch::OnOff, tab, [tab] { tab->SetActive(true); });
    for (TframeEQ *frame : frameEQs)
    {
        const int band = frame->Band();
        connect(frame->kFreq, &TQORKnob::OnChange, this, [this, band] { frameEQkFreqChange(band); });
        connect(frame->kGain, &TQORKnob::OnChange, this, [this, band] { frameEQkGainChange(band); });
        connect(frame->kQ, &TQORKnob::OnChange, this, [this, band] { frameEQ4kQChange(band); });
        connect(frame->kSlope, &TQORKnob::OnChange, this, [this, band] { frameEQkSlopeChange(band); });
        // Choosing a band's kind takes effect on release; the kind also sets whether the band is
        // on.
        connect(frame->kSet, &TQORKnob::OnMouseUp, this, [this, band] { frameEQkSetMouseUp(band); });
        // The wheel and the keys turn the kind too: it takes effect as it does at a release.
        connect(frame->kSet, &TQORKnob::OnChange, this,
                [this, band]
                {
                    // Guarded so that LoadEqPage setting the position does not write the kind back
                    // to the system.
                    if (!loadingPage)
                        frameEQkSetMouseUp(band);
                });
    }
    connect(eName, &QLineEdit::textChanged, this, &TformSystemConfig::eNameChange);
}

// Loading.

void TformSystemConfig::LoadFromSystem()
{
    const TSPMSSystemData &data = system->Data();
    // While set, the crossover handlers leave the system alone and Replot draws nothing, so
    // setting the controls cannot change the data being read.
    loading = true;
    sFIRIIR->SetStateOn(data.filterType == 0);
    for (int way = 0; way < 3; ++way)
    {
        const auto w = static_cast<std::size_t>(way);
        // The scales are the inverses of those in frameConfigsDelayChange (1/48000) and
        // frameConfigsGainChange (0.1).
        ShowOnFader(frameConfig->sDelay[w], data.smallDelays[w], 48000.0);
        ShowOnFader(frameConfig->sGain[w], data.smallLevels[w], 10.0);
    }
    sPhaseInvert->SetStateOn(data.phaseInverts[0]);
    for (int way = 0; way < 3; ++way)
        frameConfig->sPhaseInvert[static_cast<std::size_t>(way)]->SetStateOn(
            data.phaseInverts[static_cast<std::size_t>(way)]);
    kFreqs[0]->SetValue(data.freq1);
    kFreqs[1]->SetValue(data.freq2);
    kFreqs[2]->SetValue(data.freq3);
    frameFIR->kBeta->SetValue(data.beta);
    frameFIR->kLength->SetValue(static_cast<float>(data.length));
    frameIIR->sLFCut->SetStateOn(data.lfCut);
    frameIIR->ShowOrder(data.order, data.iirType != 0);
    frameIIRLF->ShowOrder(data.orderLF, data.iirTypeLF != 0);
    // The highpass and lowpass on/off switches belong to a one-way system only.
    if (data.numberOfDrivers == 1)
    {
        frameIIRLF->sONOFF->SetStateOn(data.hp);
        frameIIR->sONOFF->SetStateOn(data.lp);
    }
    loading = false;
    // The enabling follows the switches even where setting them changed nothing.
    frameIIR->setVisible(data.filterType != 0);
    frameFIR->setVisible(data.filterType == 0);
    UpdateFreq1Enabled();
    // The second knob is disabled only for a one-way system whose lowpass is off.
    kFreqs[1]->setEnabled(data.numberOfDrivers != 1 || data.lp);
    eFreqs[1]->setEnabled(kFreqs[1]->isEnabled());
    system->SetFilterType(data.filterType);
}

void TformSystemConfig::UpdateFreq1Enabled()
{
    const TSPMSSystemData &data = system->Data();
    // For one way, the first knob is the highpass frequency and is enabled when the highpass is
    // on. With more ways it is the LF cut frequency, enabled only when IIR filtering is chosen
    // (switch off) and the LF cut is on.
    const bool enabled = data.numberOfDrivers == 1 ? frameIIRLF->sONOFF->StateOn()
                                                   : !sFIRIIR->StateOn() && frameIIR->sLFCut->StateOn();
    kFreqs[0]->setEnabled(enabled);
    eFreqs[0]->setEnabled(enabled);
}

// Crossover page.

void TformSystemConfig::kFreq1Change()
{
    // Each of these handlers returns at once while loading; kFreq2Change and kFreq3Change follow
    // the same pattern.
    if (loading)
        return;
    system->SetFreq1(kFreqs[0]->GetValue());
    Replot();
}

void TformSystemConfig::kFreq2Change()
{
    if (loading)
        return;
    system->SetFreq2(kFreqs[1]->GetValue());
    Replot();
}

void TformSystemConfig::kFreq3Change()
{
    if (loading)
        return;
    system->SetFreq3(kFreqs[2]->GetValue());
    Replot();
}

void TformSystemConfig::sFIRIIRChange()
{
    // The visible frame and the first knob's enabling follow the switch even while loading; the
    // system and the plot do not.
    const bool fir = sFIRIIR->StateOn();
    frameIIR->setVisible(!fir);
    frameFIR->setVisible(fir);
    UpdateFreq1Enabled();
    if (loading)
        return;
    system->SetFilterType(fir ? 0 : 1);
    Replot();
}

void TformSystemConfig::frameIIRsLFCutChange()
{
    UpdateFreq1Enabled();
    if (loading)
        return;
    system->SetLFCut(frameIIR->sLFCut->StateOn());
    Replot();
}

void TformSystemConfig::frameIIRsONOFFChange()
{
    // The second knob follows the lowpass switch at once. The system takes the switch only for a
    // one-way system, the only case in which the switch is visible.
    kFreqs[1]->setEnabled(frameIIR->sONOFF->StateOn());
    eFreqs[1]->setEnabled(frameIIR->sONOFF->StateOn());
    if (loading || system->GetNumberOfDrivers() != 1)
        return;
    system->SetLP(frameIIR->sONOFF->StateOn());
    Replot();
}

void TformSystemConfig::frameIIRLFsONOFFChange()
{
    UpdateFreq1Enabled();
    if (loading || system->GetNumberOfDrivers() != 1)
        return;
    system->SetHP(frameIIRLF->sONOFF->StateOn());
    Replot();
}

void TformSystemConfig::frameIIR1kSlopeChange()
{
    // While the frame is retyping, the slope knob's change is ignored; frameIIR1sIIRTypeChange
    // writes the order itself once sIIRTypeChange is done.
    if (loading || frameIIR->Retyping())
        return;
    system->SetOrder(frameIIR->Order(), frameIIR->LinkwitzRiley());
    Replot();
    // After a new slope, the ways' polarities are set to the usual choice for it.
    SuggestPolarity();
}

void TformSystemConfig::frameIIR1sIIRTypeChange()
{
    frameIIR->sIIRTypeChange();
    if (loading)
        return;
    system->SetOrder(frameIIR->Order(), frameIIR->LinkwitzRiley());
    Replot();
    SuggestPolarity();
}

void TformSystemConfig::frameIIRLFkSlopeChange()
{
    if (loading || frameIIRLF->Retyping())
        return;
    system->SetOrderLF(frameIIRLF->Order(), frameIIRLF->LinkwitzRiley());
    Replot();
}

void TformSystemConfig::frameIIRLFsIIRTypeChange()
{
    // Here too the frame retypes first, and only then are its order and type read and passed to
    // the system.
    frameIIRLF->sIIRTypeChange();
    if (loading)
        return;
    system->SetOrderLF(frameIIRLF->Order(), frameIIRLF->LinkwitzRiley());
    Replot();
}

void TformSystemConfig::frameFIRkBetaChange()
{
    if (loading)
        return;
    system->SetBeta(frameFIR->kBeta->GetValue());
    Replot();
}

void TformSystemConfig::frameFIRkLengthChange()
{
    if (loading)
        return;
    system->SetLength(static_cast<int>(frameFIR->kLength->GetValue()));
    Replot();
}

void TformSystemConfig::frameConfigsDelayChange(int way)
{
    frameConfig->UpdateReadout();
    // The delay slider's position counts 1/48000 s steps, so a position of 24 gives 0.0005 s.
    system->SetSmallDelay(way, static_cast<float>(frameConfig->sDelay[static_cast<std::size_t>(way)]->Position()) /
                                   48000.0f);
}

void TformSystemConfig::frameConfigsGainChange(int way)
{
    frameConfig->UpdateReadout();
    // The gain slider's position counts tenths, so a position of −15 gives −1.5.
    system->SetSmallLevel(way,
                          static_cast<float>(frameConfig->sGain[static_cast<std::size_t>(way)]->Position()) * 0.1f);
}

void TformSystemConfig::frameConfigsPhaseInvert1Change(TQORSwitch *sender)
{
    system->SetPhaseInvert(sender->Index(), sender->StateOn());
}

void TformSystemConfig::frZoomChange()
{
    Replot();
}

// Sets the three polarity switches to a default that suits the crossover order. Only the second
// switch may be on: for iirType 0 with order 2, or for another type with order 1. A one-way system
// keeps its polarity as it is.
void TformSystemConfig::SuggestPolarity()
{
    const int ways = system->GetNumberOfDrivers();
    if (ways == 1)
        return;
    const TSPMSSystemData &data = system->Data();
    const bool twelve = (data.iirType == 0 && data.order == 2) || (data.iirType != 0 && data.order == 1);
    frameConfig->sPhaseInvert[0]->SetStateOn(false);
    frameConfig->sPhaseInvert[1]->SetStateOn(twelve);
    frameConfig->sPhaseInvert[2]->SetStateOn(false);
}

// Pages.

void TformSystemConfig::SelectTab(TQORSwitch *tab)
{
    // Every other tab is turned off, leaving this one as the only tab that is on.
    for (TQORSwitch *other : {sXover, sEQs[0], sEQs[1], sEQs[2]})
        if (other != tab)
            other->SetStateOn(false);
    // The tab of the page shown cannot be clicked off.
    tab->SetActive(false);
}

void TformSystemConfig::sXoverOn()
{
    SelectTab(sXover);
    panelEQ->hide();
    panelXover->show();
    // The crossover page uses a −99 to +12 dB range, while the equalizer pages use ±24 dB.
    fr->SetMindB(-99.0f);
    fr->SetMaxdB(12.0f);
    Replot();
}

void TformSystemConfig::sEQOn(int page)
{
    // eqPage must be set before LoadEqPage, which reads that way's bands, and before Replot, which
    // draws that way's equalizer on its own.
    eqPage = page;
    LoadEqPage();
    SelectTab(sEQs[static_cast<std::size_t>(page)]);
    panelXover->hide();
    panelEQ->show();
    Replot();
}

void TformSystemConfig::LoadEqPage()
{
    fr->SetMindB(-24.0f);
    fr->SetMaxdB(24.0f);
    const TSPMSSystemData &data = system->Data();
    const auto w = static_cast<std::size_t>(eqPage);
    loadingPage = true;
    for (TframeEQ *frame : frameEQs)
    {
        const auto b = static_cast<std::size_t>(frame->Band());
        // The kind knob's position is 0 for a band that is off; otherwise it is the type plus one,
        // so an active band of type 2 is shown at position 3. frameEQkSetMouseUp maps the position
        // back the same way.
        frame->kSet->SetPosition(data.eqOn[w][b] ? data.eqType[w][b] + 1 : 0);
        frame->UpdateEnabled();
    }
    loadingPage = false;
    for (TframeEQ *frame : frameEQs)
    {
        const auto b = static_cast<std::size_t>(frame->Band());
        // Read before setting: each knob's change writes its value back to the system.
        const float freq = data.eqFreq[w][b];
        const float gain = data.eqGain[w][b];
        const float q = data.eqQ[w][b];
        const float slope = data.eqSlope[w][b];
        frame->kFreq->SetValue(freq);
        frame->kGain->SetValue(gain);
        frame->kQ->SetValue(q);
        frame->kSlope->SetValue(slope);
        // A knob that already stood where the value puts it fired nothing (the page of another
        // way left it there): the band takes what the knob shows all the same.
        const int band = frame->Band();
        if (data.eqFreq[w][b] != frame->kFreq->GetValue())
            frameEQkFreqChange(band);
        if (data.eqGain[w][b] != frame->kGain->GetValue())
            frameEQkGainChange(band);
        if (data.eqQ[w][b] != frame->kQ->GetValue())
            frameEQ4kQChange(band);
        if (data.eqSlope[w][b] != frame->kSlope->GetValue())
            frameEQkSlopeChange(band);
    }
}

void TformSystemConfig::frameEQkFreqChange(int band)
{
    // Each band handler writes to the way of the page shown and redraws.
    system->SetEqFreq(eqPage, band, frameEQs[static_cast<std::size_t>(band)]->kFreq->GetValue());
    Replot();
}

void TformSystemConfig::frameEQkGainChange(int band)
{
    system->SetEqGain(eqPage, band, frameEQs[static_cast<std::size_t>(band)]->kGain->GetValue());
    Replot();
}

void TformSystemConfig::frameEQ4kQChange(int band)
{
    system->SetEqQ(eqPage, band, frameEQs[static_cast<std::size_t>(band)]->kQ->GetValue());
    Replot();
}

void TformSystemConfig::frameEQkSlopeChange(int band)
{
    system->SetEqSlope(eqPage, band, frameEQs[static_cast<std::size_t>(band)]->kSlope->GetValue());
    Replot();
}

void TformSystemConfig::frameEQkSetMouseUp(int band)
{
    TframeEQ *frame = frameEQs[static_cast<std::size_t>(band)];
    frame->kSetMouseUp();
    // Position 0 turns the band off; any other position selects type position − 1.
    const int kind = frame->kSet->Position();
    if (kind == 0)
        system->SetEqOn(eqPage, band, false);
    else
        system->SetEqType(eqPage, band, static_cast<std::uint8_t>(kind - 1));
    Replot();
}

// The plot.

void TformSystemConfig::Replot()
{
    // Nothing is drawn while loading or without a system. Below three points the curves are
    // cleared and the plot is updated empty.
    if (loading || system == nullptr)
        return;
    fr->ClearCurves();
    const int n = fr->GetPlotWidth();
    if (n < 3)
    {
        fr->UpdateCurves();
        return;
    }
    const auto size = static_cast<std::size_t>(n);
    std::vector<float> freqs(size);
    std::vector<float> combined(size);
    const float low = fr->MinFreq();
    const float high = fr->MaxFreq();
    // On an equalizer page, curve 6 shows that page's equalizer starting from a flat zero curve.
    if (!sXover->StateOn())
    {
        std::vector<float> alone(size, 0.0f);
        system->GetEqualizer(eqPage)->GetResponse(freqs.data(), alone.data(), n, low, high, false);
        fr->DrawCurve(freqs, alone, 6);
    }
    const TSPMSSystemData &data = system->Data();
    const int ways = data.numberOfDrivers;
    for (int way = 0; way < ways; ++way)
    {
        const int band = system->BandOfWay(way);
        WayCurve &cached = wayCurves[static_cast<std::size_t>(way)];
        std::vector<float> key = CrossoverKey(way, n, low, high);
        // A way's crossover curve is computed again only when its key differs from the one stored
        // with it, for example after a zoom, a resize or a new crossover coefficient.
        if (key != cached.key)
        {
            cached.freqs.assign(size, 0.0f);
            cached.dB.assign(size, 0.0f);
            // FIR filtering uses the FIR network when one exists; otherwise a one-way system uses
            // its custom IIR filter and the others the IIR network.
            if (data.filterType == 0 && system->GetFirNetwork() != nullptr)
                system->GetFirNetwork()->GetResponse(static_cast<std::uint8_t>(band), cached.freqs.data(),
                                                     cached.dB.data(), n, low, high);
            else if (ways == 1)
                system->GetCustomIirFilter()->GetResponse(cached.freqs.data(), cached.dB.data(), n, low, high);
            else
                system->GetIirNetwork()->GetResponse(static_cast<std::uint8_t>(band), cached.freqs.data(),
                                                     cached.dB.data(), n, low, high);
            cached.key = std::move(key);
        }
        // The combined curve starts as a copy of the cached crossover curve and is handed to the
        // way's equalizer with true, unlike the equalizer-only curve, which starts at zero and
        // passes false.
        combined = cached.dB;
        system->GetEqualizer(way)->GetResponse(freqs.data(), combined.data(), n, low, high, true);
        // The lowest way draws first, the highest second, the middle way of three third.
        const int curve = way == 0 ? 0 : band == 2 ? 1 : 2;
        fr->DrawCurve(cached.freqs, cached.dB, curve);
        fr->DrawCurve(cached.freqs, combined, curve + 3);
    }
    fr->UpdateCurves();
}

std::vector<float> TformSystemConfig::CrossoverKey(int way, int count, float low, float high) const
{
    const TSPMSSystemData &data = system->Data();
    const int band = system->BandOfWay(way);
    // The key holds the point count, the frequency range and the band, then a tag for the kind of
    // filter (0 FIR, 1 custom IIR, 2 IIR network), then its coefficients. Any change in these
    // makes the cached curve stale.
    std::vector<float> key = {static_cast<float>(count), low, high, static_cast<float>(band)};
    const auto append = [&key](const float *values, int n) { key.insert(key.end(), values, values + n); };
    if (data.filterType == 0 && system->GetFirNetwork() != nullptr)
    {
        const FirNetwork &fir = *system->GetFirNetwork();
        key.push_back(0.0f);
        // (length − 1) / 2 + 1 taps are taken, so a length of 255 gives 128 values.
        append(fir.GetTaps(static_cast<std::uint8_t>(band)), (fir.GetLength() - 1) / 2 + 1);
    }
    else if (data.numberOfDrivers == 1)
    {
        const CustomIirFilter &custom = *system->GetCustomIirFilter();
        key.push_back(1.0f);
        // A set's first value is its count, followed by five values for each counted entry: a
        // count of 2 gives 1 + 10 = 11 floats.
        append(custom.GetSetA(), 1 + 5 * static_cast<int>(custom.GetSetA()[0]));
        append(custom.GetSetB(), 1 + 5 * static_cast<int>(custom.GetSetB()[0]));
    }
    else
    {
        const float *set = system->GetIirNetwork()->GetSet(static_cast<std::uint8_t>(band));
        key.push_back(2.0f);
        append(set, 1 + 5 * static_cast<int>(set[0]));
    }
    return key;
}

void TformSystemConfig::FlashClipLed(int way)
{
    // Ways outside 0 to 2 are ignored.
    if (way >= 0 && way < 3)
        leds[static_cast<std::size_t>(way)]->SetStateOn(true);
}

// Name and window state.

void TformSystemConfig::SetTitle()
{
    const QString title = "System Config - " + eName->text();
    setWindowTitle(title);
    // The title appears both as the window title and on the form's own title label.
    label->setText(title);
}

void TformSystemConfig::eNameChange()
{
    // Every edit goes straight to the system; the main window's system items and the output
    // mixer's strips show the name, so each window that exists is refreshed.
    system->SetName(eName->text().toStdString());
    SetTitle();
    if (formSPMS != nullptr)
        formSPMS->UpdateSystemMenu();
    if (formOutputMixer != nullptr)
        formOutputMixer->RefreshStrips();
}

ToolWindowState TformSystemConfig::WindowState()
{
    // The tool window state is carried through a temporary XML element, so the form's XML save and
    // load also serve the structure; SetWindowState goes the same way in reverse.
    XmlDocument document;
    XmlElement state = document.CreateRoot("state");
    SaveWindowState(state);
    return ToolWindowState::Read(state);
}

void TformSystemConfig::SetWindowState(const ToolWindowState &state)
{
    XmlDocument document;
    XmlElement element = document.CreateRoot("state");
    state.Write(element);
    LoadWindowState(element);
}
