/*
 * Builds and runs one channel's Spatial Effects window, which couples three parameter knobs of an
 * effect in the effects or equaliser windows to the source's azimuth, distance or speed. A strip
 * of four effect switches lets one effect be on at a time; choosing it relabels and re-ranges the
 * three rows, turns the target effect on and restores each row's remembered coupling kind from
 * kinds. Each of the 12 effect-and-row slots owns three Couple objects, one per kind;
 * kCouplingChange puts the chosen one into coupleSet, which the channel's virtual source is given,
 * and every later row control change reaches that couple through PushCouple. updatingControls
 * suppresses those pushes while the code itself moves controls. Row states are recorded into the
 * virtual room by id and replayed through PlayParameter, and settings and presets store all 36
 * couples together with the kinds.
 */
#include "motion/TformSpatialEffects.h"

#include "motion/CoupleAzi.h"
#include "motion/CoupleDist.h"
#include "motion/CoupleSet.h"
#include "motion/CoupleSpeed.h"
#include "platform/ProgramFolder.h"
#include "processing/TformEffects.h"
#include "processing/TformEqualizer.h"
#include "scene/TVirtualRoom.h"
#include "scene/TVirtualSource.h"
#include "shell/TSkinBitmaps.h"
#include "shell/TformPresets.h"
#include "shell/ToolControls.h"
#include "widgets/TQORDoubleKnob.h"
#include "widgets/TQORKnob.h"
#include "widgets/TQORPanel.h"
#include "widgets/TQORSwitch.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPen>
#include <QToolButton>
#include <cmath>
#include <numbers>

// One window per channel. Each pointer is null until assigned.
TformSpatialEffects *formSpatialEffects1 = nullptr;
TformSpatialEffects *formSpatialEffects2 = nullptr;

namespace
{

// Sizes in pixels. The rows stack below the choice strip, so row r starts at 24 + 96 * r; row 2
// starts at 216.
constexpr int Width = 378;
constexpr int ChoiceHeight = 24;
constexpr int RowHeight = 96;
constexpr float kPi = std::numbers::pi_v<float>;

// The captions of each effect's three parameters.
const char *const ParameterNames[4][3] = {
    {"Frequency", "Gain", "Q"}, {"Rate", "Delay", "Mix"}, {"Rate", "Delay", "Mix"}, {"Rate", "Depth", "Mix"}};

// The target knobs' names in the effects and equaliser windows (the equaliser's take the channel
// digit).
const char *const TargetNames[4][3] = {{"dMid2Freq", "dMid2Gain", "dMid2Q"},
                                       {"dFlangerRate", "dFlangerDelay", "dFlangerMix"},
                                       {"dVibratoRate", "dVibratoDelay", "dVibratoMix"},
                                       {"dChorusRate", "dChorusDepth", "dChorusMix"}};
// Indexed by effect number minus one, like TargetNames. TargetSwitch appends the channel digit
// only for the equaliser's switch.
const char *const TargetSwitchNames[4] = {"switchStart", "switchFlangerStart", "switchVibratoStart",
                                          "switchChorusStart"};

// What choosing an effect gives a row's target range: the value law and, where given, the
// position range.
struct TargetRange
{
    // The value law given to the target range knob. For vmExponential, ShowEffect sets base and
    // exponents instead, so valueMin and valueMax go unused.
    TValueMode mode;
    float valueMin, valueMax;
    // True makes ShowEffect apply min and max as the knob's position range. Every row 0 entry has
    // it false, so the first row keeps the 0 to 100 positions BuildRow gave it, while rows 1 and 2
    // always get theirs.
    bool positions;
    int min, max;
    // Passed to SetValuePrecision for the row's target range knob.
    int precision;
};

// Indexed [effect index 0 to 3][row], in the same order as ParameterNames. ShowEffect reads it
// with the 0-based index that EffectOf returns.
const TargetRange TargetRanges[4][3] = {
    {{vmExponential, 50, 14600, false, 0, 0, 0},
     {vmLinear, -12, 12, true, -120, 120, 1},
     {vmLinear, 1, 18, true, 0, 170, 1}},
    {{vmLinear, 0.01f, 10, false, 0, 0, 2},
     {vmLinear, 0.05f, 10, true, 1, 100, 2},
     {vmLinear, 1, 100, true, 1, 100, 2}},
    {{vmLinear, 0.01f, 10, false, 0, 0, 2},
     {vmLinear, 0.05f, 50, true, 1, 100, 2},
     {vmLinear, 1, 100, true, 1, 100, 2}},
    {{vmLinear, 0.1f, 25, false, 0, 0, 2},
     {vmLinear, 0, 100, true, 0, 100, 2},
     {vmLinear, 1, 100, true, 1, 100, 2}},
};

// Any channel other than 1 gets the second effects window. Either pointer may be null, which the
// callers check.
QWidget *EffectsWindow(int channel)
{
    return channel == 1 ? static_cast<QWidget *>(formEffects1) : static_cast<QWidget *>(formEffects2);
}

// Spreads the knob's two positions to its ends, so the chosen range covers the knob's whole value
// range.
void FullRange(TQORDoubleKnob *knob)
{
    knob->SetPosition1(knob->Min());
    knob->SetPosition2(knob->Max());
}

void Underline(QLabel *label)
{
    QFont font = label->font();
    font.setBold(true);
    font.setUnderline(true);
    label->setFont(font);
}

} // namespace

// Finds the knob a couple drives by its object name, in the equaliser window or in the channel's
// effects window. An effect outside 1 to 4, a row outside 0 to 2 or a missing window gives
// nullptr. For example, the equaliser's first row on channel 2 is looked up as "dMid2Freq2", and
// the flanger's second row as "dFlangerDelay".
TQORKnob *TformSpatialEffects::TargetKnob(int channel, int effect, int row)
{
    if (effect < 1 || effect > 4 || row < 0 || row > 2)
        return nullptr;
    QWidget *window = effect == EQ ? static_cast<QWidget *>(formEqualizer) : EffectsWindow(channel);
    if (window == nullptr)
        return nullptr;
    std::string name = TargetNames[effect - 1][row];
    if (effect == EQ)
        name += std::to_string(channel);
    return window->findChild<TQORKnob *>(QString::fromStdString(name));
}

// Uses the same lookup for the switch that starts the target effect. sEffectOn turns that switch
// on and sOff turns it off.
TQORSwitch *TformSpatialEffects::TargetSwitch(int channel, int effect)
{
    if (effect < 1 || effect > 4)
        return nullptr;
    QWidget *window = effect == EQ ? static_cast<QWidget *>(formEqualizer) : EffectsWindow(channel);
    if (window == nullptr)
        return nullptr;
    std::string name = TargetSwitchNames[effect - 1];
    if (effect == EQ)
        name += std::to_string(channel);
    return window->findChild<TQORSwitch *>(QString::fromStdString(name));
}

TformSpatialEffects::TformSpatialEffects(QWidget *owner, int channel)
    : TformGeneral(owner, "Spatial Effects - Channel " + QString::number(channel)), channel(channel),
      panelChoice(new TQORPanel(panelMain)), coupleSet(std::make_unique<CoupleSet>())
{
    setObjectName(QString("formSpatialEffects%1").arg(channel));
    ToolControls::UsePanelPalette(panelMain);
    panelChoice->setObjectName("panelChoice");
    panelChoice->SetPanelStyle(psPanel);
    // 24 pixels leave no room inside a top and a bottom frame: their lines would cross the labels.
    panelChoice->SetPanelEdges(peLeft | peRight);
    panelChoice->Loaded();
    panelChoice->setGeometry(0, 0, Width, ChoiceHeight);
    // The switches and rows must exist before the rows are shown off and before UpdateHeight runs,
    // because UpdateHeight reads the four effect switches.
    BuildChoice();
    for (int r = 0; r < 3; ++r)
        BuildRow(r);

    // All 12 slots and their 36 couples are built here. Slot (effect-1)*3+row holds chorus row 2
    // at slot 11. Columns 0, 1 and 2 are azimuth, distance and speed, which kCouplingChange
    // matches to coupling positions 1, 2 and 3.
    for (int effect = 1; effect <= 4; ++effect)
        for (int row = 0; row < 3; ++row)
        {
            // The target is looked up once, now. A couple gets nullptr when its window does not
            // exist at this point.
            TQORKnob *target = TargetKnob(channel, effect, row);
            auto &set = couples[static_cast<std::size_t>((effect - 1) * 3 + row)];
            set[0] = std::make_unique<CoupleAzi>(target);
            set[1] = std::make_unique<CoupleDist>(target);
            set[2] = std::make_unique<CoupleSpeed>(target);
        }
    // Rows start with every coupling control disabled, matching coupling position 0.
    for (int r = 0; r < 3; ++r)
        ShowCouplingOff(r);

    panelHeights = {TitleHeight, ChoiceHeight, RowHeight * 3};
    setFixedWidth(Width);
    UpdateHeight();
}

// Detaches the set only when the source still holds this window's set, so a set installed by
// another window stays in place.
TformSpatialEffects::~TformSpatialEffects()
{
    // The source must never hand its state to a set that is gone.
    if (virtualRoom != nullptr)
        if (TVirtualSource *source = virtualRoom->GetSource(channel);
            source != nullptr && source->GetCoupleSet() == coupleSet.get())
            source->SetCoupleSet(nullptr);
    // The set is destroyed only after the source has let go of it.
    coupleSet.reset();
}

void TformSpatialEffects::BuildChoice()
{
    bPresets = ToolControls::GlyphButton(panelChoice, "bPresets", QRect(6, 4, 16, 16), "Presets");
    connect(bPresets, &QToolButton::clicked, this, &TformSpatialEffects::bPresetsClick);
    const char *switchNames[4] = {"sEQ", "sFlanger", "sVibrato", "sChorus"};
    const char *labelNames[4] = {"Label13", "Label41", "Label42", "Label44"};
    const char *captions[4] = {"EQ", "Flanger", "Vibrato", "Chorus"};
    // Pointers to the member fields, so the loop can store each created switch in its named
    // member.
    TQORSwitch **switches[4] = {&sEQ, &sFlanger, &sVibrato, &sChorus};
    // Each switch with its caption beside it, as wide as the caption needs.
    int x = 26;
    for (int e = 0; e < 4; ++e)
    {
        // The switch gets e+1, the effect number 1 to 4 that EffectSwitch and EffectOf use.
        TQORSwitch *control = ToolControls::Switch(panelChoice, switchNames[e], QRect(x, 4, 36, 16), e + 1);
        control->setToolTip(QString("Spatial %1 on or off").arg(captions[e]));
        connect(control, &TQORSwitch::OnOn, this, &TformSpatialEffects::sEffectOn);
        connect(control, &TQORSwitch::OnOff, this, &TformSpatialEffects::sOff);
        *switches[e] = control;
        QLabel *label = ToolControls::Caption(panelChoice, captions[e], QRect(x + 38, 4, 0, 16),
                                              Qt::AlignLeft | Qt::AlignVCenter, true);
        // Each caption is as wide as its text plus 2. A 40-pixel caption at x = 26 spans 64 to
        // 105, so the next switch starts at 109.
        label->setFixedWidth(label->fontMetrics().horizontalAdvance(label->text()) + 2);
        x = label->geometry().right() + 4;
        label->setObjectName(labelNames[e]);
        label->setCursor(Qt::PointingHandCursor);
        // The filter lets a press on a caption toggle that caption's switch, through eventFilter
        // and LabelClick.
        label->installEventFilter(this);
        effectLabels[static_cast<std::size_t>(e)] = label;
    }
}

void TformSpatialEffects::BuildRow(int r)
{
    const auto i = static_cast<std::size_t>(r);
    const std::string n = std::to_string(r + 1);
    auto *row = new TQORPanel(panelMain);
    row->setObjectName(QString::fromStdString("panelMain" + n));
    row->SetPanelStyle(psPanel);
    row->SetPanelEdges(peLeft | peTop | peRight | peBottom);
    row->Loaded();
    // Rows stack under the 24-pixel choice strip at 96-pixel steps.
    row->setGeometry(0, ChoiceHeight + r * RowHeight, Width, RowHeight);
    panelRows[i] = row;
    using ToolControls::Caption;

    // The row starts with the EQ caption. ShowEffect replaces it whenever an effect is chosen.
    rowLabels[i] =
        Caption(row, ParameterNames[0][r], QRect(10, 4, 140, 15), Qt::AlignLeft | Qt::AlignVCenter);
    rowLabels[i]->setObjectName(QString::fromStdString("label" + n));
    Underline(rowLabels[i]);

    // The coupling kind: off, azimuth, distance, speed around the knob from lower left clockwise.
    auto *coupling = new TQORKnob(row);
    coupling->setObjectName(QString::fromStdString("kCoupling" + n));
    coupling->setGeometry(50, 28, 46, 46);
    // Positions 0 to 3 are the coupling kinds that kCouplingChange stores in kinds and
    // SetCurrentEffect restores.
    coupling->SetMax(3);
    coupling->SetMinAngle(3150);
    coupling->SetMaxAngle(450);
    coupling->SetBorderWidth(8);
    coupling->SetValueMode(vmPosition);
    // The index carries the row number, so one handler serves all three rows and reads the row
    // back through Index().
    coupling->SetIndex(r);
    coupling->setToolTip("Coupling: off, azimuth, distance or speed");
    coupling->Loaded();
    connect(coupling, &TQORKnob::OnChange, this, &TformSpatialEffects::kCouplingChange);
    couplingKnobs[i] = coupling;
    Caption(row, "Off", QRect(4, 64, 50, 13), Qt::AlignRight | Qt::AlignVCenter);
    Caption(row, "Azimuth", QRect(2, 20, 58, 13), Qt::AlignRight | Qt::AlignVCenter);
    Caption(row, "Distance", QRect(88, 20, 58, 13), Qt::AlignLeft | Qt::AlignVCenter);
    Caption(row, "Speed", QRect(94, 64, 44, 13), Qt::AlignLeft | Qt::AlignVCenter);
    Caption(row, "Coupling", QRect(43, 78, 60, 14));

    // Builds one of the row's two range knobs. The value limits start as the EQ's limits for row
    // r; ShowEffect and ShowSourceRange overwrite them later.
    const auto doubleKnob = [&](const std::string &name, int x)
    {
        auto *knob = new TQORDoubleKnob(row);
        knob->setObjectName(QString::fromStdString(name));
        knob->setGeometry(x, 26, 50, 50);
        knob->SetMax(100);
        knob->SetPosition2(100);
        knob->SetMinAngle(3150);
        knob->SetMaxAngle(450);
        knob->SetBorderWidth(3);
        knob->SetWheelStep(1);
        knob->SetShowPositionHint(true);
        // The range arc: grey, two pixels wide, as it reads on the skin's dark faces.
        knob->SetPen(QPen(QColor(0x80, 0x80, 0x80), 2));
        knob->SetIndex(r);
        const float valueMin[3] = {50, -12, 1};
        const float valueMax[3] = {14600, 12, 18};
        knob->SetValueMin(valueMin[r]);
        knob->SetValueMax(valueMax[r]);
        if (r == 1)
            knob->SetThresholdValue(7000);
        return knob;
    };
    // The target range: its two values bound the target parameter a couple sweeps between.
    TQORDoubleKnob *target = doubleKnob("dkRange" + n, 148);
    if (r == 0)
    {
        target->SetValueMode(vmExponential);
        target->SetValueBase(10);
        target->SetValueExponentMin(1.69896996021271f);
        target->SetValueExponentMax(4.16435289382935f);
    }
    else
        target->SetValueMode(vmLinear);
    target->setToolTip("Range of the parameter");
    target->Loaded();
    connect(target, &TQORDoubleKnob::OnChange, this, &TformSpatialEffects::dkRangeChange);
    targetRangeKnobs[i] = target;
    Caption(row, "Range", QRect(148, 78, 50, 14));

    // For azimuth couplings this knob takes the place of the source range knob. It starts hidden
    // and only ShowCouplingAzimuth shows it.
    auto *azimuth = new TQORKnob(row);
    azimuth->setObjectName(QString::fromStdString("kRange" + n));
    azimuth->setGeometry(218, 26, 50, 50);
    azimuth->SetMax(359);
    azimuth->SetPosition(180);
    azimuth->SetMinAngle(3595);
    azimuth->SetMaxAngle(5);
    azimuth->SetDeltaAngle(-900);
    azimuth->SetAngle(1795);
    azimuth->SetBorderWidth(1);
    azimuth->SetValueMode(vmLinear);
    // Values run from 180 down to -179 across positions 0 to 359. TakeShownCouple converts the
    // value from degrees to radians.
    azimuth->SetValueMin(180);
    azimuth->SetValueMax(-179);
    azimuth->SetValuePrecision(3);
    azimuth->SetIndex(r);
    azimuth->setToolTip("Direction in which the parameter reaches the end of its range");
    azimuth->Loaded();
    azimuth->hide();
    connect(azimuth, &TQORKnob::OnChange, this, &TformSpatialEffects::kRangeChange);
    azimuthKnobs[i] = azimuth;

    // Named with an extra "1", so row 2's is "dkRange21". It stays disabled until a distance or
    // speed coupling is chosen.
    TQORDoubleKnob *source = doubleKnob("dkRange" + n + "1", 218);
    source->SetValueMode(vmLinear);
    source->SetValuePrecision(2);
    source->setEnabled(false);
    source->setToolTip("Range of the source's distance or speed");
    source->Loaded();
    connect(source, &TQORDoubleKnob::OnChange, this, &TformSpatialEffects::dkRangeChange);
    sourceRangeKnobs[i] = source;
    sourceLabels[i] = Caption(row, "", QRect(206, 78, 74, 14));
    sourceLabels[i]->setObjectName(QString::fromStdString("lRange" + n));
    sourceLabels[i]->setEnabled(false);

    // Builds a switch with its on caption, off caption and title. The label names take the switch
    // name's second letter: "sSweep1" gives l1S1 to l1S3, and "sDirection3" gives l3D1 to l3D3.
    const auto sideSwitch = [&](const std::string &name, int y, const char *on, const char *off,
                                const char *what, std::array<QLabel *, 3> &labels)
    {
        TQORSwitch *control = ToolControls::Switch(row, name.c_str(), QRect(314, y, 20, 20), r, true);
        connect(control, &TQORSwitch::OnChange, this, &TformSpatialEffects::sChange);
        labels[0] = Caption(row, on, QRect(284, y + 2, 28, 16), Qt::AlignRight | Qt::AlignVCenter);
        labels[1] = Caption(row, off, QRect(336, y + 2, 34, 16), Qt::AlignLeft | Qt::AlignVCenter);
        labels[2] = Caption(row, what, QRect(284, y + 20, 86, 14));
        const char *suffixes[3] = {"1", "2", "3"};
        for (int k = 0; k < 3; ++k)
            labels[static_cast<std::size_t>(k)]->setObjectName(
                QString::fromStdString("l" + n + name.substr(1, 1) + suffixes[k]));
        return control;
    };
    // An on sweep switch means linear and an on direction switch means ascending. TakeShownCouple
    // passes these states to Couple::Set as isLin and isAsc.
    sweepSwitches[i] = sideSwitch("sSweep" + n, 8, "Lin", "Log", "Sweep type", sweepLabels[i]);
    directionSwitches[i] = sideSwitch("sDirection" + n, 50, "Asc", "Desc", "Direction", directionLabels[i]);
}

// Frame

void TformSpatialEffects::UpdateHeight()
{
    // The rows only show while an effect is on. With panelMain shown and an effect on, the height
    // is TitleHeight + 24 + 288.
    const bool chosen = sEQ->StateOn() || sFlanger->StateOn() || sChorus->StateOn() || sVibrato->StateOn();
    int height = TitleHeight;
    // While panelMain is hidden, the window shrinks to its title alone.
    if (!panelMain->isHidden())
        height += ChoiceHeight + (chosen ? RowHeight * 3 : 0);
    for (TQORPanel *row : panelRows)
        row->setVisible(chosen);
    setFixedHeight(height);
    TformGeneral::UpdateHeight();
}

void TformSpatialEffects::ApplySkin()
{
    TformGeneral::ApplySkin();
    const TSkinBitmaps &skin = *SkinBitmaps;
    panelChoice->SetWallpaperBitmap(skin.Bitmap(u"panel"));
    for (TQORPanel *row : panelRows)
        row->SetWallpaperBitmap(skin.Bitmap(u"panel"));
    for (std::size_t i = 0; i < 3; ++i)
    {
        couplingKnobs[i]->SetKnobBitmap(skin.Bitmap(u"knob4"));
        couplingKnobs[i]->SetPointerBitmap(skin.Bitmap(u"pointer"));
        for (TQORDoubleKnob *knob : {targetRangeKnobs[i], sourceRangeKnobs[i]})
        {
            knob->SetDoubleKnobBitmap(skin.Bitmap(u"doubleKnob"));
            knob->SetPointerBitmap(skin.Bitmap(u"bigPointer"));
        }
        azimuthKnobs[i]->SetKnobBitmap(skin.Bitmap(u"listenerKnob"));
        azimuthKnobs[i]->SetPointerBitmap(skin.Bitmap(u"bigPointer"));
        sweepSwitches[i]->SetSwitchBitmap(skin.Bitmap(u"switch"));
        directionSwitches[i]->SetSwitchBitmap(skin.Bitmap(u"switch"));
    }
    for (TQORSwitch *control : {sEQ, sFlanger, sVibrato, sChorus})
        control->SetSwitchBitmap(skin.Bitmap(u"startStop"));
    ToolControls::SetGlyph(bPresets, skin.Bitmap(u"presets"));
}

// A press on one of the four captions toggles that caption's effect and is consumed. Every other
// event goes to the base filter.
bool TformSpatialEffects::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress)
        for (std::size_t e = 0; e < effectLabels.size(); ++e)
            if (watched == effectLabels[e])
            {
                LabelClick(static_cast<int>(e) + 1);
                return true;
            }
    return TformGeneral::eventFilter(watched, event);
}

// Queries

TQORSwitch *TformSpatialEffects::EffectSwitch(int kind) const
{
    switch (kind)
    {
    case EQ:
        return sEQ;
    case Flanger:
        return sFlanger;
    case Vibrato:
        return sVibrato;
    case Chorus:
        return sChorus;
    default:
        return nullptr;
    }
}

// Turns a switch into the 0-based effect index used by kinds, ParameterNames and TargetRanges, so
// sFlanger gives 1. Any other switch gives -1.
int TformSpatialEffects::EffectOf(const TQORSwitch *control) const
{
    for (int e = 1; e <= 4; ++e)
        if (EffectSwitch(e) == control)
            return e - 1;
    return -1;
}

// Takes the effect 1-based, unlike currentEffect, which is 0-based. Any argument out of range
// gives nullptr.
Couple *TformSpatialEffects::GetCouple(int effect, int row, int column) const
{
    if (effect < 1 || effect > 4 || row < 0 || row > 2 || column < 0 || column > 2)
        return nullptr;
    return couples[static_cast<std::size_t>((effect - 1) * 3 + row)][static_cast<std::size_t>(column)].get();
}

// A request out of range reads as kind 0, that is off.
CouplingKind TformSpatialEffects::GetKind(int effect, int row) const
{
    if (effect < 1 || effect > 4 || row < 0 || row > 2)
        return 0;
    return kinds[static_cast<std::size_t>(effect - 1)][static_cast<std::size_t>(row)];
}

// Without a room, distance couplings scale by 1.
float TformSpatialEffects::Diagonal() const
{
    return virtualRoom != nullptr ? virtualRoom->GetDiagonal() : 1.0f;
}

// Choosing and ending an effect

void TformSpatialEffects::LabelClick(int effect)
{
    // Flips the effect's switch. A number outside 1 to 4 does nothing.
    if (TQORSwitch *control = EffectSwitch(effect))
        control->SetStateOn(!control->StateOn());
}

void TformSpatialEffects::sEffectOn(TQORSwitch *sender)
{
    const int effect = EffectOf(sender);
    if (effect < 0)
        return;
    if (virtualRoom != nullptr)
        virtualRoom->RecordSwitchChange(sender);
    // Only one effect may be on, so the other switches are turned off first.
    for (TQORSwitch *other : {sEQ, sFlanger, sVibrato, sChorus})
        if (other != sender)
            other->SetStateOn(false);
    // While this flag is set, PushCouple ignores the change signals of the re-ranged and reset
    // controls, so no couple takes half-reset values.
    updatingControls = true;
    ShowEffect(effect);
    for (std::size_t i = 0; i < 3; ++i)
    {
        FullRange(targetRangeKnobs[i]);
        FullRange(sourceRangeKnobs[i]);
        azimuthKnobs[i]->SetValue(180.0f);
        sweepSwitches[i]->SetStateOn(true);
        directionSwitches[i]->SetStateOn(true);
    }
    updatingControls = false;
    // Turns EffectOf's 0-based index back into the 1-based number that TargetSwitch expects.
    targetSwitch = TargetSwitch(channel, effect + 1);
    if (targetSwitch != nullptr)
        targetSwitch->SetStateOn(true);
    // Runs after the reset: a row whose couple was never initialised takes these fresh controls,
    // and an initialised couple loads its values into them through ShowCouple.
    SetCurrentEffect(effect);
    UpdateHeight();
    // Records all three rows, so playback starts from the state just shown.
    for (int r = 0; r < 3; ++r)
        RecordParameter(r);
}

// Takes the 0-based effect index.
void TformSpatialEffects::ShowEffect(int effect)
{
    for (std::size_t i = 0; i < 3; ++i)
    {
        rowLabels[i]->setText(ParameterNames[effect][i]);
        const TargetRange &range = TargetRanges[effect][i];
        TQORDoubleKnob *knob = targetRangeKnobs[i];
        knob->SetValueMode(range.mode);
        // Exponential knobs get base 10 and fixed exponents instead of valueMin and valueMax.
        if (range.mode == vmExponential)
        {
            knob->SetValueBase(10);
            knob->SetValueExponentMin(1.6989699602127075f);
            knob->SetValueExponentMax(4.164352893829346f);
        }
        else
        {
            knob->SetValueMin(range.valueMin);
            knob->SetValueMax(range.valueMax);
        }
        if (range.positions)
        {
            knob->SetMin(range.min);
            knob->SetMax(range.max);
        }
        knob->SetValuePrecision(range.precision);
        knob->update();
    }
    // The EQ's gain row sweeps linearly only; the other effects' second rows may sweep either way.
    sweepSwitches[1]->SetStateOn(true);
    EnableSweep(1, effect != 0);
    EnableSweep(2, true);
}

// -1 means no effect. Otherwise each row's coupling knob is brought to the kind stored for this
// effect.
void TformSpatialEffects::SetCurrentEffect(int effect)
{
    currentEffect = effect;
    if (effect < 0)
        return;
    for (std::size_t i = 0; i < 3; ++i)
    {
        const int kind = kinds[static_cast<std::size_t>(effect)][i];
        // Stored kinds outside 0 to 3, which ApplyRecord can load, are skipped and leave that row
        // as it is.
        if (kind < 0 || kind > 3)
            continue;
        // Each row's kind change runs exactly once, also when the knob already stands there.
        if (couplingKnobs[i]->Position() == kind && kind != 0)
            kCouplingChange(couplingKnobs[i]);
        else
            couplingKnobs[i]->SetPosition(kind);
    }
}

// currentEffect becomes -1 before the knobs go to 0, so kCouplingChange returns at once and the
// effect's stored kinds survive for the next time it is chosen.
void TformSpatialEffects::sOff(TQORSwitch *sender)
{
    if (virtualRoom != nullptr)
        virtualRoom->RecordSwitchChange(sender);
    if (targetSwitch != nullptr)
        targetSwitch->SetStateOn(false);
    // Empties the active slots. The couples stay in couples with their settings.
    coupleSet->Clear();
    UpdateHeight();
    SetCurrentEffect(-1);
    for (TQORKnob *knob : couplingKnobs)
        knob->SetPosition(0);
}

void TformSpatialEffects::AllEffectsOff()
{
    for (TQORSwitch *control : {sEQ, sFlanger, sVibrato, sChorus})
        control->SetStateOn(false);
}

// Unlike sOff, this leaves the switches, the kinds and the coupling knobs untouched.
void TformSpatialEffects::StopCouplings()
{
    coupleSet->Stop();
    coupleSet->Clear();
}

// Rows

void TformSpatialEffects::kCouplingChange(TQORKnob *sender)
{
    // Returns at once while no effect is chosen, which sOff and LoadPreset rely on when they zero
    // the knobs.
    if (currentEffect < 0)
        return;
    // The source gets this set only if it has no set yet; a set already installed stays.
    if (virtualRoom != nullptr)
        if (TVirtualSource *source = virtualRoom->GetSource(channel);
            source != nullptr && source->GetCoupleSet() == nullptr)
            source->SetCoupleSet(coupleSet.get());
    const int r = sender->Index();
    if (r < 0 || r > 2)
        return;
    const auto i = static_cast<std::size_t>(r);
    // Every couple placed in the set is captured at placement and released here when it is taken
    // out. The slot is emptied before the release.
    if (Couple *old = coupleSet->GetCouple(r))
    {
        coupleSet->SetCouple(nullptr, r);
        old->Release();
    }
    // currentEffect is 0-based here, so chorus row 2 is slot 3*3+2 = 11, the same slot the
    // constructor filled as (4-1)*3+2.
    auto &row = couples[static_cast<std::size_t>(currentEffect * 3 + r)];
    CouplingKind &kind = kinds[static_cast<std::size_t>(currentEffect)][i];
    Couple *couple = nullptr;
    // Positions 1, 2 and 3 pick columns 0, 1 and 2. Any other position means off and installs no
    // couple.
    switch (sender->Position())
    {
    case 1:
        kind = 1;
        couple = row[0].get();
        ShowCouplingAzimuth(r);
        break;
    case 2:
        kind = 2;
        couple = row[1].get();
        ShowCouplingDistance(r);
        break;
    case 3:
        kind = 3;
        couple = row[2].get();
        ShowCouplingSpeed(r);
        break;
    default:
        kind = 0;
        ShowCouplingOff(r);
        break;
    }
    if (couple != nullptr)
    {
        // The row first shows or supplies the couple's values; then the couple is captured and
        // placed in the set, and the row is recorded.
        ShowCouple(*couple, r);
        couple->Capture();
        coupleSet->SetCouple(couple, r);
    }
    RecordParameter(r);
}

void TformSpatialEffects::EnableSweep(int r, bool enabled)
{
    const auto i = static_cast<std::size_t>(r);
    const bool on = enabled && !GainRow(r);
    sweepSwitches[i]->setEnabled(on);
    for (QLabel *label : sweepLabels[i])
        label->setEnabled(on);
}

void TformSpatialEffects::EnableDirection(int r, bool enabled)
{
    const auto i = static_cast<std::size_t>(r);
    directionSwitches[i]->setEnabled(enabled);
    for (QLabel *label : directionLabels[i])
        label->setEnabled(enabled);
}

void TformSpatialEffects::ShowCouplingOff(int r)
{
    const auto i = static_cast<std::size_t>(r);
    sourceLabels[i]->setText("");
    sourceLabels[i]->setEnabled(false);
    azimuthKnobs[i]->setEnabled(false);
    sourceRangeKnobs[i]->setEnabled(false);
    targetRangeKnobs[i]->setEnabled(false);
    EnableSweep(r, false);
    EnableDirection(r, false);
}

void TformSpatialEffects::ShowCouplingAzimuth(int r)
{
    const auto i = static_cast<std::size_t>(r);
    sourceLabels[i]->setText("Azimuth");
    sourceLabels[i]->setEnabled(true);
    azimuthKnobs[i]->setEnabled(true);
    azimuthKnobs[i]->show();
    sourceRangeKnobs[i]->setEnabled(false);
    sourceRangeKnobs[i]->hide();
    targetRangeKnobs[i]->setEnabled(true);
    EnableSweep(r, true);
    EnableDirection(r, false);
}

void TformSpatialEffects::ShowCouplingDistance(int r)
{
    ShowSourceRange(r, "Distance", Diagonal());
}

void TformSpatialEffects::ShowCouplingSpeed(int r)
{
    ShowSourceRange(r, "Speed", 1.0f);
}

void TformSpatialEffects::ShowSourceRange(int r, const QString &caption, float valueMax)
{
    const auto i = static_cast<std::size_t>(r);
    sourceLabels[i]->setText(caption);
    sourceLabels[i]->setEnabled(true);
    azimuthKnobs[i]->setEnabled(false);
    azimuthKnobs[i]->hide();
    TQORDoubleKnob *source = sourceRangeKnobs[i];
    source->show();
    source->setEnabled(true);
    source->SetValueMin(0.0f);
    source->SetValueMax(valueMax);
    FullRange(source);
    targetRangeKnobs[i]->setEnabled(true);
    EnableSweep(r, true);
    EnableDirection(r, true);
}

void TformSpatialEffects::ShowCouple(Couple &couple, int r)
{
    // A couple that was never set takes the row's present controls through PushCouple, which also
    // records the row.
    if (!couple.IsInitialised())
    {
        PushCouple(r, &couple);
        return;
    }
    const auto i = static_cast<std::size_t>(r);
    float minValue = 0, maxValue = 0, minParam = 0, maxParam = 0;
    bool isLin = true, isAsc = true;
    // Guards against PushCouple writing half-loaded values back into the couple while each control
    // is set in turn.
    updatingControls = true;
    couple.Get(minValue, maxValue, minParam, maxParam, isLin, isAsc, Diagonal());
    targetRangeKnobs[i]->SetValues(minValue, maxValue);
    sourceRangeKnobs[i]->SetValues(minParam, maxParam);
    // Converts the stored radians to degrees: a maxParam of pi/2 shows as 90.
    azimuthKnobs[i]->SetValue(static_cast<float>(maxParam * 180.0 * Couple::kInversePi));
    // A gain row always shows linear.
    sweepSwitches[i]->SetStateOn(isLin || GainRow(r));
    directionSwitches[i]->SetStateOn(isAsc);
    updatingControls = false;
    // The couple runs as its controls show it: a stored range beyond their ends or between their
    // steps comes onto them, and a gain coupling stored logarithmic sweeps linearly from now on.
    TakeShownCouple(r, couple);
}

// A null couple means the couple in slot r of the set. The call does nothing while
// updatingControls is set, for a row out of range, or when the slot is empty because the coupling
// is off.
void TformSpatialEffects::PushCouple(int r, Couple *couple)
{
    if (updatingControls || coupleSet == nullptr || r < 0 || r > 2)
        return;
    if (couple == nullptr)
        couple = coupleSet->GetCouple(r);
    if (couple == nullptr)
        return;
    TakeShownCouple(r, *couple);
    RecordParameter(r);
}

// Writes the row's controls into the couple.
void TformSpatialEffects::TakeShownCouple(int r, Couple &couple)
{
    const auto i = static_cast<std::size_t>(r);
    float minParam = 0.0f;
    float maxParam = 0.0f;
    // For azimuth, the knob gives the end of a half-turn span. A value of 90 gives theta of about
    // 1.571 and minParam of about -1.571.
    if (couple.Kind() == 1)
    {
        const auto theta = static_cast<float>(azimuthKnobs[i]->GetValue() * kPi * 0.005555555555555556);
        minParam = theta - kPi;
        maxParam = theta;
    }
    else
    {
        // Distance and speed take the source range knob's two values directly.
        minParam = sourceRangeKnobs[i]->GetValue1();
        maxParam = sourceRangeKnobs[i]->GetValue2();
    }
    // The gain row is always passed as linear.
    couple.Set(targetRangeKnobs[i]->GetValue1(), targetRangeKnobs[i]->GetValue2(), minParam, maxParam,
               sweepSwitches[i]->StateOn() || GainRow(r), directionSwitches[i]->StateOn(), Diagonal());
}

// All the row controls reach their couple through PushCouple, by the row held in their Index.
void TformSpatialEffects::kRangeChange(TQORKnob *sender)
{
    PushCouple(sender->Index(), nullptr);
}

void TformSpatialEffects::dkRangeChange(TQORDoubleKnob *sender)
{
    PushCouple(sender->Index(), nullptr);
}

void TformSpatialEffects::sChange(TQORSwitch *sender)
{
    PushCouple(sender->Index(), nullptr);
}

// The id is 3000, plus 20 per channel, plus the row, so channel 2 row 1 gives 3021. The eight
// values go in the fixed order that PlayParameter reads back.
void TformSpatialEffects::RecordParameter(int r)
{
    if (virtualRoom == nullptr || r < 0 || r > 2)
        return;
    const auto i = static_cast<std::size_t>(r);
    virtualRoom->RecordVector(
        3000 + 20 * (channel - 1) + r,
        {couplingKnobs[i]->GetValue(), azimuthKnobs[i]->GetValue(), targetRangeKnobs[i]->GetValue1(),
         targetRangeKnobs[i]->GetValue2(), sourceRangeKnobs[i]->GetValue1(), sourceRangeKnobs[i]->GetValue2(),
         sweepSwitches[i]->StateOn() ? 1.0f : 0.0f, directionSwitches[i]->StateOn() ? 1.0f : 0.0f});
}

// A row out of range or fewer than eight values is ignored, and values past the eighth go unused.
void TformSpatialEffects::PlayParameter(int r, const std::vector<float> &values)
{
    if (r < 0 || r > 2 || values.size() < 8)
        return;
    const auto i = static_cast<std::size_t>(r);
    couplingKnobs[i]->SetValue(values[0]);
    azimuthKnobs[i]->SetValue(values[1]);
    targetRangeKnobs[i]->SetValues(values[2], values[3]);
    sourceRangeKnobs[i]->SetValues(values[4], values[5]);
    sweepSwitches[i]->SetStateOn(values[6] != 0.0f);
    directionSwitches[i]->SetStateOn(values[7] != 0.0f);
}

// Settings and presets

SpatialEffectsElement::Record TformSpatialEffects::ToRecord() const
{
    // The 12 slots and 3 couples are taken in the constructor's order, each converted by
    // SpatialEffectsElement::Of.
    SpatialEffectsElement::Record record;
    for (std::size_t row = 0; row < 12; ++row)
        for (std::size_t column = 0; column < 3; ++column)
            record.couples[row][column] = SpatialEffectsElement::Of(*couples[row][column]);
    record.kinds = kinds;
    return record;
}

void TformSpatialEffects::ApplyRecord(const SpatialEffectsElement::Record &record)
{
    // Neither the controls nor the set change here. LoadPreset chooses the effect again
    // afterwards, so that the loaded couples act.
    for (std::size_t row = 0; row < 12; ++row)
        for (std::size_t column = 0; column < 3; ++column)
        {
            const SpatialEffectsElement::CoupleRecord &stored = record.couples[row][column];
            // A couple stored as not initialised keeps its present settings.
            if (stored.initialised)
                couples[row][column]->Set(stored.minValue, stored.maxValue, stored.minParam, stored.maxParam,
                                          stored.isLin, stored.isAsc, 1.0f);
        }
    // The kinds are replaced wholesale, including any outside 0 to 3, which SetCurrentEffect
    // skips.
    kinds = record.kinds;
}

void TformSpatialEffects::SaveSettings(XmlElement element)
{
    // Settings and presets share one layout; SavePreset adds only "what".
    SpatialEffectsElement::Write(element, ToRecord());
}

void TformSpatialEffects::LoadSettings(const XmlElement &element)
{
    ApplyRecord(SpatialEffectsElement::Read(element));
}

void TformSpatialEffects::SavePreset(XmlElement preset)
{
    // "what" is the first effect switched on, in EQ to Chorus order, or None when no effect is on.
    int what = None;
    for (int e = EQ; e <= Chorus && what == None; ++e)
        if (EffectSwitch(e)->StateOn())
            what = e;
    preset.AddInt("what", what);
    SaveSettings(preset);
}

// Resets the way sOff does but leaves the switches alone: the set is cleared and currentEffect
// becomes -1 before the knobs are zeroed, so the kinds are not overwritten before the record
// replaces them.
void TformSpatialEffects::LoadPreset(const XmlElement &preset)
{
    const int what = SpatialEffectsElement::LenientInt(preset, "what");
    const SpatialEffectsElement::Record record = SpatialEffectsElement::Read(preset);
    coupleSet->Clear();
    SetCurrentEffect(-1);
    for (TQORKnob *knob : couplingKnobs)
        knob->SetPosition(0);
    ApplyRecord(record);
    // The effect named by "what" is switched on and every other effect is switched off.
    for (int e = EQ; e <= Chorus; ++e)
    {
        TQORSwitch *control = EffectSwitch(e);
        // The effect already on is chosen again, so that the loaded couplings act.
        if (e == what && control->StateOn())
            sEffectOn(control);
        else
            control->SetStateOn(e == what);
    }
}

// Opens a modal preset dialog on the spatial effects preset file. Its load and save actions call
// back into LoadPreset and SavePreset.
void TformSpatialEffects::bPresetsClick()
{
    TformPresets presets(
        this, "Spatial effects", ProgramFolder::File("presets/spatialeffects.xml"),
        [this](XmlElement preset) { LoadPreset(preset); }, [this](XmlElement preset) { SavePreset(preset); });
    presets.exec();
}
