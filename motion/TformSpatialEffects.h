#pragma once

#include "motion/Couple.h"
#include "motion/SpatialEffectsElement.h"
#include "shell/TformGeneral.h"

#include <array>
#include <memory>
#include <vector>

class CoupleSet;
class QLabel;
class QToolButton;
class TQORDoubleKnob;
class TQORKnob;
class TQORPanel;
class TQORSwitch;

// The tool window "Spatial Effects - Channel n" of one input channel: the operator chooses one of
// the channel's effects (EQ, Flanger, Vibrato, Chorus), which switches it on in its own window,
// and couples each of its three parameters to the azimuth, distance or speed of the channel's
// source. The window owns 36 couplings (4 effects x 3 parameters x 3 kinds), keeps every effect's
// settings while another is chosen, and owns the set that applies the chosen effect's couplings.
//
// Effect and row changes are recorded into the trajectory being recorded and played back as
// parameter vectors (ids 3000 + 20 (channel - 1) + row). GUI thread only.
class TformSpatialEffects : public TformGeneral
{
    Q_OBJECT

public:
    // The effects, as the presets' "what" counts them.
    enum SpatialEffectKind : int
    {
        None = 0,
        EQ = 1,
        Flanger = 2,
        Vibrato = 3,
        Chorus = 4,
    };

    TformSpatialEffects(QWidget *owner, int channel);
    ~TformSpatialEffects() override;

    void UpdateHeight() override;
    void ApplySkin() override;
    // The 36 couples and 12 kinds (read whole first: a damaged element throws XmlError and changes
    // nothing).
    void LoadSettings(const XmlElement &element) override;
    void SaveSettings(XmlElement element) override;

    // The presets' reader and writer: "what" (the chosen effect) and the settings' children. A
    // preset is read and checked whole before anything changes.
    void LoadPreset(const XmlElement &preset);
    void SavePreset(XmlElement preset);

    // Applies a recorded parameter vector of row r (eight values); anything else is ignored.
    void PlayParameter(int r, const std::vector<float> &values);
    // Switches the four effect switches off.
    void AllEffectsOff();
    // At program end, before the effects and equaliser windows go: the couplings stop and release
    // their knobs for good.
    void StopCouplings();

    // The switch of an effect (1 EQ to 4 Chorus); none for another number.
    TQORSwitch *EffectSwitch(int kind) const;
    // The chosen effect, 0 when none is.
    int CurrentEffect() const { return currentEffect + 1; }
    // The couple of an effect (1 to 4), a parameter row and a kind column (0 azimuth, 1 distance,
    // 2 speed).
    Couple *GetCouple(int effect, int row, int column) const;
    CouplingKind GetKind(int effect, int row) const;
    CoupleSet *GetCoupleSet() const { return coupleSet.get(); }
    // The knob a couple of the effect and row drives, and the effect's switch in its own window;
    // none while that window lacks it.
    static TQORKnob *TargetKnob(int channel, int effect, int row);
    static TQORSwitch *TargetSwitch(int channel, int effect);

    const int channel;

    TQORPanel *panelChoice;
    std::array<TQORPanel *, 3> panelRows{};
    QToolButton *bPresets;
    TQORSwitch *sEQ;
    TQORSwitch *sFlanger;
    TQORSwitch *sVibrato;
    TQORSwitch *sChorus;
    std::array<QLabel *, 4> effectLabels{}; // Label13, Label41, Label42, Label44
    std::array<QLabel *, 3> rowLabels{};    // label1 to label3
    std::array<TQORKnob *, 3> couplingKnobs{};
    std::array<TQORDoubleKnob *, 3> targetRangeKnobs{};
    std::array<TQORKnob *, 3> azimuthKnobs{};
    std::array<TQORDoubleKnob *, 3> sourceRangeKnobs{};
    std::array<QLabel *, 3> sourceLabels{};
    std::array<TQORSwitch *, 3> sweepSwitches{};
    std::array<TQORSwitch *, 3> directionSwitches{};
    std::array<std::array<QLabel *, 3>, 3> sweepLabels{};     // per row: "Lin", "Log", "Sweep type"
    std::array<std::array<QLabel *, 3>, 3> directionLabels{}; // per row: "Asc", "Desc", "Direction"

    // Handlers.
    void LabelClick(int effect);
    void sEffectOn(TQORSwitch *sender);
    void sOff(TQORSwitch *sender);
    void kCouplingChange(TQORKnob *sender);
    void kRangeChange(TQORKnob *sender);
    void dkRangeChange(TQORDoubleKnob *sender);
    void sChange(TQORSwitch *sender);
    void bPresetsClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildChoice();
    void BuildRow(int r);
    int EffectOf(const TQORSwitch *control) const;
    // The effect's captions and target ranges on the rows.
    void ShowEffect(int effect);
    // The chosen effect's couples and kinds; -1 for none.
    void SetCurrentEffect(int effect);
    void ShowCouplingOff(int r);
    void ShowCouplingAzimuth(int r);
    void ShowCouplingDistance(int r);
    void ShowCouplingSpeed(int r);
    // The distance and speed rows: the source range from 0 to valueMax, full.
    void ShowSourceRange(int r, const QString &caption, float valueMax);
    void EnableSweep(int r, bool enabled);
    void EnableDirection(int r, bool enabled);
    void ShowCouple(Couple &couple, int r);
    void PushCouple(int r, Couple *couple);
    // Sets the couple of row r to what the row's controls show.
    void TakeShownCouple(int r, Couple &couple);
    void RecordParameter(int r);
    void ApplyRecord(const SpatialEffectsElement::Record &record);
    SpatialEffectsElement::Record ToRecord() const;
    // The EQ's gain row: its sweep stays linear.
    bool GainRow(int r) const { return currentEffect == 0 && r == 1; }
    float Diagonal() const;

    std::unique_ptr<CoupleSet> coupleSet;
    // By effect x 3 + parameter, then kind column.
    std::array<std::array<std::unique_ptr<Couple>, 3>, 12> couples;
    std::array<std::array<CouplingKind, 3>, 4> kinds{};
    int currentEffect = -1; // 0 EQ .. 3 Chorus, -1 none
    bool updatingControls = false;
    TQORSwitch *targetSwitch = nullptr;
    int choiceHeight = 24;
    int rowsHeight = 3 * 96;
};

extern TformSpatialEffects *formSpatialEffects1;
extern TformSpatialEffects *formSpatialEffects2;
