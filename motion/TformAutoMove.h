#pragma once

#include "motion/TAutoMove.h"
#include "shell/TformGeneral.h"

#include <array>
#include <memory>
#include <mutex>

class QLabel;
class QToolButton;
class TQORKnob;
class TQORPanel;
class TQORSwitch;
class TVirtualObject;

// The tool window "Auto Move": for each scene object (0 Source 1, 1 Source 2, 2 the listener) a
// movement pattern of one of four shapes with its play, direction, speed and order controls (and
// the listener's spin), five memory slots and its presets. The window owns the 15 slot patterns
// and every pattern it attaches to an object; the scene steps and draws the attached ones.
//
// Every attach, detach, deletion and parameter change of an attached pattern runs under the scene
// lock. Slots hold a and b as fractions of the room's diagonal.
class TformAutoMove : public TformGeneral
{
    Q_OBJECT

public:
    explicit TformAutoMove(QWidget *owner);
    ~TformAutoMove() override;

    // Switches the 15 slot switches off (each that was on removes its object's pattern) and makes
    // all of them clickable.
    void StopAll();

    void UpdateWidth() override;
    void UpdateHeight() override;
    void ApplySkin() override;
    // "right" ("yes" shows the right panel), then the base keys.
    void LoadWindowState(const XmlElement &element) override;
    void SaveWindowState(XmlElement element) override;
    // The 15 slots "amS10", "amS20", "amL0", "amS11", ... "amL4"; a missing or damaged slot
    // throws XmlError and changes no slot.
    void LoadSettings(const XmlElement &element) override;
    void SaveSettings(XmlElement element) override;

    // The scene object of an index: 0 Source 1, 1 Source 2, 2 the listener; none otherwise or
    // without a scene.
    static TVirtualObject *SceneObject(int index);
    // The pattern this window has attached to the object of the index, or none.
    TAutoMove *LivePattern(int index) const;
    // The pattern of memory slot n (0 to 4) of the object, or none.
    const TAutoMove *Slot(int index, int n) const;
    int SelectedSlot(int index) const { return selectedSlot[Check(index)]; }
    // The slot switch "sS1n", "sS2n" or "sLn" (n 1 to 5) of the object of the index.
    TQORSwitch *SlotSwitch(int index, int n) const;

    // The presets' reader and writer for the object of the index; the reader throws XmlError on a
    // preset that lacks a key, before anything changes.
    void LoadPreset(const XmlElement &preset, int index);
    void SavePreset(XmlElement preset, int index);

    // Controls, per object by index.
    TQORPanel *panelLeft;
    TQORPanel *panelRight;
    TQORSwitch *switchShowHideSet;
    std::array<TQORSwitch *, 3> playSwitches{};
    std::array<TQORKnob *, 3> speedKnobs{};
    std::array<TQORSwitch *, 3> directionSwitches{};
    std::array<TQORSwitch *, 3> elipseSwitches{};
    std::array<TQORSwitch *, 3> planetarySwitches{};
    std::array<TQORSwitch *, 3> spiralSwitches{};
    std::array<TQORSwitch *, 3> cardioidSwitches{};
    std::array<TQORKnob *, 3> orderKnobs{};
    std::array<QToolButton *, 3> presetsButtons{};
    std::array<QToolButton *, 3> storeButtons{};
    TQORKnob *dSpinL;
    std::array<std::array<TQORSwitch *, 5>, 3> slotSwitches{};

    // Handlers.
    void switchPlayOn(TQORSwitch *sender);
    void switchPlayOff(TQORSwitch *sender);
    void switchDirectionOn(TQORSwitch *sender);
    void switchDirectionOff(TQORSwitch *sender);
    void dSpeedChange(TQORKnob *sender);
    // A pattern switch went on (kind 0 ellipse, 1 planetary, 2 spiral, 3 cardioid) or off.
    void sKindOn(TQORSwitch *sender, AutoMoveKind kind);
    void sKindOff(TQORSwitch *sender);
    void dOrderChange(TQORKnob *sender);
    void dSpinLChange(TQORKnob *sender);
    void switchShowHideSetOn();
    void switchShowHideSetOff();
    void sSlotOn(TQORSwitch *sender, int n);
    void sOff(TQORSwitch *sender);
    void bStoreClick(int index);
    void buttonPresetsClick(int index);

private:
    static std::size_t Check(int index);
    std::unique_lock<std::recursive_mutex> LockScene() const;
    void BuildRow(int index, int top);
    // The four pattern switches of the object, in kind order.
    std::array<TQORSwitch *, 4> KindSwitches(int index) const;
    // The kind switch on, the other three off and clickable.
    void ShowKind(int index, AutoMoveKind kind);
    void EnableControls(int index, bool enabled, bool cardioid);
    float Diagonal() const;
    point2D ObjectPosition(int index) const;
    // Detaches and deletes the object's live pattern.
    void RemoveLive(int index);
    void AttachPattern(std::unique_ptr<TAutoMove> pattern, int index);
    void RecallSlot(int index, int n);
    void StoreSlot(int index, int n);
    void FormCreate();
    void resizeEvent(QResizeEvent *event) override;

    std::array<std::unique_ptr<TAutoMove>, 15> memories;
    std::array<std::unique_ptr<TAutoMove>, 3> live;
    std::array<int, 3> selectedSlot{-1, -1, -1};
    bool busy = false;
    bool slotSwitchesArmed = true;
    std::array<int, 2> designHeights{};
    std::array<int, 2> designWidths{};
};

extern TformAutoMove *formAutoMove;
