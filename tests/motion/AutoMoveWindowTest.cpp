// The auto-move window on a scene: recalling, storing and switching slots, the pattern kinds,
// presets and the settings element, and a recalled pattern streaming to the simulated unit.
#include "motion/AutoMoveElement.h"
#include "motion/TformAutoMove.h"
#include "shell/XmlDocument.h"
#include "tests/motion/SceneUnitLink.h"
#include "tests/scene/SceneFixture.h"
#include "tests/widgets/InputEvents.h"
#include "widgets/TQORKnob.h"
#include "widgets/TQORSwitch.h"

#include <QToolButton>
#include <cmath>
#include <memory>

namespace
{

using namespace AutoMoveKinds;

// Each test gets an 8 by 6 motion-optimized room and a new auto-move window. Objects are reached
// by index 0 to 2, and only index 2 has the spin knob dSpinL. Slot switches are numbered 1 to 5,
// while Slot() and SelectedSlot() count from 0, so ClickSlot(1, 2) acts on Slot(1, 1).
class AutoMoveWindowTest : public SceneFixture
{
protected:
    AutoMoveWindowTest()
    {
        // Stored slot sizes are fractions of the room diagonal, so the tests compare live sizes
        // against room->GetDiagonal(). One test later reruns SetModel with 16 by 12 to show the
        // rescale.
        SetModel(TVirtualRoom::MotionOptimized, 8.0f, 6.0f);
        window = std::make_unique<TformAutoMove>(nullptr);
        formAutoMove = window.get();
    }

    ~AutoMoveWindowTest() override
    {
        // The global is cleared first and the window destroyed second.
        // ClosingTheWindowDetachesItsPatterns uses the same order and shows that destroying the
        // window detaches its patterns from the objects.
        formAutoMove = nullptr;
        window.reset();
    }

    // SceneObject is static, so the object is looked up through the class rather than this window.
    TVirtualObject &Object(int index) { return *TformAutoMove::SceneObject(index); }
    // Where copies the coordinates, so a later tick does not change a value already taken.
    point2D Where(int index) { return point2D(Object(index).x, Object(index).y); }
    // The live pattern is the copy attached to the object, separate from the stored slot: changing
    // the live speed leaves Slot()'s speed as it was.
    TAutoMove *Live(int index) { return window->LivePattern(index); }

    // The slot switch of an object clicked with the mouse.
    void ClickSlot(int index, int n) { InputEvents::Press(window->SlotSwitch(index, n), QPoint(5, 5)); }

    // Checks the nine controls that follow whether a slot is selected. The order knob is left out
    // because its enabled state follows the kind: off for an ellipse, on for a cardioid.
    void ExpectControlsEnabled(int index, bool enabled)
    {
        // The control arrays are indexed by std::size_t, so the object index is converted once
        // here.
        const auto i = static_cast<std::size_t>(index);
        for (QWidget *control : std::initializer_list<QWidget *>{
                 window->speedKnobs[i], window->playSwitches[i], window->directionSwitches[i],
                 window->elipseSwitches[i], window->planetarySwitches[i], window->spiralSwitches[i],
                 window->cardioidSwitches[i], window->presetsButtons[i], window->storeButtons[i]})
            EXPECT_EQ(control->isEnabled(), enabled) << control->objectName().toStdString();
        // Only object 2 has the dSpinL knob, so it is checked for that index alone.
        if (index == 2)
        {
            EXPECT_EQ(window->dSpinL->isEnabled(), enabled);
        }
    }

    std::unique_ptr<TformAutoMove> window;
};

TEST_F(AutoMoveWindowTest, AnEmptySlotRecallsAStillEllipseAndItsSwitchOffRemovesIt)
{
    // With no slot selected, every control of the object starts disabled.
    ExpectControlsEnabled(1, false);
    Object(1).SetPosition(3.0f, 2.0f);
    ClickSlot(1, 2);

    const TAutoMove *slot = window->Slot(1, 1);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->GetKind(), Elipse);
    // The stored A of an empty slot's default ellipse is 0.1 as a fraction of the diagonal. The
    // live copy holds that fraction times the room diagonal.
    EXPECT_FLOAT_EQ(slot->GetA(), 0.1f);
    TAutoMove *live = Live(1);
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(Object(1).GetAutoMove(), live);
    EXPECT_FLOAT_EQ(live->GetA(), 0.1f * room->GetDiagonal());
    EXPECT_EQ(live->GetOrder(), 1);
    EXPECT_TRUE(live->IsRunning());
    EXPECT_EQ(window->SelectedSlot(1), 1);
    // A new pattern starts with the speed knob at 0, so it runs but does not advance; the ticks
    // below confirm this.
    EXPECT_EQ(window->speedKnobs[1]->Position(), 0);
    EXPECT_TRUE(window->playSwitches[1]->StateOn());
    EXPECT_TRUE(window->elipseSwitches[1]->StateOn());
    // The switch of the current kind is on and inactive, so it cannot be clicked off; another kind
    // must be chosen instead.
    EXPECT_FALSE(window->elipseSwitches[1]->Active());
    ExpectControlsEnabled(1, true);
    EXPECT_FALSE(window->orderKnobs[1]->isEnabled());

    // Five ticks at speed 0 must leave the object exactly where it was placed.
    for (int tick = 0; tick < 5; ++tick)
        Tick();
    EXPECT_FLOAT_EQ(Object(1).x, 3.0f) << "speed 0: the object stands on its path";
    EXPECT_FLOAT_EQ(Object(1).y, 2.0f);

    // Clicking the selected slot's switch again removes the live pattern and detaches it from the
    // object. SelectedSlot returning -1 means no slot is selected.
    ClickSlot(1, 2);
    EXPECT_EQ(Live(1), nullptr);
    EXPECT_EQ(Object(1).GetAutoMove(), nullptr);
    EXPECT_EQ(window->SelectedSlot(1), -1);
    ExpectControlsEnabled(1, false);
    EXPECT_TRUE(window->playSwitches[1]->StateOn()) << "the switches keep their states";
    EXPECT_TRUE(window->elipseSwitches[1]->StateOn());
}

TEST_F(AutoMoveWindowTest, ARecalledSlotMovesItsObjectTickByTick)
{
    Object(0).SetPosition(3.0f, 3.0f);
    ClickSlot(0, 1);
    window->speedKnobs[0]->SetPosition(50); // 0.0125 per tick
    TAutoMove *live = Live(0);
    ASSERT_NE(live, nullptr);
    // The speed knob is linear at 0.00025 per position: 50 gives 0.0125, 80 gives 0.02 and the
    // full 100 gives 0.025.
    EXPECT_FLOAT_EQ(live->GetStep(), 0.0125f);
    for (int tick = 1; tick <= 20; ++tick)
    {
        Tick();
        // The phase starts at 0 and grows by one step per tick, so after tick n it is n times the
        // step. The phase is a double, hence the 1e-12 tolerance.
        EXPECT_NEAR(live->GetPhase(), tick * static_cast<double>(live->GetStep()), 1e-12);
        // On every tick the object's coordinates are the pattern's position at its current phase.
        const point2D expected = live->PositionAt(live->GetPhase());
        EXPECT_FLOAT_EQ(Object(0).x, expected.x);
        EXPECT_FLOAT_EQ(Object(0).y, expected.y);
    }
    // Direction, play and speed act on the running pattern.
    window->directionSwitches[0]->SetStateOn(true);
    // Turning the direction switch on negates the step of the running pattern in place.
    EXPECT_FLOAT_EQ(live->GetStep(), -0.0125f);
    window->playSwitches[0]->SetStateOn(false);
    EXPECT_FALSE(live->IsRunning());
    const point2D stopped = Where(0);
    Tick();
    // Exact equality is used because a stopped pattern must not move the object at all, and its
    // velocity must read 0.
    EXPECT_EQ(Object(0).x, stopped.x);
    EXPECT_EQ(Object(0).GetVelocityX(), 0.0f);
}

TEST_F(AutoMoveWindowTest, AnotherSlotReplacesTheLiveCopyAndLeavesTheFirstAsItWas)
{
    Object(2).SetPosition(2.0f, 2.0f);
    ClickSlot(2, 2);
    // Position 80 on the linear knob is 80 × 0.00025 = 0.02, the stored speed checked at the end.
    window->speedKnobs[2]->SetPosition(80);
    // bStoreClick copies the live pattern into the selected slot, here Slot(2, 1) from switch 2.
    window->bStoreClick(2);
    ASSERT_NE(window->Slot(2, 1), nullptr);
    const float storedSpeed = window->Slot(2, 1)->GetSpeed();

    // Switch 4 turns switch 2 off. Slot 3 is empty, so the live copy becomes a fresh default
    // ellipse with speed 0.
    ClickSlot(2, 4);
    EXPECT_FALSE(window->SlotSwitch(2, 2)->StateOn());
    EXPECT_TRUE(window->SlotSwitch(2, 4)->StateOn());
    EXPECT_EQ(window->SelectedSlot(2), 3);
    ExpectControlsEnabled(2, true);
    ASSERT_NE(Live(2), nullptr);
    EXPECT_EQ(Live(2)->GetSpeed(), 0.0f);
    // The stored slot 1 keeps the speed it had when stored, after the live copy was replaced.
    EXPECT_EQ(window->Slot(2, 1)->GetSpeed(), storedSpeed);
    EXPECT_FLOAT_EQ(storedSpeed, 0.02f);
}

TEST_F(AutoMoveWindowTest, AKindChangeKeepsEveryParameterAndTheObjectStays)
{
    Object(2).SetPosition(4.0f, 2.5f);
    ClickSlot(2, 1);
    TAutoMove *first = Live(2);
    {
        // The live pattern is changed under the scene lock, as in every test here that writes to
        // it directly.
        std::lock_guard guard(room->SceneLock());
        // Gives every parameter a non-default value, including direction -1 and order 4, so the
        // kind change below has something to carry over.
        first->Init(Where(2), 1.2f, 0.7f, 0.4f, 0.01f, -1, 0.005f, 2.5, 4, 1.0f);
    }
    Tick();
    const point2D before = Where(2);
    const AutoMoveParams params = first->GetParams(1.0f);

    // Turning the cardioid on turns the ellipse off and makes the ellipse switch clickable again.
    // Live(2) is fetched anew because the kind change gives the object another pattern.
    window->cardioidSwitches[2]->SetStateOn(true);
    EXPECT_FALSE(window->elipseSwitches[2]->StateOn());
    EXPECT_TRUE(window->elipseSwitches[2]->Active());
    EXPECT_FALSE(window->cardioidSwitches[2]->Active());
    EXPECT_TRUE(window->orderKnobs[2]->isEnabled());
    TAutoMove *cardioid = Live(2);
    ASSERT_NE(cardioid, nullptr);
    EXPECT_EQ(cardioid->GetKind(), Cardioid);
    // All eight parameters carry over unchanged, compared exactly.
    const AutoMoveParams kept = cardioid->GetParams(1.0f);
    EXPECT_EQ(kept.a, params.a);
    EXPECT_EQ(kept.b, params.b);
    EXPECT_EQ(kept.rotation, params.rotation);
    EXPECT_EQ(kept.speed, params.speed);
    EXPECT_EQ(kept.direction, params.direction);
    EXPECT_EQ(kept.spin, params.spin);
    EXPECT_EQ(kept.t, params.t);
    EXPECT_EQ(kept.order, params.order);
    // The cardioid's position at its phase equals the ellipse's last position, so the object does
    // not jump on the change.
    const point2D now = cardioid->PositionAt(cardioid->GetPhase());
    EXPECT_NEAR(now.x, before.x, 1e-5f);
    EXPECT_NEAR(now.y, before.y, 1e-5f);

    // The switch that is on cannot be clicked off; the order knob reshapes the cardioid in place.
    InputEvents::Press(window->cardioidSwitches[2], QPoint(5, 5));
    EXPECT_TRUE(window->cardioidSwitches[2]->StateOn());
    // The order knob changes the running cardioid's order and still leaves the object where it
    // stood.
    window->orderKnobs[2]->SetPosition(7);
    EXPECT_EQ(cardioid->GetOrder(), 7);
    const point2D still = cardioid->PositionAt(cardioid->GetPhase());
    EXPECT_NEAR(still.x, before.x, 1e-5f);
    EXPECT_NEAR(still.y, before.y, 1e-5f);
}

TEST_F(AutoMoveWindowTest, SlotsScaleWithTheRoomAndTheListenerSpinShowsNegated)
{
    Object(2).SetPosition(2.0f, 2.0f);
    ClickSlot(2, 3);
    {
        std::lock_guard guard(room->SceneLock());
        // Sets A 1.0, B 0.5 and spin 0.012 on the live pattern before storing it into Slot(2, 2).
        Live(2)->Init(Where(2), 1.0f, 0.5f, 0.0f, 0.0f, 1, 0.012f, 0.0, 1, 1.0f);
    }
    window->bStoreClick(2);
    // Storing divides A by the diagonal, so the slot holds a fraction of the room size.
    EXPECT_FLOAT_EQ(window->Slot(2, 2)->GetA(), 1.0f / room->GetDiagonal());

    ClickSlot(2, 3); // off
    // A 16 by 12 room has twice the diagonal of an 8 by 6 one. Recalling the slot then gives A =
    // (1/d) × 2d = 2.0 and B = 1.0, while the spin is not scaled and stays 0.012.
    SetModel(TVirtualRoom::MotionOptimized, 16.0f, 12.0f);
    ClickSlot(2, 3);
    ASSERT_NE(Live(2), nullptr);
    EXPECT_FLOAT_EQ(Live(2)->GetA(), 2.0f);
    EXPECT_FLOAT_EQ(Live(2)->GetB(), 1.0f);
    EXPECT_FLOAT_EQ(Live(2)->GetSpin(), 0.012f);
    // dSpinL shows the spin negated, and only to within its steps.
    EXPECT_NEAR(window->dSpinL->GetValue(), -0.012f, 0.0004f);
    // The knob maps back to the spin: turning it sets minus its value.
    window->dSpinL->SetPosition(40);
    EXPECT_FLOAT_EQ(Live(2)->GetSpin(), -window->dSpinL->GetValue());
}

TEST_F(AutoMoveWindowTest, StopAllRemovesEveryPatternAndMakesTheSlotsClickable)
{
    // Removes nothing, yet still runs on every object's controls.
    window->StopAll(); // nothing selected: only the clickability is touched
    EXPECT_EQ(Live(0), nullptr);
    for (int index = 0; index < 3; ++index)
        ExpectControlsEnabled(index, false);

    ClickSlot(0, 1);
    ClickSlot(2, 5);
    // Leaves an unselected switch inactive, to check that StopAll makes every switch active again.
    window->SlotSwitch(1, 3)->SetActive(false);
    // Runs with slots selected on objects 0 and 2. Afterwards every switch is off and active, and
    // every control is disabled.
    window->StopAll();
    for (int index = 0; index < 3; ++index)
    {
        EXPECT_EQ(Live(index), nullptr);
        EXPECT_EQ(Object(index).GetAutoMove(), nullptr);
        ExpectControlsEnabled(index, false);
        for (int n = 1; n <= 5; ++n)
        {
            EXPECT_FALSE(window->SlotSwitch(index, n)->StateOn());
            EXPECT_TRUE(window->SlotSwitch(index, n)->Active());
        }
    }
}

TEST_F(AutoMoveWindowTest, PresetsLoadStoppedOntoAnyObjectAndFollowTheirOrderAndSpin)
{
    Object(0).SetPosition(3.0f, 3.0f);
    ClickSlot(0, 1);
    // The cardioid is chosen because the order knob is enabled only for it, so the order can be
    // set to 5.
    window->cardioidSwitches[0]->SetStateOn(true);
    window->orderKnobs[0]->SetPosition(5);
    {
        std::lock_guard guard(room->SceneLock());
        // Sets the spin directly, bypassing the knob, so it holds a value between the knob's
        // steps.
        Live(0)->SetSpin(0.01f);
    }
    XmlDocument file;
    XmlElement preset = file.CreateRoot("presets").Add("preset");
    // The preset stores A as a fraction of the diagonal and the kind as its number under "type".
    window->SavePreset(preset, 0);
    EXPECT_FLOAT_EQ(static_cast<float>(preset.ReadFloat("a")), Live(0)->GetA() / room->GetDiagonal());
    EXPECT_EQ(preset.ReadInt("type"), Cardioid);
    EXPECT_EQ(preset.ReadText("moving"), "0");

    // Onto the listener: stopped, its play switch off, the knobs following the preset.
    Object(2).SetPosition(5.0f, 3.0f);
    ClickSlot(2, 1);
    ASSERT_TRUE(Live(2)->IsRunning());
    // Replaces a running pattern; a loaded preset always arrives stopped with the play switch off.
    window->LoadPreset(preset, 2);
    TAutoMove *loaded = Live(2);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetKind(), Cardioid);
    EXPECT_FALSE(loaded->IsRunning());
    EXPECT_FALSE(window->playSwitches[2]->StateOn());
    // Saved and loaded in the same room, the fraction gives back the same A.
    EXPECT_FLOAT_EQ(loaded->GetA(), Live(0)->GetA());
    EXPECT_EQ(loaded->GetOrder(), 5);
    EXPECT_EQ(window->orderKnobs[2]->Position(), 5);
    EXPECT_TRUE(window->orderKnobs[2]->isEnabled());
    // 0.01 lies between two of the knob's steps: the pattern spins as the knob shows.
    EXPECT_FLOAT_EQ(loaded->GetSpin(), -window->dSpinL->GetValue());
    EXPECT_NEAR(loaded->GetSpin(), 0.01f, 0.0005f);
    EXPECT_TRUE(window->cardioidSwitches[2]->StateOn());
    const point2D p = loaded->PositionAt(loaded->GetPhase());
    // The loaded pattern starts from the object's position rather than moving it.
    EXPECT_NEAR(p.x, Object(2).x, 1e-5f);

    // A preset lacking a key changes nothing.
    XmlDocument broken;
    XmlElement partial = broken.CreateRoot("preset");
    partial.AddFloat("a", 0.2);
    // A preset with only "a" throws XmlError, and the live pattern stays the same object.
    EXPECT_THROW(window->LoadPreset(partial, 2), XmlError);
    EXPECT_EQ(Live(2), loaded);
    // Stored speeds, spins and directions come onto their controls' range and steps.
    const struct
    {
        const char *speed, *spin, *dir;
        float shownSpeed, shownSpin;
        int direction;
    } stored[] = {{"1e30", "1e6", "7", 0.025f, 0.02f, 1},
                  {"-1e30", "-3e38", "-2147483648", 0.0f, -0.02f, 1},
                  {"0.00374", "0.0123", "-1", 0.00375f, 0.012f, -1}};
    // Expected values per row. Speed 1e30 clamps to the knob top 0.025 and -1e30 to 0. Spin 1e6
    // clamps to 0.02 and -3e38 to -0.02. Direction 7 and INT_MIN both become 1; only -1 gives -1.
    // Speed 0.00374 snaps to 0.00375, which is 15 knob steps of 0.00025, and spin 0.0123 snaps to
    // 0.012.
    for (const auto &c : stored)
    {
        SCOPED_TRACE(c.spin);
        preset.Child("speed").SetText(c.speed);
        preset.Child("spin").SetText(c.spin);
        preset.Child("dir").SetText(c.dir);
        // The same preset element is loaded again after its texts change, onto the same object.
        window->LoadPreset(preset, 2);
        const AutoMoveParams now = Live(2)->GetParams(1.0f);
        // The pattern takes the value its knob shows, never the raw stored text.
        EXPECT_FLOAT_EQ(now.speed, window->speedKnobs[2]->GetValue());
        EXPECT_FLOAT_EQ(now.spin, -window->dSpinL->GetValue());
        EXPECT_NEAR(now.speed, c.shownSpeed, 1e-6f);
        EXPECT_NEAR(now.spin, c.shownSpin, 1e-6f);
        EXPECT_EQ(now.direction, c.direction);
        // The direction switch is on exactly when the direction is -1.
        EXPECT_EQ(window->directionSwitches[2]->StateOn(), c.direction == -1);
    }

    // Without a selected slot a preset sets the controls and attaches nothing.
    window->LoadPreset(preset, 1);
    EXPECT_EQ(Live(1), nullptr);
    EXPECT_EQ(Object(1).GetAutoMove(), nullptr);
}

TEST_F(AutoMoveWindowTest, TheSettingsElementKeepsEverySlot)
{
    Object(0).SetPosition(2.0f, 2.0f);
    // Object 0 stores a spiral with direction -1 in slot 1. Object 2 stores its empty slot 4
    // (switch 5) as the default ellipse.
    ClickSlot(0, 2);
    window->spiralSwitches[0]->SetStateOn(true);
    window->directionSwitches[0]->SetStateOn(true);
    window->bStoreClick(0);
    Object(2).SetPosition(5.0f, 4.0f);
    ClickSlot(2, 5);
    window->bStoreClick(2);

    XmlDocument document;
    XmlElement element = document.CreateRoot("formAutoMove");
    // Slot elements come grouped by slot index 0 to 4. Each group holds objects 0, 1 and 2 as
    // amS1, amS2 and amL followed by the index. The window state's five elements follow them.
    window->SaveSettings(element);
    window->SaveWindowState(element);
    std::vector<std::string> names;
    for (const XmlElement &child : element.Children())
        names.push_back(child.Name());
    const std::vector<std::string> expected = {
        "amS10", "amS20", "amL0",  "amS11", "amS21", "amL1",  "amS12", "amS22", "amL2",      "amS13",
        "amS23", "amL3",  "amS14", "amS24", "amL4",  "right", "left",  "top",   "panelMain", "visible"};
    EXPECT_EQ(names, expected);
    // An unset slot is written as set="no" with no children.
    EXPECT_EQ(element.Child("amS10").Attribute("set"), "no");
    EXPECT_EQ(element.Child("amS10").ChildCount(), 0);
    const XmlElement spiral = element.Child("amS11");
    EXPECT_EQ(spiral.Attribute("set"), "yes");
    std::vector<std::string> keys;
    for (const XmlElement &child : spiral.Children())
        keys.push_back(child.Name());
    // A set slot writes these ten keys in this order.
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "azimuth", "speed", "dir", "spin", "t", "order",
                                              "moving", "type"}));
    // The direction -1 set with the direction switch is written as the text "-1".
    EXPECT_EQ(spiral.ReadText("dir"), "-1");
    EXPECT_EQ(spiral.ReadInt("type"), Spiral);

    TformAutoMove restored(nullptr);
    restored.LoadSettings(element);
    restored.LoadWindowState(element);
    for (int index = 0; index < 3; ++index)
        for (int n = 0; n < 5; ++n)
        {
            const TAutoMove *was = window->Slot(index, n);
            const TAutoMove *now = restored.Slot(index, n);
            // Both windows must have the same slots filled.
            ASSERT_EQ(was == nullptr, now == nullptr) << index << n;
            if (was == nullptr)
                continue;
            EXPECT_EQ(now->GetKind(), was->GetKind());
            EXPECT_EQ(now->GetA(), was->GetA());
            EXPECT_EQ(now->GetDirection(), was->GetDirection());
            EXPECT_EQ(now->GetPhase(), was->GetPhase());
        }
    EXPECT_EQ(restored.SelectedSlot(0), -1) << "selection is not stored";

    // A damaged slot stops the read and changes no slot.
    element.Child("amL4").Remove(element.Child("amL4").Child("t"));
    TformAutoMove damaged(nullptr);
    EXPECT_THROW(damaged.LoadSettings(element), XmlError);
    EXPECT_EQ(damaged.Slot(0, 1), nullptr);
    // ReadSlot also throws when the "set" attribute is missing.
    element.Child("amS23").Node().remove_attribute("set");
    EXPECT_THROW(AutoMoveElement::ReadSlot(element.Child("amS23")), XmlError);
}

TEST_F(AutoMoveWindowTest, TheRightPanelFoldsAndTheWindowKeepsItsShape)
{
    // Unfolded, the window is 508 by 195.
    EXPECT_EQ(window->width(), 508);
    EXPECT_EQ(window->height(), 195);
    // Folding the right panel narrows the window to 213, and SaveWindowState then writes right as
    // "no".
    window->switchShowHideSet->SetStateOn(false);
    EXPECT_EQ(window->width(), 213);
    XmlDocument document;
    XmlElement element = document.CreateRoot("formAutoMove");
    window->SaveWindowState(element);
    EXPECT_EQ(element.ReadText("right"), "no");
    // switchShowHide off folds the window to a height of 21.
    window->switchShowHide->SetStateOn(false);
    EXPECT_EQ(window->height(), 21);
    element.Child("right").SetText("yes");
    // LoadWindowState with right set to "yes" unfolds the panel again and turns its switch on.
    window->LoadWindowState(element);
    EXPECT_EQ(window->width(), 508);
    EXPECT_TRUE(window->switchShowHideSet->StateOn());
}

TEST_F(AutoMoveWindowTest, ClosingTheWindowDetachesItsPatterns)
{
    ClickSlot(0, 1);
    ClickSlot(2, 1);
    ASSERT_NE(Object(0).GetAutoMove(), nullptr);
    // After the window is destroyed, a further tick runs with no pattern attached to any object.
    formAutoMove = nullptr;
    window.reset();
    EXPECT_EQ(Object(0).GetAutoMove(), nullptr);
    EXPECT_EQ(Object(2).GetAutoMove(), nullptr);
    Tick();
}

// The scene against the simulated unit: a recalled slot's pattern moves Source 1 and every tick
// sends its direct-path block.
class AutoMoveUnitTest : public AutoMoveWindowTest
{
protected:
    // Members are initialised in declaration order, so link exists before unit reads link.unit.
    SceneUnitLink link{*room};
    SimulatedUnit *unit = link.unit.get();
};

TEST_F(AutoMoveUnitTest, ARecalledPatternStreamsItsSourceToTheUnit)
{
    SetModel(TVirtualRoom::FreeField, 8.0f, 6.0f);
    SetSquareSpeakers();
    room->StartScene();
    ASSERT_TRUE(room->IsStarted());
    // Places Source 1 inside a free-field room with square speakers and a started scene, so its
    // motion reaches the unit.
    Object(0).SetPosition(room->GetRoomX() / 2.0f, room->GetRoomY() / 3.0f);
    ClickSlot(0, 1);
    // At 100 the speed is the knob's top, 0.025 per tick, so the object moves on every tick.
    window->speedKnobs[0]->SetPosition(100);
    Tick();
    // Messages from recalling the slot and the first tick are cleared, so the loop sees only its
    // own ticks.
    unit->ClearMessages();

    std::vector<std::vector<std::uint32_t>> gains;
    for (int tick = 0; tick < 8; ++tick)
    {
        const point2D before = Where(0);
        Tick();
        EXPECT_NE(Where(0).x, before.x);
        std::vector<SimMessage> blocks;
        // Only ring 1's Doppler blocks are counted, and each tick must send exactly one.
        for (const SimMessage &message : unit->Messages())
            if (message.kind == SimMessage::Kind::DopplerBlock && message.ring == 1)
                blocks.push_back(message);
        ASSERT_EQ(blocks.size(), 1u) << "tick " << tick;
        ASSERT_GE(blocks[0].words.size(), 14u);
        // Words 2 to 13 are twelve words.
        gains.emplace_back(blocks[0].words.begin() + 2, blocks[0].words.begin() + 14); // gains and steps
        unit->ClearMessages();
    }
    // The source moves, so its gains keep changing.
    EXPECT_NE(gains.front(), gains.back());
}

} // namespace
