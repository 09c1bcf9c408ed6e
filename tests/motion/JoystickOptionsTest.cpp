// The dialog "Joystick Options" offscreen, on fake devices with two of one name: what a page shows,
// what OK, Apply and Cancel write into j1 to j3, and what a mere visit leaves alone.
#include "motion/TJoystickButtonAction.h"
#include "motion/TformJoystickOptions.h"
#include "tests/scene/SceneFixture.h"
#include "tests/support/FakeJoystickDevices.h"

#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <limits>
#include <memory>

namespace
{

// j1 to j3 point at the fixture's three joysticks. Two fake "Twin Pad" devices with six buttons
// each have ids 0 and 1, and j3's id 9 has no device.
class JoystickOptionsTest : public SceneFixture
{
protected:
    JoystickOptionsTest()
    {
        SetModel(TVirtualRoom::MotionOptimized);
        Joysticks::j1 = &pad1;
        Joysticks::j2 = &pad2;
        Joysticks::j3 = &pad3;
        // Six buttons give seven button items, counting "(None)".
        devices.Plug(0, "Twin Pad", 6);
        devices.Plug(1, "Twin Pad", 6);
        // j1 on id 0 moving the listener, j2 on id 1 moving Source 2, j3 without a device but with
        // bindings to buttons 9 and 3.
        pad1.name = "Twin Pad";
        pad1.id = 0;
        pad1.objectName = "Listener";
        // Combo items are values plus one, with item 0 meaning none: button 2 shows as "Button 3",
        // and picking item 6 stores button 5.
        pad1.buttons[0] = 2;
        pad1.actions[0] = 3;
        pad2.name = "Twin Pad";
        pad2.id = 1;
        pad2.objectName = "Source 2";
        // The acceleration slider is pos2Force / 0.00005: 0.0025 shows as 50, 0.0001 as 2, and 100
        // stores 0.005.
        pad2.pos2Force = 0.0025f;
        pad3.name = "Gone";
        // No device has id 9, so the listing leaves j3 with id -1.
        pad3.id = 9;
        pad3.buttons = {9, 3, -1, -1, -1, -1, -1, -1};
        pad3.actions = {4, 12, -1, -1, -1, -1, -1, -1};
        dialog = std::make_unique<TformJoystickOptions>(nullptr);
        // The start-up listing: j3's device is missing.
        dialog->EnumerateDevices();
    }

    ~JoystickOptionsTest() override
    {
        dialog.reset();
        Joysticks::j1 = Joysticks::j2 = Joysticks::j3 = nullptr;
    }

    // The operator picks an item of a list.
    static void Choose(QComboBox *combo, int index)
    {
        combo->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, so the signal is emitted here as an operator's
        // pick would emit it.
        emit combo->activated(index);
    }

    std::vector<std::string> DeviceItems() const
    {
        std::vector<std::string> items;
        for (int i = 0; i < dialog->cbJ->count(); ++i)
            items.push_back(dialog->cbJ->itemText(i).toStdString());
        return items;
    }

    FakeJoystickDevices devices;
    TJoystick pad1{1};
    TJoystick pad2{2};
    TJoystick pad3{3};
    std::unique_ptr<TformJoystickOptions> dialog;
};

TEST_F(JoystickOptionsTest, ViewingEveryTabAndPressingOkChangesNoSlot)
{
    EXPECT_EQ(pad3.GetId(), -1);
    // Kept by j3 in the settings until the operator changes them.
    pad3.buttons = {9, 3, -1, -1, -1, -1, -1, -1};
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), "Joystick Options");
    EXPECT_EQ(DeviceItems(), (std::vector<std::string>{"(None)", "Twin Pad (0)", "Twin Pad (1)"}));
    EXPECT_EQ(dialog->cbJ->currentIndex(), 1);
    EXPECT_EQ(dialog->cbO->currentText(), "Listener");
    EXPECT_EQ(dialog->tbAcceleration->value(), 2) << "0.0001 shows as 2";
    EXPECT_EQ(dialog->cbB[0]->count(), 7);
    EXPECT_EQ(dialog->cbB[0]->currentText(), "Button 3");
    EXPECT_EQ(dialog->cbBA[0]->currentText(), "Toggle source control");
    EXPECT_EQ(dialog->cbBA[0]->count(), 14);

    dialog->tc->setCurrentIndex(1);
    EXPECT_EQ(dialog->cbJ->currentIndex(), 2) << "the item of j2's own device, not the first of its name";
    EXPECT_EQ(dialog->cbO->currentText(), "Source 2");
    EXPECT_EQ(dialog->tbAcceleration->value(), 50);
    EXPECT_FALSE(dialog->bApply->isEnabled());

    dialog->tc->setCurrentIndex(2);
    // j3 has no device, so the list shows "(None)" and no object is chosen.
    EXPECT_EQ(dialog->cbJ->currentIndex(), 0);
    EXPECT_EQ(dialog->cbO->currentIndex(), -1);
    EXPECT_EQ(dialog->cbB[0]->currentText(), "(None)");
    EXPECT_FALSE(dialog->bApply->isEnabled());
    // Button2 acts as OK. Visiting a tab alone must leave every slot as it was.
    dialog->Button2->click();

    EXPECT_EQ(pad1.GetId(), 0);
    EXPECT_EQ(pad1.GetObject(), &Listener());
    EXPECT_EQ(pad2.GetId(), 1);
    EXPECT_EQ(pad2.GetObject(), &Source(2));
    EXPECT_EQ(pad2.GetPosToForce(), 0.0025f);
    EXPECT_EQ(pad3.GetId(), -1);
    EXPECT_EQ(pad3.buttons[0], 9) << "a binding the missing device cannot show is kept";
    EXPECT_EQ(pad3.buttons[1], 3);
    EXPECT_EQ(pad3.actions[1], 12);
}

TEST_F(JoystickOptionsTest, ValuesBeyondTheSlidersShowAtTheirEndsAndOkStoresWhatIsShown)
{
    pad1.pos2Force = 1e30f;
    room->SetFriction(1e30f);
    pad3.buttons[0] = std::numeric_limits<int>::max();
    pad3.actions[0] = std::numeric_limits<int>::max();
    dialog->show();
    dialog->tc->setCurrentIndex(2);
    EXPECT_EQ(dialog->cbB[0]->currentText(), "(None)");
    EXPECT_EQ(dialog->cbBA[0]->currentText(), "(None)");
    dialog->tc->setCurrentIndex(0);
    // Values beyond the sliders show at their ends: acceleration 100, friction 50.
    EXPECT_EQ(dialog->tbAcceleration->value(), 100);
    EXPECT_EQ(dialog->tbFriction->value(), 50);
    dialog->Button2->click();
    // OK stores what is shown: 100 × 0.00005 = 0.005, not 1e30.
    EXPECT_EQ(pad1.GetPosToForce(), 100.0f * 0.005f * 0.01f);
    EXPECT_EQ(room->GetFriction(), 50.0f);
    EXPECT_EQ(pad3.buttons[0], std::numeric_limits<int>::max()) << "kept until the operator chooses another";
}

TEST_F(JoystickOptionsTest, TakingAnotherTabsDeviceLeavesThatTabWithout)
{
    dialog->show();
    dialog->tc->setCurrentIndex(1);
    // Choosing j1's device on tab 1 moves id 0 to copy 1 and leaves copy 0 with id -1 and no
    // object.
    Choose(dialog->cbJ, 1); // j1's device
    EXPECT_TRUE(dialog->bApply->isEnabled());
    EXPECT_EQ(dialog->Copy(1).GetId(), 0);
    EXPECT_EQ(dialog->Copy(0).GetId(), -1);
    EXPECT_EQ(dialog->Copy(0).GetObject(), nullptr);
    // After OK, j1 has no device and no object and is inactive.
    dialog->Button2->click();
    EXPECT_EQ(pad2.GetId(), 0);
    EXPECT_EQ(pad2.GetObject(), &Source(2));
    EXPECT_EQ(pad1.GetId(), -1);
    EXPECT_FALSE(pad1.IsActive());
    EXPECT_EQ(pad1.GetObject(), nullptr);
}

TEST_F(JoystickOptionsTest, ApplyWritesThePageAndCancelKeepsOnlyTheFriction)
{
    dialog->show();
    // Slider 50 is 50 × 0.00005 = 0.0025.
    dialog->tbAcceleration->setValue(50);
    Choose(dialog->cbO, 1);
    // Item 6 stores button 5 and item 13 stores action 12, each one less than its item.
    Choose(dialog->cbB[1], 6);
    Choose(dialog->cbBA[1], 13);
    ASSERT_TRUE(dialog->bApply->isEnabled());
    dialog->bApply->click();
    // Apply disables itself until the page is edited again.
    EXPECT_FALSE(dialog->bApply->isEnabled());
    EXPECT_FLOAT_EQ(pad1.GetPosToForce(), 0.0025f);
    EXPECT_EQ(pad1.GetObject(), &Source(1));
    EXPECT_EQ(pad1.buttons[1], 5);
    EXPECT_EQ(pad1.actions[1], 12);
    EXPECT_EQ(pad1.GetId(), 0);

    // An edit, a change of tab (which applies the page left) and Cancel: the scene's friction has
    // changed, the slots have not.
    dialog->tbFriction->setValue(40);
    dialog->tbAcceleration->setValue(80);
    dialog->tc->setCurrentIndex(1);
    EXPECT_EQ(room->GetFriction(), 40.0f);
    dialog->Button3->click();
    // Cancel keeps 0.0025, not 80 × 0.00005 = 0.004, although the friction of 40 already reached
    // the room.
    EXPECT_FLOAT_EQ(pad1.GetPosToForce(), 0.0025f);

    // The next opening reads the slots again.
    dialog->show();
    dialog->tc->setCurrentIndex(0);
    EXPECT_EQ(dialog->tbAcceleration->value(), 50);
    EXPECT_EQ(dialog->tbFriction->value(), 40);
}

TEST_F(JoystickOptionsTest, TheDeviceListMarksThisTabsDeviceAndGreysTheOthers)
{
    devices.Plug(4, "Wheel", 10); // j3 takes it as a free device
    devices.Plug(5, "Spare", 2);
    dialog->show();
    ASSERT_EQ(pad3.GetName(), "Wheel");
    // Rows are drawn through the list's delegate, so the test can paint them offscreen.
    QStyledItemDelegate *delegate = qobject_cast<QStyledItemDelegate *>(dialog->cbJ->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    const QPalette palette = dialog->palette();
    const QColor link = palette.color(QPalette::Link);
    const QColor grey = palette.color(QPalette::Disabled, QPalette::Text);
    const QColor plain = palette.color(QPalette::Text);
    // Which of the three colours the row's text is drawn in: the nearest to its strongest pixel.
    const auto textColour = [&](int row)
    {
        // Renders one row into a 200 by 15 image in the dialog's palette and font.
        QImage image(200, 15, QImage::Format_RGB32);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 200, 15);
        option.palette = palette;
        option.font = dialog->font();
        delegate->paint(&painter, option, dialog->cbJ->model()->index(row, 0));
        painter.end();
        const QColor base = palette.color(QPalette::Base);
        const auto distance = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                   std::abs(a.blue() - b.blue());
        };
        // The strongest pixel is the one farthest from the background by summed RGB difference. It
        // is matched to the nearest of the three colours, and a tie keeps the link colour because
        // the comparison is strict.
        QColor strongest = base;
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 200; ++x)
                if (distance(image.pixelColor(x, y), base) > distance(strongest, base))
                    strongest = image.pixelColor(x, y);
        QColor nearest = link;
        for (const QColor &candidate : {grey, plain})
            if (distance(strongest, candidate) < distance(strongest, nearest))
                nearest = candidate;
        return nearest;
    };
    // Rows: 1 is j1's device on this tab, 2 is j2's, 3 is the "Wheel" j3 took, and 4 is the free
    // "Spare".
    EXPECT_EQ(textColour(1), link) << "this tab's device";
    EXPECT_EQ(textColour(2), grey) << "j2's";
    EXPECT_EQ(textColour(3), grey) << "j3's";
    EXPECT_EQ(textColour(4), plain) << "a free device";
}

TEST_F(JoystickOptionsTest, TheDialogOwnsTheButtonActions)
{
    // Entry 12 of buttonsActions is the action the combo lists as item 13; item 5 shows action 4.
    ASSERT_NE(buttonsActions[12], nullptr);
    EXPECT_EQ(buttonsActions[12]->Caption(), "Start/Stop spatial Chorus");
    EXPECT_EQ(dialog->cbBA[0]->itemText(5), "On/Off auto move nr 1");
    // Destroying the dialog sets every buttonsActions entry to null.
    dialog.reset();
    for (const auto &action : buttonsActions)
        EXPECT_EQ(action, nullptr);
}

} // namespace
