/*
 * Builds the two-channel parametric equaliser window. Each channel row has a start switch, a lamp,
 * a presets button and ten knobs in four band groups, and a side panel holds one response plot per
 * channel. Each knob change goes through dChange to the ParameterEqualizer, which FormCreate
 * builds from the knobs' starting values. While the plots are shown, dChange also redraws that
 * channel's curve. Settings, presets and window state move knob values and switch states to and
 * from XML, one child per knob, and SendAll replays the whole state to the model.
 */
#include "processing/TformEqualizer.h"

#include "platform/ProgramFolder.h"
#include "scene/TVirtualRoom.h"
#include "shell/TSkinBitmaps.h"
#include "shell/ToolControls.h"
#include "shell/TformPresets.h"
#include "widgets/TQOREqualizerPlot.h"
#include "widgets/TQORKnob.h"
#include "widgets/TQORLed.h"
#include "widgets/TQORPanel.h"
#include "widgets/TQORSwitch.h"

#include <QToolButton>
#include <string>

// Starts null; nothing in this file assigns it.
TformEqualizer *formEqualizer = nullptr;

namespace
{

// Knob k of channel c (0 or 1) sits at index Per * c + k, both in knobs and in the model's
// parameter numbering.
constexpr int Per = ParameterEqualizer::ParametersPerChannel;
constexpr int InputWidth = 640;
constexpr int PlotWidth = 262;
constexpr int RowHeight = 106;
constexpr int KnobSize = 46;
constexpr int KnobPitch = 50;
constexpr int GroupGap = 12;
// Groups start at x = 92, and each takes KnobPitch per knob plus GroupGap. That gives High
// 92..192, Low 204..304, Mid 1 316..466 and Mid 2 478..628, so all four fit inside the 640-wide
// row.
constexpr int GroupsLeft = 92;

struct KnobTraits
{
    const char *caption;
    ToolControls::KnobLaw law;
    int wheelStep;
};

// The knobs of a channel in parameter order, with their laws and defaults.
const KnobTraits &TraitsOf(int k)
{
    using ToolControls::KnobLaw;
    // Entries follow KnobNames order. The band name comes from Groups, so only the short knob
    // caption is kept here. k must lie in 0..Per-1, because the index is not checked.
    static const KnobTraits traits[Per] = {
        {"Freq", KnobLaw::Positions(2000, 12000, 7000), 10},
        {"Gain", KnobLaw::Linear(-120, 120, 0, -12, 12, 1), 1},
        {"Freq", KnobLaw::Positions(50, 2000, 1025), 5},
        {"Gain", KnobLaw::Linear(-120, 120, 0, -12, 12, 1), 1},
        {"Freq", KnobLaw::Positions(50, 14600, 7325), 10},
        {"Q", KnobLaw::Linear(0, 170, 80, 1, 18, 1), 1},
        {"Gain", KnobLaw::Linear(-120, 120, 0, -12, 12, 1), 1},
        {"Freq", KnobLaw::Positions(50, 14600, 7325), 10},
        {"Q", KnobLaw::Linear(0, 170, 80, 1, 18, 1), 1},
        {"Gain", KnobLaw::Linear(-120, 120, 0, -12, 12, 1), 1},
    };
    return traits[k];
}

// The band groups of a row: caption, first parameter, number of knobs.
struct Group
{
    const char *caption;
    int first;
    int count;
};
// first and count must tile 0..Per-1 in order (0-1, 2-3, 4-6, 7-9) to match TraitsOf and
// KnobNames.
constexpr Group Groups[] = {{"High", 0, 2}, {"Low", 2, 2}, {"Mid 1", 4, 3}, {"Mid 2", 7, 3}};

TQOREqualizerPlot *NewPlot(QWidget *parent, const char *name, const QRect &bounds)
{
    auto *plot = new TQOREqualizerPlot(parent);
    plot->setObjectName(name);
    plot->setGeometry(bounds);
    plot->SetLabelsX({"62", "250", "1k", "4k", "16k"});
    plot->SetFrameColor(QColor(0x14, 0x16, 0x18));
    plot->SetBackgroundColor(QColor(0x1C, 0x1F, 0x23));
    plot->SetComponentColor(QColor(0xC0, 0xC0, 0xC0));
    plot->SetTransparent(true);
    plot->SetLineColor(0, QColor(0xF0, 0xC0, 0x70));
    plot->Loaded();
    return plot;
}

// The whole content of one channel, read before anything changes.
std::array<float, Per> ReadValues(const XmlElement &element)
{
    // Reading into a local array first means that a read which throws leaves every knob unchanged,
    // because callers set knobs only after this returns.
    std::array<float, Per> values{};
    for (int k = 0; k < Per; ++k)
        values[k] = element.ReadSingle(TformEqualizer::KnobNames[k]);
    return values;
}

} // namespace

TformEqualizer::TformEqualizer(QWidget *owner) : TformGeneral(owner, "Equalizer")
{
    setObjectName("formEqualizer");
    ToolControls::UsePanelPalette(panelMain);
    using ToolControls::Caption;

    // The rows stack at y 0 and 106, and the plot panel spans both rows to their right, so the
    // window is 640 or 902 wide.
    panelInput1 = ToolControls::Panel(panelMain, "panelInput1", QRect(0, 0, InputWidth, RowHeight));
    panelInput2 = ToolControls::Panel(panelMain, "panelInput2", QRect(0, RowHeight, InputWidth, RowHeight));
    panelPlot = ToolControls::Panel(panelMain, "panelPlot", QRect(InputWidth, 0, PlotWidth, 2 * RowHeight));
    // Each plot is inset 8 px and lines up with its channel's row.
    plot1 = NewPlot(panelPlot, "plot1", QRect(8, 6, PlotWidth - 16, RowHeight - 10));
    plot2 = NewPlot(panelPlot, "plot2", QRect(8, RowHeight + 4, PlotWidth - 16, RowHeight - 10));

    TQORPanel *rows[2] = {panelInput1, panelInput2};
    TQORSwitch *starts[2];
    TQORLed *leds[2];
    QToolButton *presets[2];
    for (int c = 0; c < 2; ++c)
    {
        TQORPanel *row = rows[c];
        // This suffix is appended to every control name of the row, for example dMid1Q2 for
        // channel 2.
        const std::string digit = std::to_string(c + 1);
        Caption(row, QString("Channel %1").arg(c + 1), QRect(8, 10, 80, 16), Qt::AlignCenter, true);
        // The channel number c + 1 is handed to the switch; the start handlers and SendAll pass
        // the switch's Index to the model.
        starts[c] = ToolControls::Switch(row, ("switchStart" + digit).c_str(), QRect(12, 36, 40, 18), c + 1);
        starts[c]->setToolTip("Equalizer on");
        leds[c] = new TQORLed(row);
        leds[c]->setObjectName(QString::fromStdString("led" + digit));
        leds[c]->setGeometry(60, 37, 18, 16);
        leds[c]->SetAutoOff(true);
        leds[c]->SetAutoOffInterval(500);
        leds[c]->Loaded();
        presets[c] = ToolControls::GlyphButton(row, ("buttonPresets" + digit).c_str(), QRect(38, 70, 16, 16), "Presets");

        int left = GroupsLeft;
        for (const Group &group : Groups)
        {
            Caption(row, group.caption, QRect(left, 6, KnobPitch * group.count, 14), Qt::AlignCenter, true);
            for (int k = group.first; k < group.first + group.count; ++k)
            {
                const KnobTraits &knobTraits = TraitsOf(k);
                // Each knob is centred in its 50 px cell, (50 - 46) / 2 = 2 px in.
                const int x = left + KnobPitch * (k - group.first);
                Caption(row, knobTraits.caption, QRect(x, 20, KnobPitch, 13));
                // Index Per * c + k ties the knob to its model parameter. Channel 2's Mid 1 Q (k =
                // 5) gets 15, and dChange maps that back to channel 15 / 10 + 1 = 2.
                TQORKnob *knob = ToolControls::Knob(row, (std::string(KnobNames[k]) + digit).c_str(),
                                                    QRect(x + (KnobPitch - KnobSize) / 2, 34, KnobSize, KnobSize),
                                                    knobTraits.law, Per * c + k);
                knob->SetWheelStep(knobTraits.wheelStep);
                knobs[Per * c + k] = knob;
            }
            // This advances past the group and its gap, for example from 92 to 92 + 100 + 12 = 204
            // after High.
            left += KnobPitch * group.count + GroupGap;
        }
    }
    // The named members are filled from the loop's locals so the rest of the class can reach each
    // control directly.
    switchStart1 = starts[0];
    switchStart2 = starts[1];
    led1 = leds[0];
    led2 = leds[1];
    buttonPresets1 = presets[0];
    buttonPresets2 = presets[1];

    switchShowHidePlots = ToolControls::Switch(panelTitle, "switchShowHidePlots", QRect(0, 2, 16, 16));
    switchShowHidePlots->setToolTip("Response plots");

    // All twenty knobs share one handler, which tells them apart by Index.
    for (TQORKnob *knob : knobs)
        connect(knob, &TQORKnob::OnChange, this, &TformEqualizer::dChange);
    for (TQORSwitch *start : {switchStart1, switchStart2})
    {
        connect(start, &TQORSwitch::OnOn, this, &TformEqualizer::switchStartOn);
        connect(start, &TQORSwitch::OnOff, this, &TformEqualizer::switchStartOff);
    }
    connect(switchShowHidePlots, &TQORSwitch::OnOn, this, &TformEqualizer::switchShowHidePlotsOn);
    connect(switchShowHidePlots, &TQORSwitch::OnOff, this, &TformEqualizer::switchShowHidePlotsOff);
    connect(buttonPresets1, &QToolButton::clicked, this, &TformEqualizer::buttonPresets1Click);
    connect(buttonPresets2, &QToolButton::clicked, this, &TformEqualizer::buttonPresets2Click);
    // FormCreate runs only after every knob exists, because it reads their values to build the
    // model. Until then dChange ignores changes, since equalizer is still null.
    FormCreate();
    // If this fires the on handler, that handler draws both curves, which needs the model created
    // just above.
    switchShowHidePlots->SetStateOn(true);
}

TformEqualizer::~TformEqualizer()
{
    // Disconnects the knobs and releases the model while the widgets still exist.
    FormDestroy();
}

void TformEqualizer::FormCreate()
{
    TformGeneral::FormCreate();
    // Channel 1's ten values come first, then channel 2's, in the same order as the model's
    // parameter indices.
    float values[2 * Per];
    for (int i = 0; i < 2 * Per; ++i)
        values[i] = knobs[i]->GetValue();
    equalizer = std::make_unique<ParameterEqualizer>(40000, values);
    // The height is the title plus both rows, and the widths are read back by UpdateWidth.
    panelHeights = {TitleHeight, 2 * RowHeight};
    panelWidths = {InputWidth, PlotWidth};
    UpdateWidth();
    UpdateHeight();
}

void TformEqualizer::FormDestroy()
{
    // Disconnecting first keeps a knob signal during teardown from reaching dChange after the
    // model is gone.
    for (TQORKnob *knob : knobs)
        knob->disconnect(this);
    equalizer.reset();
    panelHeights.clear();
    panelWidths.clear();
}

void TformEqualizer::UpdateWidth()
{
    // Before FormCreate or after FormDestroy the widths are empty, so the width is left alone.
    if (panelWidths.size() < 2)
        return;
    // This gives 640 + 262 = 902 with the plots shown and 640 with them hidden.
    setFixedWidth(panelWidths[0] + (panelPlot->isHidden() ? 0 : panelWidths[1]));
}

void TformEqualizer::UpdateHeight()
{
    FitHeightToPanels();
}

void TformEqualizer::resizeEvent(QResizeEvent *event)
{
    TformGeneral::resizeEvent(event);
    // Left of the title bar's own fold switch.
    switchShowHidePlots->move(switchShowHide->x() - 19, switchShowHide->y());
}

void TformEqualizer::ApplySkin()
{
    TformGeneral::ApplySkin();
    panelMain->SetWallpaperBitmap(SkinBitmaps->Bitmap(u"panel"));
    for (TQORPanel *panel : {panelInput1, panelInput2, panelPlot})
        panel->SetWallpaperBitmap(SkinBitmaps->Bitmap(u"panel"));
    switchShowHidePlots->SetSwitchBitmap(SkinBitmaps->Bitmap(u"showHidePlots"));
    for (TQORKnob *knob : knobs)
    {
        knob->SetKnobBitmap(SkinBitmaps->Bitmap(u"knob"));
        knob->SetPointerBitmap(SkinBitmaps->Bitmap(u"pointer"));
    }
    led1->SetLedBitmap(SkinBitmaps->Bitmap(u"clipping"));
    led2->SetLedBitmap(SkinBitmaps->Bitmap(u"clipping"));
    switchStart1->SetSwitchBitmap(SkinBitmaps->Bitmap(u"startStop"));
    switchStart2->SetSwitchBitmap(SkinBitmaps->Bitmap(u"startStop"));
    ToolControls::SetGlyph(buttonPresets1, SkinBitmaps->Bitmap(u"presets"));
    ToolControls::SetGlyph(buttonPresets2, SkinBitmaps->Bitmap(u"presets"));
}

void TformEqualizer::LoadWindowState(const XmlElement &element)
{
    // The panel and the switch are both set from the one flag so that they agree.
    const bool plots = element.ReadYesNo("plot");
    panelPlot->setVisible(plots);
    switchShowHidePlots->SetStateOn(plots);
    TformGeneral::LoadWindowState(element);
}

void TformEqualizer::SaveWindowState(XmlElement element)
{
    TformGeneral::SaveWindowState(element);
    // Saved from the panel's visibility, which is what LoadWindowState restores.
    element.AddYesNo("plot", !panelPlot->isHidden());
}

void TformEqualizer::WriteChannel(XmlElement element, int channel) const
{
    for (int k = 0; k < Per; ++k)
        element.AddFloat(KnobNames[k], knobs[Per * (channel - 1) + k]->GetValue());
}

void TformEqualizer::ReadChannel(const XmlElement &element, int channel)
{
    const std::array<float, Per> values = ReadValues(element);
    // Each SetValue can fire dChange, which sends the value to the model and may redraw the plot.
    for (int k = 0; k < Per; ++k)
        knobs[Per * (channel - 1) + k]->SetValue(values[k]);
}

void TformEqualizer::LoadSettings(const XmlElement &element)
{
    const XmlElement eq1 = element.Child("eq1");
    const XmlElement eq2 = element.Child("eq2");
    // Both channels are read in full and the results are dropped. A read that throws here
    // therefore leaves both channels untouched.
    ReadValues(eq1);
    ReadValues(eq2);
    // Any attribute value other than "yes" counts as off.
    const bool on1 = eq1.Attribute("on") == "yes";
    const bool on2 = eq2.Attribute("on") == "yes";
    // Each channel's knobs are set before its switch, so a switch that starts the channel finds
    // the loaded values already in the model.
    ReadChannel(eq1, 1);
    switchStart1->SetStateOn(on1);
    ReadChannel(eq2, 2);
    switchStart2->SetStateOn(on2);
}

void TformEqualizer::SaveSettings(XmlElement element)
{
    XmlElement eq1 = element.Add("eq1");
    // Saved as the attribute that LoadSettings compares with "yes".
    eq1.SetAttribute("on", switchStart1->StateOn() ? "yes" : "no");
    WriteChannel(eq1, 1);
    XmlElement eq2 = element.Add("eq2");
    eq2.SetAttribute("on", switchStart2->StateOn() ? "yes" : "no");
    WriteChannel(eq2, 2);
}

void TformEqualizer::SendAll()
{
    // Values are resent before any channel is started or stopped.
    equalizer->ResendChannel(1);
    equalizer->ResendChannel(2);
    for (TQORSwitch *start : {switchStart1, switchStart2})
    {
        // Each channel is started or stopped to match its switch, using the switch's Index as the
        // channel number.
        if (start->StateOn())
            equalizer->Start(start->Index());
        else
            equalizer->Stop(start->Index());
    }
}

void TformEqualizer::DrawResponse(int channel)
{
    TQOREqualizerPlot *plot = channel == 1 ? plot1 : plot2;
    const int width = plot->GetPlotWidth();
    // A plot with no width draws nothing, and curve keeps its previous size.
    if (width <= 0)
        return;
    // One response sample is taken per plot pixel. curve is reused between calls rather than
    // reallocated each time.
    curve.resize(static_cast<std::size_t>(width));
    equalizer->GetResponse(curve.data(), width, channel);
    plot->DrawCurve(curve, 0);
}

void TformEqualizer::dChange(TQORKnob *sender)
{
    if (!equalizer)
        return;
    // The third argument is true for a knob that is not Active.
    equalizer->SetParameter(sender->GetValue(), sender->Index(), !sender->Active());
    // Only the changed channel's plot is redrawn, and only while the plots are shown.
    if (!panelPlot->isHidden())
        DrawResponse(sender->Index() / Per + 1);
    // Each knob change is also reported to the virtual room when one exists.
    if (virtualRoom != nullptr)
        virtualRoom->RecordKnobChange(sender);
}

void TformEqualizer::switchStartOn(TQORSwitch *sender)
{
    equalizer->Start(sender->Index());
    if (virtualRoom != nullptr)
        virtualRoom->RecordSwitchChange(sender);
}

void TformEqualizer::switchStartOff(TQORSwitch *sender)
{
    equalizer->Stop(sender->Index());
    if (virtualRoom != nullptr)
        virtualRoom->RecordSwitchChange(sender);
}

void TformEqualizer::switchShowHidePlotsOn()
{
    // The curves are drawn before the panel appears, because knob changes made while it was hidden
    // did not redraw them.
    DrawResponse(1);
    DrawResponse(2);
    panelPlot->show();
    UpdateWidth();
}

void TformEqualizer::switchShowHidePlotsOff()
{
    panelPlot->hide();
    UpdateWidth();
}

void TformEqualizer::PresetsOf(int channel)
{
    // The dialog calls ReadChannel to apply a chosen preset and WriteChannel to store the current
    // knobs, both bound to this channel.
    TformPresets presets(
        this, QString("Equalizer %1").arg(channel), ProgramFolder::File("presets/eq.xml"),
        [this, channel](XmlElement preset) { ReadChannel(preset, channel); },
        [this, channel](XmlElement preset) { WriteChannel(preset, channel); });
    // Runs modally and returns when the dialog closes.
    presets.exec();
}

void TformEqualizer::buttonPresets1Click()
{
    PresetsOf(1);
}

void TformEqualizer::buttonPresets2Click()
{
    PresetsOf(2);
}
