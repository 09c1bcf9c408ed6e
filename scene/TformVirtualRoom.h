#pragma once

#include "shell/TformGeneral.h"

#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class DattoroRev;
class QComboBox;
class QLabel;
class QToolButton;
class RecordedSequence;
class TQOREdit;
class TQORImpulseResponsePlot;
class TQORKnob;
class TQORSwitch;

// The tool window "Virtual Sound Field": the field model of the spatial scene, the virtual room
// (length, width, height and the material of each wall) and the late reverberation. Apply
// rebuilds the scene's room with the master muted, shows the room's impulse response, sets the
// late reverberation from the room ("autoset") and runs the plate reverberator, which the window
// owns. It applies the room stored with a trajectory, is locked while a trajectory plays or
// records, and keeps its settings in settings.xml and in "presets/virtualroom.xml". It deletes
// the scene when it is destroyed.
class TformVirtualRoom : public TformGeneral
{
    Q_OBJECT

public:
    static constexpr int kMaterialCount = 8;
    static inline const char *const kLockText = "Playing or recording trajectory!";
    static inline const char *const kInvalidText = "Given values are not valid.";

    explicit TformVirtualRoom(QWidget *owner);
    ~TformVirtualRoom() override;

    void UpdateHeight() override;
    void ApplySkin() override;
    // The child "virtualroom" through LoadRoom / SaveRoom.
    void LoadSettings(const XmlElement &element) override;
    void SaveSettings(XmlElement element) override;

    // Rebuilds the scene from the panel: master muted, motion stopped, scene and reverberator
    // stopped, the room set, its impulse response shown, the late reverberation autoset and
    // started (field models 2 and 3), the scene started and the master mutes put back. Values
    // that cannot make a room are refused with a message; the scene then restarts with its room.
    void Apply();
    // While a trajectory plays or records: the panel cannot be operated and says why.
    void Lock();
    void Unlock();
    // Whether the room stored with the trajectory differs from the scene's; false for a trajectory
    // without a room. With apply, the panel takes the stored room (applied when it differs) and
    // its late-reverberation settings.
    bool ApplySequenceRoom(RecordedSequence *sequence, bool apply);
    // The scene's room size in the display unit.
    void UpdateUnits();
    // The reverberator's registers, after a connect.
    void SendReverb();
    // The content of "virtualroom" and of a preset. The reader checks the whole element first
    // (XmlError, nothing changed, for a missing or malformed key, a field model outside 0 .. 3 or
    // a room Apply would refuse); "boom" may be missing (off).
    void LoadRoom(const XmlElement &element);
    void SaveRoom(XmlElement element) const;

    // Selects the item whose coefficient is exactly the value, else shows the value with two
    // decimals; the combo keeps the exact value behind that text.
    void SelectMaterial(QComboBox *combo, float coefficient);
    void EnableRoomControls(bool on);
    void EnableBoom(bool on);
    void SetDecayAutoset(float value);

    // The late-reverberation autoset of a room with its previewed image delays (samples).
    struct Autoset
    {
        float decay = 0.0f;
        float tEnd = 0.0f; // ms
        float predelay = 0.0f;
        float volume = 0.0f;
    };
    static Autoset ComputeAutoset(int model, float reverbTime, std::span<const float> delays, float length,
                                  float width, const std::array<float, 4> &coefficients);

    // Handlers, as the controls are bound to them.
    void sPOOn();
    void sFFOn();
    void sMOOn();
    void sSOOn();
    void sOff(TQORSwitch *sender);
    void sAutosetOn();
    void sAutosetOff();
    void sModulationOn();
    void sModulationOff();
    void sBoomChange();
    void dPredelayChange();
    void dVolumeChange();
    void dColourChange();
    void buttonApplyClick();
    void buttonPresetsClick();

    // The field model switches in model order: sPO, sFF, sMO, sSO.
    std::array<TQORSwitch *, 4> ModelSwitches() const { return {sPO, sFF, sMO, sSO}; }
    std::array<QComboBox *, 4> MaterialCombos() const { return {cb0, cb1, cb2, cb3}; }
    DattoroRev &Reverb() const { return *reverb; }

    std::vector<QString> materialNames;
    std::vector<float> materialCoefficients;

    // The reverberator's parameters as last set, and the last autoset results.
    float predelay = 0.0f;
    float inputDiffusion1 = 0.7f;
    float inputDiffusion2 = 0.7f;
    float excursion = 16.0f;
    float rate = 0.0f;
    float decayDiffusion1 = 0.7f;
    float decayDiffusion2 = 0.7f;
    float decay = 0.5f;
    float volume = 0.0f;
    float colour = 1.0f;
    float autosetPredelay = 0.0f;
    float autosetVolume = 0.0f;
    bool loadingSettings = false;

    QLabel *lBlock;
    TQORSwitch *sPO;
    TQORSwitch *sFF;
    TQORSwitch *sMO;
    TQORSwitch *sSO;
    TQOREdit *editX;
    TQOREdit *editY;
    TQOREdit *editZ;
    QLabel *l1;
    QLabel *l2;
    QLabel *l3;
    QComboBox *cb0;
    QComboBox *cb1;
    QComboBox *cb2;
    QComboBox *cb3;
    QToolButton *buttonApply;
    QToolButton *buttonPresets;
    TQORImpulseResponsePlot *plotIR;
    TQORSwitch *sAutoset;
    TQORSwitch *sModulation;
    TQORSwitch *sBoom;
    TQORKnob *dPredelay;
    TQORKnob *dVolume;
    TQORKnob *dColour;
    TQOREdit *ePredelay;
    TQOREdit *eVolume;
    TQOREdit *eColour;

private:
    // A number shown in a size edit or a material combo, with the exact value it stands for.
    struct ShownValue
    {
        QString text;
        float value = 0.0f;
    };

    // What Apply reads from the panel.
    struct PanelRoom
    {
        std::array<float, 4> coefficients{};
        float length = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
        int model = 2;
    };

    // The room and late-reverberation settings of a preset, a settings element or a trajectory.
    struct StoredRoom
    {
        int model = 2;
        float length = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
        std::array<float, 4> coefficients{};
        bool autoset = true;
        bool modulation = false;
        bool boom = false;
        float predelay = 0.0f;
        float colour = 1.0f;
        float volume = 0.0f;
    };

    void FormCreate();
    void FormDestroy();
    void BuildPanel();
    void ConnectHandlers();
    // The model switch on, the others off and clickable, the controls the model uses enabled;
    // no handler runs.
    void ShowModel(int model);
    void ModelOn(int model);
    // The panel's room, or nothing when a value cannot make a room.
    std::optional<PanelRoom> ReadPanel() const;
    // A size in metres from its edit: the exact value while the edit shows its text.
    std::optional<float> ReadSize(int which) const;
    std::optional<float> ReadCoefficient(int which) const;
    void ShowSize(int which, float metres, bool general);
    void ShowImpulseResponse(std::vector<float> &delays);
    void AutosetLateReverb(const std::vector<float> &delays, const PanelRoom &room);
    void ShowMotionWindows(bool on);
    // The knobs' edits are open only while the room controls are on and autoset is off.
    void UpdateKnobEdits();
    bool Differs(const StoredRoom &stored) const;
    // The panel takes the stored room; applies it when it differs from the scene's.
    void TakeRoom(const StoredRoom &stored, bool differs, bool generalNotation);

    std::unique_ptr<DattoroRev> reverb;
    std::array<ShownValue, 3> shownSizes;
    std::array<std::optional<ShownValue>, 4> shownCoefficients;
    bool roomControlsOn = false;
    std::vector<QWidget *> roomControls;
    QLabel *labelBoom = nullptr;
    QLabel *roomOutline = nullptr;
};

extern TformVirtualRoom *formVirtualRoom;
