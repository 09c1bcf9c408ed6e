/*
 * Builds and runs the Auto Move tool window: a left panel with five memory-slot switches for each
 * scene object, and a right panel with one row of play, direction, speed, pattern-kind, order,
 * presets and store controls per object, plus the listener's spin knob. Switching a slot on
 * recalls its stored pattern into a new live pattern, attaches it to the object and starts it. The
 * row's handlers then edit that live pattern, and the store button copies it back into the
 * selected slot. While the window sets controls itself, busy is raised so that handlers fired by
 * those setters do nothing. A selectedSlot of -1 marks a row that has no live editing.
 */
#include "motion/TformAutoMove.h"

#include "motion/AutoMoveElement.h"
#include "platform/ProgramFolder.h"
#include "scene/TVirtualListener.h"
#include "scene/TVirtualRoom.h"
#include "scene/TVirtualSource.h"
#include "shell/TSkinBitmaps.h"
#include "shell/TformPresets.h"
#include "shell/ToolControls.h"
#include "widgets/TQORKnob.h"
#include "widgets/TQORPanel.h"
#include "widgets/TQORSwitch.h"

#include <QLabel>
#include <QToolButton>
#include <algorithm>
#include <cmath>

TformAutoMove *formAutoMove = nullptr;

namespace
{

// Design sizes in pixels: the two panel widths add up to 508 when the right panel shows, and each
// object row is RowHeight tall below the caption band.
constexpr int LeftWidth = 213;
constexpr int RightWidth = 295; // the spin knob clear of the right frame
constexpr int MainHeight = 174;
constexpr int HeaderHeight = 16;
constexpr int RowHeight = 52;

// Row order is the object index everywhere: 0 Source 1, 1 Source 2, 2 the listener. The suffixes
// go into control names and settings keys.
const char *const ObjectNames[3] = {"Source 1", "Source 2", "Listener"};
const char *const Suffixes[3] = {"S1", "S2", "L"};

// Clears `flag` on every path out of a scope.
class FlagScope
{
public:
    // Sets the flag to false on exit rather than restoring its earlier value, so a nested
    // FlagScope on the same flag would clear it before the outer scope ends.
    explicit FlagScope(bool &flag) : flag(flag) { flag = true; }
    ~FlagScope() { flag = false; }
    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;

private:
    bool &flag;
};

} // namespace

// The two panels sit inside panelMain and the show/hide switch sits in panelTitle. Both parents
// come from TformGeneral.
TformAutoMove::TformAutoMove(QWidget *owner)
    : TformGeneral(owner, "Auto Move"), panelLeft(new TQORPanel(panelMain)),
      panelRight(new TQORPanel(panelMain)), switchShowHideSet(new TQORSwitch(panelTitle)), dSpinL(nullptr)
{
    setObjectName("formAutoMove");
    for (TQORPanel *panel : {panelLeft, panelRight})
    {
        panel->SetPanelStyle(psPanel);
        // No top frame: the column captions stand in the top band, where its lines would cross them.
        panel->SetPanelEdges(peLeft | peRight | peBottom);
        panel->Loaded();
    }
    panelLeft->setObjectName("panelLeft");
    panelRight->setObjectName("panelRight");
    panelLeft->setGeometry(0, 0, LeftWidth, MainHeight);
    panelRight->setGeometry(LeftWidth, 0, RightWidth, MainHeight);

    switchShowHideSet->setObjectName("switchShowHideSet");
    switchShowHideSet->resize(16, 16);
    switchShowHideSet->setToolTip("Show or hide the pattern controls");
    // Starts on, matching the right panel, which is visible by default. LoadWindowState later sets
    // both together.
    switchShowHideSet->SetStateOn(true);
    switchShowHideSet->Loaded();
    connect(switchShowHideSet, &TQORSwitch::OnOn, this, &TformAutoMove::switchShowHideSetOn);
    connect(switchShowHideSet, &TQORSwitch::OnOff, this, &TformAutoMove::switchShowHideSetOff);

    ToolControls::UsePanelPalette(panelMain);
    using ToolControls::Caption;
    // Each caption as wide as its text, a point smaller than the panel's text so that neighbouring
    // ones keep apart, centred over its column and kept inside the panel.
    const auto header = [this](const char *text, int centre)
    {
        // Worked example: a 30-pixel "Spin" caption centred on 264 starts at 249. A 70-pixel one
        // would start at 229, and the clamp pulls it back to 223 (295 - 2 - 70) so that it ends
        // inside the frame.
        QLabel *caption = ToolControls::Caption(panelRight, text, QRect(0, 1, 0, HeaderHeight));
        QFont small = caption->font();
        small.setPointSize(std::max(small.pointSize() - 1, 6));
        caption->setFont(small);
        const int width = caption->fontMetrics().horizontalAdvance(caption->text()) + 2;
        caption->setGeometry(std::clamp(centre - width / 2, 1, RightWidth - 2 - width), 1, width, HeaderHeight);
    };
    header("Direction", 25);
    header("Speed", 77);
    header("Pattern", 144);
    header("Order", 211);
    header("Spin", 264);
    for (int index = 0; index < 3; ++index)
        BuildRow(index, HeaderHeight + index * RowHeight);

    // Every row starts disabled until one of its slots is recalled.
    for (int index = 0; index < 3; ++index)
        EnableControls(index, false, false);
    FormCreate();
}

TformAutoMove::~TformAutoMove()
{
    // The scene must never step or draw a pattern that is gone.
    {
        const auto guard = LockScene();
        for (int index = 0; index < 3; ++index)
            if (TVirtualObject *object = SceneObject(index);
                object != nullptr && object->GetAutoMove() == live[Check(index)].get())
                object->SetAutoMove(nullptr);
    }
    for (auto &pattern : live)
        pattern.reset();
    for (auto &slot : memories)
        slot.reset();
}

void TformAutoMove::BuildRow(int index, int top)
{
    // Rows lay out top to bottom: row index starts at HeaderHeight + index * 52, for example 120
    // for the listener.
    const QString suffix = Suffixes[index];
    ToolControls::Caption(panelLeft, ObjectNames[index], QRect(8, top + 2, 190, 14),
                          Qt::AlignLeft | Qt::AlignVCenter, true);
    for (int n = 0; n < 5; ++n)
    {
        // Slot switch names are "sS11"…"sS15", "sS21"…"sS25" and "sL1"…"sL5". The number is
        // 1-based, while the handler gets the 0-based n.
        const std::string name = (index == 2 ? "sL" : "s" + suffix.toStdString()) + std::to_string(n + 1);
        TQORSwitch *slot =
            ToolControls::Switch(panelLeft, name.c_str(), QRect(8 + n * 40, top + 22, 31, 17), index);
        slot->SetCaption(QString::number(n + 1));
        slot->setToolTip(
            QString("Memory %1 of %2: on recalls and starts it").arg(n + 1).arg(ObjectNames[index]));
        connect(slot, &TQORSwitch::OnOn, this, [this, n](TQORSwitch *sender) { sSlotOn(sender, n); });
        connect(slot, &TQORSwitch::OnOff, this, &TformAutoMove::sOff);
        slotSwitches[Check(index)][static_cast<std::size_t>(n)] = slot;
    }

    // Vertical centre line of the row that the right-panel controls are placed around.
    const int middle = top + RowHeight / 2 - 2;
    const auto makeSwitch = [&](const QString &name, QRect bounds, const QString &tip)
    {
        // Right-panel controls are named by the base name plus the suffix, for example
        // "switchPlayS2". Each carries the row index so that a handler can find its row from the
        // sender.
        TQORSwitch *control =
            ToolControls::Switch(panelRight, (name + suffix).toLatin1().constData(), bounds, index);
        control->setToolTip(tip);
        return control;
    };
    const auto makeKnob = [&](const QString &name, QRect bounds)
    {
        auto *knob = new TQORKnob(panelRight);
        knob->setObjectName(name);
        knob->setGeometry(bounds);
        knob->SetIndex(index);
        return knob;
    };
    const std::size_t i = Check(index);

    playSwitches[i] = makeSwitch("switchPlay", QRect(3, middle - 10, 20, 20), "Play");
    connect(playSwitches[i], &TQORSwitch::OnOn, this, &TformAutoMove::switchPlayOn);
    connect(playSwitches[i], &TQORSwitch::OnOff, this, &TformAutoMove::switchPlayOff);
    directionSwitches[i] = makeSwitch("switchDirection", QRect(27, middle - 10, 20, 20), "Direction");
    connect(directionSwitches[i], &TQORSwitch::OnOn, this, &TformAutoMove::switchDirectionOn);
    connect(directionSwitches[i], &TQORSwitch::OnOff, this, &TformAutoMove::switchDirectionOff);

    // The speed knob starts at half its steps. Its value maps linearly from 0 to MaxSpeed, and the
    // handlers use that value as the pattern speed.
    TQORKnob *speed = makeKnob("dSpeed" + suffix, QRect(60, middle - 17, 34, 34));
    speed->SetMin(0);
    speed->SetMax(AutoMoveParams::SpeedSteps);
    speed->SetPosition(AutoMoveParams::SpeedSteps / 2);
    speed->SetValueMode(vmLinear);
    speed->SetValueMin(0.0f);
    speed->SetValueMax(AutoMoveParams::MaxSpeed);
    speed->SetWheelStep(10);
    speed->setToolTip("Speed");
    speed->Loaded();
    connect(speed, &TQORKnob::OnChange, this, &TformAutoMove::dSpeedChange);
    speedKnobs[i] = speed;

    // Kind switches are laid out 24 pixels apart in kind order (0 ellipse to 3 cardioid). The
    // lambda passes that number to sKindOn as the kind.
    const char *kindNames[4] = {"sElipse", "sPlanetary", "sSpiral", "sCardioid"};
    const char *kindTips[4] = {"Ellipse", "Planetary", "Spiral", "Cardioid"};
    std::array<TQORSwitch *, 3> *kindTables[4] = {&elipseSwitches, &planetarySwitches, &spiralSwitches,
                                                  &cardioidSwitches};
    for (int kind = 0; kind < 4; ++kind)
    {
        TQORSwitch *control =
            makeSwitch(kindNames[kind], QRect(96 + kind * 24, middle - 12, 24, 24), kindTips[kind]);
        connect(control, &TQORSwitch::OnOn, this,
                [this, kind](TQORSwitch *sender) { sKindOn(sender, static_cast<AutoMoveKind>(kind)); });
        connect(control, &TQORSwitch::OnOff, this, &TformAutoMove::sKindOff);
        (*kindTables[kind])[i] = control;
    }

    // The order knob works in positions 0 to 10 and starts at 1. It is enabled only for a cardioid
    // in a row with a selected slot.
    TQORKnob *order = makeKnob("dOrder" + suffix, QRect(194, middle - 17, 34, 34));
    order->SetMin(0);
    order->SetMax(10);
    order->SetPosition(1);
    order->SetValueMode(vmPosition);
    order->SetWheelStep(1);
    order->setToolTip("Order of the cardioid");
    order->Loaded();
    connect(order, &TQORKnob::OnChange, this, &TformAutoMove::dOrderChange);
    orderKnobs[i] = order;

    const auto makeButton = [&](const QString &name, QRect bounds, const QString &tip)
    { return ToolControls::GlyphButton(panelRight, (name + suffix).toLatin1().constData(), bounds, tip); };
    presetsButtons[i] = makeButton("buttonPresets", QRect(230, middle - 18, 16, 16), "Presets");
    connect(presetsButtons[i], &QToolButton::clicked, this, [this, index] { buttonPresetsClick(index); });
    storeButtons[i] = makeButton("bStore", QRect(230, middle + 2, 16, 16), "Store in the selected memory");
    QFont bold = storeButtons[i]->font();
    bold.setBold(true);
    storeButtons[i]->setFont(bold);
    connect(storeButtons[i], &QToolButton::clicked, this, [this, index] { bStoreClick(index); });

    // Only the listener row gets a spin knob. It is centred on zero, and its value is negated
    // wherever it becomes a pattern's spin.
    if (index == 2)
    {
        dSpinL = makeKnob("dSpinL", QRect(247, middle - 17, 34, 34));
        dSpinL->SetMin(0);
        dSpinL->SetMax(AutoMoveParams::SpinSteps);
        dSpinL->SetPosition(AutoMoveParams::SpinSteps / 2);
        dSpinL->SetValueMode(vmLinear);
        dSpinL->SetValueMin(-AutoMoveParams::MaxSpin);
        dSpinL->SetValueMax(AutoMoveParams::MaxSpin);
        dSpinL->SetWheelStep(1);
        dSpinL->setToolTip("Spin of the listener");
        dSpinL->Loaded();
        connect(dSpinL, &TQORKnob::OnChange, this, &TformAutoMove::dSpinLChange);
    }
}

void TformAutoMove::FormCreate()
{
    // Until these are set, UpdateWidth and UpdateHeight return without resizing, so any earlier
    // calls change nothing.
    designHeights = {TitleHeight, MainHeight};
    designWidths = {LeftWidth, RightWidth};
    UpdateWidth();
    UpdateHeight();
}

std::size_t TformAutoMove::Check(int index)
{
    // Out-of-range indices map to the nearest row, for example -1 to 0 and 7 to 2, so array access
    // stays inside the three rows.
    return static_cast<std::size_t>(std::clamp(index, 0, 2));
}

std::unique_lock<std::recursive_mutex> TformAutoMove::LockScene() const
{
    // Without a room, the lock owns no mutex and guards nothing. The mutex is recursive, so
    // helpers such as RemoveLive may lock again while a caller already holds it.
    if (virtualRoom == nullptr)
        return {};
    return std::unique_lock(virtualRoom->SceneLock());
}

TVirtualObject *TformAutoMove::SceneObject(int index)
{
    if (virtualRoom == nullptr)
        return nullptr;
    switch (index)
    {
    case 0:
        // Scene sources are numbered from 1, so row 0 is source 1.
        return virtualRoom->GetSource(1);
    case 1:
        return virtualRoom->GetSource(2);
    case 2:
        return virtualRoom->GetListener();
    default:
        return nullptr;
    }
}

TAutoMove *TformAutoMove::LivePattern(int index) const
{
    return live[Check(index)].get();
}

const TAutoMove *TformAutoMove::Slot(int index, int n) const
{
    // Slots are stored row-major, five per object: listener slot 3 is element 2 * 5 + 3 = 13. n is
    // clamped to 0–4.
    return memories[Check(index) * 5 + static_cast<std::size_t>(std::clamp(n, 0, 4))].get();
}

TQORSwitch *TformAutoMove::SlotSwitch(int index, int n) const
{
    // Unlike the other lookups, this one returns null rather than clamping out-of-range arguments,
    // and n is 1-based here.
    if (index < 0 || index > 2 || n < 1 || n > 5)
        return nullptr;
    return slotSwitches[Check(index)][static_cast<std::size_t>(n - 1)];
}

std::array<TQORSwitch *, 4> TformAutoMove::KindSwitches(int index) const
{
    const std::size_t i = Check(index);
    return {elipseSwitches[i], planetarySwitches[i], spiralSwitches[i], cardioidSwitches[i]};
}

void TformAutoMove::ShowKind(int index, AutoMoveKind kind)
{
    const auto switches = KindSwitches(index);
    for (int k = 0; k < 4; ++k)
    {
        TQORSwitch *control = switches[static_cast<std::size_t>(k)];
        // The chosen switch is on and made inactive, so it cannot be clicked off; the others are
        // off and clickable. A kind outside 0–3 matches no switch, which turns all four off.
        control->SetStateOn(k == kind);
        control->SetActive(k != kind);
    }
}

void TformAutoMove::EnableControls(int index, bool enabled, bool cardioid)
{
    const std::size_t i = Check(index);
    for (QWidget *control : std::initializer_list<QWidget *>{
             speedKnobs[i], playSwitches[i], directionSwitches[i], elipseSwitches[i], planetarySwitches[i],
             spiralSwitches[i], cardioidSwitches[i], presetsButtons[i], storeButtons[i]})
        control->setEnabled(enabled);
    // The order knob needs both conditions, because only the cardioid uses an order.
    orderKnobs[i]->setEnabled(enabled && cardioid);
    if (index == 2)
        dSpinL->setEnabled(enabled);
}

float TformAutoMove::Diagonal() const
{
    // Falls back to 1 without a room, so diagonal scalings leave values unchanged.
    return virtualRoom != nullptr ? virtualRoom->GetDiagonal() : 1.0f;
}

point2D TformAutoMove::ObjectPosition(int index) const
{
    const TVirtualObject *object = SceneObject(index);
    // Without an object, the result is a default-constructed point.
    return object != nullptr ? point2D(object->x, object->y) : point2D();
}

void TformAutoMove::RemoveLive(int index)
{
    const std::size_t i = Check(index);
    const auto guard = LockScene();
    // The object is detached only when it still carries this window's pattern. The pattern is
    // deleted with the scene lock still held.
    if (TVirtualObject *object = SceneObject(index);
        object != nullptr && object->GetAutoMove() == live[i].get())
        object->SetAutoMove(nullptr);
    live[i].reset();
}

void TformAutoMove::AttachPattern(std::unique_ptr<TAutoMove> pattern, int index)
{
    const std::size_t i = Check(index);
    TVirtualObject *object = SceneObject(index);
    // Returning here destroys the pattern passed in, and the live pattern stays as it was.
    if (pattern == nullptr || object == nullptr)
        return;
    const auto guard = LockScene();
    AutoMoveParams params;
    // With a live pattern, its parameters carry over to the new kind. Without one, defaults come
    // from the controls; for example, a 6 m by 4 m room gives a = b = 0.1 * (6 + 4) = 1.
    if (live[i] != nullptr)
    {
        params = live[i]->GetParams(1.0f);
        // RemoveLive locks again; the recursive mutex allows it while the guard is held.
        RemoveLive(index);
    }
    else
    {
        params.a = 0.1f * (virtualRoom->GetRoomLength() + virtualRoom->GetRoomWidth());
        params.b = params.a;
        params.speed = speedKnobs[i]->GetValue();
        params.direction = directionSwitches[i]->StateOn() ? -1 : 1;
        params.spin = index == 2 ? -dSpinL->GetValue() : 0.0f;
        params.t = 0.0;
        params.order = orderKnobs[i]->Position();
    }
    pattern->Init(point2D(object->x, object->y), params.a, params.b, params.rotation, params.speed,
                  params.direction, params.spin, params.t, params.order, 1.0f);
    live[i] = std::move(pattern);
    object->SetAutoMove(live[i].get());
    // The new pattern runs only if the row's play switch is on.
    if (playSwitches[i]->StateOn())
        live[i]->Start();
}

void TformAutoMove::RecallSlot(int index, int n)
{
    const std::size_t i = Check(index);
    std::unique_ptr<TAutoMove> &slot = memories[i * 5 + static_cast<std::size_t>(n)];
    std::unique_ptr<TAutoMove> pattern;
    AutoMoveParams params;
    {
        // Raising busy makes the handlers fired by the control setters below ignore their events
        // while the recalled values are shown.
        FlagScope guard(busy);
        selectedSlot[i] = n;
        if (slot == nullptr)
        {
            // An empty slot is filled with a default stopped ellipse (a = b = 0.1, speed 0,
            // direction 1, order 1) and keeps it, so recalling always has a pattern to copy.
            slot = TAutoMove::Create(AutoMoveKinds::Elipse);
            slot->Init(ObjectPosition(index), 0.1f, 0.1f, 0.0f, 0.0f, 1, 0.0f, 0.0, 1, 1.0f);
        }
        // Scaling by the diagonal turns the slot's diagonal fractions into the room sizes used by
        // the live pattern.
        params = slot->GetParams(Diagonal());
        // The old live pattern is detached and deleted before its replacement is built, so the
        // object never points at a pattern about to be reset.
        RemoveLive(index);
        pattern = TAutoMove::Create(params.kind);
        pattern->Stop();
        {
            const auto lock = LockScene();
            pattern->Init(ObjectPosition(index), params, 1.0f);
        }
        EnableControls(index, true, params.kind == AutoMoveKinds::Cardioid);
        speedKnobs[i]->SetValue(params.speed);
        directionSwitches[i]->SetStateOn(params.direction == -1);
        ShowKind(index, params.kind);
        orderKnobs[i]->SetPosition(params.order);
        if (index == 2)
            dSpinL->SetValue(-params.spin);
        const auto lock = LockScene();
        live[i] = std::move(pattern);
        if (TVirtualObject *object = SceneObject(index))
            object->SetAutoMove(live[i].get());
    }
    // This runs after busy is cleared, so the play handler may see it too. The explicit Start
    // below starts the pattern either way.
    playSwitches[i]->SetStateOn(true);
    const auto lock = LockScene();
    if (live[i] != nullptr)
        live[i]->Start();
}

void TformAutoMove::StoreSlot(int index, int n)
{
    const std::size_t i = Check(index);
    // Nothing is stored when the row has no live pattern.
    if (live[i] == nullptr)
        return;
    AutoMoveParams params;
    {
        const auto guard = LockScene();
        // The parameters are copied under the lock because the scene may be stepping this pattern.
        // The stored copy is built from them afterwards, outside the lock.
        params = live[i]->GetParams(1.0f);
    }
    std::unique_ptr<TAutoMove> stored = TAutoMove::Create(params.kind);
    stored->Init(ObjectPosition(index), params, Diagonal());
    // The slot's previous pattern is deleted here. Slots are never attached to objects, so no
    // detach is needed.
    memories[i * 5 + static_cast<std::size_t>(n)] = std::move(stored);
}

void TformAutoMove::StopAll()
{
    // All switches are turned off before any is made active again.
    for (auto &row : slotSwitches)
        for (TQORSwitch *slot : row)
            slot->SetStateOn(false);
    for (auto &row : slotSwitches)
        for (TQORSwitch *slot : row)
            slot->SetActive(true);
}

// Handlers

void TformAutoMove::switchPlayOn(TQORSwitch *sender)
{
    const std::size_t i = Check(sender->Index());
    // Each edit handler ignores the event while the window is setting controls, when no slot is
    // selected, or when there is no live pattern.
    if (busy || selectedSlot[i] < 0 || live[i] == nullptr)
        return;
    const auto guard = LockScene();
    live[i]->Start();
}

void TformAutoMove::switchPlayOff(TQORSwitch *sender)
{
    const std::size_t i = Check(sender->Index());
    if (busy || selectedSlot[i] < 0 || live[i] == nullptr)
        return;
    const auto guard = LockScene();
    live[i]->Stop();
}

void TformAutoMove::switchDirectionOn(TQORSwitch *sender)
{
    const std::size_t i = Check(sender->Index());
    if (busy || selectedSlot[i] < 0 || live[i] == nullptr)
        return;
    // Direction switch on means -1 and off means 1, the same mapping AttachPattern and RecallSlot
    // use.
    const auto guard = LockScene();
    live[i]->SetDirection(-1);
}

void TformAutoMove::switchDirectionOff(TQORSwitch *sender)
{
    const std::size_t i = Check(sender->Index());
    if (busy || selectedSlot[i] < 0 || live[i] == nullptr)
        return;
    const auto guard = LockScene();
    live[i]->SetDirection(1);
}

void TformAutoMove::dSpeedChange(TQORKnob *sender)
{
    const std::size_t i = Check(sender->Index());
    if (busy || selectedSlot[i] < 0 || live[i] == nullptr)
        return;
    const auto guard = LockScene();
    live[i]->SetSpeed(sender->GetValue());
}

void TformAutoMove::sKindOn(TQORSwitch *sender, AutoMoveKind kind)
{
    if (busy)
        return;
    const int index = sender->Index();
    const std::size_t i = Check(index);
    // The other kind switches are turned off here, and sKindOff makes each of them clickable
    // again.
    sender->SetActive(false);
    for (TQORSwitch *other : KindSwitches(index))
        if (other != sender)
            other->SetStateOn(false);
    orderKnobs[i]->setEnabled(kind == AutoMoveKinds::Cardioid && selectedSlot[i] >= 0);
    // Without a selected slot, only the display changes; no pattern is built.
    if (selectedSlot[i] < 0)
        return;
    std::unique_ptr<TAutoMove> pattern = TAutoMove::Create(kind);
    // Only a new cardioid takes the order knob's value. AttachPattern then carries over the rest
    // of the live pattern's parameters.
    if (kind == AutoMoveKinds::Cardioid)
        pattern->SetOrder(static_cast<std::int32_t>(orderKnobs[i]->GetValue()));
    AttachPattern(std::move(pattern), index);
}

void TformAutoMove::sKindOff(TQORSwitch *sender)
{
    if (!busy)
        sender->SetActive(true);
}

void TformAutoMove::dOrderChange(TQORKnob *sender)
{
    const std::size_t i = Check(sender->Index());
    if (busy || selectedSlot[i] < 0 || live[i] == nullptr)
        return;
    const auto guard = LockScene();
    live[i]->SetOrder(sender->Position());
    // A redraw is requested only here among the edit handlers.
    if (virtualRoom != nullptr)
        virtualRoom->SetRedraw(true);
}

void TformAutoMove::dSpinLChange(TQORKnob *sender)
{
    // Unlike the other handlers, this one checks neither busy nor a selected slot. Any live
    // listener pattern takes the knob's value, negated.
    if (live[2] == nullptr)
        return;
    const auto guard = LockScene();
    live[2]->SetSpin(-sender->GetValue());
}

void TformAutoMove::switchShowHideSetOn()
{
    panelRight->show();
    UpdateWidth();
}

void TformAutoMove::switchShowHideSetOff()
{
    panelRight->hide();
    UpdateWidth();
}

void TformAutoMove::sSlotOn(TQORSwitch *sender, int n)
{
    const int index = sender->Index();
    // While unarmed, each other switch that goes off still detaches its row's pattern through sOff
    // but leaves the controls enabled. The recall right after re-enables them anyway.
    slotSwitchesArmed = false;
    for (TQORSwitch *other : slotSwitches[Check(index)])
        if (other != sender)
            other->SetStateOn(false);
    slotSwitchesArmed = true;
    RecallSlot(index, n);
}

void TformAutoMove::sOff(TQORSwitch *sender)
{
    const int index = sender->Index();
    RemoveLive(index);
    selectedSlot[Check(index)] = -1;
    // Only an off that the operator makes, not one caused by choosing another slot, disables the
    // row.
    if (slotSwitchesArmed)
        EnableControls(index, false, false);
}

void TformAutoMove::bStoreClick(int index)
{
    // Store does nothing when no slot of the row is selected.
    if (selectedSlot[Check(index)] >= 0)
        StoreSlot(index, selectedSlot[Check(index)]);
}

void TformAutoMove::buttonPresetsClick(int index)
{
    // The dialog runs modally on presets/automove.xml in the program folder. Its load and save
    // callbacks act on this row only.
    TformPresets presets(
        this, QString("Auto Move - ") + ObjectNames[Check(index)],
        ProgramFolder::File("presets/automove.xml"),
        [this, index](XmlElement preset) { LoadPreset(preset, index); },
        [this, index](XmlElement preset) { SavePreset(preset, index); });
    presets.exec();
}

void TformAutoMove::LoadPreset(const XmlElement &preset, int index)
{
    const std::size_t i = Check(index);
    // Read whole before anything changes.
    const AutoMoveParams params = AutoMoveElement::ReadParams(preset);
    // Kinds past the cardioid are unknown: no kind switch shows, and no pattern is attached.
    const bool known = params.kind <= AutoMoveKinds::Cardioid;
    {
        FlagScope guard(busy);
        speedKnobs[i]->SetValue(params.speed);
        directionSwitches[i]->SetStateOn(params.direction == -1);
        // A loaded preset never starts on its own: play goes off, and any new pattern is stopped.
        playSwitches[i]->SetStateOn(false);
        ShowKind(index, known ? params.kind : AutoMoveKind(255));
        orderKnobs[i]->SetPosition(params.order);
        // Set before the new pattern is in place, so that the knob's steps do not round its spin.
        if (index == 2)
            dSpinL->SetValue(-params.spin);
        const bool selected = selectedSlot[i] >= 0;
        orderKnobs[i]->setEnabled(selected && params.kind == AutoMoveKinds::Cardioid);
        // Without a selected slot, only the controls take the preset; no pattern is attached.
        if (selected)
        {
            RemoveLive(index);
            if (known)
            {
                std::unique_ptr<TAutoMove> pattern = TAutoMove::Create(params.kind);
                pattern->Stop();
                const auto lock = LockScene();
                // The scale 1 / diagonal is the inverse of the one SavePreset uses, so a preset
                // keeps its sizes relative to the room.
                pattern->Init(ObjectPosition(index), params, 1.0f / Diagonal());
                live[i] = std::move(pattern);
                if (TVirtualObject *object = SceneObject(index))
                    object->SetAutoMove(live[i].get());
            }
            if (virtualRoom != nullptr)
                virtualRoom->SetRedraw(true);
        }
    }
}

void TformAutoMove::SavePreset(XmlElement preset, int index)
{
    const std::size_t i = Check(index);
    AutoMoveParams params;
    // A live pattern is saved with its sizes scaled by 1 / diagonal, the inverse of LoadPreset.
    if (live[i] != nullptr)
    {
        const auto guard = LockScene();
        params = live[i]->GetParams(1.0f / Diagonal());
    }
    else
    {
        // What an empty slot recalls, with the speed and direction the controls show.
        params.speed = speedKnobs[i]->GetValue();
        params.direction = directionSwitches[i]->StateOn() ? -1 : 1;
        params.kind = AutoMoveKinds::Elipse;
        const auto switches = KindSwitches(index);
        // If more than one switch is on, the last one wins. If none is on, the kind stays Elipse.
        for (int k = 0; k < 4; ++k)
            if (switches[static_cast<std::size_t>(k)]->StateOn())
                params.kind = static_cast<AutoMoveKind>(k);
    }
    AutoMoveElement::WriteParams(preset, params);
}

// Frame

void TformAutoMove::UpdateWidth()
{
    // Zero until FormCreate runs. Afterwards, the width is 508 with the right panel and 213
    // without it.
    if (designWidths[0] == 0)
        return;
    setFixedWidth(designWidths[0] + (panelRight->isHidden() ? 0 : designWidths[1]));
}

void TformAutoMove::UpdateHeight()
{
    if (designHeights[0] == 0)
        return;
    // The window keeps only the title's height while panelMain is hidden.
    setFixedHeight(designHeights[0] + (panelMain->isHidden() ? 0 : designHeights[1]));
    TformGeneral::UpdateHeight();
}

void TformAutoMove::resizeEvent(QResizeEvent *event)
{
    TformGeneral::resizeEvent(event);
    // The switch sits 57 pixels (3 × (3 + 16)) left of the right edge and is centred vertically in
    // the title bar, so it follows the edge when the width changes.
    switchShowHideSet->move(width() - 3 * (3 + 16), (TitleHeight - 16) / 2);
}

void TformAutoMove::ApplySkin()
{
    TformGeneral::ApplySkin();
    const TSkinBitmaps &skin = *SkinBitmaps;
    panelLeft->SetWallpaperBitmap(skin.Bitmap(u"panel"));
    panelRight->SetWallpaperBitmap(skin.Bitmap(u"panel"));
    switchShowHideSet->SetSwitchBitmap(skin.Bitmap(u"showHidePlots"));
    for (std::size_t i = 0; i < 3; ++i)
    {
        for (TQORKnob *knob : {speedKnobs[i], orderKnobs[i]})
        {
            knob->SetKnobBitmap(skin.Bitmap(u"smallKnob"));
            knob->SetPointerBitmap(skin.Bitmap(u"smallPointer"));
        }
        playSwitches[i]->SetSwitchBitmap(skin.Bitmap(u"play"));
        directionSwitches[i]->SetSwitchBitmap(skin.Bitmap(u"direction"));
        elipseSwitches[i]->SetSwitchBitmap(skin.Bitmap(u"elipse"));
        planetarySwitches[i]->SetSwitchBitmap(skin.Bitmap(u"planetary"));
        spiralSwitches[i]->SetSwitchBitmap(skin.Bitmap(u"spiral"));
        cardioidSwitches[i]->SetSwitchBitmap(skin.Bitmap(u"cardioid"));
        ToolControls::SetGlyph(presetsButtons[i], skin.Bitmap(u"presets"));
        ToolControls::SetGlyph(storeButtons[i], skin.Bitmap(u"store"));
        for (TQORSwitch *slot : slotSwitches[i])
            slot->SetSwitchBitmap(skin.Bitmap(u"button"));
    }
    // dSpinL is used here without a null check; the constructor's listener row always creates it.
    dSpinL->SetKnobBitmap(skin.Bitmap(u"spin"));
    dSpinL->SetPointerBitmap(skin.Bitmap(u"smallPointer"));
}

void TformAutoMove::LoadWindowState(const XmlElement &element)
{
    // Any value other than "yes", including a missing one, hides the right panel.
    const bool right = element.ReadText("right") == "yes";
    panelRight->setVisible(right);
    switchShowHideSet->SetStateOn(right);
    UpdateWidth();
    TformGeneral::LoadWindowState(element);
}

void TformAutoMove::SaveWindowState(XmlElement element)
{
    element.AddYesNo("right", !panelRight->isHidden());
    TformGeneral::SaveWindowState(element);
}

void TformAutoMove::LoadSettings(const XmlElement &element)
{
    // All 15 slots are read into a local array first, so a throw from ReadSlot leaves memories
    // unchanged. Neither the live patterns nor the selected slots are touched.
    std::array<std::unique_ptr<TAutoMove>, 15> read;
    for (int n = 0; n < 5; ++n)
        for (int index = 0; index < 3; ++index)
            read[static_cast<std::size_t>(index * 5 + n)] = AutoMoveElement::ReadSlot(
                element.Child(std::string("am") + Suffixes[index] + std::to_string(n)));
    memories = std::move(read);
}

void TformAutoMove::SaveSettings(XmlElement element)
{
    for (int n = 0; n < 5; ++n)
        for (int index = 0; index < 3; ++index)
            AutoMoveElement::WriteSlot(element.Add(std::string("am") + Suffixes[index] + std::to_string(n)),
                                       memories[static_cast<std::size_t>(index * 5 + n)].get());
}
