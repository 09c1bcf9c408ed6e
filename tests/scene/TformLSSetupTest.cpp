// The loudspeaker setup dialog driven as an operator drives it: mouse and keys on the dialog, the
// file dialogs and messages recorded, the hand-over checked against the scene, the master window
// and what the simulated unit decoded.

#include "scene/LoudspeakerSetup.h"
#include "scene/TCalibrationRoom.h"
#include "shell/XmlDocument.h"
#include "tests/scene/SetupDialogFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>

namespace
{

using Kind = RecordingMessages::Kind;
constexpr float kPi = std::numbers::pi_v<float>;

// Shows the dialog on construction and offers helpers that drive it as an operator would; Room()
// is read back after each action, and home/setups is where files are written and read.
class TformLSSetupTest : public SetupDialogFixture
{
protected:
    TformLSSetupTest() { dialog->show(); }

    // Presses six pixels in at half height, near the left edge where the indicator sits, rather
    // than at the widget's centre.
    void ClickRadio(QRadioButton *radio) { QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2)); }
    void ClickBox(QCheckBox *box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

    // Loudspeakers of a Fixed setup at the given places; those not listed active are withdrawn.
    void FixedLayout(const std::vector<std::pair<float, float>> &places, std::vector<int> withdrawn = {})
    {
        ClickRadio(dialog->rgSTFixed);
        for (int k = 0; k < 6; ++k)
        {
            // Position and reference are both set, so each loudspeaker starts at rest on its
            // place; withdrawn indices count from 0.
            Room().loudspeakers[k]->Set(places[k].first, places[k].second);
            Room().loudspeakers[k]->reference.Set(places[k].first, places[k].second);
        }
        // A failed ASSERT here returns from this helper only, not from the test.
        for (int k : withdrawn)
            ASSERT_TRUE(Room().Withdraw(k));
        // FormShow refreshes the dialog's fields from the changed room.
        dialog->FormShow();
    }

    void Type(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        // Selecting first makes the typed text replace the field; Return commits it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    std::filesystem::path Setups(const std::string &name) const { return home / ("setups/" + name); }

    void WriteFile(const std::filesystem::path &file, const std::string &text) const
    {
        // Binary mode writes the bytes exactly as given, including the empty and damaged contents
        // used below.
        std::ofstream(file, std::ios::binary) << text;
    }

    // Six points about (2.5, 2.5), roughly 2 m out, listed counter-clockwise from +x.
    std::vector<std::pair<float, float>> hexagon = {{4.5f, 2.5f}, {3.5f, 4.2f}, {1.5f, 4.2f},
                                                    {0.5f, 2.5f}, {1.5f, 0.8f}, {3.5f, 0.8f}};
};

TEST_F(TformLSSetupTest, DrawingARoomAndDraggingALoudspeakerWithTheMouse)
{
    ASSERT_EQ(Room().viewPixels, 384);
    EXPECT_EQ(dialog->rgSTCustom->isChecked(), true);
    Send(dialog.get(), QEvent::MouseMove, At(1, 1), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(dialog->cursor().shape(), Qt::CrossCursor);
    // The readout shows the x of the column the pixel falls in, converted back to metres.
    EXPECT_EQ(dialog->stX->text(), "X: " + QString::number(Room().ColumnToX(Room().ToColumn(1)), 'f', 2) + "m");

    // Three clicks and a double click close a 4 m × 3.5 m room from (0.5, 0.5) to (4.5, 4.0); the
    // fitted sweet spot sits mid-width at x 2.5 with radius 1.75, half the shorter side.
    Click(At(0.5f, 0.5f));
    Click(At(4.5f, 0.5f));
    Click(At(4.5f, 4.0f));
    DoubleClick(At(0.5f, 4.0f));
    ASSERT_EQ(Room().editMode, TRealRoom::Ready);
    ASSERT_EQ(Room().wallCount, 4);
    EXPECT_NEAR(Room().sweetSpot->x, 2.5f, 0.02f);
    EXPECT_NEAR(Room().sweetSpot->radius, 1.75f, 0.02f);
    EXPECT_EQ(dialog->eSSY->text(), QString::number(Room().sweetSpot->y, 'f', 2)) << "the fitted sweet spot is shown";

    // Loudspeaker 1 stands on the +x side of the circle; drag it 40 degrees round: its sector stops it at 15.
    const point2D first = *Room().loudspeakers[0];
    const point2D centre = Room().GetSweetSpot();
    const float r = Room().sweetSpot->radius;
    Send(dialog.get(), QEvent::MouseMove, At(first.x, first.y), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(dialog->cursor().shape(), Qt::PointingHandCursor);
    // The target lies on the circle 40° from +x; the loudspeaker ends at 15°, and the combo still
    // selects the first loudspeaker.
    Drag(At(first.x, first.y), At(centre.x + r * std::cos(40 * kPi / 180), centre.y + r * std::sin(40 * kPi / 180)));
    EXPECT_EQ(dialog->cbL->currentIndex(), 0);
    const point2D moved = *Room().loudspeakers[0];
    const float angle = std::atan2(moved.y - centre.y, moved.x - centre.x);
    EXPECT_NEAR(angle, 15 * kPi / 180, 0.02f);
    EXPECT_EQ(dialog->eLX->text(), QString::number(moved.x, 'f', 2));
    EXPECT_EQ(Room().editMode, TRealRoom::Ready);
    EXPECT_EQ(dialog->cursor().shape(), Qt::ArrowCursor);
    // Released, the plan shows the points as at rest: the dragged one no longer drawn over the others.
    const QImage released = Room().ScreenImage().copy();
    Room().Compose();
    EXPECT_TRUE(released == Room().ScreenImage());

    // A press beside the plan edits nothing.
    Click(QPoint(dialog->width() - 250, dialog->height() - 5));
    EXPECT_EQ(Room().editMode, TRealRoom::Ready);
    EXPECT_EQ(Room().obstacleCount, 0);
}

TEST_F(TformLSSetupTest, ThePopupOffersWhatTheTypeAndTheActiveCountAllow)
{
    // The hexagon with loudspeaker 6 withdrawn: five active.
    FixedLayout(hexagon, {5});
    RightClick(At(4.5f, 2.5f));
    EXPECT_EQ(dialog->SelectedLoudspeaker(), 0);
    // On loudspeaker 1, swap and switch-off are offered; the swap list hides loudspeaker 1 itself
    // and the withdrawn 6, and Delete needs an obstacle.
    EXPECT_TRUE(dialog->Swap1->menuAction()->isVisible());
    EXPECT_TRUE(dialog->SwitchOff1->isVisible());
    EXPECT_FALSE(dialog->SwitchOn1->isVisible());
    EXPECT_FALSE(dialog->Loudspeaker[0]->isVisible());
    EXPECT_TRUE(dialog->Loudspeaker[1]->isVisible());
    EXPECT_FALSE(dialog->Loudspeaker[5]->isVisible()) << "only active loudspeakers to swap with";
    EXPECT_FALSE(dialog->Delete1->isVisible());
    dialog->SwitchOff1->trigger();
    dialog->PopupMenu1->hide();
    EXPECT_FALSE(Room().IsActive(0));
    EXPECT_FALSE(dialog->cbActive->isChecked());

    RightClick(At(3.5f, 4.2f));
    EXPECT_FALSE(dialog->SwitchOff1->isVisible()) << "four are left";
    // Triggered although hidden, the action still refuses with four active and says so.
    dialog->SwitchOff1->trigger();
    dialog->PopupMenu1->hide();
    EXPECT_EQ(messages.Texts(Kind::Information), std::vector<std::string>{"You can not switch off more loudspeakers."});
    EXPECT_TRUE(Room().IsActive(1));
    EXPECT_EQ(Room().GetActiveCount(), 4);

    RightClick(At(4.5f, 2.5f));
    EXPECT_TRUE(dialog->SwitchOn1->isVisible());
    dialog->SwitchOn1->trigger();
    dialog->PopupMenu1->hide();
    EXPECT_EQ(Room().GetActiveCount(), 5);

    RightClick(At(3.5f, 4.2f));
    // Swapping exchanges places: loudspeaker 2 takes 4's x of 0.5 and 4 takes 3.5.
    dialog->Loudspeaker[3]->trigger(); // swap 2 with 4
    dialog->PopupMenu1->hide();
    EXPECT_EQ(Room().loudspeakers[1]->x, 0.5f);
    EXPECT_EQ(Room().loudspeakers[3]->x, 3.5f);

    // An ITU setup offers neither switching entry.
    ClickRadio(dialog->rgSTITU);
    RightClick(At(Room().loudspeakers[0]->x, Room().loudspeakers[0]->y));
    EXPECT_FALSE(dialog->SwitchOff1->isVisible());
    EXPECT_FALSE(dialog->SwitchOn1->isVisible());
    dialog->PopupMenu1->hide();
}

TEST_F(TformLSSetupTest, ObstaclesAreDrawnUndoneAndDeletedFromThePopup)
{
    FixedLayout(hexagon);
    // A wall outline first; clicks inside it then start an obstacle.
    Click(At(0.2f, 0.2f));
    Click(At(4.8f, 0.2f));
    Click(At(4.8f, 4.8f));
    DoubleClick(At(0.2f, 4.8f));
    ASSERT_EQ(Room().editMode, TRealRoom::Ready);
    Click(At(2.0f, 2.0f));
    Click(At(3.0f, 2.0f));
    // With an obstacle in progress Undo is enabled, and it drops the unfinished obstacle.
    RightClick(At(2.5f, 3.0f));
    EXPECT_TRUE(dialog->Undo1->isEnabled());
    dialog->Undo1->trigger();
    dialog->PopupMenu1->hide();
    EXPECT_EQ(Room().obstacleCount, 0);

    Click(At(2.0f, 2.0f));
    Click(At(3.0f, 2.0f));
    Click(At(3.0f, 3.0f));
    DoubleClick(At(2.0f, 3.0f));
    ASSERT_EQ(Room().obstacleCount, 1);
    // Inside a finished obstacle Undo is off and Delete is shown.
    RightClick(At(2.5f, 2.5f));
    EXPECT_FALSE(dialog->Undo1->isEnabled());
    EXPECT_TRUE(dialog->Delete1->isVisible());
    dialog->Delete1->trigger();
    dialog->PopupMenu1->hide();
    EXPECT_EQ(Room().obstacleCount, 0);
}

TEST_F(TformLSSetupTest, TypedCoordinatesAreInTheDisplayUnit)
{
    // In feet, the sweet spot at about 2.5 m shows as 8.20.
    global.distanceUnits = 1;
    FixedLayout(hexagon);
    dialog->FormShow();
    EXPECT_EQ(dialog->eSSX->text(), "8.20");
    EXPECT_EQ(dialog->stX->text(), "X: 0.00ft") << "the readout names the unit before the mouse moves";
    // Typing 8.20 stores FeetToMeters(8.2), and the field shows the same text back.
    Type(dialog->eSSX, "8.20");
    EXPECT_TRUE(dialog->isVisible()) << "Enter never closes the dialog";
    EXPECT_FLOAT_EQ(Room().sweetSpot->x, TGlobalSettings::FeetToMeters(8.2f));
    EXPECT_EQ(dialog->eSSX->text(), "8.20");

    const float y = Room().sweetSpot->y;
    // Text that does not parse leaves the value and restores the field; 1e39 is beyond float range
    // and is refused too.
    Type(dialog->eSSY, "abc");
    EXPECT_EQ(Room().sweetSpot->y, y);
    EXPECT_EQ(dialog->eSSY->text(), "8.20");
    Type(dialog->eSSY, "1e39");
    EXPECT_EQ(Room().sweetSpot->y, y);

    dialog->cbL->setCurrentIndex(2);
    // Converted to metres for loudspeaker 3's x only; its y stays on the hexagon.
    Type(dialog->eLX, "3.28");
    EXPECT_FLOAT_EQ(Room().loudspeakers[2]->x, TGlobalSettings::FeetToMeters(3.28f));
    EXPECT_NEAR(Room().loudspeakers[2]->y, hexagon[2].second, 0.01f);
    Send(dialog.get(), QEvent::MouseMove, At(2, 1), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(dialog->stX->text().right(2), "ft");
}

TEST_F(TformLSSetupTest, CrossoverControlsFollowTheTypeAndTheUpDown)
{
    FixedLayout(hexagon);
    // The subwoofer box needs at least one inactive loudspeaker, and the order box needs the
    // subwoofer.
    EXPECT_FALSE(dialog->cbSubwoofer->isEnabled()) << "all six are active";
    dialog->cbL->setCurrentIndex(1);
    ClickBox(dialog->cbActive);
    EXPECT_FALSE(Room().IsActive(1));
    ASSERT_TRUE(dialog->cbSubwoofer->isEnabled());
    EXPECT_FALSE(dialog->cbOrder->isEnabled());
    ClickBox(dialog->cbSubwoofer);
    EXPECT_TRUE(Room().subwoofer);
    EXPECT_TRUE(dialog->cbOrder->isEnabled());

    // The order box shows dB per octave: Butterworth 6 per order (48 ↔ 8, 18 ↔ 3), L-R 12 per
    // order (24 ↔ 2, 12 ↔ 1).
    EXPECT_EQ(dialog->cbOrder->currentText(), "24");
    QTest::keyClick(dialog->cbOrder, Qt::Key_Down);
    EXPECT_EQ(Room().filterOrder, 4);
    // Switching to Butterworth keeps the 48 shown and doubles the stored order from 4 to 8.
    ClickRadio(dialog->rbBUT);
    EXPECT_EQ(dialog->cbOrder->currentText(), "48");
    EXPECT_EQ(Room().filterOrder, 8);
    EXPECT_EQ(Room().filterType, 0);
    QTest::keyClick(dialog->cbOrder, Qt::Key_Up);
    QTest::keyClick(dialog->cbOrder, Qt::Key_Up);
    EXPECT_EQ(dialog->cbOrder->currentText(), "18");
    EXPECT_EQ(Room().filterOrder, 3);
    ClickRadio(dialog->rbLR);
    EXPECT_EQ(dialog->cbOrder->currentText(), "24");
    EXPECT_EQ(Room().filterOrder, 2);
    EXPECT_EQ(Room().filterType, 1);

    // Up gives 160; a typed 1000 is stored as it is, yet the next Up shows 500.
    QTest::mouseClick(dialog->udFreqUp, Qt::LeftButton);
    EXPECT_EQ(dialog->eFreq->text(), "160");
    EXPECT_EQ(Room().cutoffFreq, 160.0f);
    dialog->eFreq->setText("1000");
    EXPECT_EQ(Room().cutoffFreq, 1000.0f) << "typed values are taken as they are";
    QTest::mouseClick(dialog->udFreqUp, Qt::LeftButton);
    EXPECT_EQ(dialog->eFreq->text(), "500");
    dialog->eFreq->setText("95.5");
    EXPECT_EQ(Room().cutoffFreq, 95.5f);
    dialog->eFreq->setText("fast");
    EXPECT_EQ(Room().cutoffFreq, 95.5f);
    // Down gives 490, a step from the 500 last shown rather than from the typed 95.5.
    QTest::mouseClick(dialog->udFreqDown, Qt::LeftButton);
    EXPECT_EQ(dialog->eFreq->text(), "490");

    // A stored Butterworth order below 1 shows no entry; choosing L-R shows 12 dB/oct and stores
    // its order 1.
    LoudspeakerSetup setup = Room().GetSetup();
    setup.filterType = 0;
    setup.filterOrder = 0;
    XmlDocument document;
    setup.Write(document.CreateRoot("vls"));
    // Written to XML and read back through the dialog.
    dialog->ReadSetup(document.Root());
    EXPECT_TRUE(dialog->rbBUT->isChecked());
    EXPECT_EQ(dialog->cbOrder->currentIndex(), -1);
    ClickRadio(dialog->rbLR);
    EXPECT_EQ(dialog->cbOrder->currentText(), "12");
    EXPECT_EQ(Room().filterOrder, 1);
    EXPECT_EQ(Room().filterType, 1);
}

TEST_F(TformLSSetupTest, SaveAndLoadKeepMetresWhateverTheUnit)
{
    // Feet are shown, yet the file holds metres: x0 is 4.5, the hexagon's first x.
    global.distanceUnits = 1;
    FixedLayout(hexagon, {2});
    dialog->FormShow();
    Click(At(0.2f, 0.2f));
    Click(At(4.8f, 0.2f));
    Click(At(4.8f, 4.8f));
    DoubleClick(At(0.2f, 4.8f));
    const LoudspeakerSetup saved = Room().GetSetup();

    files.answers.push_back(Setups("room")); // no extension: .vls is added
    QTest::mouseClick(dialog->Button5, Qt::LeftButton);
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_TRUE(files.requests[0].save);
    EXPECT_EQ(files.requests[0].folder, home / "setups");
    EXPECT_EQ(files.requests[0].filter, "Vantrel Loudspeaker Setup (*.vls);;All Files (*)");
    EXPECT_EQ(files.requests[0].defaultSuffix, "vls");
    EXPECT_TRUE(files.requests[0].proposedName.empty());
    XmlDocument file;
    ASSERT_TRUE(file.LoadFile(Setups("room.vls"), XmlFormat::LoudspeakerSetup));
    EXPECT_EQ(file.Root().Name(), "vls");
    EXPECT_EQ(file.Root().Child("loudspeakers").ReadText("x0"), "4.5") << "metres, not feet";
    // No temporary file with the $$$ suffix is left after the save.
    EXPECT_FALSE(std::filesystem::exists(Setups("room.vls.$$$")));

    // New empties the room and Button2 changes the view, so the load must bring back both the
    // setup and the view size of 5.
    QTest::mouseClick(dialog->Button7, Qt::LeftButton); // New
    EXPECT_EQ(Room().wallCount, 0);
    ClickRadio(dialog->rgSTCustom);
    QTest::mouseClick(dialog->Button2, Qt::LeftButton); // the view is part of the file

    // Loaded with metres shown, the setup still compares equal to the one saved in feet.
    global.distanceUnits = 0;
    files.answers.push_back(Setups("room.vls"));
    QTest::mouseClick(dialog->Button4, Qt::LeftButton);
    EXPECT_FALSE(files.requests[1].save);
    EXPECT_EQ(files.requests[1].folder, home / "setups");
    EXPECT_TRUE(Room().GetSetup() == saved);
    EXPECT_TRUE(dialog->rgSTFixed->isChecked());
    EXPECT_EQ(Room().viewSize, 5.0f);
    EXPECT_TRUE(messages.messages.empty());

    files.answers.push_back(std::nullopt); // cancelled: nothing happens
    QTest::mouseClick(dialog->Button5, Qt::LeftButton);
    EXPECT_EQ(files.requests[2].proposedName, Setups("room.vls")) << "Save proposes the loaded file";
}

TEST_F(TformLSSetupTest, CancelAfterLoadRestoresTheRoomButKeepsTheView)
{
    FixedLayout(hexagon);
    // OK first, so a later Cancel has this Fixed room without walls to return to.
    dialog->Button9->click(); // OK: this is the room the dialog opens with
    dialog->show();
    const LoudspeakerSetup before = Room().GetSetup();
    // A different setup with four walls, view 9 at offset 2 and type 2, written as a file to load.
    LoudspeakerSetup other = before;
    other.viewSize = 9.0f;
    other.viewOffsetX = 2.0f;
    other.setupType = 2;
    other.walls = {{0, 0}, {8, 0}, {8, 6}, {0, 6}};
    XmlDocument document;
    other.Write(document.CreateRoot("vls"));
    document.SaveFile(Setups("other.vls"));
    files.answers.push_back(Setups("other.vls"));
    QTest::mouseClick(dialog->Button4, Qt::LeftButton);
    ASSERT_EQ(Room().wallCount, 4);

    // Cancel drops the loaded walls and type but keeps the loaded view size and offset.
    QTest::mouseClick(dialog->Button6, Qt::LeftButton); // Cancel
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(Room().wallCount, 0);
    EXPECT_EQ(Room().setupType, TRealRoom::Fixed);
    EXPECT_EQ(Room().viewSize, 9.0f);
    EXPECT_EQ(Room().viewOffsetX, 2.0f);
}

TEST_F(TformLSSetupTest, DamagedFilesChangeNothingAndTheControlsStillWork)
{
    FixedLayout(hexagon);
    const LoudspeakerSetup before = Room().GetSetup();
    LoudspeakerSetup valid = before;
    valid.walls = {{0, 0}, {5, 0}, {5, 5}};
    XmlDocument document;
    valid.Write(document.CreateRoot("vls"));
    const std::string text = document.ToText();
    // Each damaged text is the valid one with a single substring replaced or removed.
    const auto replaced = [&](const std::string &from, const std::string &to)
    {
        std::string changed = text;
        changed.replace(changed.find(from), from.size(), to);
        return changed;
    };
    // Covers bad syntax, no content, a missing setup, a non-number, counts too large or negative,
    // an unknown setup type, a zero view and a truncated wall list.
    const std::pair<const char *, std::string> files_[] = {
        {"not XML", "setup"},
        {"empty", ""},
        {"no setup", "<vls><viewSize>5</viewSize></vls>"},
        {"nan", replaced("<x1>5</x1>", "<x1>nan</x1>")},
        {"hostile count", replaced("<walls number=\"3\">", "<walls number=\"2147483647\">")},
        {"negative count", replaced("<obstacles number=\"0\"", "<obstacles number=\"-5\"")},
        {"setup type", replaced("<setupType>0</setupType>", "<setupType>7</setupType>")},
        {"view", replaced("<viewSize>5</viewSize>", "<viewSize>0</viewSize>")},
        {"last wall point missing", replaced("<y2>5</y2>", "")},
    };
    for (const auto &[what, content] : files_)
    {
        SCOPED_TRACE(what);
        WriteFile(Setups("damaged.vls"), content);
        messages.messages.clear();
        files.answers.push_back(Setups("damaged.vls"));
        // Every load reports the same error and leaves the setup as it was.
        QTest::mouseClick(dialog->Button4, Qt::LeftButton);
        EXPECT_EQ(messages.Texts(Kind::Error), std::vector<std::string>{"File is not correct!"});
        EXPECT_TRUE(Room().GetSetup() == before);
    }
    messages.messages.clear();
    // A missing file gives the same error and sets no save name.
    files.answers.push_back(Setups("missing.vls"));
    QTest::mouseClick(dialog->Button4, Qt::LeftButton);
    EXPECT_EQ(messages.Texts(Kind::Error), std::vector<std::string>{"File is not correct!"});
    EXPECT_TRUE(dialog->SaveFileName().empty());

    // The type radios still work after the failed loads: ITU gives five active.
    ClickRadio(dialog->rgSTITU);
    EXPECT_EQ(Room().setupType, TRealRoom::ITU51);
    EXPECT_EQ(Room().GetActiveCount(), 5);
}

TEST_F(TformLSSetupTest, ASaveThatFailsLeavesTheFileAndTheRoom)
{
    FixedLayout(hexagon);
    Click(At(0.2f, 0.2f));
    Click(At(4.8f, 0.2f));
    DoubleClick(At(4.8f, 4.8f));
    ASSERT_EQ(Room().wallCount, 3);
    // A folder at the target name and a path through a folder that does not exist make both saves
    // fail.
    std::filesystem::create_directories(Setups("taken.vls")); // a folder where the file would go
    files.answers.push_back(Setups("taken.vls"));
    files.answers.push_back(home / "no such folder/room.vls");
    QTest::mouseClick(dialog->Button5, Qt::LeftButton);
    QTest::mouseClick(dialog->Button5, Qt::LeftButton);
    // One error message per failure; the room, the folder and the absence of a temporary file are
    // all as before.
    EXPECT_EQ(messages.Texts(Kind::Error), (std::vector<std::string>{"Error!", "Error!"}));
    EXPECT_EQ(Room().wallCount, 3);
    EXPECT_TRUE(std::filesystem::is_directory(Setups("taken.vls")));
    EXPECT_FALSE(std::filesystem::exists(Setups("taken.vls.$$$")));
}

TEST_F(TformLSSetupTest, EveryWayOfClosingRestoresTheRoom)
{
    // Escape, close() and the Cancel button must each revert the type change.
    const std::function<void()> closers[] = {
        [&] { QTest::keyClick(dialog.get(), Qt::Key_Escape); },
        [&] { dialog->close(); },
        [&] { QTest::mouseClick(dialog->Button6, Qt::LeftButton); },
    };
    for (const auto &close : closers)
    {
        dialog->show();
        ASSERT_EQ(Room().setupType, TRealRoom::Custom);
        ClickRadio(dialog->rgSTFixed);
        QTest::mouseClick(dialog->Button3, Qt::LeftButton); // zoom out
        close();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(Room().setupType, TRealRoom::Custom);
    }
    // Three zoom-outs, one per pass, leave view size 8: closing restores the setup but not the
    // view.
    EXPECT_EQ(Room().viewSize, 8.0f) << "the view survives";
}

TEST_F(TformLSSetupTest, OkHandsTheSetupToTheSceneTheUnitAndTheMasterOutputs)
{
    ConnectSpatial();
    // Withdrawing indices 1 and 4 leaves outputs 0, 2, 3 and 5 in the speaker set; 0x12 marks the
    // withdrawn ones in the crossover mask.
    FixedLayout(hexagon, {1, 4});
    Room().sweetSpot->Set(2.6f, 2.4f);
    ClickBox(dialog->cbSubwoofer);
    Clear();
    QTest::mouseClick(dialog->Button9, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());

    const speakerset *set = scene->GetSpeakerSet();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->outputs, (std::vector<int>{0, 2, 3, 5}));
    EXPECT_EQ(scene->GetCrossoverMask(), 0x12);
    // The delay compensation, computed here from the layout: samples = 40000 (far - d) / 335.
    double farthest = 0.0;
    std::array<double, 6> distance{};
    for (int k = 0; k < 6; ++k)
    {
        distance[k] = std::hypot(double(hexagon[k].first) - 2.6, double(hexagon[k].second) - 2.4);
        if (k != 1 && k != 4)
            farthest = std::max(farthest, distance[k]);
    }
    // Traced: the farthest active output is 3 at 2.110 m, so output 1 at 1.903 m gets floor(40000
    // × 0.207 / 335 + 0.5) = 25 samples and output 3 gets 0.
    for (int k = 0; k < 6; ++k)
    {
        const double samples = std::clamp(std::floor(40000.0 * (farthest - distance[k]) / 335.0 + 0.5), 0.0, 2023.0);
        EXPECT_EQ(Memory(192 + k), static_cast<int>(samples)) << "output " << k + 1;
    }
    EXPECT_TRUE(Holds(0x640));
    EXPECT_TRUE(Holds(0x660));
    EXPECT_EQ(Memory(0x66), 0x12);
    ASSERT_FALSE(TaskWords().empty());
    // With the subwoofer on, the last task word has 0x80 set and every master output stays active.
    EXPECT_EQ(TaskWords().back() & 0x80, 0x80);
    for (int k = 0; k < 6; ++k)
        EXPECT_TRUE(master->outputs[k]->active) << "the subwoofer feeds the withdrawn outputs";
    EXPECT_EQ(calibration->GetRoom()->Count(), 4);

    dialog->show();
    // Subwoofer off: the bit clears, and outputs 2 and 5 go inactive and stay muted.
    ClickBox(dialog->cbSubwoofer);
    Clear();
    QTest::mouseClick(dialog->Button9, Qt::LeftButton);
    EXPECT_EQ(TaskWords().back() & 0x80, 0);
    const bool active[] = {true, false, true, true, false, true};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(master->outputs[k]->active, active[k]) << k;
    EXPECT_EQ(unit->OutputMuteMask() & 0x12, 0x12);
}

TEST_F(TformLSSetupTest, TheHeadingHandedOverMatchesAnArrangementTurnedAcrossTheSeam)
{
    ClickRadio(dialog->rgSTFixed);
    ClickRadio(dialog->rgSTITU);
    TRealSweetSpot &spot = *Room().sweetSpot;
    const point2D c = spot;
    spot.dragPart = TRealSweetSpot::Ring;
    // Grabs the ring at its +x point and drags it 40 steps of −0.5 rad, 20 rad in all.
    spot.BeginDrag(c.x + spot.radius, c.y);
    float swept = 0.0f;
    for (int step = 0; step < 40; ++step) // more than three turns clockwise
    {
        swept -= 0.5f;
        spot.Drag(c.x + spot.radius * std::cos(swept), c.y + spot.radius * std::sin(swept));
    }
    dialog->ApplySetup();
    const speakerset *set = scene->GetSpeakerSet();
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->count, 5);
    // Seen from the listener (ahead is pi/2): the ITU angles.
    std::vector<float> angles;
    // Each relative angle is turned so ahead is 0 and wrapped by remainder into [−180°, 180°];
    // sorted, they must match the ITU angles whatever heading the turns left.
    for (const point2D &r : set->relative)
        angles.push_back(std::remainder(r.angle - kPi / 2.0f, 2.0f * kPi) * 180.0f / kPi);
    std::sort(angles.begin(), angles.end());
    const float itu[] = {-110.0f, -30.0f, 0.0f, 30.0f, 110.0f};
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(angles[k], itu[k], 0.01f) << k;
}

TEST_F(TformLSSetupTest, SettingsKeepBoundsAndSetupAndAFailedReadKeepsTheRoom)
{
    // Loudspeaker 4 withdrawn and a three-wall room, confirmed with OK so the saved settings hold
    // them.
    FixedLayout(hexagon, {3});
    Click(At(0.2f, 0.2f));
    Click(At(4.8f, 0.2f));
    DoubleClick(At(4.8f, 4.8f));
    dialog->Button9->click();
    dialog->move(70, 60);
    dialog->resize(700, 520);
    XmlDocument settings;
    XmlElement element = settings.CreateRoot("formLSSetup");
    dialog->SaveSettings(element);
    std::vector<std::string> names;
    for (const XmlElement &child : element.Children())
        names.push_back(child.Name());
    // The setup first, then the four bounds, in this order.
    EXPECT_EQ(names, (std::vector<std::string>{"settings", "left", "top", "width", "height"}));

    // A new dialog loaded from the element holds the same setup and size, saves the same bounds
    // again and is ready for editing.
    TformLSSetup restored(nullptr);
    restored.LoadSettings(element);
    EXPECT_TRUE(restored.WorkingRoom().GetSetup() == Room().GetSetup());
    EXPECT_EQ(restored.width(), 700);
    EXPECT_EQ(restored.height(), 520);
    XmlDocument again;
    restored.SaveSettings(again.CreateRoot("formLSSetup"));
    for (const char *bound : {"left", "top", "width", "height"})
        EXPECT_EQ(again.Root().ReadInt(bound), element.ReadInt(bound)) << bound;
    EXPECT_EQ(restored.WorkingRoom().editMode, TRealRoom::Ready);

    // Bounds of INT_MAX come onto the screen before the dialog lays itself out.
    for (const char *bound : {"left", "top", "width", "height"})
        element.Child(bound).SetText("2147483647");
    TformLSSetup far(nullptr);
    far.LoadSettings(element);
    far.show();
    const QRect area = far.screen()->availableGeometry();
    EXPECT_LE(far.x(), area.right());
    EXPECT_LE(far.y(), area.bottom());
    EXPECT_LE(far.width(), std::max(area.width(), far.minimumSizeHint().width()));
    far.close();

    const LoudspeakerSetup before = restored.WorkingRoom().GetSetup();
    // A negative sweet-spot radius makes LoadSettings throw XmlError and leaves the room it had.
    element.Child("settings").Child("sweetSpot").Child("radius").SetText("-2");
    EXPECT_THROW(restored.LoadSettings(element), XmlError);
    EXPECT_TRUE(restored.WorkingRoom().GetSetup() == before);
}

} // namespace
