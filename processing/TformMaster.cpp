/*
 * Builds the master window's panel and ties each input's switch and meter, and each output's
 * switch and fader, to an INOUT::TInput or TOutput through small adapter objects that the channel
 * models call back into. Fader moves pass through sliderBeforeChange and then sliderChange. With
 * "link" on, one move becomes the same step for all six outputs, and gangBusy and gangMoving keep
 * the ganged moves from feeding back into themselves. Settings and presets both load through
 * ReadContent, which reads every entry before ReadMaster sets any control. The adapters must
 * outlive the channel models, so FormDestroy drops the models first.
 */
#include "processing/TformMaster.h"

#include "platform/ProgramFolder.h"
#include "shell/TSkinBitmaps.h"
#include "shell/ToolControls.h"
#include "shell/TformPresets.h"
#include "shell/XmlError.h"
#include "widgets/TQORMeter.h"
#include "widgets/TQORMeterScale.h"
#include "widgets/TQORPanel.h"
#include "widgets/TQORSlider.h"
#include "widgets/TQORSwitch.h"

#include <QToolButton>
#include <string>

TformMaster *formMaster = nullptr;

namespace
{

// Layout in pixels: the channel column of meters, faders and scales starts at ChannelTop and is
// ChannelHeight tall. Fader n sits at FaderLeft + FaderPitch·(n−1), so fader 6 spans 308 to 334
// inside the 356-wide window.
constexpr int MainWidth = 356;
constexpr int MainHeight = 252;
constexpr int ChannelTop = 26;
constexpr int ChannelHeight = 168;
constexpr int FaderLeft = 128;
constexpr int FaderPitch = 36;
constexpr int FaderWidth = 26;
constexpr int MeterLeft = 46;
constexpr int MeterPitch = 24;

// Lets a TInput read its switch and drive its meter without knowing the widgets; it holds plain
// pointers to controls that belong to the panel.
class InputControlsOf : public INOUT::InputControls
{
public:
    InputControlsOf(TQORSwitch *control, TQORMeter *meter) : control(control), meter(meter) {}
    bool SwitchOn() const override { return control->StateOn(); }
    void SetMeterEnabled(bool enabled) override { meter->setEnabled(enabled); }
    void SetMeterValue(int value) override { meter->SetValue(value); }

private:
    TQORSwitch *control;
    TQORMeter *meter;
};

// The output counterpart: the TOutput reads its switch and fader, moves the fader, and can grey
// out both controls together.
class OutputControlsOf : public INOUT::OutputControls
{
public:
    OutputControlsOf(TQORSwitch *control, TQORSlider *fader) : control(control), fader(fader) {}
    bool SwitchOn() const override { return control->StateOn(); }
    void SetControlsEnabled(bool enabled) override
    {
        control->setEnabled(enabled);
        fader->setEnabled(enabled);
    }
    int FaderPosition() const override { return fader->Position(); }
    void SetFaderPosition(int position) override { fader->SetPosition(position); }
    int FaderMin() const override { return fader->Min(); }
    int FaderMax() const override { return fader->Max(); }

private:
    TQORSwitch *control;
    TQORSlider *fader;
};

// Positions are tenths of a dB: with denominator 10, the range −720 to 0 reads −72.0 to 0.0 dB,
// and one key or wheel step is 0.1 dB. A new fader starts at the bottom. The index n (1 to 6) is
// what sliderChange uses to find its output.
TQORSlider *NewFader(QWidget *panel, int n)
{
    auto *fader = new TQORSlider(panel);
    fader->setObjectName(QString("slider%1").arg(n));
    fader->setGeometry(FaderLeft + FaderPitch * (n - 1), ChannelTop, FaderWidth, ChannelHeight);
    fader->SetMin(-720);
    fader->SetMax(0);
    fader->SetPosition(-720);
    fader->SetIndex(n);
    fader->SetKeyboardStep(1);
    fader->SetWheelStep(1);
    fader->SetShowPositionHint(true);
    fader->SetDenominator(10);
    fader->SetLabel(" dB");
    fader->Loaded();
    return fader;
}

// The whole "master" content, read before anything changes.
struct MasterContent
{
    std::array<int, 6> faders{};
    std::array<bool, 6> outputsOn{};
    std::array<bool, 2> inputsOn{};
};

// Every entry is read here before anything is set, so an element that stops early fails with all
// controls untouched.
MasterContent ReadContent(const XmlElement &element)
{
    MasterContent content;
    for (int n = 1; n <= 6; ++n)
    {
        content.faders[n - 1] = element.ReadInt("slider" + std::to_string(n));
        content.outputsOn[n - 1] = element.ReadFlag("switchOut" + std::to_string(n));
    }
    for (int n = 1; n <= 2; ++n)
        content.inputsOn[n - 1] = element.ReadFlag("switchIn" + std::to_string(n));
    return content;
}

} // namespace

TformMaster::TformMaster(QWidget *owner) : TformGeneral(owner, "Master")
{
    setObjectName("formMaster");
    ToolControls::UsePanelPalette(panelMain);
    using ToolControls::Caption;

    Caption(panelMain, "Inputs", QRect(10, 6, 92, 16), Qt::AlignCenter, true);
    Caption(panelMain, "Outputs", QRect(FaderLeft - 4, 6, FaderPitch * 6 - 4, 16), Qt::AlignCenter, true);
    meterScale = ToolControls::LevelScale(panelMain, "meterScale", QRect(14, ChannelTop, 26, ChannelHeight));
    meter1 = ToolControls::LevelMeter(panelMain, "meter1", QRect(MeterLeft, ChannelTop, 14, ChannelHeight));
    meter2 = ToolControls::LevelMeter(panelMain, "meter2", QRect(MeterLeft + MeterPitch, ChannelTop, 14, ChannelHeight));
    faderScale = ToolControls::LevelScale(panelMain, "faderScale", QRect(FaderLeft - 30, ChannelTop, 26, ChannelHeight),
                                          {"0", "-12", "-24", "-36", "-48", "-60", "-72"});

    // Rows below the channel column: the numbers are at 197 and the switches at 212. The bottom
    // row (bottomTop) is at 232, so its 16-pixel controls end at 248, inside MainHeight 252.
    const int numberTop = ChannelTop + ChannelHeight + 3;
    const int switchTop = numberTop + 15;
    for (int n = 1; n <= 2; ++n)
    {
        // This is the centre of the 14-pixel meter above, so input 1's number and switch are
        // centred at 53 and input 2's at 77.
        const int centre = MeterLeft + MeterPitch * (n - 1) + 7;
        Caption(panelMain, QString::number(n), QRect(centre - 10, numberTop, 20, 14));
        // The index given to each channel switch is its channel number; the switch handlers
        // subtract one to reach inputs or outputs.
        switchesIn[n - 1] = ToolControls::Switch(panelMain, ("switchIn" + std::to_string(n)).c_str(),
                                                 QRect(centre - 10, switchTop, 20, 12), n, true);
        switchesIn[n - 1]->setToolTip(QString("Input %1 on").arg(n));
    }
    for (int n = 1; n <= 6; ++n)
    {
        sliders[n - 1] = NewFader(panelMain, n);
        const int centre = FaderLeft + FaderPitch * (n - 1) + FaderWidth / 2;
        Caption(panelMain, QString::number(n), QRect(centre - 10, numberTop, 20, 14));
        switchesOut[n - 1] = ToolControls::Switch(panelMain, ("switchOut" + std::to_string(n)).c_str(),
                                                  QRect(centre - 10, switchTop, 20, 12), n, true);
        switchesOut[n - 1]->setToolTip(QString("Output %1 on").arg(n));
    }

    const int bottomTop = switchTop + 20;
    // The two master switches have index 0, because their handlers act on every channel and never
    // read it.
    switchMuteIns = ToolControls::Switch(panelMain, "switchMuteIns", QRect(MeterLeft - 4, bottomTop, 44, 16), 0, true);
    switchMuteIns->setToolTip("All inputs");
    switchMuteOuts = ToolControls::Switch(panelMain, "switchMuteOuts", QRect(FaderLeft - 4, bottomTop, 44, 16), 0, true);
    switchMuteOuts->setToolTip("All outputs");
    switchLink = ToolControls::Switch(panelMain, "switchLink", QRect(FaderLeft + 50, bottomTop, 30, 16));
    switchLink->setToolTip("Link the faders");
    Caption(panelMain, "link", QRect(FaderLeft + 82, bottomTop, 30, 16), Qt::AlignLeft | Qt::AlignVCenter);
    buttonPresets = ToolControls::GlyphButton(panelMain, "buttonPresets",
                                              QRect(MainWidth - 30, bottomTop, 16, 16), "Presets");

    // Each model gets its adapter and its 1-based channel number; the adapters stay owned here, in
    // inputControls and outputControls.
    for (int n = 0; n < 2; ++n)
    {
        inputControls[n] = std::make_unique<InputControlsOf>(switchesIn[n], n == 0 ? meter1 : meter2);
        inputs[n] = std::make_unique<INOUT::TInput>(inputControls[n].get(), n + 1);
        connect(switchesIn[n], &TQORSwitch::OnOn, this, &TformMaster::switchInOn);
        connect(switchesIn[n], &TQORSwitch::OnOff, this, &TformMaster::switchInOff);
    }
    for (int n = 0; n < 6; ++n)
    {
        outputControls[n] = std::make_unique<OutputControlsOf>(switchesOut[n], sliders[n]);
        outputs[n] = std::make_unique<INOUT::TOutput>(outputControls[n].get(), n + 1);
        // The before-change callback runs before the position changes, so sliderBeforeChange still
        // sees the old position and can refuse the move.
        sliders[n]->SetBeforeChange([this](TQORSlider *sender, int position, bool &cancel)
                                    { sliderBeforeChange(sender, position, cancel); });
        connect(sliders[n], &TQORSlider::OnChange, this, &TformMaster::sliderChange);
        connect(switchesOut[n], &TQORSwitch::OnOn, this, &TformMaster::switchOutOn);
        connect(switchesOut[n], &TQORSwitch::OnOff, this, &TformMaster::switchOutOff);
    }
    connect(switchMuteIns, &TQORSwitch::OnOn, this, &TformMaster::switchMuteInsOn);
    connect(switchMuteIns, &TQORSwitch::OnOff, this, &TformMaster::switchMuteInsOff);
    connect(switchMuteOuts, &TQORSwitch::OnOn, this, &TformMaster::switchMuteOutsOn);
    connect(switchMuteOuts, &TQORSwitch::OnOff, this, &TformMaster::switchMuteOutsOff);
    connect(buttonPresets, &QToolButton::clicked, this, &TformMaster::buttonPresetsClick);
    FormCreate();
}

TformMaster::~TformMaster()
{
    FormDestroy();
}

void TformMaster::FormCreate()
{
    TformGeneral::FormCreate();
    // The window is a title strip over the main panel; FitHeightToPanels takes the height from
    // these two entries.
    panelHeights = {TitleHeight, MainHeight};
    panelWidths = {MainWidth};
    setFixedWidth(MainWidth);
    UpdateHeight();
}

void TformMaster::FormDestroy()
{
    // The faders' events must not reach outputs that are gone.
    for (TQORSlider *fader : sliders)
    {
        fader->SetBeforeChange(nullptr);
        fader->disconnect(this);
    }
    // These resets run before the members' own destruction. Without them the adapters, declared
    // after the models, would be destroyed first while the models still point at them.
    for (auto &output : outputs)
        output.reset();
    for (auto &input : inputs)
        input.reset();
    panelHeights.clear();
}

void TformMaster::UpdateHeight()
{
    FitHeightToPanels();
}

void TformMaster::ApplySkin()
{
    TformGeneral::ApplySkin();
    panelMain->SetWallpaperBitmap(SkinBitmaps->Bitmap(u"panel"));
    for (TQORSlider *fader : sliders)
    {
        fader->SetRulerBitmap(SkinBitmaps->Bitmap(u"ruler"));
        fader->SetThumbBitmap(SkinBitmaps->Bitmap(u"thumb"));
    }
    // The channel and master switches are on while the sound passes: their lit "M" and "MUTE"
    // frames show the off state.
    const QImage channelMute = ToolControls::SwappedFrames(SkinBitmaps->Bitmap(u"smallMute"));
    for (TQORSwitch *control : switchesOut)
        control->SetSwitchBitmap(channelMute);
    for (TQORSwitch *control : switchesIn)
        control->SetSwitchBitmap(channelMute);
    ToolControls::SetGlyph(buttonPresets, SkinBitmaps->Bitmap(u"presets"));
    const QImage masterMute = ToolControls::SwappedFrames(SkinBitmaps->Bitmap(u"muteAll"));
    switchMuteIns->SetSwitchBitmap(masterMute);
    switchMuteOuts->SetSwitchBitmap(masterMute);
    // The link switch keeps its frames as drawn: lit means linked.
    switchLink->SetSwitchBitmap(SkinBitmaps->Bitmap(u"link"));
}

void TformMaster::WriteMaster(XmlElement element) const
{
    for (int n = 1; n <= 6; ++n)
    {
        // Each output writes its fader position and its switch together, then the inputs follow;
        // ReadContent reads the same names back.
        element.AddInt("slider" + std::to_string(n), sliders[n - 1]->Position());
        element.AddFlag("switchOut" + std::to_string(n), switchesOut[n - 1]->StateOn());
    }
    for (int n = 1; n <= 2; ++n)
        element.AddFlag("switchIn" + std::to_string(n), switchesIn[n - 1]->StateOn());
}

void TformMaster::ReadMaster(const XmlElement &element)
{
    const MasterContent content = ReadContent(element);
    // The previous value is kept because the calibration may already hold gangBusy, and restoring
    // it leaves that hold in place. While gangBusy is set, each fader moves only its own output
    // and no move is refused, so every output takes its stored level even with "link" on.
    const bool suspended = gangBusy;
    gangBusy = true;
    for (int n = 0; n < 6; ++n)
    {
        sliders[n]->SetPosition(content.faders[n]);
        switchesOut[n]->SetStateOn(content.outputsOn[n]);
    }
    for (int n = 0; n < 2; ++n)
        switchesIn[n]->SetStateOn(content.inputsOn[n]);
    gangBusy = suspended;
}

void TformMaster::LoadSettings(const XmlElement &element)
{
    // The result is discarded: this call only makes an element that stops early fail before
    // anything changes. ReadMaster reads the element again and applies it.
    const XmlElement master = element.Child("master");
    ReadContent(master);
    // "link" is read before ReadMaster for the same reason: if it is missing, the load fails while
    // nothing has changed yet.
    const bool link = element.ReadYesNo("link");
    ReadMaster(master);
    switchLink->SetStateOn(link);
}

void TformMaster::SaveSettings(XmlElement element)
{
    element.AddYesNo("link", switchLink->StateOn());
    WriteMaster(element.Add("master"));
}

void TformMaster::SendAll()
{
    for (auto &input : inputs)
    {
        // Each input resends the state its switch shows.
        if (input->controls->SwitchOn())
            input->On();
        else
            input->Off();
    }
    for (auto &output : outputs)
    {
        // A step of zero resends the output's current level without moving it.
        output->MoveBy(0);
        // An output the layout does not use is muted again on the new link.
        if (output->controls->SwitchOn() && output->active)
            output->On();
        else
            output->Off();
    }
}

void TformMaster::sliderChange(TQORSlider *sender)
{
    // Change events from the faders that a ganged move sets return here, so one user move is not
    // applied again.
    if (gangMoving)
        return;
    INOUT::TOutput &output = *outputs[static_cast<std::size_t>(sender->Index() - 1)];
    // The step is measured against the output's own level, not against the fader's previous
    // position. Example: output at −200 (−20.0 dB) and fader now at −180 gives delta 20; with link
    // on, every output moves up 2.0 dB.
    const int delta = sender->Position() - output.position;
    if (delta == 0)
        return;
    if (!switchLink->StateOn() || gangBusy)
    {
        output.MoveBy(delta);
        return;
    }
    // gangBusy marks the ganged move as running, and gangMoving makes the other faders' own change
    // events return at once.
    gangBusy = true;
    gangMoving = true;
    for (auto &each : outputs)
        each->MoveBy(delta);
    gangMoving = false;
    gangBusy = false;
}

void TformMaster::sliderBeforeChange(TQORSlider *sender, int newPosition, bool &cancel)
{
    // Only a user move with link on is checked; ganged moves and a held gang pass unchecked. If
    // any output cannot take the step, the move is refused for all, so no fader moves alone.
    if (gangMoving || gangBusy || !switchLink->StateOn())
        return;
    const int delta = newPosition - sender->Position();
    for (const auto &output : outputs)
        if (!output->CanMoveBy(delta))
        {
            cancel = true;
            return;
        }
}

void TformMaster::switchOutOn(TQORSwitch *sender)
{
    // The switch's index 1 to 6 maps to outputs[0] to outputs[5]; the input handlers map 1 and 2
    // the same way.
    outputs[static_cast<std::size_t>(sender->Index() - 1)]->On();
}

void TformMaster::switchOutOff(TQORSwitch *sender)
{
    outputs[static_cast<std::size_t>(sender->Index() - 1)]->Off();
}

void TformMaster::switchInOn(TQORSwitch *sender)
{
    inputs[static_cast<std::size_t>(sender->Index() - 1)]->On();
}

void TformMaster::switchInOff(TQORSwitch *sender)
{
    inputs[static_cast<std::size_t>(sender->Index() - 1)]->Off();
}

void TformMaster::switchMuteInsOn()
{
    // On means the channels pass, so the master switch being on unmutes every channel and being
    // off mutes them.
    for (auto &input : inputs)
        input->MasterUnmute();
}

void TformMaster::switchMuteInsOff()
{
    for (auto &input : inputs)
        input->MasterMute();
}

void TformMaster::switchMuteOutsOn()
{
    for (auto &output : outputs)
        output->MasterUnmute();
}

void TformMaster::switchMuteOutsOff()
{
    for (auto &output : outputs)
        output->MasterMute();
}

void TformMaster::buttonPresetsClick()
{
    // A modal dialog on the master preset file. Loading goes through ReadMaster and saving through
    // WriteMaster, so a preset holds the "master" content but not the link.
    TformPresets presets(
        this, "Master", ProgramFolder::File("presets/master.xml"), [this](XmlElement preset) { ReadMaster(preset); },
        [this](XmlElement preset) { WriteMaster(preset); });
    presets.exec();
}
