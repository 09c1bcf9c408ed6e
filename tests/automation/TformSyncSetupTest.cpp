/*
 * Drives the MIDI sync setup dialog against the program's single MIDI dispatcher, whose input is
 * replaced by a fake two-device input so that tests can open devices and inject messages. Each
 * test edits the dialog's widgets or calls its handlers, then checks what reached the dispatcher:
 * the offset, the force scale, the device choice and the channel/controller map held by the event
 * dispatcher. Learned messages travel from the fake input's thread through the event queue, so
 * tests wait for delivery and drain the queue before reading rows. The fixture's constructor and
 * destructor set and reset the singleton's state, because the singleton outlives each test.
 */
#include "automation/MIDIDispatcher.h"
#include "automation/TformSyncSetup.h"
#include "shell/XmlDocument.h"
#include "tests/automation/DispatcherFixture.h"
#include "tests/support/FakeMidiInput.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

namespace
{

// The MIDI setup dialog on the program's MIDI dispatcher, with a fake input of two devices.
class TformSyncSetupTest : public DispatcherFixture
{
protected:
    // Binds to the dispatcher singleton, so any setting made here persists into later tests unless
    // it is reset; every test starts at offset 0 and force scale 0.5.
    TformSyncSetupTest() : midi(*MIDIDispatcher::GetInstance())
    {
        auto input = std::make_unique<FakeMidiInput>();
        // The input's shared state is kept before ownership moves to the dispatcher, so tests can
        // still inject messages and wait for their delivery.
        state = input->Shared();
        midi.SetInput(std::move(input));
        midi.SetOffset(0);
        midi.SetAcceleration(0.5f);
        // Points the global dialog pointer at this test's dialog.
        formSyncSetup = &setup;
    }
    ~TformSyncSetupTest() override
    {
        // Undoes the constructor: clears the dialog pointer, drops the fake input and ends any
        // learning left on, so the singleton starts the next test clean.
        formSyncSetup = nullptr;
        midi.SetInput(nullptr);
        midi.StopLearn();
    }

    // Loads the text into the fixture's document, which lives for the whole test, and returns its
    // root; a parse failure is reported together with the text, but the root is still returned.
    XmlElement Parse(const std::string &text)
    {
        EXPECT_TRUE(document.LoadText(text)) << text;
        return document.Root();
    }

    // Sets the text and then calls the edit's change handler, as typing would, so that the
    // normalisation and the Apply state run.
    void TypeOffset(const QString &text)
    {
        setup.meOffset->setText(text);
        setup.meOffsetChange();
    }

    // One string per top-level row: the caption and the CH/CC text joined by " | ", so that a
    // whole list can be compared at once.
    QStringList Rows() const
    {
        QStringList rows;
        for (int i = 0; i < setup.lv->topLevelItemCount(); ++i)
            rows << setup.lv->topLevelItem(i)->text(0) + " | " + setup.lv->topLevelItem(i)->text(1);
        return rows;
    }

    MIDIDispatcher &midi;
    std::shared_ptr<FakeMidiInput::State> state;
    // Built with no parent; as a member it is destroyed after the destructor body has already
    // cleared the global pointer.
    TformSyncSetup setup{nullptr};
    XmlDocument document;
};

TEST_F(TformSyncSetupTest, TheOffsetIsNormalisedAsItIsTyped)
{
    setup.show();
    // Each typed offset and the form it is normalised to: 75 minutes carry into 1 hour 15, 61
    // seconds into 1 minute 1 second, and 99 hours clamp to the largest time of day, 23:59:59:999.
    const std::pair<QString, QString> typed[] = {
        {"00:75:00:000", "01:15:00:000"},
        {"99:00:00:000", "23:59:59:999"},
        {"00:00:61:250", "00:01:01:250"},
    };
    for (const auto &[text, shown] : typed)
    {
        TypeOffset(text);
        EXPECT_EQ(setup.meOffset->displayText(), shown) << text.toStdString();
    }
    EXPECT_TRUE(setup.bApply->isEnabled());

    // A negative offset is shown as its magnitude with the minus button checked, and ReadOffset
    // puts the sign back: 00:00:01:500 with minus reads as -1500 ms.
    setup.ShowOffset(-1500);
    EXPECT_EQ(setup.meOffset->displayText(), "00:00:01:500");
    EXPECT_TRUE(setup.sbMinus->isChecked());
    EXPECT_EQ(setup.ReadOffset(), -1500);
    // Zero counts as positive.
    setup.ShowOffset(0);
    EXPECT_EQ(setup.meOffset->displayText(), "00:00:00:000");
    EXPECT_TRUE(setup.sbPlus->isChecked());

    // With 2 s typed and minus chosen, Apply hands the dispatcher -2000 ms and then disables
    // itself until the next change.
    TypeOffset("00:00:02:000");
    QTest::mouseClick(setup.sbMinus, Qt::LeftButton);
    QTest::mouseClick(setup.bApply, Qt::LeftButton);
    EXPECT_EQ(midi.GetOffset(), -2000);
    EXPECT_FALSE(setup.bApply->isEnabled());
}

TEST_F(TformSyncSetupTest, OkKeepsTheForceScaleAndTheMapCancelDropsThem)
{
    // The slider shows the force scale in hundredths, so 0.7 reads as 70; showing the dialog alone
    // marks nothing as changed, so Apply starts disabled.
    midi.SetAcceleration(0.7f);
    setup.show();
    EXPECT_EQ(setup.tbAcceleration->value(), 70);
    EXPECT_FALSE(setup.bApply->isEnabled());
    QTest::mouseClick(setup.bOK, Qt::LeftButton);
    EXPECT_FLOAT_EQ(midi.GetAcceleration(), 0.7f);

    // Cancel discards both a new map row and a slider move: the scale stays 0.7 and no assignment
    // reaches the event dispatcher.
    setup.show();
    setup.AddControl(500);
    setup.tbAcceleration->setValue(20);
    setup.bCancelClick();
    EXPECT_FALSE(setup.isVisible());
    EXPECT_FLOAT_EQ(midi.GetAcceleration(), 0.7f);
    EXPECT_TRUE(dispatcher->GetMidiAssignments().empty());
}

TEST_F(TformSyncSetupTest, RowsAreAssignedByTheBoxesOrByLearning)
{
    setup.show();
    // With no row selected, a learned message has nowhere to go and adds no row.
    setup.lv->clearSelection();
    setup.AssignLearnedEvent(3, 9); // no row selected: nothing
    EXPECT_TRUE(Rows().isEmpty());

    setup.AddControl(500);
    EXPECT_EQ(Rows(), QStringList{"Source 1 Automove Speed | CH -- CC --"});
    // Learn turns on learning in the dispatcher; a device must then be open for messages to
    // arrive.
    QTest::mouseClick(setup.sbLearn, Qt::LeftButton);
    EXPECT_TRUE(midi.IsLearning());
    ASSERT_EQ(midi.Open(0), 0);
    // Two Control Changes come through the MIDI thread and the event queue: the second wins.
    FakeMidiInput::Inject(*state, {0xB2, 7, 100});
    // The low nibble of a Control Change status byte is the zero-based channel, so 0xB4 gives
    // channel 4, shown as CH 5, with controller 11, and it overwrites what the first message set.
    FakeMidiInput::Inject(*state, {0xB4, 11, 1});
    // Waits until the fake input has handed over both messages, then drains the queue so that
    // their handlers run on this thread before the rows are read.
    FakeMidiInput::WaitDelivered(*state);
    dispatcher->DrainQueue();
    EXPECT_EQ(Rows(), QStringList{"Source 1 Automove Speed | CH 5 CC 11"});
    EXPECT_EQ(setup.cbCH->currentText(), "CH 5");
    EXPECT_EQ(setup.cbCC->currentText(), "CC 11");

    setup.AddControl(1401);
    // Box index 2 is channel 2, shown as CH 3; the controller stays unassigned, which the map
    // keeps as -1.
    setup.cbCH->setCurrentIndex(2);
    setup.cbCHChange();
    EXPECT_EQ(Rows().last(), "Boom On/Off | CH 3 CC --");
    // Selecting the first row brings its pair back into the boxes: channel 4 is index 4.
    setup.lv->setCurrentItem(setup.lv->topLevelItem(0));
    EXPECT_EQ(setup.cbCH->currentIndex(), 4);
    // OK writes every row into the event dispatcher, ends learning and unchecks the Learn button.
    setup.bOKClick();
    EXPECT_FALSE(midi.IsLearning()) << "closing ends learning";
    EXPECT_FALSE(setup.sbLearn->isChecked());
    EXPECT_EQ(dispatcher->MidiToId(4, 11), 500);
    EXPECT_EQ(dispatcher->MidiToId(2, -1), 1401);
}

TEST_F(TformSyncSetupTest, UnassignedRowsShareOnePairAndTheLaterOneRemains)
{
    setup.show();
    // All three rows carry the unassigned pair (-1, -1). After the third row is deleted, OK stores
    // that pair once, and the row added later, id 501, is the one the reopened dialog shows.
    setup.AddControl(500);
    setup.AddControl(501);
    setup.AddControl(502);
    setup.lv->setCurrentItem(setup.lv->topLevelItem(2));
    QTest::keyClick(setup.lv, Qt::Key_Delete);
    setup.bOKClick();
    setup.show();
    EXPECT_EQ(Rows(), QStringList{"Source 2 Automove Speed | CH -- CC --"});
}

TEST_F(TformSyncSetupTest, CancelReopensTheDeviceOfTheShowAndTheCloseBoxKeepsTheChoice)
{
    // Device 0 is open when the dialog is shown; that is the device Cancel goes back to.
    ASSERT_EQ(midi.Open(0), 0);
    setup.show();
    EXPECT_EQ(setup.cbIns->count(), 2);
    EXPECT_EQ(setup.cbIns->currentIndex(), 0);
    // Choosing a device in the box opens it at once, before OK or Cancel.
    setup.cbInsChange(1);
    EXPECT_EQ(midi.GetDeviceIndex(), 1);
    QTest::mouseClick(setup.bCancel, Qt::LeftButton);
    EXPECT_EQ(midi.GetDeviceIndex(), 0);

    setup.show();
    setup.cbInsChange(1);
    // Closing the window by its close box is not a cancel, so device 1 stays open.
    setup.close();
    EXPECT_EQ(midi.GetDeviceIndex(), 1);

    // With nothing open at show time, Cancel closes the device the box opened, which leaves index
    // -1.
    midi.Close();
    setup.show();
    setup.cbInsChange(0);
    setup.bCancelClick();
    EXPECT_EQ(midi.GetDeviceIndex(), -1) << "nothing was open at show time";
}

TEST_F(TformSyncSetupTest, TheTimerShowsTheTimeCode)
{
    setup.show();
    EXPECT_EQ(setup.stT->text(), "--:--:--:--");
    EXPECT_EQ(setup.lFps->text(), "Unknown");
    ASSERT_EQ(midi.Open(0), 0);
    // Eight MIDI time code quarter frames carry the piece number in the high nibble. All data is
    // zero except the last piece's 2, whose rate bits select 25 fps, so the time reads
    // 00:00:00:00.
    for (int piece = 0; piece < 8; ++piece)
        FakeMidiInput::Inject(*state, {0xF1, static_cast<unsigned char>(piece << 4 | (piece == 7 ? 2 : 0))});
    FakeMidiInput::WaitDelivered(*state);
    // The timer handler is called directly instead of waiting for the timer to fire.
    setup.timerTimer();
    EXPECT_EQ(setup.stT->text(), "00:00:00:00");
    EXPECT_EQ(setup.lFps->text(), "25");
    setup.close();
    EXPECT_FALSE(setup.timer->isActive());
}

// Every leaf of the Add menu, with its caption as a path.
void Leaves(const QMenu *menu, const QString &path, std::vector<std::pair<QString, ControlId>> &leaves)
{
    // Recurses into each submenu, adding its caption and " > " to the path; separators are
    // skipped, and each other action's data is read as the id it adds.
    for (const QAction *action : menu->actions())
        if (action->menu() != nullptr)
            Leaves(action->menu(), path + action->text() + " > ", leaves);
        else if (!action->isSeparator())
            leaves.emplace_back(path + action->text(), action->data().toInt());
}

TEST_F(TformSyncSetupTest, EveryLeafOfTheAddMenuAddsTheIdItsCaptionNames)
{
    std::vector<std::pair<QString, ControlId>> leaves;
    Leaves(setup.PopupMenu1, "", leaves);
    // The menu holds 121 leaves, and the loop below checks every one of them.
    ASSERT_EQ(leaves.size(), 121u);
    for (const auto &[path, id] : leaves)
    {
        // The words of the caption (the flanger's "On/0ff" read as "On/Off") stand in the id's
        // name in their order: "Low Freq" in "EQ Channel 1 Low Freq", "Mute 1" in "Master Mute
        // Output 1".
        QString caption = path.section(" > ", -1);
        caption.replace("On/0ff", "On/Off");
        const QString name = QString::fromStdString(EventDispatcher::NameOfId(id));
        const QStringList nameWords = name.split(' ', Qt::SkipEmptyParts);
        // at is where the search for the next caption word starts. Other words may lie between
        // matches, but indexOf returns -1 once a word no longer appears from that point on, and
        // that fails the order.
        qsizetype at = 0;
        bool inOrder = true;
        for (const QString &word : caption.split(' ', Qt::SkipEmptyParts))
        {
            at = nameWords.indexOf(word, at);
            if (at < 0)
            {
                inOrder = false;
                break;
            }
            ++at;
        }
        EXPECT_TRUE(inOrder) << path.toStdString() << " adds " << id << " \"" << name.toStdString() << "\"";
        // A leaf under any of three spellings of the second channel or source must add a channel-2
        // id, and every other channelled leaf a channel-1 id; ids of channel 0 and the Movement
        // menu are left out of this check.
        const bool channel2 = path.contains("Channel 2") || path.contains("Channel2") || path.contains("Source 2");
        if (EventDispatcher::ChannelOfId(id) != 0 && !path.startsWith("Movement"))
        {
            EXPECT_EQ(EventDispatcher::ChannelOfId(id), channel2 ? 2 : 1) << path.toStdString();
        }
    }
    // Returns the id of the leaf with exactly that path, or -1 when no leaf has it.
    const auto find = [&](const QString &path)
    {
        for (const auto &[leaf, id] : leaves)
            if (leaf == path)
                return id;
        return -1;
    };
    EXPECT_EQ(find("Effects > Channel 1 > EQ > Low Freq"), 108);
    EXPECT_EQ(find("Effects > Channel 2 > EQ > High Gain"), 121);
    EXPECT_EQ(find("Automove > Source 1 > Automove 2  Start/Stop"), 1502);
    EXPECT_EQ(find("Effects > Channel 1 > Flanger > On/0ff"), 1001);

    // Uses std::function so that the lambda can call itself; it follows the first action of each
    // menu down to the first leaf.
    const std::function<QAction *(const QMenu *)> first = [&](const QMenu *menu) -> QAction *
    {
        QAction *action = menu->actions().front();
        return action->menu() != nullptr ? first(action->menu()) : action;
    };
    // Triggering that leaf adds its unassigned row and enables Apply, as any change does.
    first(setup.PopupMenu1)->trigger();
    EXPECT_EQ(Rows(), QStringList{"Source 1 Automove Speed | CH -- CC --"});
    EXPECT_TRUE(setup.bApply->isEnabled());
}

TEST_F(TformSyncSetupTest, TheSettingsElementRoundTripsAndDamageChangesNothing)
{
    // Three entries are loaded: id 500 on channel 1 controller 7, id 1001 on channel 0 controller
    // 64, and id 302 on channel 16 controller 128, both of which are out of range.
    setup.LoadSettings(Parse("<midiSettings><midiInIndex>1</midiInIndex><midiOffset>-250</midiOffset>"
                             "<midiToForce>0.7</midiToForce><midiControlNr>3</midiControlNr>"
                             "<midiControlId0>500</midiControlId0><midiControlCH0>1</midiControlCH0>"
                             "<midiControlCC0>7</midiControlCC0><midiControlId1>1001</midiControlId1>"
                             "<midiControlCH1>0</midiControlCH1><midiControlCC1>64</midiControlCC1>"
                             "<midiControlId2>302</midiControlId2><midiControlCH2>16</midiControlCH2>"
                             "<midiControlCC2>128</midiControlCC2></midiSettings>"));
    EXPECT_EQ(midi.GetDeviceIndex(), 1);
    EXPECT_EQ(midi.GetOffset(), -250);
    EXPECT_FLOAT_EQ(midi.GetAcceleration(), 0.7f);
    EXPECT_EQ(dispatcher->MidiToId(1, 7), 500);
    EXPECT_EQ(dispatcher->MidiToId(-1, -1), 302) << "out of range reads as unassigned";

    // Saving writes the same values back, with the scale written as the text 0.7.
    XmlDocument written;
    setup.SaveSettings(written.CreateRoot("midiSettings"));
    const XmlElement root = written.Root();
    EXPECT_EQ(root.ReadInt("midiInIndex"), 1);
    EXPECT_EQ(root.ReadInt("midiOffset"), -250);
    EXPECT_EQ(root.ReadText("midiToForce"), "0.7");
    EXPECT_EQ(root.ReadInt("midiControlNr"), 3);
    // Entries in key order: the unassigned pair first, then channel 0, then channel 1.
    EXPECT_EQ(root.ReadInt("midiControlId0"), 302);
    EXPECT_EQ(root.ReadInt("midiControlCH0"), -1);
    EXPECT_EQ(root.ReadInt("midiControlId1"), 1001);
    // The third entry, channel 1, carries id 500's controller 7.
    EXPECT_EQ(root.ReadInt("midiControlCC2"), 7);

    // After the map is cleared and the device closed, loading what was saved brings back all three
    // entries and reopens device 1.
    dispatcher->ClearMidiAssignments();
    midi.Close();
    setup.LoadSettings(root);
    EXPECT_EQ(dispatcher->GetMidiAssignments().size(), 3u);
    EXPECT_EQ(midi.GetDeviceIndex(), 1);

    // Each damaged element throws XmlError: no count, a count of 1 with no entry, a count that is
    // not a number, and a count of 2 with one entry. Every time the map, device and offset stay as
    // they were, so even the valid device and offset of the last case are not applied.
    for (const char *damaged :
         {"<midiSettings/>", "<midiSettings><midiControlNr>1</midiControlNr></midiSettings>",
          "<midiSettings><midiControlNr>x</midiControlNr></midiSettings>",
          "<midiSettings><midiInIndex>0</midiInIndex><midiOffset>5</midiOffset><midiControlNr>2</midiControlNr>"
          "<midiControlId0>5</midiControlId0><midiControlCH0>0</midiControlCH0><midiControlCC0>1</midiControlCC0>"
          "</midiSettings>"})
    {
        XmlDocument bad;
        ASSERT_TRUE(bad.LoadText(damaged));
        EXPECT_THROW(setup.LoadSettings(bad.Root()), XmlError) << damaged;
        EXPECT_EQ(dispatcher->GetMidiAssignments().size(), 3u) << damaged;
        EXPECT_EQ(midi.GetDeviceIndex(), 1) << damaged;
        EXPECT_EQ(midi.GetOffset(), -250) << damaged;
    }

    // A missing, NaN, infinite or unparsable scale gives the default 0.5. Any other value is
    // clamped to 0.01 through 1.0 and rounded to hundredths, so 0.334 becomes 0.33 and -1e30
    // becomes 0.01.
    const std::pair<const char *, float> forces[] = {
        {"", 0.5f}, {"<midiToForce>nan</midiToForce>", 0.5f}, {"<midiToForce>5</midiToForce>", 1.0f},
        {"<midiToForce>0</midiToForce>", 0.01f}, {"<midiToForce>abc</midiToForce>", 0.5f},
        {"<midiToForce>0.334</midiToForce>", 0.33f}, {"<midiToForce>-1e30</midiToForce>", 0.01f},
        {"<midiToForce>inf</midiToForce>", 0.5f}};
    for (const auto &[key, force] : forces)
    {
        XmlDocument element;
        // A count of 0 with no device or offset elements: each load resets the device to none (-1)
        // and the offset to 0.
        ASSERT_TRUE(element.LoadText(std::string("<midiSettings><midiControlNr>0</midiControlNr>") + key +
                                     "</midiSettings>"));
        setup.LoadSettings(element.Root());
        EXPECT_FLOAT_EQ(midi.GetAcceleration(), force) << key;
        EXPECT_EQ(midi.GetDeviceIndex(), -1) << "device and offset go together";
        EXPECT_EQ(midi.GetOffset(), 0);
    }
}

} // namespace
